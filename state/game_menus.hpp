#pragma once
// The menus as the game below them reaches them. The menu manager registers itself here when it wakes,
// so the level run, the scene flow and the adverts show menus and feed the HUD without including the
// menus. Without a menu manager (a test of one part, a scene of its own) current() is null.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

class GameMenus {
  public:
    virtual void SwitchMenu(std::string menuToShow) = 0;
    virtual void SubMenu(const std::string& menuToShow) = 0;
    virtual void setTopBar(bool show) = 0;
    virtual void TimerUpdate(const std::string& value) = 0;
    virtual void TaskUpdate(const std::string& value) = 0;
    virtual void ShowTaskCounter(bool show) = 0;
    virtual void ShowTaskCompletePopup() = 0;
    virtual void PlayCoinEffect() = 0;
    // What the HUD's task counter shows; null without one.
    virtual const std::string* taskCounterText() const = 0;
    // The level-complete popup: its figures, its reward made ready to be doubled once, and the double
    // reward a watched video pays (false when there is no popup to pay it).
    virtual void levelRewardStats(float coins, float time, float reward, float totalReward, float bonus) = 0;
    virtual void levelRewardReady() = 0;
    virtual bool payDoubleReward() = 0;
    // The top bar's coin counter counts the settings record's balance up or down by `amount`.
    virtual void countCoins(int amount, bool up) = 0;
    // A message over every screen for a while (long enough to read it), and in the log.
    virtual void ShowNotice(const std::string& message) = 0;

    static GameMenus* current() { return owner_ ? menus_ : nullptr; }
    static void setCurrent(engine::Component* owner, GameMenus* menus) {
        owner_ = owner;
        menus_ = menus;
    }

    virtual ~GameMenus() = default;

  private:
    static inline engine::Ref<engine::Component> owner_;
    static inline GameMenus* menus_ = nullptr;
};
