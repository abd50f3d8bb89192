/*
 * Moves the two balances in turn by trace, increment and save, so a kill between the saves can
 * leave Coins a step ahead of totalCoins.
 */
#include "flow/save_soak.hpp"

#include "flow/coins_trace.hpp"
#include "flow/data_base.hpp"
#include "flow/user_prefs.hpp"

void SaveSoak::awake() {
    DataBase::shared().LoadDataFromFile();
    UserPrefs::Load();
}

void SaveSoak::update() {
    DataBase& db = DataBase::shared();
    traceCoinsChanged("Coins", db._data.Coins, db._data.Coins + 1);
    ++db._data.Coins;
    db.SaveDataToJson();
    traceCoinsChanged("totalCoins", UserPrefs::totalCoins, UserPrefs::totalCoins + 1);
    ++UserPrefs::totalCoins;
    UserPrefs::Save();
}
