// The garage on the real menu canvas and showroom: which list a level shows, browsing, prices, buying
// with both stores saved at once, rating bars, paint, and the chosen model driven in the level.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/physics/vehicle_controller.hpp"
#include "engine/platform/key_value_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/text.hpp"
#include "flow/game_manager.hpp"
#include "flow/level_manager.hpp"
#include "flow/references.hpp"
#include "state/constants.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "state/vehicle_choice.hpp"
#include "tests/support/test_world.hpp"
#include "ui/level_selection_menu.hpp"
#include "ui/pop_up_ui.hpp"
#include "ui/showroom_model.hpp"
#include "ui/ui_manager.hpp"
#include "ui/vehical_selection.hpp"
#include "ui/vehical_skin_manager.hpp"

namespace {

// Shared set-up for the garage tests. The world boots to the menu scene first, then open() picks
// the level, loads the Garage scene and fetches the menu again. vs stays null until open() has
// run, so a test that reads it must call open() first.
struct Garage : ::testing::Test {
    testing_support::TestWorld w;
    VehicalSelection* vs = nullptr;
    DataBase* data = nullptr;
    // A failed ASSERT in SetUp keeps gtest from running the test body, so the tests can use data
    // without checking it.
    void SetUp() override {
        ASSERT_TRUE(w.bootToMenuScene());
        data = GameManager::Instance ? GameManager::Instance->Data : nullptr;
        ASSERT_TRUE(data);
    }
    // The level is stored before the scene loads, because the opened screen is expected to show
    // that level's list. The return type has to be void for the ASSERT macros to compile here.
    void open(int level) {
        Variables::selectedLevel = level;
        ASSERT_TRUE(w.rt().loadScene("Garage"));
        w.frames(3);
        engine::SceneObject* menu = w.rt().find("GameManager")->findChild("SelectionMenu");
        ASSERT_TRUE(menu && menu->activeInHierarchy());
        vs = menu->getComponent<VehicalSelection>();
        ASSERT_TRUE(vs);
    }
    // Paths are relative to SelectionMenu, such as "BuyButton/Label". text() and shown() use the
    // result straight away, so the path must exist in the scene.
    engine::SceneObject* part(const std::string& p) {
        return w.rt().find("GameManager")->findChild("SelectionMenu/" + p);
    }
    std::string text(const std::string& p) { return part(p)->getComponent<engine::Text>()->text; }
    // A widget counts as shown only when its parents are active too, so a button under a hidden
    // panel reads as not shown.
    bool shown(const std::string& p) { return part(p)->activeInHierarchy(); }
};

// The table names each level from 0 to 14 once, in order of machine type rather than of level. A
// new level needs a row here and a new upper bound in the check below.
TEST_F(Garage, EachLevelShowsItsMachineTypesList) {
    struct Case {
        int level;
        VehicleList list;
    } cases[] = {{0, VehicleList::FolkLifter}, {2, VehicleList::FolkLifter}, {4, VehicleList::FolkLifter},
                 {1, VehicleList::Truck},      {3, VehicleList::Truck},      {5, VehicleList::BigTruck},
                 {14, VehicleList::BigTruck},  {6, VehicleList::Crane},      {7, VehicleList::BullDozer},
                 {8, VehicleList::DumpTruck},  {10, VehicleList::DumpTruck}, {11, VehicleList::DumpTruck},
                 {9, VehicleList::Excavator},  {12, VehicleList::Mixer},     {13, VehicleList::Mixer}};
    for (const Case& c : cases) EXPECT_EQ(vehicleListForLevel(c.level), static_cast<int>(c.list)) << c.level;
    // -1 and 15 lie just outside the table on either side, and both must give -1 instead of some
    // list.
    EXPECT_EQ(vehicleListForLevel(-1), -1);
    EXPECT_EQ(vehicleListForLevel(15), -1);

    // Through the screen: the first model's name of the list, and the showroom stand of the level.
    open(9);
    EXPECT_EQ(vs->currentVehical.size(), 3u);
    EXPECT_EQ(text("CarName"), vs->Excavator.at(0).VehicalName);
    // Stands are named with a two-digit level number, so level 9 is Level09. The stand of level 0
    // has to be off at the same time.
    EXPECT_TRUE(w.rt().find("Showroom")->findChild("Turntable/Level09")->activeSelf());
    EXPECT_FALSE(w.rt().find("Showroom")->findChild("Turntable/Level00")->activeSelf());
    Variables::selectedLevel = 12;
    // Reloads the list by hand after the level changes, with no scene load in between.
    vs->LoadVehicalByLevel();
    EXPECT_EQ(vs->currentVehical.at(0).VehicalName, vs->Mixer.at(0).VehicalName);
    // Outside the table the list stays.
    Variables::selectedLevel = 40;
    // Level 40 has no list, so the Mixer list loaded just before must survive the call.
    vs->LoadVehicalByLevel();
    EXPECT_EQ(vs->currentVehical.at(0).VehicalName, vs->Mixer.at(0).VehicalName);
}

// Eight lists have to fit the numbers 0 to 4, so some lists share a number. Within one list the
// number must be the same for all three models.
TEST_F(Garage, EveryListHasThreeNamedModelsOfOneTypeRow) {
    open(0);
    for (auto* list : {&vs->FolkLifter, &vs->Truck, &vs->BigTruck, &vs->Crane, &vs->BullDozer, &vs->DumpTruck,
                       &vs->Excavator, &vs->Mixer}) {
        // This has to stop the test on a wrong size, because front() below may not be called on an
        // empty list.
        ASSERT_EQ(list->size(), 3u);
        for (auto& m : *list) {
            EXPECT_FALSE(m.VehicalName.empty());
            EXPECT_EQ(m.vehicalNumber, list->front().vehicalNumber);
            EXPECT_GE(m.vehicalNumber, 0);
            EXPECT_LT(m.vehicalNumber, 5);
        }
    }
}

TEST_F(Garage, BrowsingWrapsAndLockedModelsShowTheirPrice) {
    open(1);
    // The row of the price table for this machine type. The second index of that table is the
    // model's place in the list.
    int row = vs->type();
    EXPECT_TRUE(shown("PlayButton"));
    EXPECT_FALSE(shown("BuyButton"));
    EXPECT_FALSE(shown("LockBadge"));
    ASSERT_TRUE(w.click("GameManager/SelectionMenu/Left"));  // from the first to the last
    EXPECT_EQ(vs->shown(), 2);
    EXPECT_EQ(text("CarName"), vs->Truck.at(2).VehicalName);
    EXPECT_TRUE(shown("BuyButton"));
    EXPECT_TRUE(shown("LockBadge"));
    EXPECT_FALSE(shown("PlayButton"));
    // The expected label is built from the price table, so it follows a change of price. The check
    // for the second model below fixes the figure 1200 itself.
    EXPECT_EQ(text("BuyButton/Label"), "BUY " + std::to_string(Constants::VehicalPrice[size_t(row)][2]));
    ASSERT_TRUE(w.click("GameManager/SelectionMenu/Right"));  // from the last back to the first
    EXPECT_EQ(vs->shown(), 0);
    ASSERT_TRUE(w.click("GameManager/SelectionMenu/Right"));
    EXPECT_EQ(vs->shown(), 1);
    EXPECT_EQ(text("BuyButton/Label"), "BUY 1200");
    // The rating tables are indexed by the model's place alone, without the row that the prices
    // need.
    EXPECT_EQ(text("Ratings/TopSpeed/Text"), std::to_string(Constants::JeepTopSpeed[1]));
    EXPECT_EQ(text("Ratings/Handling/Text"), std::to_string(Constants::JeepHandling[1]));
}

TEST_F(Garage, BarsSettleOnTheLastModelShownEvenWhenBrowsedQuickly) {
    open(0);
    w.run(1.5);
    // Reads how full a bar is drawn, from 0 to 1. The bar names must be spelled as the scene has
    // them, "Accerlation" included.
    auto fill = [&](const char* bar) {
        return part(std::string("Ratings/") + bar + "/Bar/FillBar")
            ->getComponent<engine::Image>()
            ->fillAmount;
    };
    // A rating is out of 100 and the fill is that over 100. The tolerance is just over one point:
    // for a rating of 60, fills from 0.589 to 0.611 pass.
    EXPECT_NEAR(fill("TopSpeed"), Constants::JeepTopSpeed[0] / 100.0f, 0.011f);
    EXPECT_NEAR(fill("Accerlation"), Constants::JeepAcceleration[0] / 100.0f, 0.011f);
    // Two models in quick turns: the bar must end on the second one's rating.
    vs->RightClick();
    // Two frames are far less than the run given to the bars above, so the second click comes
    // while the first change may still be moving them.
    w.frames(2);
    vs->RightClick();
    w.run(1.5);
    EXPECT_NEAR(fill("TopSpeed"), Constants::JeepTopSpeed[2] / 100.0f, 0.011f);
    EXPECT_NEAR(fill("Handling"), Constants::JeepHandling[2] / 100.0f, 0.011f);
    // Looks again a little later, so that a leftover movement towards the skipped model's rating
    // would show up after the bar seemed settled.
    w.run(0.5);
    EXPECT_NEAR(fill("TopSpeed"), Constants::JeepTopSpeed[2] / 100.0f, 0.011f);
}

TEST_F(Garage, BuyingChargesTheShownPriceAndSavesCoinsAndFlagAtOnce) {
    // The balance must cover the third model's price in this row, or the purchase checked below
    // could not go through.
    data->_data.Coins = 2000;
    open(7);
    int row = vs->type();
    // Two steps to the right lead from model 0 to model 2.
    vs->RightClick();
    vs->RightClick();
    ASSERT_EQ(vs->shown(), 2);
    std::string label = text("BuyButton/Label");
    int price = Constants::VehicalPrice[size_t(row)][2];
    ASSERT_EQ(label, "BUY " + std::to_string(price));
    ASSERT_TRUE(w.click("GameManager/SelectionMenu/BuyButton"));
    EXPECT_EQ(data->_data.Coins, 2000 - price);
    EXPECT_TRUE(UserPrefs::VehicalUnlockArray[size_t(row)][2]);
    EXPECT_TRUE(shown("PlayButton"));
    EXPECT_FALSE(shown("BuyButton"));
    EXPECT_EQ(Constants::currentVehicalSelection, 2);

    // Both files hold the purchase already.
    nlohmann::json saved;
    // Reads the coins from the file on disk rather than from the running game, so a purchase held
    // only in memory fails here.
    std::ifstream(w.dataDir() + "/DataBase") >> saved;
    EXPECT_EQ(saved["_Data"]["Coins"], 2000 - price);
    // A second store opened on the same file sees what was written to it. The default of false
    // makes a missing key fail the check.
    engine::KeyValueStore kv(w.dataDir() + "/profile.kvs");
    EXPECT_TRUE(kv.getBool(UserPrefs::vehicleKey(row, 2), false));
    auto changes = w.rt().trace().named("coins_changed");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back()["old"], 2000);
    EXPECT_EQ(changes.back()["new"], 2000 - price);
    // Saved in the frame of the purchase, the coins before the flag.
    auto saves = w.rt().trace().named("file_saved");
    // At least two saves are required before the index size() - 2 is used, since the unsigned size
    // would wrap round below two.
    ASSERT_GE(saves.size(), 2u);
    EXPECT_EQ(saves[saves.size() - 2]["file"], "DataBase");
    EXPECT_EQ(saves.back()["file"], "profile.kvs");
    // The last two saves must be the purchase's own pair, so no other file may be saved between
    // the purchase and this check. Equal frame numbers for the flag's save and the coin change
    // show that neither was put off to a later frame.
    EXPECT_EQ(saves.back()["frame"], changes.back()["frame"]);

