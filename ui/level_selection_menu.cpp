/*
 * Runs the main menu's mode buttons and the level list: which levels are open, which one is
 * picked, the text and picture that describe it, and the purchase of the next level for coins. The
 * pick is kept outside the component, in Variables::selectedLevel for the game's levels and in
 * PlayerLevels for the player's own, and a chosen own level takes precedence in the text. A
 * showing runs ChooseMode, UpdateLevelSelection and UpdateInstractionData in that order, because
 * the first sets the flag the second tests and the second sets the pick the third reads.
 */
#include "ui/level_selection_menu.hpp"

#include <cmath>

#include "ads/ads_ids_zentrik.hpp"
#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/text.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "flow/player_levels.hpp"
#include "state/coins.hpp"
#include "state/constants.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "ui/coins_counter.hpp"
#include "ui/mode_selection.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_text_type_writer.hpp"

namespace {
// Levels are indexed from 0, so a list of fifteen ends at 14.
constexpr int kLastLevel = Constants::levelsPerEpisode - 1;

// Without a UI manager the request is dropped.
void switchTo(const char* menu) {
    if (UIManager::instance) UIManager::instance->SwitchMenu(menu);
}
void setMode(GameManager::GameMode m) {
    if (GameManager::Instance) GameManager::Instance->_currentGameMode = m;
}
void tap() {
    if (SoundsManager* s = SoundsManager::Instance()) s->Tap();
}
}  // namespace

void MainMenu::awake() {
    if (AdMob_Zentrik::Instance) AdMob_Zentrik::Instance->HideBanner();
}

void MainMenu::onEnable() {
    if (UIManager::instance) UIManager::instance->setTopBar(true);
    // Only a player who has sound on gets it back: the menu must not undo the sound-off setting.
    if (UserPrefs::isSound)
        if (SoundsManager* s = SoundsManager::Instance()) s->UnMuteSound();
    if (AdMob_Zentrik::Instance) AdMob_Zentrik::Instance->HideBanner();
}

// A locked mode is bought on the mode screen before it can be played: its button leads there.
static bool lockedLeadsToModes(const char* mode) {
    // True means the menu has already been switched and the caller must do nothing more. A mode
    // with no unlock entry counts as open.
    const ModeSelection::ModeUnlock* u = ModeSelection::unlockFor(mode);
    if (!u || ModeSelection::cardUnlocked(u->card)) return false;
    switchTo(Constants::ModeSelection);
    return true;
}

void MainMenu::OpenWorld() {
    // Tested before the mode is set, so pressing a locked mode leaves the current game mode
    // unchanged.
    if (lockedLeadsToModes(Constants::OpenWorld)) return;
    setMode(GameManager::GameMode::OpenWorld);
    Variables::selectedLevel = 0;
    switchTo("LevelSelection");
}

void MainMenu::ChallangeMode() {
    if (lockedLeadsToModes(Constants::JungleMode)) return;
    setMode(GameManager::GameMode::ChallangeMode);
    switchTo("LevelSelection");
}

void MainMenu::BeachMode() {
    if (!lockedLeadsToModes(Constants::BeachMode)) switchTo("LevelSelection");
}
void MainMenu::DesertMode() {
    if (!lockedLeadsToModes(Constants::DesertMode)) switchTo("LevelSelection");
}
void MainMenu::LoadLevel() { LoadLevelSelection(); }
void MainMenu::LoadLevelSelection() { switchTo("LevelSelection"); }

// The index of the highest open level, brought into the list's range. With fifteen levels a stored
// -3 gives 0 and a stored 20 gives 14; the stored value itself is not corrected, so each call with
// a bad one logs again.
int LevelSelectionMenu::unlockedLevel() {
    int u = DataBase::shared()._data.UnlockLevels;
    if (u < 0 || u > kLastLevel) {
        int clamped = u < 0 ? 0 : kLastLevel;
        runtime().log().warning("UnlockLevels " + std::to_string(u) + " is outside the level list; " +
                                std::to_string(clamped) + " is used");
        u = clamped;
    }
    return u;
}

void LevelSelectionMenu::start() {
    runtime().time().setTimeScale(1);
    ChooseMode();
    UpdateLevelSelection();
}

void LevelSelectionMenu::onEnable() {
    runtime().log().info("OnEnable Called");
    runtime().time().setTimeScale(1);
    ChooseMode();
    UpdateLevelSelection();
    if (UIManager::instance) UIManager::instance->setTopBar(true);
    UpdateInstractionData();
}

