#pragma once
// The store: categories on the left, the chosen category's items on the right; a card toggles its item
// between bought and not bought, and the bought state lives in the player profile.
#include <string>
#include <vector>

#include "engine/core/codec.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class StoreJson : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<StoreJson>& b);
    struct DatumElement {
        static void describe(engine::RecordBuilder<DatumElement>& b);
        std::string Name;
        std::string Price;
        std::string Buy = "0";
    };
    struct Datum {
        static void describe(engine::RecordBuilder<Datum>& b);
        std::string Name;
        std::vector<DatumElement> Data;
    };
    struct Items {
        static void describe(engine::RecordBuilder<Items>& b);
        std::vector<Datum> Data;
    };

    Items itm;
    std::string File;

    // Reloads the profile and takes back the bought state it holds for the items of this catalogue.
    void Deserlize();
    // Stores the catalogue in the profile and saves it.
    void Serilize();

    static constexpr const char* kBought = "- Bought";
    static std::string toJson(const Items& items);
    // Marks bought the items `text` (as written by toJson) lists as bought, matched by category and item
    // name. False when the text is not such a catalogue.
    static bool applyBought(const std::string& text, Items& items);
};

class StoreManager : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<StoreManager>& b);
    engine::Ref<engine::SceneObject> LeftSideData;
    engine::Ref<engine::SceneObject> RightSideData;
    engine::TemplatePath Item;
    engine::TemplatePath Data;
    // What a card shows of the item it sells, by the item's name: a paint its colour as a swatch, an item
    // with a picture that picture. An item without an entry shows its name and price alone.
    struct ItemLook {
        static void describe(engine::RecordBuilder<ItemLook>& b);
        std::string Name;
        engine::Color Swatch{1, 1, 1, 1};
        std::string Picture;  // an image under the assets folder; empty: the swatch's colour alone
    };
    std::vector<ItemLook> Looks;

    void awake() override;
    void onEnable() override;

    // Builds a category button for every category and as many item cards as the largest category
    // holds, hidden, so that opening the store and tapping a category only fill and show them. Called
    // when the menus load (the store itself may not have been shown yet) and again at every showing,
    // where it builds only what a grown catalogue lacks.
    void prepare();

    // The category the right pane shows, -1 when none.
    int shownCategory() const { return shown_; }

  private:
    void FillShopLeftSideData();
    void SetRightSide(int id);
    void BuyItem(int parent, int child, engine::SceneObject* card);
    void showLook(engine::SceneObject* card, const std::string& item);

    engine::Ref<StoreJson> jsonData;
    int j = 0;
    int shown_ = -1;
    std::vector<engine::Ref<engine::SceneObject>> categories_;
    std::vector<engine::Ref<engine::SceneObject>> cards_;
};
