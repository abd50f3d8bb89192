#pragma once
// The steps between a level's preparation and play: the tutorial step, the five-second instruction
// panel, tutorial trigger volumes that highlight an on-screen button, and the cut-scene camera.
#include <cstdint>

#include "engine/core/event_list.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/text.hpp"

class LevelManager;

// The values are fixed because they serve as table positions in ActivateButton and are repeated by
// name in registerFlowComponents; renumbering means changing all three.
enum class Tutorial_button : int32_t {
    pick = 0,
    drop = 1,
    handl1up = 2,
    handl1down = 3,
    handl2up = 4,
    handl2down = 5,
    handl3up = 6,
    handl3down = 7,
    leftTurn = 8,
    rightTurn = 9,
    Sterring = 10,
    Race = 11,
    Break = 12
};

class TutorialManager : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<TutorialManager>& b);
    // Each field is a button's parent object, whose first child is the highlight. The order here
    // has no meaning; ActivateButton has its own table.
    engine::Ref<engine::SceneObject> LeftTurn, RightTurn, Sterring, Race, _Break, pickUp, DropDown,
        Handle1_up, Handle1_down, Handle2_up, Handle2_down, Handle3_up, Handle3_down;
    Tutorial_button _Button = Tutorial_button::pick;

    void LoadTutorialOrGame();
    void DoneTutorial();
    void ActivateButton(Tutorial_button _button);
    // Takes every button's highlight down again.
    void HideButtons();
    // The first-time tour is over: the settings record remembers it, so the level's tutorial objects
    // stay off from then on.
    void FinishTutorial();

  private:
    // A level spawned for a player who has not finished the tour switches its tutorial objects on: the
    // trigger volumes and the cut-scene rig, which then takes the view.
    void startLevelTutorial();
};

class TutorialTriggerEvent : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<TutorialTriggerEvent>& b);
    engine::EventList Event;
    Tutorial_button _button = Tutorial_button::pick;
    // When true, the trigger neither moves the vehicle nor takes control away; it still stops it
    // and fires Event.
    bool doNotChangePosition = false;

    void awake() override;
    void onTriggerEnter(engine::Collider& other) override;
    void PlayEvent();
    // Bound by name: gives the vehicle back to the player a second after the trigger held it.
    void CancontrolNow();
    // For the tour's later steps, bound in a level beside the tutorial manager's scene: the highlights
    // down again, and the tour finished.
    void ClearButtons();
    void FinishTutorial();

  private:
    // Looked up once in awake; when none was found, PlayEvent does nothing.
    engine::Ref<TutorialManager> TM;
};

class Instruction : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<Instruction>& b);
    engine::Ref<engine::Text> InstuctionText;
    engine::Ref<engine::Camera> VehicalCamera;
    engine::Ref<engine::Camera> CutScnCamera;

    void onEnable() override;
    void ShowInstruction();
    void ShowControlsAndHideInstructions();

  private:
    // Started only through ShowInstruction, which stops earlier routines first, so at most one
    // wait is pending.
    engine::Routine waitAndPlay();
};

class CutSceneCamera : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<CutSceneCamera>& b);
    float MovingSpeed = 1;
    // Both cameras are found by tag in awake and are not bound in describe, unlike the fields of
    // the same names in Instruction.
    engine::Ref<engine::Camera> VehicalCamera;
    engine::Ref<engine::Camera> CutScnCamera;
    engine::EventList Action;

    void awake() override;
    void start() override;
    void ShiftCamera();
    void PerformAction();
    void ShowNextInstruction() {}

  private:
    engine::Ref<LevelManager> LVManager;
    engine::Ref<engine::SceneObject> PointA, PointB;
    int i = 0;
    bool reached = false;
    bool EndCutScene = false;
};
