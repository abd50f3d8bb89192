// The in-level half of the menu manager: timer, task counter, fuel bar, camera views, volumes, the
// task-complete banner and the buttons of checkpoints and open-world missions.
#include <cmath>

#include "audio_env/sounds_manager.hpp"
#include "camera/offroad_camera_controller.hpp"
#include "engine/anim/tween.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/core/text.hpp"
#include "engine/services/analytics.hpp"
#include "state/constants.hpp"
#include "state/user_prefs.hpp"
#include "ui/ui_manager.hpp"

// Resolves the type and its no-argument operation first, so an unknown name costs no search. It
// then walks the scene depth first from the roots in hierarchy order and calls the operation on
// the first active, enabled component whose type matches exactly. Only that one component is
// called; false means that nothing was.
bool UIManager::callByTypeName(std::string_view type, std::string_view op) {
    const engine::TypeInfo* info = runtime().registry().find(type);
    if (!info) return false;
    const engine::OpInfo* call = info->op(op, engine::ArgKind::None);
    if (!call) return false;
    // The search lists are kept and made big enough for the whole world at once, so a button that
    // calls this allocates nothing once the world has been searched.
    const size_t objects = runtime().objectCount();
    // The capacity of the stack stands for both lists, as they are reserved together. Twice the
    // count leaves room to grow: at 100 objects both get 200 places and are not reserved again
    // until the world holds more than 200.
    if (searchStack_.capacity() < objects) {
        searchRoots_.reserve(2 * objects);
        searchStack_.reserve(2 * objects);
    }
    std::vector<engine::SceneObject*>& roots = searchRoots_;
    roots.clear();  // rootObjects appends
    runtime().rootObjects(roots);
    std::vector<engine::SceneObject*>& stack = searchStack_;
    // Filled in reverse because the stack is popped from its back, so the first root is visited
    // first.
    stack.assign(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        engine::SceneObject* o = stack.back();
        stack.pop_back();
        // Skipping here also drops the whole subtree, since a child of an inactive object cannot
        // be active in the hierarchy.
        if (!o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (c->typeInfo() == info && c->isActiveAndEnabled()) {
                // Returning straight after the call matters: the operation may change the scene,
                // and the stack and component loop would then be out of date.
                call->call(*c, {});
                return true;
            }
        // Last child first, so that child 0 is popped next and the order stays that of the
        // hierarchy.
        for (int i = static_cast<int>(o->transform().childCount()); i-- > 0;)
            stack.push_back(o->childObject(i));
    }
    return false;
}

// Steps through views 0 to 4 and wraps from 4 back to 0. The index is shared through Constants,
// and ChangeCamera applies it.
void UIManager::ChangeCameButton() {
    Constants::cameraIndex += 1;
    if (Constants::cameraIndex > 4) Constants::cameraIndex = 0;
    ChangeCamera();
}

// Applies the view in Constants::cameraIndex. The controller is looked up on first need and the
// reference kept; while none is found, neither the view nor its label changes.
void UIManager::ChangeCamera() {
    if (!OffroadCameraCont) OffroadCameraCont = runtime().findObjectOfType<OffroadCameraController>();
    if (!OffroadCameraCont) return;
    using C = OffroadCameraController::CamType;
    // The two tables are read with the same index, so a new view needs an entry in both and a
    // higher limit here and in ChangeCameButton.
    static constexpr C types[] = {C::Free, C::Point1, C::Point2, C::Point3, C::Point4};
    static constexpr const char* labels[] = {"FreeCam", "Left View", "Side View", "Follow", "Top"};
    int i = Constants::cameraIndex;
    // An index out of range is shown as the free camera, but the stored index is left as it is.
    if (i < 0 || i > 4) i = 0;
    OffroadCameraCont->setCamType(types[i]);
    if (CamName) CamName->setText(labels[i]);
}

void UIManager::SetSound(float value) {
    if (auto* a = runtime().system<engine::Analytics>())
        a->designEvent("Sound : " + engine::formatGeneral(value));
    PlayTapSound();
    // Maps 0 to 12 onto -50 to 0: a value of 6 gives 6 / 12 * 50 - 50 = -25.
    UserPrefs::SoundVolume = value / 12 * 50 - 50;
    UserPrefs::Save();
}

void UIManager::SetMusic(float value) {
    if (auto* a = runtime().system<engine::Analytics>())
        a->designEvent("Music : " + engine::formatGeneral(value));
    PlayTapSound();
    // Maps 0 to 1 onto -60 to 0, so 0.5 gives -30. The same level goes to all four mixer
    // parameters below.
    float level = value * 60 - 60;
    if (Data) Data->_data.MusicVolume = level;
    runtime().log().info("Music value " + engine::formatGeneral(level));
    if (engine::AudioMixer* m = MasterVol.get(runtime()))
        for (const char* p : {"MusicVol", "SfxVol", "CarVol", "VfxVol"}) m->setFloat(p, level);
}

// Turns the timer red and a quarter larger for 0.15 seconds, then back to white and normal size.
// The reference is tested again after the wait because the text may be gone by then.
engine::Routine UIManager::TimmerPulsebehaviour() {
    engine::Ref<engine::Text> t = MissionTimmer;
    if (!t) co_return;
    t->color = engine::Color{1, 0, 0, 1};
    t->transform().setLocalScale({1.25f, 1.25f, 1.25f});
    co_await engine::seconds(0.15);
    if (!t) co_return;
    t->color = engine::Color{1, 1, 1, 1};
    t->transform().setLocalScale({1, 1, 1});
    co_await engine::seconds(0.05);
}

void UIManager::TimerUpdate(const std::string& value) {
    float parsed = 0;
    total = engine::parseFloat(value, parsed) ? parsed : 0;
    // Text that does not parse and negative times both count as zero. For "3725.9" the whole
    // seconds are 3725, which gives hr 1, min 2 and sec 5.
    long long whole = total > 0 ? static_cast<long long>(std::floor(total)) : 0;
    hr = static_cast<int>(whole / 3600);
    min = static_cast<int>(whole / 60 % 60);
    sec = static_cast<int>(whole % 60);
    // Below ten seconds every update starts another pulse, so the beat follows how often the
    // caller updates the timer.
    if (total < 10) startRoutine(TimmerPulsebehaviour());
    if (MissionTimmer)
        MissionTimmer->setText("0" + std::to_string(hr) + ":" + std::to_string(min) + ":" +
                               std::to_string(sec));
}

void UIManager::TaskUpdate(const std::string& value) {
    if (!Tasks) return;
    if (engine::Transform* p = Tasks->transform().parent())
        if (auto* tween = p->object().getComponent<engine::Tween>()) {
            // The tween sits on the parent, so the whole counter box replays its effect, not just
            // the label.
            tween->setEnabled(true);
            tween->Restart();
        }
    Tasks->setText(value);
}

// Switches the parent of the label, so the box disappears together with its text.
void UIManager::ShowTaskCounter(bool show) {
    if (!Tasks) return;
    if (engine::Transform* p = Tasks->transform().parent()) p->object().setActive(show);
}

void UIManager::PetrolUpdate(const std::string& value) {
    if (Petrol) Petrol->setText(value);
}

// Fills the bar with the share of the tank given earlier to SetInitFule: 20 out of 50 gives 0.4.
void UIManager::setfule(float value) {
    // An empty tank size would divide by zero; the bar then shows empty.
    if (fuleFill) fuleFill->fillAmount = initFule != 0 ? value / initFule : 0;
}

// The result is ignored, so without an active checkpoint system the button does nothing.
void UIManager::LoadLastCheckPoint() { callByTypeName("CheckpointSystem", "loadLastCheckpoint"); }

void UIManager::SlowDownInstruction() {
    if (!QuickInstructions.empty() && QuickInstructions[0]) QuickInstructions[0]->setActive(true);
}

void UIManager::PlayCoinEffect() {
    if (!CoinEffect) return;
    // Shown afresh, so a gain during a burst starts it again.
    CoinEffect->setActive(false);
    CoinEffect->setActive(true);
}

void UIManager::ShowMissionCompleteOrFail(bool complete) {
    engine::Ref<engine::SceneObject>& panel = complete ? OpenWorldMissionComplete : OpenWorldMissionFail;
    if (panel) panel->setActive(true);
}

// Keeps the banner up for five seconds, then tests the reference again in case the banner was
// destroyed meanwhile.
engine::Routine UIManager::TaskCompleteEffect() {
    if (TaskCompletePopup) TaskCompletePopup->setActive(true);
    co_await engine::seconds(5);
    if (TaskCompletePopup) TaskCompletePopup->setActive(false);
}

void UIManager::ShowTaskCompletePopup() { startRoutine(TaskCompleteEffect()); }

void UIManager::MissionAccept_Button(bool show) {
    if (MissionDetail) MissionDetail->setActive(show);
}

void UIManager::MissionViewButton(bool show) {
    if (MissionCheckButton) MissionCheckButton->setActive(show);
}

void UIManager::MissionCompleteButton(bool show) {
    if (MissionCompleteBut) MissionCompleteBut->setActive(show);
}

// Starts the mission before hiding the pad and the details; both are hidden even when no manager
// took the call.
void UIManager::MissionAcceptButtonPressed() {
    callByTypeName("OpenWorldManager", "MissionStart");
    if (MissionPad) MissionPad->setActive(false);
    if (MissionDetail) MissionDetail->setActive(false);
}

void UIManager::MissionCompleteButtonPressed() {
    callByTypeName("OpenWorldManager", "MissionComplete");
    if (MissionCompleteBut) MissionCompleteBut->setActive(false);
}

void UIManager::MissionViewButtonPressed() { callByTypeName("OpenWorldManager", "ActiveMissionView"); }