void LevelSelectionMenu::update() {
    auto* in = runtime().system<engine::Input>();
    // An overlay over the list takes the back key first (the menu manager closes it).
    if (!in || !in->getKeyUp(engine::KeyCode::Escape)) return;
    // The check for a key already used comes first, so BackKey is not asked to handle the same
    // press twice. Only a press that neither claims leaves the list.
    if (UIManager::instance &&
        (UIManager::instance->backKeyUsedThisFrame() || UIManager::instance->BackKey()))
        return;
    BackButton();
}

void LevelSelectionMenu::ChooseMode() {
    isChallangeMOde = true;
    isOpenWorld = false;
    _currentGameMode =
        GameManager::Instance ? GameManager::Instance->_currentGameMode : GameManager::GameMode::None;
}

void LevelSelectionMenu::UpdateLevelSelection() {
    if (isChallangeMOde) UpdateLevelArray(unlockedLevel(), ChallangeModeLevels);
}

namespace {
// A null object or an index past the last child gives null, so lookups can be chained, as for the
// badge inside the lock.
engine::SceneObject* childAt(engine::SceneObject* o, int i) {
    return o && static_cast<int>(o->transform().childCount()) > i ? o->childObject(i) : nullptr;
}
// Callers depend on the order of children in a level entry: child 1 is the mark of the picked
// level, child 4 the lock, and the lock's child 0 the unlock badge. Reordering them in the scene
// breaks the list without an error, because a missing child is skipped.
void setChildActive(engine::SceneObject* o, int i, bool on) {
    if (engine::SceneObject* c = childAt(o, i)) c->setActive(on);
}
void setStars(engine::SceneObject* o, float fill) {
    if (!o) return;
    if (engine::SceneObject* f = o->findChild("Stars/Filled"))
        if (auto* img = f->getComponent<engine::Image>()) img->fillAmount = fill;
}
void setInteractable(engine::SceneObject* o, bool on) {
    if (!o) return;
    if (auto* b = o->getComponent<engine::Button>()) b->setInteractable(on);
}
}  // namespace

// Resets every entry to locked, then opens those up to u, so nothing remains from the showing
// before. With fifteen entries and u = 3, levels 0 to 3 can be played, 0 to 2 have full stars, 3
// carries the mark, 4 can be pressed to buy it, and 5 onwards stay locked.
void LevelSelectionMenu::UpdateLevelArray(int u, std::vector<engine::Ref<engine::SceneObject>>& levels) {
    for (auto& l : levels) {
        setInteractable(l.get(), false);
        setChildActive(l.get(), 1, false);
        setChildActive(l.get(), 4, true);
        // An unlock badge left from an earlier showing would offer the wrong level.
        if (engine::SceneObject* lock = childAt(l.get(), 4)) setChildActive(lock, 0, false);
        setStars(l.get(), 0);
    }
    int n = static_cast<int>(levels.size());
    for (int i = 0; i <= u && i < n; ++i) {
        engine::SceneObject* l = levels[static_cast<size_t>(i)].get();
        if (l) l->setActive(true);
        setInteractable(l, true);
        setChildActive(l, 4, false);
        // Stars follow from the next level being open, not from a result, so a level passed by
        // buying the next one has them too.
        if (i > 0) setStars(levels[static_cast<size_t>(i - 1)].get(), 1);
        if (i == u) {
            runtime().log().info(std::to_string(u));
            setChildActive(l, 1, true);
            // start, onEnable and a purchase all come through here; an earlier scroll must end
            // first, or two would move the same panel.
            stopAllRoutines();
            startRoutine(animateToSelectedLevel(u));
        }
    }
    // The next level keeps its lock but takes presses, which is how OnLevelButtonPress gets to
    // offer the purchase. After the last level there is nothing to offer.
    if (u != kLastLevel && u + 1 < n) {
        engine::SceneObject* next = levels[static_cast<size_t>(u + 1)].get();
        setInteractable(next, true);
        if (engine::SceneObject* lock = childAt(next, 4)) setChildActive(lock, 0, true);
    }
    // A rebuild moves the pick to the newest open level, whatever was picked before.
    Variables::selectedLevel = u;
    // Each showing forgets an earlier choice, as it does for the game's own levels.
    PlayerLevels::clearChoice();
    showOwnLevels();
}

