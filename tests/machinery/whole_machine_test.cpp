// Every machine a level drives is whole: its engine loop rises with speed, it raises dust and leaves
// tracks, its brake lamps light when it brakes and its reversing lamps when it backs up, its handles click
// and whine, and a reset puts it back where it stood. The machines are the ones the level catalogue
// spawns, read from the gameplay scene as the game reads it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/render/effects.hpp"
#include "flow/checkpoint_system.hpp"
#include "flow/level_manager.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/heavy_vehical_partical_system.hpp"
#include "machinery/jeep_sound_system.hpp"
#include "machinery/vehical_sound_system.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::SceneObject;
using engine::Vec3;

// Every vehicle template the gameplay scene's level catalogue names, challenge levels and open world.
std::vector<std::string> cataloguedMachines() {
    // The gameplay scene is loaded from a booted menu, and one frame runs before the catalogue is
    // looked up. A missing catalogue returns an empty list, which the caller's size check then
    // turns into a failure.
    testing_support::TestWorld w;
    EXPECT_TRUE(w.bootToMenuScene());
    EXPECT_TRUE(w.rt().loadScene("GamePlayScene"));
    w.step();
    std::vector<std::string> out;
    const auto* levels = w.rt().findObjectOfType<LevelManager>();
    EXPECT_TRUE(levels) << "no level catalogue in the gameplay scene";
    if (!levels) return out;
    // The set only filters repeats, while the vector keeps the order of first mention. A template
    // named by three levels is therefore tested once, at the place where the catalogue first names
    // it.
    std::set<std::string> seen;
    for (const auto* list : {&levels->ChallangeMode, &levels->OpenWorld})
        for (const Levels& level : *list)
            for (const engine::TemplatePath& t : level.VehicalPrefabs)
                if (seen.insert(t.path).second) out.push_back(t.path);
    return out;
}

// One machine hovering a metre and a half over tagged ground, its wheels clear of it and no gravity, so
// the test sets its speed.
struct Stand {
    testing_support::TestWorld w;
    // Stays null when the template cannot be built, and the body stays null when the root has
    // none. Callers check both before the piece checks, which use the machine without testing it
    // again.
    SceneObject* machine = nullptr;
    engine::RigidBody* body = nullptr;
    int axes = 0;

    explicit Stand(const std::string& tmpl) {
        w.attachGame();
        SceneObject* g = w.rt().createObject("Ground");
        g->setTag("ground");
        // The box is one metre thick and centred at -0.5, so its top lies at height 0 and the
        // machine's origin starts 1.5 above it.
        g->transform().setPosition({0, -0.5f, 0});
        g->addComponent<engine::BoxCollider>()->setSize({400, 1, 400});
        machine = w.rt().instantiate(tmpl, {0, 1.5f, 0}, engine::Quat(1, 0, 0, 0));
        if (!machine) return;
        body = machine->getComponent<engine::RigidBody>();
        if (body) body->setUseGravity(false);
        axes = w.input().openAxisSource();
        w.step();
    }
    ~Stand() { w.input().closeAxisSource(axes); }
    // Frames at a held speed along the machine's own forward axis (metres a second; negative backs up).
    void roll(float speed, int frames = 6) {
        // The velocity is written again before each frame, so whatever the last step did to it
        // through brakes or drag does not build up. The forward axis is read each time too, so the
        // motion follows the machine's present heading.
        for (int i = 0; i < frames; ++i) {
            if (body) body->setVelocity(machine->transform().forward() * speed);
            w.step();
        }
    }
};

// A failure names the template and the piece.
#define PIECE(cond, piece) EXPECT_TRUE(cond) << tmpl << ": " << piece

