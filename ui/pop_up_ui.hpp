#pragma once
// The popups that interrupt or end a level (complete, failed, pause, exit confirmation and the small
// tagged ones), their one button operation, and the reward figures of the level-complete panel.
#include <string>
#include <vector>

#include "engine/anim/tween.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/text.hpp"

class PopUpUI : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<PopUpUI>& b);
    // Selects the branch in onEnable and also serves as the ad placement name, so its spelling
    // matters.
    std::string tag;
    int multiplayer = 1;
    engine::Ref<engine::Text> levelfailtext;
    // Hidden when the last level is completed; may be unset.
    engine::Ref<engine::SceneObject> NextButton;

    void onEnable() override;
    void OnButtonPress(const std::string& ID);
    void BackButton();
    void LoadNextLevel();
    void DoubleReward();
    // The failed popup's hint, naming the machine of the level just played.
    std::string failTip() const;

  private:
    void ShowLevelCompletePopup();
    void SetCurrentLevel();
    void unmute();
    std::vector<engine::Ref<engine::Tween>> starsAnimations;
};

class levelcompleteReward : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<levelcompleteReward>& b);
    engine::Ref<engine::Text> coinearned;
    engine::Ref<engine::Text> timetaken;
    engine::Ref<engine::Text> levelreward;
    engine::Ref<engine::Text> totalreward;
    engine::Ref<engine::Text> bonus;
    engine::Ref<engine::SceneObject> DoubleMuliplayer;
    bool NotMultiplayed = false;

    // The getters return the label's text, not a number, and give an empty string when the label
    // is unset.
    std::string Coinearned() const { return read(coinearned); }
    void Coinearned(const std::string& v) { write(coinearned, v); }
    std::string TimeTaken() const { return read(timetaken); }
    void TimeTaken(const std::string& v) { write(timetaken, v); }
    std::string Levelreward() const { return read(levelreward); }
    void Levelreward(const std::string& v) { write(levelreward, v); }
    std::string Totalreward() const { return read(totalreward); }
    void Totalreward(const std::string& v) { write(totalreward, v); }
    std::string Bonus() const { return read(bonus); }
    void Bonus(const std::string& v) { write(bonus, v); }

    void Stats(float coins, float time, float Reward, float TotalReward, float Boonus, float multiplayer);
    // What a watched double-reward video pays: the level's total once more, once per level.
    void payDoubleReward();
    // True once the extra payment was made; the next Stats call clears it.
    bool doubled() const { return doubled_; }

  private:
    static std::string read(const engine::Ref<engine::Text>& t) { return t ? t->text : std::string(); }
    static void write(engine::Ref<engine::Text>& t, const std::string& v) {
        if (t) t->setText(v);
    }
    // Stays 0 until Stats runs, which makes payDoubleReward refuse to pay.
    float total_ = 0;
    bool doubled_ = false;
};
