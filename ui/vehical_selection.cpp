/*
 * Showing a model runs through one path: enabling the screen puts out the stand, copies the
 * level's list into currentVehical and shows entry 0, and LeftClick and RightClick then step
 * through that copy by way of UpdateStatus. UpdateStatus sets the shared index i, and the price,
 * the buttons, a purchase and the stored choice all depend on it. Ownership lives in
 * UserPrefs::VehicalUnlockArray; the isUnlocked flag in the copy is refreshed from there. An owned
 * model is written to VehicleChoices as soon as it is shown.
 */
#include "ui/vehical_selection.hpp"

#include <algorithm>

#include "engine/anim/tween.hpp"
#include "engine/core/registration.hpp"
#include "engine/services/analytics.hpp"
#include "flow/game_manager.hpp"
#include "state/coins.hpp"
#include "state/constants.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "state/vehicle_choice.hpp"
#include "ui/clamp_index.hpp"
#include "ui/coins_counter.hpp"
#include "ui/ui_manager.hpp"
#include "ui/vehical_selection_manager.hpp"
#include "ui/vehical_skin_manager.hpp"

// The stand must be out before UpdateStatus runs, because ShowModel and remember both work on the
// manager's currentVehical. Browsing starts again at model 0 each time the screen is enabled.
void VehicalSelection::onEnable() {
    VSM = engine::Ref<VehicalSelectionManager>(runtime().findObjectOfType<VehicalSelectionManager>());
    if (VSM)
        VSM->EnbaleSelectionScreen();
    else
        runtime().log().error("VehicalSelection: no VehicalSelectionManager in the scene");
    LoadVehicalByLevel();
    UpdateStatus(0, currentVehical);
}

void VehicalSelection::LoadVehicalByLevel() {
    int list = vehicleListForLevel(Variables::selectedLevel);
    if (list < 0) return;  // keeps the list already browsed
    // The order of this array is a contract with vehicleListForLevel, whose result indexes it and
    // must stay below 8: 0 is FolkLifter, 3 is Crane, 7 is Mixer. It differs from the declaration
    // order. The same number, kept in list_, picks the slot in VehicleChoices.
    std::vector<Vehical>* lists[] = {&FolkLifter, &Truck,     &BigTruck,  &Crane,
                                     &BullDozer,  &DumpTruck, &Excavator, &Mixer};
    list_ = list;
    // The list is copied, so later lock changes touch the copy and not the source list. vType, the
    // row for prices and purchases, comes from the first entry; an empty list leaves it as it was.
    currentVehical = *lists[list];
    if (!currentVehical.empty()) vType = currentVehical.front().vehicalNumber;
}

// Expects a child named Text and an image at Bar/FillBar. A value of 75 is written as 75 and sent
// to the bar as a fill of 0.75; without the image the number still changes and just the animation
// is dropped.
void VehicalSelection::setRating(engine::SceneObject* widget, int value) {
    if (!widget) return;
    if (engine::SceneObject* t = widget->findChild("Text"))
        if (auto* text = t->getComponent<engine::Text>()) text->setText(std::to_string(value));
    engine::SceneObject* fill = widget->findChild("Bar/FillBar");
    auto* img = fill ? fill->getComponent<engine::Image>() : nullptr;
    if (!img) {
        runtime().log().error("VehicalSelection: rating " + widget->name() + " has no Bar/FillBar image");
        return;
    }
    engine::Ref<engine::Image> ref(img);
    startRoutine(UpdateStateAnimation(ref, static_cast<float>(value) / 100.0f));
}

engine::Routine VehicalSelection::UpdateStateAnimation(engine::Ref<engine::Image> img, float amount) {
    // A newer target for the same bar wins: two runs pulling opposite ways would never settle.
    int me = ++barRun_[img.get()];
    if (!img) co_return;
    // Steps of 0.01 with a wait after each: going from 0.50 to 0.75 takes about 25 steps. The loop
    // ends on the first step that reaches or passes the target, so the target need not be hit
    // exactly. img is tested again after each wait because the image may be gone by then.
    if (img->fillAmount < amount) {
        while (img && barRun_[img.get()] == me && img->fillAmount < amount) {
            img->setFillAmount(img->fillAmount + 0.01f);
            co_await engine::seconds(0.01);
        }
    } else {
        while (img && barRun_[img.get()] == me && img->fillAmount > amount) {
            img->setFillAmount(img->fillAmount - 0.01f);
            co_await engine::seconds(0.01);
        }
    }
}