    // An owned model is not sold again.
    vs->BuyCar();
    // Calls the purchase directly, because the buy button is hidden once the model is owned.
    EXPECT_EQ(data->_data.Coins, 2000 - price);
}

TEST_F(Garage, TooFewCoinsOpensNotEnoughCoinsAndChangesNothing) {
    // Has to stay below the second model's price in this row, or the click would buy it.
    data->_data.Coins = 1199;
    open(0);
    int row = vs->type();
    vs->RightClick();
    ASSERT_TRUE(w.click("GameManager/SelectionMenu/BuyButton"));
    EXPECT_EQ(data->_data.Coins, 1199);
    EXPECT_FALSE(UserPrefs::VehicalUnlockArray[size_t(row)][1]);
    // The pop-up sits beside SelectionMenu under GameManager, so part() cannot reach it.
    EXPECT_TRUE(w.rt().find("GameManager")->findChild("NotEnoughCoins")->activeInHierarchy());
    EXPECT_TRUE(shown("BuyButton"));
}

TEST_F(Garage, PaintAndLogoRepaintTheShownModel) {
    open(0);
    engine::SceneObject* stand = w.rt().find("Showroom")->findChild("Turntable/Level00");
    auto* skin = stand->getComponent<VehicalSkinManager>();
    ASSERT_TRUE(skin);
    ASSERT_GE(skin->TextureArray.size(), 2u);
    std::vector<engine::Renderer*> rs;
    stand->getComponentsInChildren(rs);
    // Takes the colour of the first renderer whose material reference is the stand's body
    // material. With no such renderer it gives all zeros.
    auto bodyColour = [&]() -> engine::Color {
        for (engine::Renderer* r : rs)
            if (r->materialRef.path == skin->Body) return r->sharedMaterial()->color;
        return {0, 0, 0, 0};
    };
    vs->ChangeColour(1);
    // A frame runs after each change before the colour is read.
    w.step();
    engine::Color red = bodyColour();
    vs->ChangeColour(2);
    w.step();
    EXPECT_NE(bodyColour(), red);
    EXPECT_EQ(skin->paint(), skin->TextureArray[2].path);
    // The choice the level spawns keeps the paint shown.
    const VehicleChoice* c = VehicleChoices::forLevel(0);
    // Picking a paint in the garage must already have recorded a choice for level 0, without the
    // level being started.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->paint, skin->TextureArray[2].path);

    engine::Renderer* logo = stand->findChild("Logo")->getComponent<engine::Renderer>();
    vs->ChangeLogo(-1);
    // Logo -1 means no logo: the renderer is switched off and its texture scale is set to zero as
    // well. Choosing logo 2 must switch the renderer on again.
    EXPECT_FALSE(logo->enabled());
    EXPECT_EQ(logo->sharedMaterial()->textureScale, engine::Vec2(0, 0));
    vs->ChangeLogo(2);
    EXPECT_TRUE(logo->enabled());
    EXPECT_FLOAT_EQ(logo->sharedMaterial()->textureOffset.y, -0.4f);

    // A colour number past the paints is clamped with a warning.
    skin->ChangeColour(99);
    // Number 99 must end on the last paint of the array instead of reading past it.
    EXPECT_EQ(skin->paint(), skin->TextureArray.back().path);
    bool warned = false;
    // The text is searched for as it is logged, so the spelling "TextureNumer" has to match the
    // message.
    for (auto& l : w.logs().lines()) warned |= l.text.find("TextureNumer 99") != std::string::npos;
    EXPECT_TRUE(warned);
}

