#include "state/coins.hpp"

#include "engine/core/runtime.hpp"
#include "state/data_base.hpp"
#include "state/game_context.hpp"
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
    const long long next = static_cast<long long>(coins) + amount;
    if (amount < 0 && next < 0) return false;
    const int old = coins;
    coins = next > INT_MAX ? INT_MAX : static_cast<int>(next);
    traceCoinsChanged(which, old, coins);
    // Coins reach the file the moment they change: a kill after a reward or a purchase loses nothing.
    if (which == CoinBalance::Coins)
        DataBase::shared().SaveDataToJson();
    else
        UserPrefs::Save();
    return true;
}
