// `cmake --install` puts the game where a desktop finds it, and the installed game starts from any folder,
// reads only what was installed with it, and keeps the player's data in the XDG data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/game_process.hpp"
#include "tests/support/test_world.hpp"

namespace {

namespace fs = std::filesystem;

TEST(Install, TheInstalledGameStartsFromAnyFolderToItsMainMenuWithItsDataInTheXdgFolder) {
    testing_support::TempDir tmp;
    const std::string prefix = tmp.path() + "/prefix", home = tmp.path() + "/home";
    std::string out;
    ASSERT_EQ(testing_support::runCommand(std::string("\"") + GW_CMAKE_COMMAND + "\" --install \"" +
                                              GW_BIN_DIR + "/..\" --prefix \"" + prefix + "\"",
                                          out),
              0)
        << out;
    for (const char* f :
         {"bin/groundworks", "share/groundworks/assets/scenes/build.json",
          "share/groundworks/generated/textures/dirt.png", "share/groundworks/generated/sounds/tap.wav",
          "share/applications/groundworks.desktop", "share/metainfo/groundworks.metainfo.xml",
          "share/icons/hicolor/16x16/apps/groundworks.png",
          "share/icons/hicolor/512x512/apps/groundworks.png"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(prefix) / f)) << f;
    // The bots are the suite's, not the player's.
    EXPECT_FALSE(fs::exists(fs::path(prefix) / "share/groundworks/assets/scripts/bots"));
    std::ifstream desktop(prefix + "/share/applications/groundworks.desktop");
    std::string entry((std::istreambuf_iterator<char>(desktop)), std::istreambuf_iterator<char>());
    EXPECT_NE(entry.find("Exec=groundworks"), std::string::npos);
    EXPECT_NE(entry.find("Icon=groundworks"), std::string::npos);

    // Started from the root folder with a fresh home: no --assets, no --data-dir.
    fs::create_directories(home);
    const std::string trace = tmp.path() + "/trace.jsonl";
    out.clear();
    ASSERT_EQ(
        testing_support::runCommand("cd / && env -u XDG_DATA_HOME HOME=\"" + home + "\" \"" + prefix +
                                        "/bin/groundworks\" --headless --fixed-dt 0.0166667 --frames 150 "
                                        "--trace \"" +
                                        trace + "\"",
                                    out),
        0)
        << out;
    bool menu = false;
    for (const auto& e : testing_support::readTrace(trace))
        menu = menu || (e["event"] == "menu_shown" && e["name"] == "MainMenu");
    EXPECT_TRUE(menu) << out;
    EXPECT_TRUE(fs::is_regular_file(home + "/.local/share/groundworks/profile.kvs")) << out;
    EXPECT_NE(out.find(home + "/.local/share/groundworks"), std::string::npos) << out;

    out.clear();
    ASSERT_EQ(testing_support::runCommand("\"" + prefix + "/bin/groundworks\" --version", out), 0);
    EXPECT_EQ(out, "Groundworks " GW_VERSION "\n");
}

}  // namespace
