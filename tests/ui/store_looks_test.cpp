// The store's cards show what they sell: each paint as a swatch of its colour; items with no look of
// their own (tyres, horns) show their name and price alone.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "tests/support/test_world.hpp"
#include "ui/store_manager.hpp"
#include "ui/ui_manager.hpp"

namespace {

// Opens the shop as a special menu, compares each paint card with the entry of the same name in
// the store's Looks, then switches to the tyres and checks that the swatches are gone. Both passes
// read the same grid object, so the shown category is checked before each.
TEST(StoreLooks, PaintCardsShowTheirColourAndOtherCardsNone) {
    testing_support::TestWorld w;
    ASSERT_TRUE(w.bootToMenuScene());
    UIManager* ui = UIManager::instance.get();
    ASSERT_TRUE(ui);
    ui->SpecialMenus("Shop");
    w.run(0.5);
    engine::SceneObject* shop = w.rt().find("GameManager")->findChild("Shop");
    ASSERT_TRUE(shop && shop->activeInHierarchy());
    auto* store = shop->getComponentInChildren<StoreManager>();
    ASSERT_TRUE(store);
    ASSERT_EQ(store->shownCategory(), 0) << "the paints open first";
    engine::SceneObject* grid = shop->findChild("Right/Grid");
    ASSERT_TRUE(grid);
    int swatches = 0;
    // No child is skipped here: a hidden card left in the grid would fail the swatch check.
    for (int i = 0; i < grid->transform().childCount(); ++i) {
        engine::SceneObject* card = grid->childObject(i);
        const std::string name = card->findChild("Name")->getComponent<engine::Text>()->text;
        SCOPED_TRACE(name);
        engine::SceneObject* swatch = card->findChild("Swatch");
        ASSERT_TRUE(swatch);
        const StoreManager::ItemLook* look = nullptr;
        for (const auto& l : store->Looks)
            if (l.Name == name) look = &l;
        ASSERT_TRUE(look) << "a paint without its colour";
        ASSERT_TRUE(swatch->activeInHierarchy());
        const engine::Color c = swatch->getComponent<engine::Image>()->color;
        // The channels must be equal exactly; alpha is not compared.
        EXPECT_EQ(c.r, look->Swatch.r);
        EXPECT_EQ(c.g, look->Swatch.g);
        EXPECT_EQ(c.b, look->Swatch.b);
        ++swatches;
    }
    // Without the count, an empty grid would pass the loop unchecked.
    EXPECT_EQ(swatches, 4);
    // The tyres: no swatch on any card.
    ASSERT_TRUE(w.click("GameManager/Shop/Left/List/Category1"));
    w.step();
    ASSERT_EQ(store->shownCategory(), 1);
    ASSERT_GT(grid->transform().childCount(), 0);
    // Hidden cards are passed over this time. A shown card still has its Swatch object, which must
    // be inactive.
    for (int i = 0; i < grid->transform().childCount(); ++i)
        if (engine::SceneObject* card = grid->childObject(i); card->activeInHierarchy()) {
            EXPECT_FALSE(card->findChild("Swatch")->activeInHierarchy());
        }
}

}  // namespace