void VehicalSelection::UpdateStatus(int val, std::vector<Vehical>& v) {
    i = std::max(val, 0);
    if (i >= static_cast<int>(v.size())) return;
    Vehical& model = v[static_cast<size_t>(i)];
    // Ratings go by place in the list, not by machine type, so the third model of each list reads
    // row 2 if the tables are that long. The size of JeepTopSpeed bounds all three lookups; the
    // other two tables need at least as many rows.
    int r = clampIndex(runtime(), i, static_cast<int>(Constants::JeepTopSpeed.size()), "rating index");
    setRating(TopSpeed.get(), Constants::JeepTopSpeed[static_cast<size_t>(r)]);
    setRating(Accerlation.get(), Constants::JeepAcceleration[static_cast<size_t>(r)]);
    setRating(Handling.get(), Constants::JeepHandling[static_cast<size_t>(r)]);
    if (CarName) CarName->setText(model.VehicalName);
    // Each model of the list is its own machine on the stand; it is out before the paint goes on.
    if (VSM) VSM->ShowModel(i);
    std::vector<VehicalSkinManager*> skins;
    runtime().findObjectsOfType(skins);
    // The skins must carry this model's colour before SetBuyOrPlayButton runs: for an owned model
    // that call reads the paint back from the skin and stores it.
    for (VehicalSkinManager* s : skins) {
        s->TextureNumer = model.vehicalColourNumber;
        s->repaint();
        s->logoNumber = model.vehicalLogoNumber;
        s->repaint();
    }
    setcarLockValue(v, i);
    SetBuyOrPlayButton(model);
}

