#include "state/coins.hpp"

#include <string>

#include "engine/core/runtime.hpp"
#include "state/data_base.hpp"
#include "state/game_context.hpp"
#include "state/game_menus.hpp"
#include "state/user_prefs.hpp"

namespace {
int& balance(CoinBalance which) {
    return which == CoinBalance::Coins ? DataBase::shared()._data.Coins : UserPrefs::totalCoins;
}
const char* nameOf(CoinBalance which) { return which == CoinBalance::Coins ? "Coins" : "totalCoins"; }
}  // namespace

void traceCoinsChanged(CoinBalance which, int oldValue, int newValue) {
    if (oldValue == newValue) return;
    engine::Runtime* rt = GameContext::runtime();
    if (rt && rt->trace().enabled())
        rt->trace().event("coins_changed",
                          {{"balance", nameOf(which)}, {"old", oldValue}, {"new", newValue}});
}

int CoinBalances::get(CoinBalance which) { return balance(which); }

bool CoinBalances::change(CoinBalance which, long long amount) {
    int& coins = balance(which);
    const int old = coins;
    // Compared against what is left either way, so even the widest amount cannot overflow the sum.
    if (amount < 0 && amount < -static_cast<long long>(old)) return false;
    if (amount > static_cast<long long>(kMaxCoins) - old) {
        // The gain is still made (a claim stays claimed, a spin spun): only what passes the top is lost.
        if (engine::Runtime* rt = GameContext::runtime())
            rt->log().warning(std::string(nameOf(which)) + " " + std::to_string(old) + " + " +
                              std::to_string(amount) + " is past the largest balance; " +
                              std::to_string(kMaxCoins) + " is used");
        coins = kMaxCoins;
    } else {
        coins = static_cast<int>(old + amount);
    }
    traceCoinsChanged(which, old, coins);
    // Every gain bursts coins on screen, whatever paid it.
    if (coins > old)
        if (GameMenus* menus = GameMenus::current()) menus->PlayCoinEffect();
    // Coins are saved the moment they change: a kill once the save is written (file_saved) loses nothing.
    if (which == CoinBalance::Coins)
        DataBase::shared().SaveDataToJson();
    else
        UserPrefs::Save();
    return true;
}