namespace {
void setText(engine::SceneObject* o, const char* child, const std::string& text) {
    engine::SceneObject* c = o ? o->findChild(child) : nullptr;
    if (auto* t = c ? c->getComponent<engine::Text>() : nullptr) t->setText(text);
}

std::string bestText(const PlayerLevel& l) {
    // The order matters: a refused level shows its error even if it has a best time. A negative
    // time stands for not finished, and fractions are cut off, so 12.9 shows as 12.
    if (!l.playable()) return "Refused: " + l.error;
    if (l.bestTimeLeft < 0) return "Your level - not finished yet";
    return "Your level - best: " + engine::formatGeneral(std::floor(l.bestTimeLeft)) + " s left";
}
}  // namespace

void LevelSelectionMenu::showOwnLevels() {
    const auto& own = PlayerLevels::list();
    // The last challenge entry is the pattern for the copies and its parent is the list they go
    // into, so without that entry no own levels are shown.
    engine::SceneObject* pattern = ChallangeModeLevels.empty() ? nullptr : ChallangeModeLevels.back().get();
    if (own.empty() || !pattern || !pattern->transform().parent()) return;
    engine::Transform* content = pattern->transform().parent();
    const int base = static_cast<int>(ChallangeModeLevels.size());
    // Entries from earlier showings are kept, and only the missing ones are built.
    while (ownEntries_.size() < own.size()) {
        const int k = static_cast<int>(ownEntries_.size());
        engine::SceneObject* e = runtime().instantiate(*pattern, content);
        if (!e) return;
        e->setName("Own" + std::to_string(k));
        // Rows are 240 apart below a margin of 20 and continue after the game's levels: with
        // fifteen of those, the first own entry stands at -20 - 240 * 15 = -3620.
        if (auto* rect = e->getComponent<engine::LayoutRect>())
            rect->anchoredPosition.y = -20.0f - 240.0f * static_cast<float>(base + k);
        if (auto* b = e->getComponent<engine::Button>()) {
            // The copy must not keep the pattern's click calls, or a press would pick the last
            // challenge level as well. The listener holds k by value, so entry k must go on
            // standing for item k of PlayerLevels::list().
            b->onClick.calls.clear();
            b->onClick.addListener([this, k](const engine::Value&) { OnOwnLevelPress(k); });
        }
        // Stars and picture belong to the challenge level that was copied.
        if (engine::SceneObject* s = e->findChild("Stars")) s->setActive(false);
        if (engine::SceneObject* pic = e->findChild("Label/Picture")) pic->setActive(false);
        ownEntries_.emplace_back(e);
    }
    // The content grows with the rows so that the scroll reaches them: fifteen levels and two own
    // ones need 20 + 240 * 17 = 4100.
    if (auto* rect = content->object().getComponent<engine::LayoutRect>())
        rect->sizeDelta.y = 20.0f + 240.0f * static_cast<float>(base + static_cast<int>(own.size()));
    for (size_t k = 0; k < ownEntries_.size(); ++k) {
        engine::SceneObject* e = ownEntries_[k].get();
        if (!e) continue;
        e->setActive(true);
        const PlayerLevel& l = own[k];
        setText(e, "Label", l.name);
        setText(e, "Machine", bestText(l));
        // Every entry can be pressed, a refused one to read why; its lock stays over it.
        setInteractable(e, true);
        setChildActive(e, 1, false);
        setChildActive(e, 4, !l.playable());
        // The badge offers a purchase for coins, and an own level is not bought.
        if (engine::SceneObject* lock = childAt(e, 4)) setChildActive(lock, 0, false);
    }
}

// An index that matches no entry, such as -1, clears all the marks.
void LevelSelectionMenu::markOwn(int index) {
    for (size_t k = 0; k < ownEntries_.size(); ++k)
        setChildActive(ownEntries_[k].get(), 1, static_cast<int>(k) == index);
}

void LevelSelectionMenu::OnOwnLevelPress(int index) {
    tap();
    const auto& own = PlayerLevels::list();
    if (index < 0 || static_cast<size_t>(index) >= own.size()) return;
    // A refused level is chosen too, because UpdateInstractionData reads the choice to show the
    // reason. It gets no mark, and OnTapToPlay will not start it.
    PlayerLevels::choose(index);
    // The game's levels and the own ones share a single mark, so picking in one list clears the
    // other.
    for (auto& l : ChallangeModeLevels) setChildActive(l.get(), 1, false);
    markOwn(own[static_cast<size_t>(index)].playable() ? index : -1);
    UpdateInstractionData();
}