// What the stand shows for the model browsed to: the machine out on it, its size and its painted body.
struct Shown {
    // The prefab path of the model out on the stand, or a text such as "2 models out" when there
    // is not exactly one.
    std::string prefab;
    int parts = 0;  // renderers drawn
    engine::Vec3 size{0.0f};
    // Borrowed pointers into the scene, valid only as long as that model exists.
    std::vector<engine::Renderer*> body;  // drawn with the stand's body material
    // Filled in by the caller, not by shownOn. It is a copy, so it can still be compared after the
    // next model has come out.
    engine::Color colour{0, 0, 0, 0};     // the body's colour when it was shown
};

// Goes through the stand's direct children, takes the active ones with a ShowroomModel and
// measures what they draw. The box is in world space, so scale and rotation of the model count
// towards its size.
Shown shownOn(engine::SceneObject& stand, const std::string& bodyMaterial) {
    Shown s;
    int out = 0;
    for (engine::Transform* t : stand.transform().children()) {
        auto* m = t->object().getComponent<ShowroomModel>();
        if (!m || !t->object().activeSelf()) continue;
        ++out;
        s.prefab = m->Prefab.path;
        // The model has been counted as out by now, so one with nothing built yet keeps its prefab
        // path but has no parts, no body and zero size.
        if (!m->model()) continue;
        std::vector<engine::Renderer*> rs;
        m->model()->getComponentsInChildren(rs);
        // The box starts inside out, so the first corner measured sets both ends.
        engine::Vec3 lo(1e9f), hi(-1e9f);
        for (engine::Renderer* r : rs) {
            if (!r->enabled() || !r->object().activeInHierarchy()) continue;
            ++s.parts;
            engine::MaterialPtr mat = r->sharedMaterial();
            // Either match is enough: the path the renderer refers to, or the name of the material
            // it draws with now.
            if (r->materialRef.path == bodyMaterial || (mat && mat->name == bodyMaterial))
                s.body.push_back(r);
            auto* f = r->object().getComponent<engine::MeshFilter>();
            engine::MeshPtr mesh = f ? f->sharedMesh() : nullptr;
            if (!mesh) continue;
            const engine::Bounds& b = mesh->bounds();
            const engine::Mat4& w = r->object().transform().localToWorld();
            for (int c = 0; c < 8; ++c) {
                // The three bits of c choose min or max on each axis: c = 5 is binary 101 and
                // gives max x, min y, max z. All eight corners are needed, because after a
                // rotation the outermost point can come from any of them.
                engine::Vec3 p(c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y,
                               c & 4 ? b.max.z : b.min.z);
                engine::Vec3 q(w * engine::Vec4(p, 1.0f));
                lo = glm::min(lo, q);
                hi = glm::max(hi, q);
            }
        }
        s.size = hi - lo;
    }
    // The text replaces the path, so with several models out the failure message tells how many
    // there were.
    if (out != 1) s.prefab = std::to_string(out) + " models out";
    return s;
}

