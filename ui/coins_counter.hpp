#pragma once
// The top bar's coin display: the settings record's spendable coins, counted up or down in steps of ten
// when they change (never past the largest balance, never below zero), and beside it the profile's coins
// that buy modes.
#include <string>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/text.hpp"

class CoinsCounter : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<CoinsCounter>& b);
    engine::Ref<engine::Text> coinsText;
    // The profile's balance; refreshed whenever it changes.
    engine::Ref<engine::Text> totalCoinsText;
    static inline engine::Ref<CoinsCounter> instance;

    void awake() override;
    void onEnable() override;
    void update() override;

    void UpdateCoins(int coins, bool inc);
    void WatchVideoCoins();
    static void resetStatics() { instance.reset(); }

  private:
    void UpdateCoins(const std::string& coins);
    engine::Routine countCoins(int coins, bool inc);
    void showTotalCoins();

    int this_coins = 0;
    int shownTotal_ = -1;
};