engine::Routine LevelSelectionMenu::animateToSelectedLevel(int i) {
    // From level 12 on the scroll ends at the same place, 12 * 240 = 2880.
    if (i > 12) i = 12;
    if (!LevelPanel) co_return;
    LevelPanel->anchoredPosition = {0, 0};
    co_await engine::seconds(1);
    const float target = static_cast<float>(i) * 240.0f;
    // Level 5 gives a target of 1200, reached in 60 steps of 20. The panel is tested again after
    // each wait, as it may be gone by then.
    while (LevelPanel && LevelPanel->anchoredPosition.y < target) {
        LevelPanel->anchoredPosition.y += 20;
        co_await engine::seconds(0.001);
    }
    // Sets the exact end position, and puts the sideways offset back to 0.
    if (LevelPanel) LevelPanel->anchoredPosition = {0, target};
}

void LevelSelectionMenu::OnLevelButtonPress(int LevelID) {
    tap();
    int u = isChallangeMOde ? unlockedLevel() : 0;
    // Open levels are picked, the one just after them opens the purchase, and other IDs do nothing
    // beyond the tap sound.
    if (LevelID >= 0 && LevelID <= u) {
        Variables::selectedLevel = LevelID;
        PlayerLevels::clearChoice();
        markOwn(-1);
        for (auto& l : ChallangeModeLevels) setChildActive(l.get(), 1, false);
        if (LevelID < static_cast<int>(ChallangeModeLevels.size()))
            setChildActive(ChallangeModeLevels[static_cast<size_t>(LevelID)].get(), 1, true);
        UpdateInstractionData();
    } else if (LevelID == u + 1 && u < kLastLevel) {
        // Records what the reward will be for before the submenu that offers it opens.
        Variables::_rewardedAdType = Variables::RewardedType::LEVELUNLOCK;
        if (UIManager* ui = UIManager::instance.get()) {
            // The submenu has to be opened first, since the label is then looked up in the
            // manager's current submenu.
            ui->SubMenu("Unlock");
            // The coin button shows what it charges.
            if (engine::SceneObject* p = ui->currentsubMenu.menu.get())
                if (engine::SceneObject* label = p->findChild("Card/Coins/Label"))
                    if (auto* t = label->getComponent<engine::Text>())
                        t->setText("Unlock : " + std::to_string(Constants::coinsRequiredForLevelUnlock));
        }
    }
}

void LevelSelectionMenu::OnTapToPlay() {
    // A choice below 0 means no own level is chosen, and the game mode stays as the menu set it.
    if (PlayerLevels::chosen() >= 0) {
        // A refused level cannot be played; a playable one is played as a challenge level is.
        if (!PlayerLevels::playing()) return;
        setMode(GameManager::GameMode::ChallangeMode);
    }
    if (GameManager::Instance) GameManager::Instance->SelectGameplayScene(Variables::selectedLevel);
}

void LevelSelectionMenu::LoadVehicalSelectionMenu() {
    if (GameManager::Instance) GameManager::Instance->LoadVehicalSelectionMenu();
}

void LevelSelectionMenu::BackButton() { switchTo("MainMenu"); }

void LevelSelectionMenu::OnButtonPress(const std::string& ID) {
    tap();
    if (ID == "Back") {
        runtime().time().setTimeScale(1);
        // The list lives on the menu canvas for the whole run: leave it instead of destroying it.
        BackButton();
    }
}

// The scroll is the only routine this component starts, so stopping them all leaves the panel
// where the player took hold of it.
void LevelSelectionMenu::OnDragStop() { stopAllRoutines(); }

void LevelSelectionMenu::LevelUnlockReward() {
    UIManager* ui = UIManager::instance.get();
    if (isChallangeMOde) {
        DataBase& db = DataBase::shared();
        const int u = unlockedLevel();
        // With the last level open there is nothing to buy, and no coins are taken.
        if (u >= kLastLevel) return;
        const int price = Constants::coinsRequiredForLevelUnlock;
        // Too few coins lead to the no-coins submenu before anything is changed.
        if (db._data.Coins < price) {
            if (ui) ui->SubMenu(Constants::noCoins);
            return;
        }
        // The level and the coins it cost go to the settings record in one write.
        const int unlocked = db._data.UnlockLevels;
        // Raised ahead of the payment so that the write made by spend carries both. It counts from
        // the clamped value: a stored -2 is read as 0 and becomes 1.
        db._data.UnlockLevels = u + 1;
        // If the payment fails, the stored number goes back as it was, not as clamped.
        if (!CoinBalances::spend(CoinBalance::Coins, price)) {
            db._data.UnlockLevels = unlocked;
            return;
        }
        if (CoinsCounter::instance) CoinsCounter::instance->UpdateCoins(price, false);
        UserPrefs::currentLevel_Challange += 1;
        UserPrefs::Save();
        // Closes the submenu only if it is the unlock one, since another may be current by now.
        if (ui && ui->currentsubMenu.menu && ui->currentsubMenu.name == Constants::Unlock)
            ui->currentsubMenu.menu->setActive(false);
    }
    // The rebuild moves the pick to the level just opened, so the text has to be refreshed after
    // it.
    UpdateLevelSelection();
    UpdateInstractionData();
}

