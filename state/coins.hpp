#pragma once
// The two coin balances, kept apart: the settings record's "Coins" (level rewards, the daily reward, the
// wheel, coin videos; spent on machines and levels) and the profile's "totalCoins" (the open world;
// spent on modes). Every change goes through CoinBalances::change, which refuses what would take a
// balance below zero, never lets one wrap, shows the change in the trace as coins_changed and asks for a
// save of the store the balance lives in before it returns (the data folder's writer puts it on disk,
// off the main thread). The loaders hold a stored balance to 0..kMaxCoins.
#include <climits>

enum class CoinBalance { Coins, totalCoins };

// The largest balance; a gain past it stops there.
inline constexpr int kMaxCoins = INT_MAX;

class CoinBalances {
  public:
    static int get(CoinBalance which);
    // Adds `amount` (negative to spend). False, with nothing changed or saved, when the balance would go
    // below zero; a balance that would pass the largest one stops there, with a warning in the log, and the
    // change counts as made. Whatever else the caller changed in the same store beforehand is saved with
    // the coins, in the same write.
    static bool change(CoinBalance which, long long amount);
    // Spends a price of zero or more; false when it is not affordable.
    static bool spend(CoinBalance which, int price) {
        return price >= 0 && change(which, -static_cast<long long>(price));
    }
};

// A balance moved by something other than a change (a store loaded or reset): the trace sees it too.
void traceCoinsChanged(CoinBalance which, int oldValue, int newValue);
