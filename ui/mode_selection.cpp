/*
 * Turns a tap on a mode card into one of two outcomes: the mode is set and the level selection
 * menu opens, or an unlock popup is offered. A static table links a card's name to its flag index,
 * price and mode. UnlockMode leaves the offered row in pending_, and UnlockButtonPress charges
 * that row, so an offer has to precede a purchase. Lock visuals are derived from
 * UserPrefs::modeUnlockArray by setModeState, which must run again after a flag changes. The
 * remaining methods ease image scales and the header's rotation by frame time.
 */
#include "ui/mode_selection.hpp"

#include <algorithm>

#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/text.hpp"
#include "state/coins.hpp"
#include "state/constants.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "ui/ui_manager.hpp"

namespace {
// The card a purchase unlocks is the card whose label shows its price. The desert and beach cards play
// the challenge levels; the desert one has no purchase.
const ModeSelection::ModeUnlock kUnlocks[] = {
    {Constants::JungleMode, 0, Constants::ModePrice[0], GameManager::GameMode::ChallangeMode},
    {Constants::OpenWorld, 1, Constants::ModePrice[3], GameManager::GameMode::OpenWorld},
    {Constants::DesertMode, 2, 0, GameManager::GameMode::ChallangeMode},
    {Constants::BeachMode, 3, 0, GameManager::GameMode::ChallangeMode},
};

// Without a GameManager the choice is dropped silently, and callers carry on with their menu
// changes.
void setMode(GameManager::GameMode m) {
    if (GameManager::Instance) GameManager::Instance->_currentGameMode = m;
}
// A missing root, path or Text component leaves the label as it was, with no log entry.
void setText(engine::SceneObject* root, const char* path, const std::string& text) {
    engine::SceneObject* o = root ? root->findChild(path) : nullptr;
    if (auto* t = o ? o->getComponent<engine::Text>() : nullptr) t->setText(text);
}
}  // namespace

// Exact, case-sensitive match. The result points into the static table, so it stays valid for the
// whole run and pending_ can hold it between calls.
const ModeSelection::ModeUnlock* ModeSelection::unlockFor(const std::string& name) {
    for (const ModeUnlock& u : kUnlocks)
        if (name == u.name) return &u;
    return nullptr;
}

// Matches the card field, not the row's position, so rows may be reordered without changing which
// card they describe.
const ModeSelection::ModeUnlock* ModeSelection::unlockForCard(int card) {
    for (const ModeUnlock& u : kUnlocks)
        if (u.card == card) return &u;
    return nullptr;
}

// An index outside the array counts as locked, so a profile with fewer flags than cards is read
// without overrun: with two flags, card 3 is locked.
bool ModeSelection::cardUnlocked(int card) {
    return card >= 0 && static_cast<size_t>(card) < UserPrefs::modeUnlockArray.size() &&
           UserPrefs::modeUnlockArray[static_cast<size_t>(card)];
}

// An empty reference still gets a slot, with scale 1, so that index i in the saved list keeps
// matching index i in the image list when Move restores it.
void ModeSelection::start() {
    if (ModeHead) lastHeadrotation = ModeHead->transform().localEulerAngles();
    LastPositionRight.clear();
    for (auto& i : MoveRight) LastPositionRight.push_back(i ? i->transform().localScale() : engine::Vec3(1));
    LastPositionLeft.clear();
    for (auto& i : MoveLeft) LastPositionLeft.push_back(i ? i->transform().localScale() : engine::Vec3(1));
    setModeState();
}

void ModeSelection::onEnable() {
    if (UIManager::instance) UIManager::instance->setTopBar(true);
    // Bought elsewhere (or read back at start-up) since the last showing.
    setModeState();
}

void ModeSelection::update() {
    if (!img) return;
    const float target = zoomin ? 0.8f : 0.7f;
    engine::Transform& t = img->transform();
    // Covers a share of the remaining gap, so the motion slows near the target. Growing from 0.7
    // to 0.8 with a 0.02 s frame gives a factor of 0.1 and a next scale of 0.71.
    t.setLocalScale(engine::lerp(t.localScale(), engine::Vec3(target), runtime().time().delta() * 5.0f));
}

