// The asset checker refuses a challenge level record that asks for no tasks.
#include <gtest/gtest.h>

#include "tests/support/test_world.hpp"

namespace {

// Only the first ChallangeMode record varies. The second asks for 2 tasks and the OpenWorld record
// for 0, so the scene also holds a zero that must be accepted.
std::string scene(int firstTasks) {
    return R"([{"name": "LevelManager", "components": [{"type": "LevelManager", "ChallangeMode": [
        {"Number": 1, "TaskAmount": )" +
           std::to_string(firstTasks) + R"(}, {"Number": 2, "TaskAmount": 2}],
        "OpenWorld": [{"Number": 1, "TaskAmount": 0}]}]}])";
}

TEST(CheckAssets, ALevelRecordWithoutTasksIsRefused) {
    struct Case {
        int tasks;
        int status;
    };
    // Covers both sides of the limit: 0 and -2 are refused, and 1 is the smallest amount that
    // passes.
    for (Case c : {Case{0, 1}, Case{-2, 1}, Case{1, 0}}) {
        SCOPED_TRACE(c.tasks);
        testing_support::TempDir assets;
        assets.write("scenes/build.json", R"({"scenes": ["Play"]})");
        assets.write("scenes/Play.json", scene(c.tasks));
        std::string out;
        int status =
            testing_support::runCommand(std::string(GW_BIN_DIR) + "/check-assets " + assets.path(), out);
        EXPECT_EQ(status, c.status) << out;
        // The 0 in ChallangeMode/0 is the record's position in the list; its Number is 1.
        bool named = out.find("scenes/Play.json: LevelManager: LevelManager ChallangeMode/0: TaskAmount is " +
                              std::to_string(c.tasks)) != std::string::npos;
        // Compares both ways: the message must appear when the status is 1 and must be absent when
        // it is 0.
        EXPECT_EQ(named, c.status == 1) << out;
        // The second record and the open-world record are not complained about.
        EXPECT_EQ(out.find("ChallangeMode/1"), std::string::npos) << out;
        EXPECT_EQ(out.find("OpenWorld"), std::string::npos) << out;
    }
}

}  // namespace
