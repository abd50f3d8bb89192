/*
 * Keeps a store catalogue and shows it as category buttons and item cards. StoreJson holds the
 * catalogue and carries its bought marks to and from the profile as JSON text. StoreManager loads
 * those marks in awake, and each showing then fills the buttons and opens category 0. Buttons and
 * cards are built once by prepare and refilled afterwards, so a card stands for a slot and the
 * item it sells depends on shown_. A card tap runs BuyItem, which toggles the item, rewrites the
 * card's price and saves the catalogue.
 */
#include "ui/store_manager.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "state/user_prefs.hpp"

namespace {
void setText(engine::SceneObject* root, const char* child, const std::string& text) {
    engine::SceneObject* o = root ? root->findChild(child) : nullptr;
    if (auto* t = o ? o->getComponent<engine::Text>() : nullptr) t->setText(text);
}
// Adds a button when the template has none, so there is something to attach a listener to. The
// object must not be null; both callers check that first.
engine::Button* buttonOf(engine::SceneObject* o) {
    auto* b = o->getComponent<engine::Button>();
    return b ? b : o->addComponent<engine::Button>();
}
void tap() {
    if (SoundsManager* s = SoundsManager::Instance()) s->Tap();
}
bool endsWith(const std::string& s, const std::string& suffix) {
    // The length test has to come first: for a 3-letter text and an 8-letter suffix the unsigned 3
    // - 8 would wrap to a huge position.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

// Writes an object whose "Data" lists the categories, each with its "Name" and its own "Data" list
// of items. applyBought looks for the same keys, so the two must change together.
std::string StoreJson::toJson(const Items& items) {
    nlohmann::json cats = nlohmann::json::array();
    for (const Datum& d : items.Data) {
        nlohmann::json elems = nlohmann::json::array();
        for (const DatumElement& e : d.Data)
            elems.push_back({{"Name", e.Name}, {"Price", e.Price}, {"Buy", e.Buy}});
        cats.push_back({{"Name", d.Name}, {"Data", elems}});
    }
    return nlohmann::json{{"Data", cats}}.dump();
}

bool StoreJson::applyBought(const std::string& text, Items& items) {
    // With exceptions turned off, bad text gives a discarded value instead of throwing. The tests
    // below run left to right, so "Data" is looked up only once it is known to exist.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("Data") || !j["Data"].is_array()) return false;
    // Returns an empty string for a non-object, a missing key or a value that is not a string, so
    // one malformed entry does not stop the rest from being read.
    auto str = [](const nlohmann::json& o, const char* k) {
        return o.is_object() && o.contains(k) && o[k].is_string() ? o[k].get<std::string>() : std::string();
    };
    for (const auto& cat : j["Data"]) {
        if (!cat.is_object() || !cat.contains("Data") || !cat["Data"].is_array()) continue;
        const std::string catName = str(cat, "Name");
        for (Datum& d : items.Data) {
            if (d.Name != catName) continue;
            for (const auto& e : cat["Data"]) {
                // Only bought entries count. The profile can add a mark but not clear one, and
                // items it does not mention stay as the catalogue has them.
                if (str(e, "Buy") != "1") continue;
                for (DatumElement& mine : d.Data)
                    if (mine.Name == str(e, "Name") && mine.Buy != "1") {
                        mine.Buy = "1";
                        mine.Price += kBought;  // the catalogue's own price, not the stored label
                    }
            }
        }
    }
    return true;
}

void StoreJson::Deserlize() {
    // The profile has to be loaded first, as the text read below is part of it. An empty text
    // means there is nothing to restore and passes without a warning.
    UserPrefs::Load();
    if (UserPrefs::StoreJson.empty()) return;
    if (!applyBought(UserPrefs::StoreJson, itm))
        runtime().log().warning("The profile's StoreJson is not a store catalogue; nothing is marked bought");
}

void StoreJson::Serilize() {
    std::string text = toJson(itm);
    UserPrefs::StoreJson = text;
    UserPrefs::Save();
    runtime().log().info(text);
}

void StoreManager::awake() {
    jsonData = getComponent<StoreJson>();
    if (jsonData)
        jsonData->Deserlize();
    else
        runtime().log().error("StoreManager on " + object().name() + " has no StoreJson beside it");
}

void StoreManager::onEnable() {
    FillShopLeftSideData();
    SetRightSide(0);
}

void StoreManager::prepare() {
    // The menus may call this before awake has run, so the catalogue is looked up here too.
    if (!jsonData) jsonData = getComponent<StoreJson>();
    if (!jsonData || !LeftSideData || !RightSideData) return;
    const auto& cats = jsonData->itm.Data;
    size_t most = 0;
    // One set of cards serves all categories, so the largest decides the number: categories of 3,
    // 7 and 5 items need 7 cards. If one later grows to 8, the next call builds just one more.
    for (const auto& c : cats) most = std::max(most, c.Data.size());
    engine::Ref<StoreManager> self = this;
    while (categories_.size() < cats.size()) {
        engine::SceneObject* b = runtime().instantiate(Item.path, &LeftSideData->transform());
        // What was built before a failure stays in the list, so a later call carries on from that
        // index.
        if (!b)
            return runtime().log().error("The store's category template \"" + Item.path + "\" is missing");
        const int id = static_cast<int>(categories_.size());
        b->setName("Category" + std::to_string(id));
        // The id is fixed at build time and equals the button's place in categories_, which has to
        // match the order of the catalogue. The listener checks self because it may be called
        // after the manager is gone.
        buttonOf(b)->onClick.addListener([self, id](const engine::Value&) {
            if (!self) return;
            tap();
            self->SetRightSide(id);
        });
        b->setActive(false);
        categories_.emplace_back(b);
    }
    while (cards_.size() < most) {
        engine::SceneObject* card = runtime().instantiate(Data.path, &RightSideData->transform());
        if (!card) return runtime().log().error("The store's item template \"" + Data.path + "\" is missing");
        const int child = static_cast<int>(cards_.size());
        card->setName("Item" + std::to_string(child));
        engine::Ref<engine::SceneObject> cardRef = card;
        buttonOf(card)->onClick.addListener([self, child, cardRef](const engine::Value&) {
            if (!self) return;
            tap();
            // shown_ is read at the tap, not when the card is built, because the same card sells a
            // different item in each category.
            self->BuyItem(self->shown_, child, cardRef.get());
        });
        card->setActive(false);
        cards_.emplace_back(card);
    }
}

void StoreManager::FillShopLeftSideData() {
    if (!LeftSideData) return runtime().log().error("StoreManager has no LeftSideData");
    prepare();
    const size_t n = jsonData ? jsonData->itm.Data.size() : 0;
    for (size_t k = 0; k < categories_.size(); ++k) {
        engine::SceneObject* b = categories_[k].get();
        if (!b) continue;
        // Buttons beyond the current number of categories are hidden, not destroyed, so a
        // catalogue that shrinks can grow again without rebuilding them.
        b->setActive(k < n);
        if (k < n) setText(b, "Name", jsonData->itm.Data[k].Name);
    }
}

void StoreManager::showLook(engine::SceneObject* card, const std::string& item) {
    engine::SceneObject* swatch = card->findChild("Swatch");
    if (!swatch) return;
    const ItemLook* look = nullptr;
    // The search does not stop at a match, so when two entries share a name the last one is used.
    for (const ItemLook& l : Looks)
        if (l.Name == item) look = &l;
    // Cards are reused, so the swatch must be turned off for an item without a look, or it would
    // keep the previous item's.
    swatch->setActive(look != nullptr);
    if (!look) return;
    if (auto* img = swatch->getComponent<engine::Image>()) {
        img->color = look->Swatch;
        img->sprite = look->Picture;
    }
}

void StoreManager::SetRightSide(int id) {
    if (!RightSideData) return runtime().log().error("StoreManager has no RightSideData");
    // Cleared first, so that a bad id or an empty catalogue leaves no category shown and the loop
    // below hides the cards. Only the bad id is logged.
    shown_ = -1;
    const int n = jsonData ? static_cast<int>(jsonData->itm.Data.size()) : 0;
    if (n > 0 && (id < 0 || id >= n))
        runtime().log().warning("Store category " + std::to_string(id) + " does not exist; nothing is shown");
    else if (n > 0)
        shown_ = id;
    prepare();
    // The cards were built once; a category shows as many as it has items, filled with them.
    const auto* items = shown_ >= 0 ? &jsonData->itm.Data[static_cast<size_t>(shown_)].Data : nullptr;
    // With 7 cards and a category of 3 items, slots 0 to 2 are filled and shown and slots 3 to 6
    // are hidden.
    const size_t count = items ? items->size() : 0;
    for (size_t z = 0; z < cards_.size(); ++z) {
        engine::SceneObject* card = cards_[z].get();
        if (!card) continue;
        if (z < count) {
            setText(card, "Name", (*items)[z].Name);
            setText(card, "Price", (*items)[z].Price);
            showLook(card, (*items)[z].Name);
        }
        card->setActive(z < count);
    }
}

void StoreManager::BuyItem(int parent, int child, engine::SceneObject* card) {
    if (!jsonData) return;
    auto& cats = jsonData->itm.Data;
    // Also turns away -1, the value of shown_ when no category is open.
    if (parent < 0 || parent >= static_cast<int>(cats.size())) return;
    auto& items = cats[static_cast<size_t>(parent)].Data;
    if (child < 0 || child >= static_cast<int>(items.size())) return;
    StoreJson::DatumElement& e = items[static_cast<size_t>(child)];
    // A price of "100" becomes "100- Bought" on the first tap. The next tap cuts the 8 added
    // characters from the 11 and leaves "100" again. Any state other than "0" is treated as
    // bought.
    if (e.Buy == "0") {
        e.Buy = "1";
        e.Price += StoreJson::kBought;
    } else {
        e.Buy = "0";
        // Only the suffix this toggle added comes off: a price with its own "-" stays whole.
        if (endsWith(e.Price, StoreJson::kBought))
            e.Price.resize(e.Price.size() - std::string(StoreJson::kBought).size());
    }
    setText(card, "Price", e.Price);
    // Saves the whole catalogue after each toggle, so the new state is in the profile before the
    // next tap.
    jsonData->Serilize();
}

void StoreJson::DatumElement::describe(engine::RecordBuilder<DatumElement>& b) {
    GW_FIELD(b, Name);
    GW_FIELD(b, Price);
    GW_FIELD(b, Buy);
}
void StoreJson::Datum::describe(engine::RecordBuilder<Datum>& b) {
    GW_FIELD(b, Name);
    GW_FIELD(b, Data);
}
void StoreJson::Items::describe(engine::RecordBuilder<Items>& b) { GW_FIELD(b, Data); }

void StoreJson::describe(engine::TypeBuilder<StoreJson>& b) {
    GW_FIELD(b, itm);
    GW_FIELD(b, File);
    b.op("Deserlize", &StoreJson::Deserlize);
    b.op("Serilize", &StoreJson::Serilize);
}

// Only what is set up from outside is registered. The catalogue reference, the shown category and
// the built objects are left out, as they are worked out at run time.
void StoreManager::describe(engine::TypeBuilder<StoreManager>& b) {
    GW_FIELD(b, LeftSideData);
    GW_FIELD(b, RightSideData);
    GW_FIELD(b, Item);
    GW_FIELD(b, Data);
    GW_FIELD(b, Looks);
}

void StoreManager::ItemLook::describe(engine::RecordBuilder<ItemLook>& b) {
    GW_FIELD(b, Name);
    GW_FIELD(b, Swatch);
    GW_FIELD(b, Picture);
}