// Overwrites the entry's flag with the saved one. The row here is the entry's own vehicalNumber,
// while BuyCar unlocks row vType, so the entries of one list must share a vehicalNumber for a
// purchase to show.
void VehicalSelection::setcarLockValue(std::vector<Vehical>& v, int index) {
    if (index < 0 || index >= static_cast<int>(v.size())) return;
    Vehical& model = v[static_cast<size_t>(index)];
    int row = clampIndex(runtime(), model.vehicalNumber,
                         static_cast<int>(UserPrefs::VehicalUnlockArray.size()), "vehicalNumber");
    int col = clampIndex(runtime(), index, static_cast<int>(UserPrefs::VehicalUnlockArray[0].size()),
                         "vehicle model index");
    model.isUnlocked = UserPrefs::VehicalUnlockArray[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

// Serves both the label and the charge, so the amount shown is the amount taken.
int VehicalSelection::price() const {
    auto& rt = runtime();
    int row = clampIndex(rt, vType, static_cast<int>(Constants::VehicalPrice.size()), "vehicle type");
    int col = clampIndex(rt, i, static_cast<int>(Constants::VehicalPrice[0].size()), "vehicle model index");
    return Constants::VehicalPrice[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void VehicalSelection::SetBuyOrPlayButton(const Vehical& v) {
    auto show = [](engine::Ref<engine::SceneObject>& o, bool on) {
        if (o) o->setActive(on);
    };
    // Only an owned model becomes the selection; while a locked one is shown,
    // currentVehicalSelection and the stored choice stay as they were.
    if (v.isUnlocked) {
        show(BuyButton, false);
        show(LockButton, false);
        show(RaceButton, true);
        Constants::currentVehicalSelection = i;
        remember();
        return;
    }
    show(LockButton, true);
    if (LockButton)
        if (auto* t = LockButton->getComponent<engine::Tween>()) t->Restart();
    show(BuyButton, true);
    show(RaceButton, false);
    if (BuyPrice) BuyPrice->setText("BUY " + std::to_string(price()));
}

// Until a list has been loaded there is no slot to write, hence the test on list_. Paint and body
// keep their defaults when the stand has no skin. The new record replaces the slot's earlier one
// whole.
void VehicalSelection::remember() {
    if (list_ < 0) return;
    VehicleChoice c;
    c.chosen = true;
    c.model = i;
    if (VSM && VSM->currentVehical)
        if (auto* skin = VSM->currentVehical->getComponentInChildren<VehicalSkinManager>()) {
            c.paint = skin->paint();
            c.body = skin->Body;
        }
    int r = std::clamp(i, 0, static_cast<int>(Constants::JeepTopSpeed.size()) - 1);
    c.topSpeed = Constants::JeepTopSpeed[static_cast<size_t>(r)];
    c.acceleration = Constants::JeepAcceleration[static_cast<size_t>(r)];
    c.handling = Constants::JeepHandling[static_cast<size_t>(r)];
    VehicleChoices::byList[static_cast<size_t>(list_)] = c;
}

void VehicalSelection::ChangeColour(int n) {
    if (UIManager::instance) UIManager::instance->PlayTapSound();
    std::vector<VehicalSkinManager*> skins;
    runtime().findObjectsOfType(skins);
    for (VehicalSkinManager* s : skins) s->ChangeColour(n);
    // Painting a locked model is a preview: the stored choice changes only when the entry shown is
    // owned.
    if (i >= 0 && i < static_cast<int>(currentVehical.size()) &&
        currentVehical[static_cast<size_t>(i)].isUnlocked)
        remember();
}

void VehicalSelection::ChangeLogo(int n) {
    if (UIManager::instance) UIManager::instance->PlayTapSound();
    std::vector<VehicalSkinManager*> skins;
    runtime().findObjectsOfType(skins);
    for (VehicalSkinManager* s : skins) s->ChangeLogo(n);
}

void VehicalSelection::LeftClick() {
    if (UIManager::instance) UIManager::instance->PlayTapSound();
    int n = static_cast<int>(currentVehical.size());
    if (n == 0) return;
    // Wraps round: with 3 models, left from 0 gives 2, and RightClick from 2 gives 0.
    int next = i - 1 < 0 ? n - 1 : i - 1;
    UpdateStatus(next, currentVehical);
}

void VehicalSelection::RightClick() {
    if (UIManager::instance) UIManager::instance->PlayTapSound();
    int n = static_cast<int>(currentVehical.size());
    if (n == 0) return;
    int next = i + 1 >= n ? 0 : i + 1;
    UpdateStatus(next, currentVehical);
}

void VehicalSelection::BuyCar() {
    if (UIManager::instance) UIManager::instance->PlayTapSound();
    if (i < 0 || i >= static_cast<int>(currentVehical.size())) return;
    Vehical& model = currentVehical[static_cast<size_t>(i)];
    setcarLockValue(currentVehical, i);
    if (model.isUnlocked) return;  // an owned model is not sold again
    DataBase* data = GameManager::Instance ? GameManager::Instance->Data : nullptr;
    if (!data) {
        runtime().log().error("VehicalSelection: no settings record to pay from");
        return;
    }
    int cost = price();
    // A balance equal to the cost is enough. With 500 coins and a price of 800 the menu opens and
    // nothing is spent or unlocked.
    if (data->_data.Coins < cost) {
        if (UIManager::instance) UIManager::instance->SubMenu("NotEnoughCoins");
        return;
    }
    int row =
        clampIndex(runtime(), vType, static_cast<int>(UserPrefs::VehicalUnlockArray.size()), "vehicle type");
    int col = clampIndex(runtime(), i, static_cast<int>(UserPrefs::VehicalUnlockArray[0].size()),
                         "vehicle model index");
    // The coins are saved first, so a kill between the two writes never leaves a machine that was not
    // paid for.
    if (!CoinBalances::spend(CoinBalance::Coins, cost)) return;
    // Reached only when spend succeeded; a refusal leaves the unlock table untouched.
    UserPrefs::VehicalUnlockArray[static_cast<size_t>(row)][static_cast<size_t>(col)] = true;
    UserPrefs::Save();
    // model refers to this same entry, so refreshing it lets SetBuyOrPlayButton see it as owned,
    // bring up the race button and store the choice.
    setcarLockValue(currentVehical, i);
    SetBuyOrPlayButton(model);
    if (CoinsCounter::instance) CoinsCounter::instance->UpdateCoins(cost, false);
    if (auto* a = runtime().system<engine::Analytics>())
        a->resourceEvent("sink", "Coin", static_cast<float>(cost), "Jeep at index : True", "");
}

void VehicalSelection::Vehical::describe(engine::RecordBuilder<Vehical>& b) {
    GW_FIELD(b, vehicalNumber);
    GW_FIELD(b, VehicalName);
    GW_FIELD(b, Topspeed);
    GW_FIELD(b, Accerlation);
    GW_FIELD(b, Handling);
    GW_FIELD(b, Nitro);
    GW_FIELD(b, Price);
    GW_FIELD(b, isUnlocked);
    GW_FIELD(b, vehicalColourNumber);
    GW_FIELD(b, vehicalLogoNumber);
}

// currentVehical is not registered: LoadVehicalByLevel fills it from one of the eight lists that
// are.
void VehicalSelection::describe(engine::TypeBuilder<VehicalSelection>& b) {
    GW_FIELD(b, Cam);
    GW_FIELD(b, FolkLifter);
    GW_FIELD(b, BigTruck);
    GW_FIELD(b, BullDozer);
    GW_FIELD(b, DumpTruck);
    GW_FIELD(b, Excavator);
    GW_FIELD(b, Truck);
    GW_FIELD(b, Mixer);
    GW_FIELD(b, Crane);
    GW_FIELD(b, TopSpeed);
    GW_FIELD(b, Accerlation);
    GW_FIELD(b, Handling);
    GW_FIELD(b, Nitro);
    GW_FIELD(b, CarName);
    GW_FIELD(b, ShowroomJeeps);
    GW_FIELD(b, ShowroomCars);
    GW_FIELD(b, BuyButton);
    GW_FIELD(b, RaceButton);
    GW_FIELD(b, LockButton);
    GW_FIELD(b, BuyPrice);
    b.op("LeftClick", &VehicalSelection::LeftClick);
    b.op("RightClick", &VehicalSelection::RightClick);
    b.op("BuyCar", &VehicalSelection::BuyCar);
    b.op("LoadVehicalByLevel", &VehicalSelection::LoadVehicalByLevel);
    b.op("ChangeColour", &VehicalSelection::ChangeColour);
    b.op("ChangeLogo", &VehicalSelection::ChangeLogo);
}