TEST_F(Garage, EveryCarouselShowsDistinctMachinesAndPaintsTheOneShown) {
    // A material that does not load gives -1 in each channel, so a missing material does not pass
    // for black or for clear.
    auto colourOf = [&](const std::string& material) {
        engine::MaterialPtr m = engine::sceneRendererOf(w.rt())->materials().load(w.rt(), material);
        return m ? m->color : engine::Color(-1, -1, -1, -1);
    };
    // The machine each level drives, from the level catalogue.
    std::vector<std::string> levelMachines;
    {
        // Reads the real scene file and keeps the last prefab of each level's list. The entries
        // stay in file order, so the index in levelMachines is the level number.
        std::ifstream in(testing_support::realAssets() + "/scenes/GamePlayScene.json");
        nlohmann::json scene = nlohmann::json::parse(in);
        for (auto& o : scene)
            for (auto& c : o.value("components", nlohmann::json::array()))
                if (c["type"] == "LevelManager")
                    for (auto& l : c["ChallangeMode"]) levelMachines.push_back(l["VehicalPrefabs"].back());
    }
    ASSERT_EQ(levelMachines.size(), 15u);
    for (int level = 0; level < 15; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        open(level);
        // Pads the number to two digits: level 7 gives Level07 and level 12 gives Level12.
        const std::string name =
            std::string("Turntable/Level") + (level < 10 ? "0" : "") + std::to_string(level);
        engine::SceneObject* stand = w.rt().find("Showroom")->findChild(name);
        ASSERT_TRUE(stand && stand->activeInHierarchy());
        auto* skin = stand->getComponent<VehicalSkinManager>();
        ASSERT_TRUE(skin);
        const std::string machine = machineNameOfList(vehicleListForLevel(level));
        std::vector<Shown> seen;
        std::vector<std::string> names;
        for (size_t k = 0; k < vs->currentVehical.size(); ++k) {
            SCOPED_TRACE("model " + std::to_string(k));
            // Model 0 is already out when the garage opens, so only the later ones need a click.
            if (k > 0) {
                ASSERT_TRUE(w.click("GameManager/SelectionMenu/Right"));
            }
            w.step();
            Shown s = shownOn(*stand, skin->Body);
            // Must stop the test here, since front() on the next line needs at least one body
            // part.
            ASSERT_FALSE(s.body.empty()) << s.prefab << " has no part drawn in " << skin->Body;
            s.colour = s.body.front()->sharedMaterial()->color;
            // The model comes out in its own colour.
            const VehicalSelection::Vehical& model = vs->currentVehical[k];
            engine::Color own =
                colourOf(skin->TextureArray.at(static_cast<size_t>(model.vehicalColourNumber)).path);
            for (engine::Renderer* r : s.body)
                EXPECT_EQ(r->sharedMaterial()->color, own) << r->object().name();
            std::string lower = text("CarName");
            // The cast to unsigned char is needed because std::tolower is undefined for negative
            // char values.
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_NE(lower.find(machine), std::string::npos) << text("CarName") << " is no " << machine;
            // Each model is compared with all those before it, which covers the pairs 0 and 1, 0
            // and 2, and 1 and 2.
            for (size_t j = 0; j < seen.size(); ++j) {
                EXPECT_NE(s.prefab, seen[j].prefab) << "models " << j << " and " << k;
                EXPECT_NE(s.parts, seen[j].parts) << "models " << j << " and " << k;
                float a = s.size.x * s.size.y * s.size.z,
                      b = seen[j].size.x * seen[j].size.y * seen[j].size.z;
                // The box volumes must differ by more than 2 % of the earlier one: against a
                // volume of 10, anything from 9.8 to 10.2 counts as the same size.
                EXPECT_GT(std::abs(a - b), 0.02f * b) << "models " << j << " and " << k << " are one size";
                EXPECT_NE(text("CarName"), names[j]);
                EXPECT_NE(own, seen[j].colour) << "models " << j << " and " << k;
            }
            seen.push_back(s);
            names.push_back(text("CarName"));
        }
        ASSERT_EQ(seen.size(), 3u);
        // Back on the first model, owned from the start: the paint buttons repaint the machine out on the
        // stand, every body part of it, and the level's own machine takes the same paint.
        ASSERT_TRUE(w.click("GameManager/SelectionMenu/Right"));
        ASSERT_TRUE(w.click("GameManager/SelectionMenu/Paint/Paint3"));
        w.step();
        const engine::Color white = colourOf(skin->TextureArray.at(3).path);
        // The stand is read again because another model is out now, and the renderers gathered in
        // the loop belong to the earlier ones.
        Shown now = shownOn(*stand, skin->Body);
        ASSERT_FALSE(now.body.empty());
        for (engine::Renderer* r : now.body)
            EXPECT_EQ(r->sharedMaterial()->color, white) << r->object().name();
        const VehicleChoice* choice = VehicleChoices::forLevel(level);
        ASSERT_TRUE(choice);
        // Spawns the machine the level itself drives and applies the choice to it directly, so the
        // level need not be played.
        engine::SceneObject* driven = w.rt().instantiate(levelMachines.at(static_cast<size_t>(level)));
        ASSERT_TRUE(driven);
        std::vector<engine::Renderer*> rs;
        driven->getComponentsInChildren(rs, true);
        // The colours are noted before the choice is applied. They line up with rs by index, so rs
        // must not be gathered again in between.
        std::vector<engine::Color> before;
        for (engine::Renderer* r : rs) before.push_back(r->sharedMaterial()->color);
        LevelManager::applyChoice(*driven, *choice);
        // Counts only parts that turned white. A part that was white from the start does not
        // count, so it cannot hide a machine that kept its paint.
        int painted = 0;
        for (size_t k = 0; k < rs.size(); ++k)
            painted += before[k] != white && rs[k]->sharedMaterial()->color == white;
        EXPECT_GT(painted, 0) << levelMachines[static_cast<size_t>(level)] << " kept its paint";
    }
}