void LevelSelectionMenu::UpdateInstractionData() {
    // An own level comes first, and the index is checked against the list before it is used. The
    // text is the reason for a refused level, otherwise the first instruction, or the name if it
    // has none.
    if (int k = PlayerLevels::chosen(); k >= 0 && static_cast<size_t>(k) < PlayerLevels::list().size()) {
        const PlayerLevel& l = PlayerLevels::list()[static_cast<size_t>(k)];
        std::string text = !l.playable()                         ? l.error
                           : l.level.GamePlayInstruction.empty() ? l.name
                                                                 : l.level.GamePlayInstruction[0];
        if (InstractionArea) {
            InstractionArea->setText(text);
            if (auto* typer = InstractionArea->object().getComponent<UITextTypeWriter>()) {
                typer->defaultText = text;
                if (typer->isActiveAndEnabled()) typer->Play();
            }
        }
        return;
    }
    int i = Variables::selectedLevel;
    // Picture and text have separate range checks, so a level without an instruction still shows
    // its picture.
    if (DetailPicture && i >= 0 && i < static_cast<int>(ChallangeModeLevels.size()))
        if (engine::SceneObject* card = ChallangeModeLevels[static_cast<size_t>(i)].get())
            if (engine::SceneObject* pic = card->findChild("Label/Picture"))
                if (auto* img = pic->getComponent<engine::Image>()) DetailPicture->sprite = img->sprite;
    if (!InstractionArea || i < 0 || i >= static_cast<int>(instractionText.size())) return;
    const std::string& text = instractionText[static_cast<size_t>(i)];
    InstractionArea->setText(text);
    // The typewriter types it out afresh (a level picked while one is typing shows whole at once).
    // Still hidden, it types the text itself when the list shows.
    if (auto* typer = InstractionArea->object().getComponent<UITextTypeWriter>()) {
        typer->defaultText = text;
        if (typer->isActiveAndEnabled()) typer->Play();
    }
}

void MainMenu::describe(engine::TypeBuilder<MainMenu>& b) {
    // The quoted name is registered apart from the method, so renaming a method means checking
    // whatever is bound to the old text.
    b.op("OpenWorld", &MainMenu::OpenWorld);
    b.op("ChallangeMode", &MainMenu::ChallangeMode);
    b.op("BeachMode", &MainMenu::BeachMode);
    b.op("DesertMode", &MainMenu::DesertMode);
    b.op("LoadLevel", &MainMenu::LoadLevel);
}

void LevelSelectionMenu::describe(engine::TypeBuilder<LevelSelectionMenu>& b) {
    // The fields registered here are the ones the list works from; the entries for own levels are
    // left out because showOwnLevels builds them at run time.
    GW_FIELD(b, LevelPanel);
    GW_FIELD(b, ChallangeModeLevels);
    GW_FIELD(b, instractionText);
    GW_FIELD(b, InstractionArea);
    GW_FIELD(b, DetailPicture);
    b.op("OnLevelButtonPress", &LevelSelectionMenu::OnLevelButtonPress);
    b.op("OnOwnLevelPress", &LevelSelectionMenu::OnOwnLevelPress);
    b.op("OnTapToPlay", &LevelSelectionMenu::OnTapToPlay);
    b.op("LoadVehicalSelectionMenu", &LevelSelectionMenu::LoadVehicalSelectionMenu);
    b.op("BackButton", &LevelSelectionMenu::BackButton);
    b.op("OnButtonPress", &LevelSelectionMenu::OnButtonPress);
    b.op("LevelUnlockReward", &LevelSelectionMenu::LevelUnlockReward);
    b.op("UpdateInstractionData", &LevelSelectionMenu::UpdateInstractionData);
    b.op("OnDragStop", &LevelSelectionMenu::OnDragStop);
}
