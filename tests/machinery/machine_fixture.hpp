/*
 * Builds a complete machine scene in code, so tests can drive handles, bucket, sounds and panel
 * without loading a level. The MachineWorld constructor attaches the game, then makes the level,
 * the panel and the machine in that order, and links them through pointers the tests use directly.
 * Tests then advance time with steps and read the outcome through tasksDone, armAngle and errors.
 * The layers from handleLayer and the arm children share the names "Arm1" to "Arm3", which is what
 * connects a handle's animation to the object that armAngle reads.
 */
#pragma once
// A small working-machine world: a level context that counts tasks, an arm with three animated handle
// layers, a bucket, a sound system and the HUD panel, all built in code over the game's registry.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_controller.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "flow/level_manager.hpp"
#include "flow/references.hpp"
#include "machinery/escavator_auto.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/ui_input_controls.hpp"
#include "machinery/vehical_sound_system.hpp"
#include "machinery/vehicle_action.hpp"
#include "tests/support/test_world.hpp"

namespace machine_test {

using engine::SceneObject;
using engine::Vec3;

// One layer per handle; its clip swings child "Arm<N>" about X from 0 to 90 degrees and holds still
// (speed 0) so only the handle value poses it.
inline engine::AnimLayer handleLayer(int n) {
    std::string name = "Handle" + std::to_string(n);
    engine::AnimCurve swing;
    swing.path = "Arm" + std::to_string(n);
    swing.property = engine::AnimProperty::Rotation;
    // Linear keys make the angle proportional to clip time: at 0.5 the arm stands at 45 degrees,
    // which gives tests easy numbers to expect.
    swing.keys = {{0, {Vec3(0)}, engine::KeyInterp::Linear},
                  {1, {Vec3(90, 0, 0)}, engine::KeyInterp::Linear}};
    engine::AnimState state;
    state.name = name;
    // A length of 1 matches the last key, so a fraction of the clip and its time are the same
    // number.
    state.length = 1;
    state.speed = 0;
    state.curves = {swing};
    engine::AnimLayer layer;
    layer.name = name;
    layer.states = {state};
    return layer;
}

inline engine::AudioClipRef toneClip(const std::string& name) {
    engine::AudioClipRef ref(name);
    // One second of mono sound: 44100 samples at 44100 Hz, all at a constant 0.1. The samples are
    // made in memory, so no audio file is needed.
    ref.clip = std::make_shared<engine::AudioClip>(name, 44100, 1, std::vector<float>(44100, 0.1f));
    return ref;
}

struct MachineWorld {
    testing_support::TestWorld w;
    References* refs = nullptr;
    SceneObject* machine = nullptr;
    HeavyVehicalControls* hvc = nullptr;
    engine::AnimationController* anim = nullptr;
    EscavatorAuto* cycle = nullptr;
    SceneObject* bucketObject = nullptr;
    VehicleAction* bucket = nullptr;
    VehicalSoundSystem* vss = nullptr;
    engine::AudioSource* lever = nullptr;
    engine::AudioSource* clicks = nullptr;
    SceneObject* panel = nullptr;
    UIInputControls* ui = nullptr;
    SceneObject *h1 = nullptr, *h2 = nullptr, *h3 = nullptr, *pick = nullptr, *drop = nullptr;
    SceneObject *taskBar = nullptr, *easy = nullptr, *hard = nullptr;
    engine::Image* fill = nullptr;

    explicit MachineWorld(int tasks = 4) {
        w.attachGame();
        SceneObject* level = rt().createObject("Level");
        refs = level->addComponent<References>();
        // Both counts start equal, so tasksDone begins at zero whatever number the test passes in.
        refs->currentLevel.TotalTask = tasks;
        refs->currentLevel.TaskAmount = tasks;
        level->addComponent<LevelManager>();
        buildPanel();
        // Must follow buildPanel, which sets panel; before that call the pointer is still null.
        refs->_UIController = panel;

        machine = rt().createObject("Excavator");
        machine->setTag("Vehicle");
        // These names must match the curve paths set in handleLayer, and armAngle looks the
        // children up by them too.
        for (int n = 1; n <= 3; ++n) rt().createObject("Arm" + std::to_string(n), &machine->transform());
        anim = machine->addComponent<engine::AnimationController>();
        // Layer order follows handle number: index 0 belongs to handle 1. The count agrees with
        // vehicalNumberOfHandels below, so change both together.
        anim->layers = {handleLayer(1), handleLayer(2), handleLayer(3)};
        bucketObject = rt().createObject("Bucket", &machine->transform());
        bucketObject->setTag("mouth");
        bucket = bucketObject->addComponent<VehicleAction>();
        hvc = machine->addComponent<HeavyVehicalControls>();
        hvc->Anim = anim;
        hvc->VAction = bucket;
        hvc->CraneControl = true;
        hvc->vehicalNumberOfHandels = 3;
        hvc->VType = vehicalType::Excavator;
        cycle = machine->addComponent<EscavatorAuto>();

        SceneObject* sound = rt().createObject("Sound", &machine->transform());
        lever = sound->addComponent<engine::AudioSource>();
        // Neither source starts by itself, so a sound heard in a test was started by the code
        // under test.
        lever->playOnAwake = false;
        lever->loop = true;
        clicks = rt().createObject("Clicks", &machine->transform())->addComponent<engine::AudioSource>();
        clicks->playOnAwake = false;
        vss = sound->addComponent<VehicalSoundSystem>();
        vss->Liver = toneClip("lever_loop");
        vss->LiverClick = toneClip("lever_click");
        vss->LiverSource = lever;
        vss->EngineSoundEffect = clicks;
    }

    void buildPanel() {
        panel = rt().createObject("Controls");
        auto child = [&](const char* name) { return rt().createObject(name, &panel->transform()); };
        h1 = child("Handle1"), h2 = child("Handle2"), h3 = child("Handle3");
        pick = child("Pick"), drop = child("Drop");
        taskBar = child("TaskBar"), easy = child("Easy"), hard = child("Hard");
        // Parented to the task bar, so taskBar has to be created first.
        fill = rt().createObject("Fill", &taskBar->transform())->addComponent<engine::Image>();
        ui = panel->addComponent<UIInputControls>();
        ui->Handle1Controls = h1, ui->Handle2Controls = h2, ui->Handle3Controls = h3;
        ui->pickButton = pick, ui->DropButton = drop;
        ui->TaskBar = taskBar, ui->FillImage = fill;
        ui->EasyControls = easy, ui->HardControls = hard;
    }

    engine::Runtime& rt() { return w.rt(); }
    // One frame holding exactly one fixed step.
    void steps(int n) { w.frames(n, rt().time().fixedDelta()); }
    // TaskAmount is the number left: with 4 in total and 3 left, one is done.
    int tasksDone() const { return refs->currentLevel.TotalTask - refs->currentLevel.TaskAmount; }
    // Takes 1 to 3 only; for another number there is no such child to read. The angle is in
    // degrees, relative to the machine.
    float armAngle(int n) const {
        return machine->findChild("Arm" + std::to_string(n))->transform().localEulerAngles().x;
    }
    int errors() {
        int n = 0;
        // The comparison adds 1 for an error line and 0 for other levels, so warnings do not
        // count.
        for (auto& line : w.logs().lines()) n += line.level == engine::LogLevel::Error;
        return n;
    }
};

}  // namespace machine_test