TEST_F(Garage, LevelTextsNameTheLevelsMachine) {
    GameManager::Instance->_currentGameMode = GameManager::GameMode::ChallangeMode;
    engine::SceneObject* gm = w.rt().find("GameManager");
    auto* list = gm->findChild("LevelSelection")->getComponent<LevelSelectionMenu>();
    auto* fail = gm->findChild("LevelFail")->getComponent<PopUpUI>();
    ASSERT_TRUE(list && fail);
    // The loop below indexes this array by level, so it needs exactly one text for each of the 15
    // levels.
    ASSERT_EQ(list->instractionText.size(), 15u);
    // Takes the string by value, so the text shown on the widget is not altered.
    auto lower = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    for (int level = 0; level < 15; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string machine = machineNameOfList(vehicleListForLevel(level));
        ASSERT_FALSE(machine.empty());
        // The cards use the plain number, Level7, unlike the showroom stands with their Level07.
        engine::SceneObject* card =
            gm->findChild("LevelSelection/List/Content/Level" + std::to_string(level) + "/Machine");
        ASSERT_TRUE(card);
        // The card must hold the machine's name and nothing else, apart from case. The instruction
        // text need only contain it.
        EXPECT_EQ(lower(card->getComponent<engine::Text>()->text), machine);
        EXPECT_NE(lower(list->instractionText[static_cast<size_t>(level)]).find(machine), std::string::npos)
            << list->instractionText[static_cast<size_t>(level)];
        // The tip is made for the selected level, so this has to be set before failTip() is
        // called. The tip is compared without lowering its case, so the name in it must be in
        // lower case already.
        Variables::selectedLevel = level;
        EXPECT_EQ(fail->failTip(), "If you are unable to finish the level, Buy a new stronger " + machine);
    }
}