// The position in Modes is the card index used for both the flag and the table row, so the list's
// order must match the card numbers.
void ModeSelection::setModeState() {
    for (size_t i = 0; i < Modes.size(); ++i) {
        engine::SceneObject* card = Modes[i].get();
        engine::SceneObject* lock = card ? card->findChild("Lock") : nullptr;
        // One bad entry does not stop the loop: an empty slot is passed over quietly, a card
        // lacking the child is logged.
        if (!lock) {
            if (card) runtime().log().error("Mode card " + card->name() + " has no Lock child");
            continue;
        }
        const int index = static_cast<int>(i);
        lock->setActive(!cardUnlocked(index));
        const ModeUnlock* u = unlockForCard(index);
        // A card no purchase opens says so rather than showing a price nothing charges.
        setText(lock, "Text",
                u && u->price > 0 ? "Unlock : " + std::to_string(u->price) : std::string("Locked"));
    }
}

// Tests the flag of card 0, whichever card led here, and leaves the menu alone; OpenMode is the
// route that also switches menus.
void ModeSelection::ChallangeMode() {
    if (!cardUnlocked(0)) return UnlockMode(Constants::JungleMode);
    setMode(GameManager::GameMode::ChallangeMode);
}

void ModeSelection::OpenWorld() {
    if (!cardUnlocked(1)) return UnlockMode(Constants::OpenWorld);
    setMode(GameManager::GameMode::OpenWorld);
}

void ModeSelection::OpenMode(const std::string& name) {
    if (SoundsManager* s = SoundsManager::Instance()) s->Tap();  // the cards' one button
    const ModeUnlock* u = unlockFor(name);
    if (!u) {
        runtime().log().warning("No mode card is named \"" + name + "\"");
        return;
    }
    if (!cardUnlocked(u->card)) return UnlockMode(name);
    setMode(u->mode);
    // Open world does not keep the level index left over from an earlier challenge.
    if (u->mode == GameManager::GameMode::OpenWorld) Variables::selectedLevel = 0;
    if (UIManager::instance) UIManager::instance->SwitchMenu(Constants::levelSelection);
}

void ModeSelection::UnlockMode(const std::string& name) {
    const ModeUnlock* u = unlockFor(name);
    if (!u) {
        runtime().log().warning("No mode card is named \"" + name + "\"; nothing is offered");
        return;
    }
    // Tested before pending_ is set, so a card priced 0 cannot become an offer that the buy button
    // would hand out for nothing.
    if (u->price <= 0) {
        runtime().log().warning("The " + name + " card is not for sale");
        return;
    }
    pending_ = u;
    UIManager* ui = UIManager::instance.get();
    if (!ui) return;
    ui->SubMenu("UnlockModePopup");
    engine::SceneObject* popup = ui->currentsubMenu.menu.get();
    // The current submenu is checked by name because the labels below would otherwise be written
    // into whichever menu happens to be current.
    if (!popup || ui->currentsubMenu.name != "UnlockModePopup") {
        runtime().log().error("There is no UnlockModePopup to offer " + name);
        return;
    }
    setText(popup, "BG/PriceButton/PopupPrice", std::to_string(u->price));
    setText(popup, "BG/PopupName", "Unlock " + name);
}

