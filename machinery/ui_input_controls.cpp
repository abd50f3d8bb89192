/*
 * Turns on-screen buttons into arm movement, swing and camera zoom for one machine, and decides
 * which button groups that machine gets to see. The button handlers only store held flags.
 * fixedUpdate() reads the handle flags and update() the swing flags, so a flag keeps working until
 * its handler is called with false. start() finds the machine, shows as many handle groups as it
 * has handles and then fits titles and extra buttons to it. The machine and sound references are
 * kept and looked up again when empty.
 */
#include "machinery/ui_input_controls.hpp"

#include <algorithm>

#include "camera/offroad_camera_controller.hpp"
#include "engine/core/registration.hpp"
#include "engine/ui/text.hpp"
#include "flow/references.hpp"
#include "machinery/handle_titles.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/vehical_sound_system.hpp"
#include "machinery/vehicle_action.hpp"
#include "state/data_base.hpp"

namespace {
// An empty reference is skipped, so a panel may lack any of the groups.
void show(const engine::Ref<engine::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

// A machine with no animator, or with no layer called Easy, counts as not playing. A transition
// counts as playing even when it leads back to Idle, so the answer turns false only once the blend
// into a resting state has ended.
bool UIInputControls::easyClipPlaying(const HeavyVehicalControls& hvc) {
    const engine::AnimationController* anim = hvc.Anim.get();
    const int easy = anim ? anim->layerIndex("Easy") : -1;
    if (easy < 0) return false;
    return anim->isInTransition(easy) || !(anim->isInState(easy, "Idle") || anim->isInState(easy, "Carry"));
}

// The flag is one of the held members, passed by reference. The lever sound is called on release
// as well as on press, because val is not looked at before the call.
void UIInputControls::press(bool& flag, bool val) {
    if (!VSS) VSS = runtime().findObjectOfType<VehicalSoundSystem>();
    if (VSS) VSS->LiverPressed();
    flag = val;
}

void UIInputControls::Handle1_Up_Button(bool val) { press(Handle1ButtonUp, val); }
void UIInputControls::Handle1_Down_Button(bool val) { press(Handle1ButtonDown, val); }
void UIInputControls::Handle2_Up_Button(bool val) { press(Handle2ButtonUp, val); }
void UIInputControls::Handle2_Down_Button(bool val) { press(Handle2ButtonDown, val); }
void UIInputControls::Handle3_Up_Button(bool val) { press(Handle3ButtonUp, val); }
void UIInputControls::Handle3_Down_Button(bool val) { press(Handle3ButtonDown, val); }
void UIInputControls::Handle4_Up_Button(bool val) { press(Handle4ButtonUp, val); }
void UIInputControls::Handle4_Down_Button(bool val) { press(Handle4ButtonDown, val); }
void UIInputControls::Slew_Left_Button(bool val) { press(slewLeft_, val); }
void UIInputControls::Slew_Right_Button(bool val) { press(slewRight_, val); }

void UIInputControls::update() {
    // The swing steps each frame, as the keys do; both held cancel.
    if (slewLeft_ == slewRight_) return;
    // Exactly one of the two is held here, so slewRight_ alone gives the direction: true for
    // right, false for left.
    if (HeavyVehicalControls* hvc = controls()) hvc->slewFrame(slewRight_);
}

UIInputControls* UIInputControls::armPanel(engine::Runtime& rt) {
    References* refs = References::Instance.get();
    if (refs && refs->_UIController)
        if (auto* ui = refs->_UIController->getComponentInChildren<UIInputControls>(true)) return ui;
    return rt.findObjectOfType<UIInputControls>(true);
}

// May return null, so callers must check the result. While there is no machine, each call searches
// the scene again.
HeavyVehicalControls* UIInputControls::controls() {
    if (!HVC) HVC = runtime().findObjectOfType<HeavyVehicalControls>();
    return HVC.get();
}

// Takes a handle count: 2 shows groups 1 and 2 and hides 3, while 3 and 4 show the same three
// groups. Only 0 touches pick and drop, and a value outside 0 to 4 leaves the panel as it stands.
void UIInputControls::SetControlls(int value) {
    switch (value) {
        case 0:
            show(Handle1Controls, false), show(Handle2Controls, false), show(Handle3Controls, false);
            show(pickButton, false), show(DropButton, false);
            break;
        case 1:
            show(Handle1Controls, true), show(Handle2Controls, false), show(Handle3Controls, false);
            break;
        case 2:
            show(Handle1Controls, true), show(Handle2Controls, true), show(Handle3Controls, false);
            break;
        case 3:
        case 4:
            show(Handle1Controls, true), show(Handle2Controls, true), show(Handle3Controls, true);
            break;
        default:
            break;
    }
}

void UIInputControls::FitToMachine(engine::SceneObject* machine) {
    auto titleOf = [](const engine::Ref<engine::SceneObject>& group) -> engine::Text* {
        engine::SceneObject* label = group ? group->findChild("Title/Label") : nullptr;
        return label ? label->getComponent<engine::Text>() : nullptr;
    };
    engine::Text* labels[3] = {titleOf(Handle1Controls), titleOf(Handle2Controls), titleOf(Handle3Controls)};
    // The panel's own titles are read on the first call only, before any label is overwritten
    // below. Read later, they could be the previous machine's names and would then be kept as the
    // defaults.
    if (!titlesKept_) {
        titlesKept_ = true;
        for (int i = 0; i < 3; ++i)
            if (labels[i]) defaultTitles_[i] = labels[i]->text;
    }
    // A null machine is allowed: it hides the slew and easy handle groups and brings back the
    // panel's own titles.
    auto* hvc = machine ? machine->getComponent<HeavyVehicalControls>() : nullptr;
    const bool slews = hvc && hvc->UperBody;
    show(SlewControls, slews);
    show(EasySlewControls, slews);
    // The HUD's key hint outlives this scene (it may still name the last level's slew keys) and is hidden
    // while the level's instructions show.
    engine::SceneObject* hud = runtime().find("GameManager");
    engine::SceneObject* hint = hud ? hud->findChild("HUD/Keys") : nullptr;
    if (auto* keys = hint ? hint->getComponent<engine::Text>() : nullptr) {
        constexpr std::string_view kSlewKeys = "  Q/E slew";
        std::string text = keys->text;
        // The old suffix comes off before a new one goes on, so fitting two slewing machines in a
        // row leaves one suffix, not two.
        if (text.ends_with(kSlewKeys)) text.resize(text.size() - kSlewKeys.size());
        keys->setText(slews ? text + std::string(kSlewKeys) : text);
    }
    const HandleTitles* titles = machine ? machine->getComponent<HandleTitles>() : nullptr;
    const std::string* named[3] = {};
    if (titles) named[0] = &titles->Handle1, named[1] = &titles->Handle2, named[2] = &titles->Handle3;
    for (int i = 0; i < 3; ++i)
        if (labels[i]) labels[i]->setText(named[i] && !named[i]->empty() ? *named[i] : defaultTitles_[i]);
    // As many easy handle groups as the machine has handles (3 for a four-handle one, as the Hard panel),
    // titled as the Hard panel's. Pick and drop would do nothing for it, and nothing else hides them.
    const int handles = hvc && !hvc->VAction ? std::clamp(hvc->vehicalNumberOfHandels, 0, 3) : 0;
    // The count stays 0 for a machine with a VAction, which keeps its pick and drop buttons;
    // fixedUpdate() switches between those.
    if (handles > 0) show(pickButton, false), show(DropButton, false);
    // Walks every group, not just the first few, so that leftovers from another machine are
    // hidden: with two handles, groups 0 and 1 show and group 2 goes.
    for (size_t i = 0; i < EasyHandleControls.size(); ++i) {
        const bool shown = static_cast<int>(i) < handles;
        show(EasyHandleControls[i], shown);
        // The list may be longer than the three labels, hence the i < 3 test. The titles are
        // copied from labels the loop above has already set.
        if (engine::Text* title = titleOf(EasyHandleControls[i]); title && shown && i < 3 && labels[i])
            title->setText(labels[i]->text);
    }
}

// Searches the scene on each press instead of using the kept reference, and does nothing without a
// machine.
void UIInputControls::AutoPickAction() {
    if (auto* hvc = runtime().findObjectOfType<HeavyVehicalControls>()) hvc->AutoPick();
}

void UIInputControls::AutoDropAction() {
    if (auto* hvc = runtime().findObjectOfType<HeavyVehicalControls>()) hvc->AutoDrop();
}

void UIInputControls::FillTask(float value) {
    if (!TaskBar) {
        runtime().log().errorf("{}: no task bar", name());
        return;
    }
    if (!TaskBar->activeInHierarchy()) TaskBar->setActive(true);
    // Tested again because switching the bar on does not make it active under a hidden parent; the
    // fill is then skipped.
    if (TaskBar->activeInHierarchy() && FillImage) FillImage->setFillAmount(value);
    // A full bar hides itself, and a later call with a value below 1 brings it back.
    if (value >= 1) TaskBar->setActive(false);
}

void UIInputControls::onEnable() {
    // The first enable never hides the panel, since skipOnce is still false. From the second on,
    // the panel switches itself off when no vehicle is driven; the difficulty choice below is
    // still applied.
    if (skipOnce && !References::drivenVehicle(runtime())) object().setActive(false);
    skipOnce = true;
    DifficultyLevel level = DataBase::shared()._data.difficultyLevel;
    if (level != DifficultyLevel::Easy && level != DifficultyLevel::Hard) {
        runtime().log().errorf("{}: unknown difficulty {}, showing the easy controls", name(),
                               static_cast<int>(level));
        // Only the local copy changes, so the stored setting stays as it was.
        level = DifficultyLevel::Easy;
    }
    show(EasyControls, level == DifficultyLevel::Easy);
    show(HardControls, level == DifficultyLevel::Hard);
}

void UIInputControls::start() {
    HVC = runtime().findObjectOfType<HeavyVehicalControls>();
    // Without a machine the count is 0, which hides the three handle groups along with pick and
    // drop.
    SetControlls(HVC ? HVC->vehicalNumberOfHandels : 0);
    FitToMachine(HVC ? &HVC->object() : nullptr);
    VSS = runtime().findObjectOfType<VehicalSoundSystem>();
}

void UIInputControls::fixedUpdate() {
    struct Input {
        bool& held;
        int handle;
        bool up;
    };
    // The order is the priority: with handle 1 down and handle 2 up both held, only handle 1 moves
    // until it is released. For one handle, up wins over down.
    const Input order[] = {{Handle1ButtonUp, 1, true}, {Handle1ButtonDown, 1, false},
                           {Handle2ButtonUp, 2, true}, {Handle2ButtonDown, 2, false},
                           {Handle3ButtonUp, 3, true}, {Handle3ButtonDown, 3, false},
                           {Handle4ButtonUp, 4, true}, {Handle4ButtonDown, 4, false}};
    bool any = false;
    for (const Input& in : order) {
        if (!in.held) continue;
        any = true;
        if (VSS) VSS->liverMoving(true);
        // Handle 4 zooms the camera instead of moving the arm, so it works without a machine.
        if (in.handle == 4) {
            if (auto* cam = runtime().findObjectOfType<OffroadCameraController>()) {
                if (in.up)
                    cam->ZoomIn();
                else
                    cam->ZoomOut();
            }
        } else if (HeavyVehicalControls* hvc = controls()) {
            if (in.handle == 1) hvc->Handle1_Button(in.up);
            if (in.handle == 2) hvc->Handle2_Button(in.up);
            if (in.handle == 3) hvc->Handle3_Button(in.up);
        }
        // Later held buttons wait until this one is released.
        break;
    }
    // A held slew button works the swing lever: its loop plays as the handles' does.
    if (!any && slewLeft_ != slewRight_ && controls() && controls()->UperBody) {
        // Only the sound is handled here; update() does the swing itself. Setting the flag keeps
        // the stop below from cutting the loop off.
        any = true;
        if (VSS) VSS->liverMoving(true);
    }
    if (!any && VSS && VSS->LiverSource) VSS->LiverSource->Stop();
    HeavyVehicalControls* hvc = controls();
    // For a machine without a VAction, pick and drop stay as FitToMachine() left them.
    if (!hvc || !hvc->VAction) return;
    // While the arm plays one of its easy clips (or the automatic cycle the excavator's pick hands over
    // to) neither shows: a press then would be kept by the controller and start the next clip by itself
    // the moment this one ends, wherever the machine is by then.
    if (!hvc->CanPlayAction || easyClipPlaying(*hvc)) {
        show(DropButton, false), show(pickButton, false);
    } else {
        bool loaded = hvc->VAction->isLoaded;
        // Exactly one of the two is offered, following isLoaded, which TrailerMovement can also
        // set when a level starts with a load.
        show(DropButton, loaded), show(pickButton, !loaded);
    }
}

void UIInputControls::describe(engine::TypeBuilder<UIInputControls>& b) {
    GW_FIELD(b, VerticleValue);
    GW_FIELD(b, racee);
    GW_FIELD(b, breakk);
    GW_FIELD(b, breakvalue);
    GW_FIELD(b, Handle1Controls);
    GW_FIELD(b, Handle2Controls);
    GW_FIELD(b, Handle3Controls);
    GW_FIELD(b, Handle4Controls);
    GW_FIELD(b, LeftButton);
    GW_FIELD(b, RightButton);
    GW_FIELD(b, pickButton);
    GW_FIELD(b, DropButton);
    GW_FIELD(b, EasyHandleControls);
    GW_FIELD(b, HVC);
    GW_FIELD(b, HardControls);
    GW_FIELD(b, EasyControls);
    GW_FIELD(b, TaskBar);
    GW_FIELD(b, SlewControls);
    GW_FIELD(b, EasySlewControls);
    GW_FIELD(b, FillImage);
    GW_FIELD(b, isTutorial);
    // Operations are looked up by these strings, as callFirst() does for the open-world manager,
    // so a renamed method must keep its string or its callers no longer find it.
    b.op("Handle1_Up_Button", &UIInputControls::Handle1_Up_Button);
    b.op("Handle1_Down_Button", &UIInputControls::Handle1_Down_Button);
    b.op("Handle2_Up_Button", &UIInputControls::Handle2_Up_Button);
    b.op("Handle2_Down_Button", &UIInputControls::Handle2_Down_Button);
    b.op("Handle3_Up_Button", &UIInputControls::Handle3_Up_Button);
    b.op("Handle3_Down_Button", &UIInputControls::Handle3_Down_Button);
    b.op("Handle4_Up_Button", &UIInputControls::Handle4_Up_Button);
    b.op("Handle4_Down_Button", &UIInputControls::Handle4_Down_Button);
    b.op("Slew_Left_Button", &UIInputControls::Slew_Left_Button);
    b.op("Slew_Right_Button", &UIInputControls::Slew_Right_Button);
    b.op("SetControlls", &UIInputControls::SetControlls);
    b.op("AutoPickAction", &UIInputControls::AutoPickAction);
    b.op("AutoDropAction", &UIInputControls::AutoDropAction);
    b.op("FillTask", &UIInputControls::FillTask);
    b.op("LoadData", &UIInputControls::LoadData);
}
