/*
 * Copies the static profile fields to and from the bound key-value store. Load and Save name each
 * key separately, so a key or field changed in one must be changed in the other. Quality has its
 * own path to the store and is not part of either. bindStore has to run first, and again after
 * resetStatics.
 */
#include "state/user_prefs.hpp"

#include <algorithm>
#include <charconv>

#include "engine/platform/key_value_store.hpp"
#include "state/coins.hpp"
#include "state/game_context.hpp"

// Row 1, column 4 gives "VehicalUnlockArray -1-4", the same text KeyText builds below. The two
// must stay identical, or they would name different entries.
std::string UserPrefs::vehicleKey(int row, int column) {
    return "VehicalUnlockArray -" + std::to_string(row) + "-" + std::to_string(column);
}

namespace {

// A numbered key ("modeUnlockArray2", "VehicalUnlockArray -1-4") built in a buffer on the stack: reading or
// saving the profile (a coin picked up saves it, a menu shown reads it) allocates nothing for its keys.
struct KeyText {
    // The longest head used is 20 characters; with two int numbers and the hyphen a key needs at
    // most 42, so it fits. The copy of the head is not bounds-checked, so a longer head needs a
    // larger buffer.
    char buf[48];
    std::string_view view;
    KeyText(std::string_view head, int a, int b = -1) {
        char* p = std::copy(head.begin(), head.end(), buf);
        p = std::to_chars(p, buf + sizeof buf, a).ptr;
        // A negative b means the key has one number only.
        if (b >= 0) {
            *p++ = '-';
            p = std::to_chars(p, buf + sizeof buf, b).ptr;
        }
        // The view points into this object's own buffer, so it is valid only while the KeyText
        // lives. The callers use a temporary, which lasts until the store call's full expression
        // ends.
        view = std::string_view(buf, static_cast<size_t>(p - buf));
    }
};

}  // namespace

void UserPrefs::Load() {
    engine::KeyValueStore* s = store_;
    if (!s) return;
    // Kept from before the read so that the trace below spans the whole change. With 250 in memory
    // and -5 stored, the warning names -5 and the trace gets 250 and 0.
    const int coinsBefore = totalCoins;
    totalCoins = s->getInt("totalCoins", totalCoins);
    // The store keeps 32-bit integers, so only the bottom of the range can be passed. As with the other
    // stored values the game holds to a range, the nearest end is used, with a warning, and play goes on.
    if (totalCoins < 0) {
        if (engine::Runtime* rt = GameContext::runtime())
            rt->log().warning("Stored totalCoins " + std::to_string(totalCoins) + " is outside 0.." +
                              std::to_string(kMaxCoins) + "; 0 is used");
        totalCoins = 0;
    }
    // Comes after the correction, so the trace gets the balance the game will really use.
    traceCoinsChanged(CoinBalance::totalCoins, coinsBefore, totalCoins);
    controls = s->getInt("controls", controls);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 10; ++c) {
            auto& cell = VehicalUnlockArray[static_cast<size_t>(r)][static_cast<size_t>(c)];
            cell = s->getBool(KeyText("VehicalUnlockArray -", r, c).view, cell);
        }
    // Reads indices 0 to 3, while Save writes as many entries as the vector has; a further mode
    // needs this bound raised.
    for (int i = 0; i < 4; ++i) {
        // Grows a shorter vector with locked entries first, since the line below indexes it both
        // for the default and for the result.
        if (static_cast<size_t>(i) >= modeUnlockArray.size())
            modeUnlockArray.resize(static_cast<size_t>(i) + 1, false);
        modeUnlockArray[static_cast<size_t>(i)] =
            s->getBool(KeyText("modeUnlockArray", i).view, modeUnlockArray[static_cast<size_t>(i)]);
    }
    isSound = s->getBool("isSound", isSound);
    isMusic = s->getBool("isMusic", isMusic);
    MusicVolume = s->getFloat("MusicVolume", MusicVolume);
    SoundVolume = s->getFloat("SoundVolume", SoundVolume);
    IsSurvivalModeUnlocked = s->getBool("IsSurvivalModeUnlocked", IsSurvivalModeUnlocked);
    isRatesUS = s->getBool("isRatesUS", isRatesUS);
    isTutorialFinished = s->getBool("isTutorialFinished", isTutorialFinished);
    // The key is spelled differently from the field; renaming it would lose the stored progress.
    currentLevel_Challange = s->getInt("currentArchadeMode", currentLevel_Challange);
    firstTimeGameLaunch = s->getBool("firstTimeGameLaunch", firstTimeGameLaunch);
    LAST_REWARD = s->getInt("LAST_REWARD", LAST_REWARD);
    // Assigned in place: a string of the same length or shorter keeps its room.
    LAST_REWARD_TIME.assign(s->getStringView("LAST_REWARD_TIME", LAST_REWARD_TIME));
    StoreJson.assign(s->getStringView("StoreJson", StoreJson));
}

void UserPrefs::Save() {
    engine::KeyValueStore* s = store_;
    if (!s) return;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 10; ++c)
            s->setBool(KeyText("VehicalUnlockArray -", r, c).view,
                       VehicalUnlockArray[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    s->setInt("totalCoins", totalCoins);
    s->setBool("isMusic", isMusic);
    s->setBool("isSound", isSound);
    s->setFloat("MusicVolume", MusicVolume);
    s->setFloat("SoundVolume", SoundVolume);
    s->setBool("IsSurvivalModeUnlocked", IsSurvivalModeUnlocked);
    s->setBool("isRatesUS", isRatesUS);
    s->setInt("currentArchadeMode", currentLevel_Challange);
    s->setBool("isTutorialFinished", isTutorialFinished);
    // Writes a constant, not the field: the field itself stays as it is until a Load after the
    // first Save reads true.
    s->setBool("firstTimeGameLaunch", true);
    for (size_t i = 0; i < modeUnlockArray.size(); ++i)
        s->setBool(KeyText("modeUnlockArray", static_cast<int>(i)).view, modeUnlockArray[i]);
    s->setString("LAST_REWARD_TIME", LAST_REWARD_TIME);
    s->setInt("LAST_REWARD", LAST_REWARD);
    s->setInt("controls", controls);
    s->setString("StoreJson", StoreJson);
    // One flush after all the writes, not one for each key.
    s->flush();
}

// With Save true, stores `value` and leaves the `quality` field alone; with Save false, ignores
// `value` and reads the field, keeping its current number when the key is absent. The parameter
// hides the method Save inside this body.
void UserPrefs::Quality(bool Save, int value) {
    engine::KeyValueStore* s = store_;
    if (!s) return;
    if (Save) {
        s->setInt("quality", value);
        s->flush();
    } else {
        quality = s->getInt("quality", quality);
    }
}

// Repeats the initialisers in the header, so a changed default must be changed in both. Only
// memory is reset; the store's contents stay.
void UserPrefs::resetStatics() {
    firstTimeGameLaunch = false;
    currentLevel_Challange = 0;
    IsSurvivalModeUnlocked = false;
    VehicalUnlockArray = ownedFirstVehicles();
    modeUnlockArray = {true, false, false, true};
    isTutorialFinished = true;
    isSound = true;
    SoundVolume = 8.0f;
    isMusic = true;
    MusicVolume = 9.0f;
    isRatesUS = false;
    totalCoins = 250;
    LAST_REWARD_TIME.clear();
    LAST_REWARD = 0;
    controls = 1;
    quality = 0;
    StoreJson.clear();
    isAmazonBuild = false;
    SelectedJeep = 0;
    LevelsStars.fill(0);
    store_ = nullptr;
}