// Completes the purchase UnlockMode offered. With no offer pending it does nothing.
void ModeSelection::UnlockButtonPress(engine::SceneObject* priceTag) {
    (void)priceTag;  // the label only shows the price: the stored one is charged
    const ModeUnlock* u = pending_;
    if (!u) return;
    UIManager* ui = UIManager::instance.get();
    if (cardUnlocked(u->card)) {
        pending_ = nullptr;  // bought already: never sold twice
        return;
    }
    // A balance equal to the price is enough. On a shortfall pending_ is kept, so the same offer
    // can still be bought after coins are added.
    if (UserPrefs::totalCoins < u->price) {
        if (ui) ui->SubMenu(Constants::noCoins);
        return;
    }
    // Cleared before paying, so a second press finds no offer. If the payment then fails,
    // UnlockMode has to offer the card again.
    pending_ = nullptr;
    // Grows a short array up to this card, with the new flags locked: size 1 and card 1 give size
    // 2.
    if (static_cast<size_t>(u->card) >= UserPrefs::modeUnlockArray.size())
        UserPrefs::modeUnlockArray.resize(static_cast<size_t>(u->card) + 1, false);
    UserPrefs::modeUnlockArray[static_cast<size_t>(u->card)] = true;
    // The flag and the coins it cost in one write.
    if (!CoinBalances::spend(CoinBalance::totalCoins, u->price)) {
        // The flag was raised ahead of the payment, so a refused payment has to lower it again or
        // the card would be open unpaid.
        UserPrefs::modeUnlockArray[static_cast<size_t>(u->card)] = false;
        return;
    }
    setModeState();
    setMode(u->mode);
    if (u->mode == GameManager::GameMode::OpenWorld) Variables::selectedLevel = 0;
    if (ui) {
        if (ui->currentsubMenu.menu) ui->currentsubMenu.menu->setActive(false);
        ui->SwitchMenu(Constants::levelSelection);
    }
}

// Replaces the image that update() eases; the previous one stops at its current scale. A null
// image, or one without an Image component, halts the easing.
void ModeSelection::ZoomIn(engine::SceneObject* image) {
    img = image ? image->getComponent<engine::Image>() : nullptr;
    zoomin = true;
}

void ModeSelection::ZoomOut(engine::SceneObject* image) {
    img = image ? image->getComponent<engine::Image>() : nullptr;
    zoomin = false;
}

void ModeSelection::moveImages() {
    auto* in = runtime().system<engine::Input>();
    float v = in ? in->acceleration().x * 10.0f : 0.0f;
    // Tilt to one side only has an effect: an acceleration of -0.3 gives 0, 0.45 gives 4.5 and 1.2
    // is capped at 10.
    x = std::clamp(v, 0.0f, 10.0f);
    MoveModeHead(x);
}

void ModeSelection::MoveModeHead(float v) {
    if (!ModeHead) return;
    engine::Transform& t = ModeHead->transform();
    // The frame time itself is the blend factor, so a 0.02 s frame turns the head 2% of the
    // remaining way towards v.
    t.setLocalRotation(
        engine::slerp(t.localRotation(), engine::fromEuler({0, v, 0}), runtime().time().delta()));
}

// Right-hand images snap back to the scales start() saved, while left-hand ones ease towards a
// uniform scale v. The double bound makes a call before start() skip the right-hand images.
void ModeSelection::Move(float v) {
    for (size_t i = 0; i < MoveRight.size() && i < LastPositionRight.size(); ++i)
        if (MoveRight[i]) MoveRight[i]->transform().setLocalScale(LastPositionRight[i]);
    for (auto& i : MoveLeft)
        if (i)
            i->transform().setLocalScale(
                engine::lerp(i->transform().localScale(), engine::Vec3(v), runtime().time().delta() * 0.4f));
}

void ModeSelection::describe(engine::TypeBuilder<ModeSelection>& b) {
    GW_FIELD(b, Modes);
    GW_FIELD(b, MoveRight);
    GW_FIELD(b, MoveLeft);
    GW_FIELD(b, ModeHead);
    GW_FIELD(b, img);
    b.op("ChallangeMode", &ModeSelection::ChallangeMode);
    b.op("OpenWorld", &ModeSelection::OpenWorld);
    b.op("OpenMode", &ModeSelection::OpenMode);
    b.op("UnlockMode", &ModeSelection::UnlockMode);
    b.op("UnlockButtonPress", &ModeSelection::UnlockButtonPress);
    b.op("ZoomIn", &ModeSelection::ZoomIn);
    b.op("ZoomOut", &ModeSelection::ZoomOut);
    b.op("moveImages", &ModeSelection::moveImages);
    b.op("MoveModeHead", &ModeSelection::MoveModeHead);
    b.op("Move", &ModeSelection::Move);
}