// Starts the engine standing still, then compares the loop's pitch at rest and at top speed.
// Missing pieces are reported without ending the test, and the method returns early only where a
// later line would use a null pointer.
void checkEngine(Stand& s, const std::string& tmpl) {
    auto* jss = s.machine->getComponentInChildren<JeepSoundSystem>();
    PIECE(jss, "no engine sound (JeepSoundSystem)");
    if (!jss) return;
    PIECE(jss->object().getComponent<engine::AudioSource>(),
          "engine sound has no source for its start sound");
    PIECE(jss->EngineSource, "engine sound has no engine loop source");
    PIECE(jss->MudSource, "engine sound has no mud source");
    auto* vc = s.machine->getComponent<engine::VehicleController>();
    PIECE(vc, "no vehicle controller on the machine's root");
    if (!jss->EngineSource || !vc) return;
    jss->Engine_Start();
    // Speed is held at zero through the whole start sound, so the idle pitch read below is not
    // raised by movement left over from checkEffects, which ends backing up.
    s.roll(0, 190);  // the start sound, then the loop
    PIECE(jss->EngineSource->isPlaying(), "engine loop does not play after the start sound");
    EXPECT_FLOAT_EQ(jss->EngineSource->pitch, 1.0f) << tmpl << ": engine does not idle standing";
    // The controller's top speed is in km/h while roll takes metres a second, hence the division:
    // 36 km/h becomes 10. Pitch must then reach at least twice its idle value of 1.
    s.roll(vc->maxSpeed / 3.6f);
    EXPECT_GE(jss->EngineSource->pitch, 2.0f)
        << tmpl << ": engine loop does not rise with speed (at the machine's top speed of " << vc->maxSpeed
        << " km/h)";
}

void checkEffects(Stand& s, const std::string& tmpl) {
    auto* fx = s.machine->getComponentInChildren<HeavyVehicalParticalSystem>();
    PIECE(fx, "no dust, trails and lamps (HeavyVehicalParticalSystem)");
    if (!fx) return;
    // Compared by pointer, because roll sets the speed of the root's body. Effects reading another
    // body would not answer to the speeds set below.
    PIECE(fx->Body.get() == s.body, "dust and lamps do not read the machine's own body");
    PIECE(!fx->DustEmitter.empty(), "no dust emitters");
    PIECE(!fx->Trail.empty(), "no trails");
    PIECE(!fx->BackLights.empty(), "no brake lamps");
    PIECE(!fx->MovingBackLights.empty(), "no reversing lamps");
    PIECE(!fx->Wheels.empty() && fx->Wheels[0], "brake lamps read no wheel");
    // Lamp positions are turned into the root's own space, where forward is positive z. A lamp at
    // z -2 passes and one at z 1 fails, whichever way the machine faces in the world.
    const engine::Transform& root = s.machine->transform();
    for (const auto* lamps : {&fx->BackLights, &fx->MovingBackLights})
        for (const auto& f : *lamps) {
            PIECE(f, "a lamp that is not there");
            if (f) {
                PIECE(root.inverseTransformPoint(f->transform().position()).z < 0,
                      "a rear lamp at the front");
            }
        }

    // The loops below pass on an empty list, so they rely on the emptiness checks above to report
    // a machine without emitters or trails.
    s.roll(5);
    for (const auto& d : fx->DustEmitter) PIECE(d && d->isEmitting(), "no dust when it moves");
    for (const auto& t : fx->Trail) PIECE(t && t->emitting, "no trail when it moves");
    s.roll(0);
    for (const auto& d : fx->DustEmitter) PIECE(d && !d->isEmitting(), "dust standing still");

    auto* vc = s.machine->getComponent<engine::VehicleController>();
    // The lamp tests need a controller to brake and a first wheel to read. Without them the rest
    // is skipped: the wheel was reported above, and checkEngine reports the controller.
    if (!vc || fx->Wheels.empty() || !fx->Wheels[0]) return;
    vc->canControl = true;
    // The brake goes in through the stand's own axis source, not by setting the wheels, so the
    // path from input through controller and wheel to the lamps is tested as a whole.
    s.w.input().setAxis(s.axes, engine::kBrakeAxis, 1);
    s.roll(5);
    for (const auto& f : fx->BackLights) {
        if (f) {
            EXPECT_FLOAT_EQ(f->brightness, fx->MaxBrightNess) << tmpl << ": brake lamps dark while braking";
        }
    }
    s.w.input().setAxis(s.axes, engine::kBrakeAxis, 0);
    s.roll(5);
    for (const auto& f : fx->BackLights) {
        if (f) {
            // Brake lamps rest at a faint 0.1, whereas the reversing lamps below go to exactly 0.
            // The two resting values must not be swapped or merged.
            EXPECT_FLOAT_EQ(f->brightness, 0.1f) << tmpl << ": brake lamps lit with the brakes off";
        }
    }
    for (const auto& f : fx->MovingBackLights) {
        if (f) {
            EXPECT_FLOAT_EQ(f->brightness, 0.0f) << tmpl << ": reversing lamps lit going forward";
        }
    }
    // The brake axis is already back at 0, so the change of direction is what has to light these
    // lamps.
    s.roll(-3);
    for (const auto& f : fx->MovingBackLights) {
        if (f) {
            EXPECT_FLOAT_EQ(f->brightness, fx->MaxBrightNess) << tmpl << ": reversing lamps dark backing up";
        }
    }
}