TEST_F(Garage, TheLevelDrivesTheModelLastShownUnlocked) {
    // Unlocked before the garage opens, so that stepping left from model 0 lands on a model the
    // player owns.
    UserPrefs::VehicalUnlockArray[0][2] = true;
    open(0);
    vs->LeftClick();  // model 2, owned
    vs->ChangeColour(1);
    const VehicleChoice* c = VehicleChoices::forLevel(0);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->model, 2);
    std::string paint = c->paint;

    // A plain spawn of the same template, for comparison.
    engine::SceneObject* plain = w.rt().instantiate("vehicles/forklift");
    ASSERT_TRUE(plain);
    auto* plainVc = plain->getComponent<engine::VehicleController>();
    ASSERT_TRUE(plainVc);
    // The plain machine's values serve as the base, so the test holds whatever the template's own
    // speed and torque are.
    float plainSpeed = plainVc->maxSpeed, plainTorque = plainVc->maxMotorTorque;
    engine::SceneObject* chosen = w.rt().instantiate("vehicles/forklift");
    LevelManager::applyChoice(*chosen, *c);
    auto* vc = chosen->getComponent<engine::VehicleController>();
    // Model 2 rates 40 and 20 points above the first model: 20 % and 10 % more.
    EXPECT_FLOAT_EQ(vc->maxSpeed, plainSpeed * 1.2f);
    // Each rating point adds half a percent: 40 points give a factor of 1 + 40/200 = 1.2, and 20
    // points give 1 + 20/200 = 1.1.
    EXPECT_FLOAT_EQ(vc->maxMotorTorque, plainTorque * 1.1f);
    std::vector<engine::Renderer*> rs;
    chosen->getComponentsInChildren(rs);
    int painted = 0;
    for (engine::Renderer* r : rs)
        if (r->materialRef.path == "machines/yellow") {
            // The painted part still refers to the yellow material by path, which is how it is
            // found, while the material it draws with has another colour than the plain machine's
            // frame.
            EXPECT_NE(r->sharedMaterial()->color,
                      plain->findChild("Frame")->getComponent<engine::Renderer>()->sharedMaterial()->color);
            ++painted;
        }
    // Without this the test would pass if no part matched the yellow material and the loop checked
    // nothing.
    EXPECT_GT(painted, 0);
    EXPECT_FALSE(paint.empty());

    // No choice for another machine type: the dump truck level keeps its own.
    EXPECT_EQ(VehicleChoices::forLevel(8), nullptr);
}

}  // namespace

