/*
 * Declares three components that do not call one another. Each gets its widgets as references
 * registered in its describe, and the handlers test them before use, so a panel may leave some
 * unset.
 */
#pragma once
// The settings screen: sound and music toggles kept in the profile; quality, control scheme, difficulty
// and master volume kept in the settings record; and the touch-pad sensitivity panel.
#include <string>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/touch_pad.hpp"
#include "state/data_base.hpp"

class Setting : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<Setting>& b);
    engine::Ref<engine::SceneObject> Sound, Music;
    void onEnable() override;
    void OnButtonPress(const std::string& ID);

  private:
    void showState();
};

class qualityandcontrolset : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<qualityandcontrolset>& b);
    engine::Ref<engine::Text> LowMedHig;
    engine::Ref<engine::Transform> Controls;
    engine::Ref<engine::Slider> MusicSlider;
    engine::Ref<engine::Text> difficultyLevel;
    // Not owned: nothing here creates or deletes it. While it is null the handlers return without
    // changing a setting.
    DataBase* Data = nullptr;

    void onEnable() override;
    void start() override;
    void SetQuality();
    void SetControls();
    void SetSoundAndMusic();
    void setDifficultyLevel();
    void ChangeQuality();
    void changeContorls();
    void ChangeDifficulty();

  private:
    // Call it only with Data set. It moves the slider if there is one, and returns the position
    // either way.
    float placeSlider();
};

class UIController : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<UIController>& b);
    engine::Ref<engine::Text> XText, YText;
    engine::Ref<engine::TouchPad> _touchPad;
    void start() override;
    // Adds value to the pad's current sensitivity and does not replace it.
    void SetXSensitivity(float value);
    void SetYSensitivity(float value);
};
