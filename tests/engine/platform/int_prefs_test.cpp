/*
 * Checks integer preferences kept in a JSON file by opening fresh instances on the same path, so
 * that a value has to travel through the file to be seen. Bad content is then written by hand and
 * judged by three results: the default that comes back, the captured log lines and the number of
 * damaged copies in the folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/int_prefs.hpp"
#include "tests/support/test_world.hpp"

namespace {

TEST(IntPrefs, KeepsValuesAcrossInstancesAndMovesADamagedFileAside) {
    testing_support::TempDir dir;
    std::string path = dir.path() + "/engine_prefs.json";
    {
        engine::IntPrefs p(path);
        EXPECT_EQ(p.getInt("AdsShow", 7), 7);
        p.setInt("AdsShow", 1);
    }
    engine::IntPrefs again(path);
    EXPECT_EQ(again.getInt("AdsShow"), 1);
    EXPECT_TRUE(again.hasKey("AdsShow"));
    again.deleteKey("AdsShow");
    // The instance that deleted the key is still alive here, so the deletion must reach the file
    // during deleteKey and cannot wait for the destructor.
    EXPECT_FALSE(engine::IntPrefs(path).hasKey("AdsShow"));

    dir.write("engine_prefs.json", "{ not json");
    engine::Log log;
    auto lines = std::make_shared<engine::CaptureSink>();
    log.addSink(lines);
    engine::IntPrefs damaged(path, &log);
    EXPECT_EQ(damaged.getInt("AdsShow", 3), 3);
    EXPECT_TRUE(lines->contains("is damaged"));
    int kept = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        kept += e.path().filename().string().rfind("engine_prefs.json.damaged-", 0) == 0;
    EXPECT_EQ(kept, 1);
}

TEST(IntPrefs, ValuesOutsideThe32BitRangeAreRefusedByKey) {
    testing_support::TempDir dir;
    // The low value is one below the smallest 32-bit integer and top is exactly the largest, so
    // top must pass. The half value is within range but refused for its fraction.
    std::string path = dir.write(
        "engine_prefs.json", R"({"big": 10000000000, "low": -2147483649, "top": 2147483647, "half": 1.5})");
    engine::Log log;
    auto lines = std::make_shared<engine::CaptureSink>();
    log.addSink(lines);
    engine::IntPrefs p(path, &log);
    EXPECT_EQ(p.getInt("big", 5), 5);
    EXPECT_EQ(p.getInt("low", 5), 5);
    EXPECT_EQ(p.getInt("half", 5), 5);
    EXPECT_EQ(p.getInt("top"), 2147483647);
    for (const char* k : {"'big'", "'low'", "'half'"}) EXPECT_TRUE(lines->contains(k)) << k;
    int kept = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        kept += e.path().filename().string().rfind("engine_prefs.json.damaged-", 0) == 0;
    // Three refused values in one file still make a single copy.
    EXPECT_EQ(kept, 1);
}

}  // namespace