namespace {

// The boxes of a screen's widgets stay on screen and apart from 4:3 to 21:9.
void expectLaidOut(testing_support::TestWorld& w, const std::vector<engine::SceneObject*>& parts, int sw,
                   int sh) {
    // Corner 0 is the low end of a box and corner 2 the high end on both axes. The checks on width
    // and overlap rely on that order.
    std::vector<std::pair<std::string, std::array<engine::Vec2, 4>>> boxes;
    for (engine::SceneObject* c : parts) {
        auto* r = c->getComponent<engine::LayoutRect>();
        // Hidden widgets and those without a LayoutRect are left out, so a buy button and a play
        // button in the same place do not clash while only one is shown. The pointers themselves
        // must not be null.
        if (!c->activeInHierarchy() || !r) continue;
        auto k = r->cachedCorners();
        // Catches a widget squeezed to almost nothing, which would otherwise pass the checks on
        // edges and overlap with ease.
        EXPECT_GT(k[2].x - k[0].x, 20) << c->name();
        for (auto& p : k) {
            // Half a unit of slack on each side keeps rounding at the screen edge from failing the
            // test.
            EXPECT_GE(p.x, -0.5f) << c->name();
            EXPECT_LE(p.x, float(sw) + 0.5f) << c->name();
            EXPECT_GE(p.y, -0.5f) << c->name();
            EXPECT_LE(p.y, float(sh) + 0.5f) << c->name();
        }
        boxes.emplace_back(c->name(), k);
    }
    // Starting b after a checks each pair once and never a box against itself.
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b) {
            auto& p = boxes[a].second;
            auto& q = boxes[b].second;
            // Two boxes are apart if a gap on one axis divides them. Touching counts as apart: one
            // box may end at x = 200 where the next begins.
            bool apart = p[2].x <= q[0].x || q[2].x <= p[0].x || p[2].y <= q[0].y || q[2].y <= p[0].y;
            EXPECT_TRUE(apart) << boxes[a].first << " and " << boxes[b].first;
        }
    (void)w;
}

