/*
 * Loads both stores once on waking, then adds one coin to each of two balances every update.
 */
#include "flow/save_soak.hpp"

#include "state/coins.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"

void SaveSoak::awake() {
    DataBase::shared().LoadDataFromFile();
    UserPrefs::Load();
}

void SaveSoak::update() {
    CoinBalances::change(CoinBalance::Coins, 1);
    CoinBalances::change(CoinBalance::totalCoins, 1);
}