void checkLevers(Stand& s, const std::string& tmpl) {
    auto* hvc = s.machine->getComponent<HeavyVehicalControls>();
    if (!hvc || hvc->vehicalNumberOfHandels <= 0) return;  // no handles, nothing to click
    auto* vss = s.machine->getComponentInChildren<VehicalSoundSystem>();
    PIECE(vss, "handles without lever sounds (VehicalSoundSystem)");
    if (!vss) return;
    PIECE(vss->EngineSoundEffect, "lever sounds have no source for the click");
    PIECE(vss->LiverSource, "lever sounds have no source for the loop");
    if (!vss->EngineSoundEffect || !vss->LiverSource) return;
    vss->LiverPressed();
    // Counted straight after the press, with no frame between, so a short click cannot have ended
    // yet. Exactly one is expected, so a press that plays the click twice fails as well.
    PIECE(vss->EngineSoundEffect->activeOneShots() == 1, "the lever does not click");
    vss->liverMoving(true);
    PIECE(vss->LiverSource->isPlaying() && vss->LiverSource->loop, "no lever loop while a handle moves");
    vss->liverMoving(false);
    PIECE(!vss->LiverSource->isPlaying(), "the lever loop goes on after the handle stops");
}

// Takes the present pose as the start, throws the machine about 5.4 metres away and tips it over,
// then asks for the last checkpoint. No checkpoint has been reached, so the reset must fall back
// on the starting pose.
void checkReset(Stand& s, const std::string& tmpl) {
    auto* cs = s.machine->getComponent<CheckpointSystem>();
    PIECE(cs, "no checkpoint system on the machine's root");
    if (!cs) return;
    const Vec3 start = s.machine->transform().position();
    const engine::Quat upright = s.machine->transform().rotation();
    s.machine->transform().setPositionAndRotation(start + Vec3(4, 3, -2), engine::fromEuler({0, 40, 80}));
    s.w.step();
    cs->loadLastCheckpoint();
    // Measured without a step after the reset, so the pose has to be restored within the call
    // itself.
    PIECE(glm::length(s.machine->transform().position() - start) < 0.01f,
          "reset does not go back to the start");
    PIECE(engine::angleBetween(s.machine->transform().rotation(), upright) < 0.5f,
          "reset does not stand it up");
}

TEST(WholeMachines, EveryCataloguedMachineCarriesEveryPiece) {
    const std::vector<std::string> machines = cataloguedMachines();
    // Without this floor an empty or half-read catalogue would let the loop below pass with little
    // or nothing tested.
    ASSERT_GE(machines.size(), 8u) << "the catalogue names fewer machines than it has classes";
    for (const std::string& tmpl : machines) {
        SCOPED_TRACE(tmpl);
        // A new world for each machine keeps sounds, input and motion from one out of the next. A
        // template that cannot be built ends the whole test, while a missing body only skips to
        // the next machine.
        Stand s(tmpl);
        ASSERT_TRUE(s.machine) << tmpl << ": cannot be built";
        PIECE(s.body, "no body on the machine's root");
        if (!s.body) continue;
        // The reset check goes first, while the machine still stands where it was placed. The
        // later checks drive it away from there.
        checkReset(s, tmpl);
        checkLevers(s, tmpl);
        checkEffects(s, tmpl);
        checkEngine(s, tmpl);
    }
}

}  // namespace