TEST_F(Garage, GarageAndSettingsHoldFromFourThirdsToUltraWide) {
    // The second model must be locked, or its round would show the play button again and leave the
    // buy button and lock badge unchecked.
    UserPrefs::VehicalUnlockArray[0][1] = false;
    open(0);
    auto* render = w.rt().system<engine::RenderSystem>();
    struct Size {
        int w, h;
    } sizes[] = {{1440, 1080}, {1920, 1080}, {2400, 1080}, {2520, 1080}, {1280, 720}, {1024, 768}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // The sizes run from 1440 by 1080, which is 4:3, to 2520 by 1080, which is 21:9.
        render->setScreenSize(s.w, s.h);
        for (int model : {0, 1}) {  // the play button, then the buy button with the lock badge
            UIManager::instance->SwitchMenu("SelectionMenu");
            if (model == 1) vs->RightClick();
            // The corners are read from a cache, so a frame has to run after the size or menu
            // changes before they are measured.
            w.step();
            engine::SceneObject* menu = w.rt().find("GameManager")->findChild("SelectionMenu");
            std::vector<engine::SceneObject*> parts;
            for (const char* n :
                 {"CarName", "Left", "Right", "Ratings", "Paint", "LockBadge", "BuyButton", "PlayButton"})
                parts.push_back(menu->findChild(n));
            expectLaidOut(w, parts, s.w, s.h);
        }
        UIManager::instance->SwitchMenu("Setting");
        w.step();
        engine::SceneObject* set = w.rt().find("GameManager")->findChild("Setting");
        // Title and Sensitivity sit directly under Setting, while the other widgets are looked up
        // under Rows.
        std::vector<engine::SceneObject*> parts{set->findChild("Title"), set->findChild("Sensitivity")};
        for (const char* n : {"Sound", "Music", "Quality", "Controls", "Difficulty", "Volume"})
            parts.push_back(set->findChild(std::string("Rows/") + n));
        expectLaidOut(w, parts, s.w, s.h);
    }
}

}  // namespace
