// The level list's pictures: every level card and the detail panel show a picture of their level, and
// each picture was rendered from the level's files as they are now: the hash beside it covers the
// level's template and its machine's template, so a picture older than its level fails here. Remake them
// with tools/level-pictures (or the build's level_pictures target).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/image_io.hpp"
#include "engine/ui/image.hpp"
#include "state/variables.hpp"
#include "tests/support/test_world.hpp"
#include "ui/level_selection_menu.hpp"
#include "ui/ui_manager.hpp"

namespace {

namespace fs = std::filesystem;
const fs::path kRoot = GW_SOURCE_DIR;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// FNV-1a, 64 bits, over each file's path, a zero byte, its bytes and a zero byte, in order (as the tool
// writes it).
std::string hashOf(const std::vector<std::string>& files) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto feed = [&](const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
        h = (h ^ 0u) * 0x100000001b3ull;
    };
    for (const std::string& f : files) {
        feed(f);
        feed(readAll(kRoot / f));
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// The challenge levels of the catalogue, as the game scene lists them.
nlohmann::json catalogue() {
    nlohmann::json scene = nlohmann::json::parse(readAll(kRoot / "assets/scenes/GamePlayScene.json"));
    std::vector<const nlohmann::json*> todo{&scene};
    while (!todo.empty()) {
        const nlohmann::json* j = todo.back();
        todo.pop_back();
        if (j->is_object() && j->contains("ChallangeMode")) return (*j)["ChallangeMode"];
        if (j->is_structured())
            for (const auto& v : *j) todo.push_back(&v);
    }
    return {};
}

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

TEST(LevelPictures, EachLevelsPictureWasRenderedFromItsFilesAsTheyAre) {
    const nlohmann::json levels = catalogue();
    ASSERT_EQ(levels.size(), 15u);
    std::ostringstream stale;
    for (size_t n = 0; n < levels.size(); ++n) {
        SCOPED_TRACE("level " + two(static_cast<int>(n)));
        std::vector<std::string> files;
        for (const char* key : {"LevelPrefabPath", "VehicalPrefabs"})
            for (const auto& p : levels[n].value(key, nlohmann::json::array()))
                files.push_back("assets/templates/" + p.get<std::string>() + ".json");
        ASSERT_EQ(files.size(), 2u) << "a level and its machine";
        const fs::path base = kRoot / "assets/pictures/levels" / ("level" + two(static_cast<int>(n)));
        engine::ImageData img;
        std::string err;
        ASSERT_TRUE(engine::loadImage(base.string() + ".png", img, err)) << err;
        EXPECT_EQ(img.width, 480);
        EXPECT_EQ(img.height, 270);
        std::istringstream record(readAll(base.string() + ".hash"));
        std::string hash, line;
        std::vector<std::string> listed;
        std::getline(record, hash);
        while (std::getline(record, line))
            if (!line.empty()) listed.push_back(line);
        EXPECT_EQ(listed, files) << "the picture was rendered for other files";
        if (hash != hashOf(files)) stale << " level" << two(static_cast<int>(n));
    }
    EXPECT_TRUE(stale.str().empty()) << "pictures older than their levels' files:" << stale.str()
                                     << "; remake them with tools/level-pictures";
}

TEST(LevelPictures, TheCardsAndTheDetailPanelShowThem) {
    testing_support::TestWorld w;
    ASSERT_TRUE(w.bootToMenuScene());
    UIManager* ui = UIManager::instance.get();
    ASSERT_TRUE(ui);
    ui->SwitchMenu("LevelSelection");
    w.run(0.5);
    engine::SceneObject* list = w.rt().find("GameManager")->findChild("LevelSelection");
    auto* menu = list->getComponent<LevelSelectionMenu>();
    ASSERT_TRUE(menu && menu->DetailPicture);
    ASSERT_EQ(menu->ChallangeModeLevels.size(), 15u);
    for (size_t n = 0; n < menu->ChallangeModeLevels.size(); ++n) {
        engine::SceneObject* pic = menu->ChallangeModeLevels[n]->findChild("Label/Picture");
        ASSERT_TRUE(pic && pic->activeInHierarchy()) << n;
        EXPECT_EQ(pic->getComponent<engine::Image>()->sprite,
                  "pictures/levels/level" + two(static_cast<int>(n)) + ".png");
    }
    // Picking a level puts its picture on the detail panel.
    for (int level : {3, 0, 14}) {
        Variables::selectedLevel = level;
        menu->UpdateInstractionData();
        EXPECT_EQ(menu->DetailPicture->sprite, "pictures/levels/level" + two(level) + ".png");
    }
}

}  // namespace
