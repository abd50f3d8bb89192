#pragma once
// The HUD panel that works a machine's arm: hold buttons per handle (served one per physics step), the
// easy scheme's pick and drop buttons, the task bar, and the Easy or Hard panel the settings pick.
#include <string>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/image.hpp"

class HeavyVehicalControls;
class VehicalSoundSystem;

class UIInputControls : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<UIInputControls>& b);
    // The level's arm panel: on the level context's controls object or inside it (hidden or not), else
    // anywhere in the scene (a level whose controls object is the driving panel keeps it beside that).
    static UIInputControls* armPanel(engine::Runtime& rt);
    engine::Ref<engine::SceneObject> Handle1Controls;
    engine::Ref<engine::SceneObject> Handle2Controls;
    engine::Ref<engine::SceneObject> Handle3Controls;
    engine::Ref<engine::SceneObject> Handle4Controls;
    engine::Ref<engine::SceneObject> LeftButton;
    engine::Ref<engine::SceneObject> RightButton;
    engine::Ref<engine::SceneObject> pickButton;
    engine::Ref<engine::SceneObject> DropButton;
    // The easy scheme's own handle buttons, one group per handle (hold buttons bound to the same
    // operations as the Hard panel's). Pick and drop serve a machine whose arm carries a bucket or a hook;
    // one without (a bed, a blade, a chute) works its handles with these, shown as long as it is driven.
    std::vector<engine::Ref<engine::SceneObject>> EasyHandleControls;
    engine::Ref<HeavyVehicalControls> HVC;
    engine::Ref<engine::SceneObject> HardControls;
    engine::Ref<engine::SceneObject> EasyControls;
    engine::Ref<engine::SceneObject> TaskBar;
    // The slew buttons: shown for a machine with a swinging upper body, which they swing while held. Each
    // scheme's panel has its own group (the easy one beside Pick and Drop), on the same operations.
    engine::Ref<engine::SceneObject> SlewControls;
    engine::Ref<engine::SceneObject> EasySlewControls;
    engine::Ref<engine::Image> FillImage;
    bool isTutorial = false;

    void Handle1_Up_Button(bool val);
    void Handle1_Down_Button(bool val);
    void Handle2_Up_Button(bool val);
    void Handle2_Down_Button(bool val);
    void Handle3_Up_Button(bool val);
    void Handle3_Down_Button(bool val);
    void Handle4_Up_Button(bool val);
    void Handle4_Down_Button(bool val);
    void Slew_Left_Button(bool val);
    void Slew_Right_Button(bool val);
    void SetControlls(int value);
    // Fits the panel to a machine: titles the handle panels as it names its handles (HandleTitles), or with
    // the panel's own; shows the easy handle buttons of a machine without a bucket or hook; shows the slew
    // buttons when it has an upper body to swing, and names their keys in the HUD's key hint.
    void FitToMachine(engine::SceneObject* machine);
    void AutoPickAction();
    void AutoDropAction();
    void FillTask(float value);
    void LoadData() {}
    // The machine's easy layer is in one of its clips, not resting (Idle) or holding its load (Carry).
    static bool easyClipPlaying(const HeavyVehicalControls& hvc);

    void onEnable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;

  private:
    void press(bool& flag, bool val);
    HeavyVehicalControls* controls();

    float VerticleValue = 0, racee = 0, breakk = 0, breakvalue = 0;
    engine::Ref<VehicalSoundSystem> VSS;
    bool Handle1ButtonDown = false, Handle1ButtonUp = false;
    bool Handle2ButtonDown = false, Handle2ButtonUp = false;
    bool Handle3ButtonDown = false, Handle3ButtonUp = false;
    bool Handle4ButtonDown = false, Handle4ButtonUp = false;
    bool slewLeft_ = false, slewRight_ = false;
    bool skipOnce = false;
    // The panel's own titles, kept for machines that name none.
    std::string defaultTitles_[3];
    bool titlesKept_ = false;
};
