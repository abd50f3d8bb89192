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
        const char* says;  // "" for a clean check
    };
    const Case cases[] = {
        {0, 1, "scenes/Play.json: LevelManager: LevelManager ChallangeMode/0: TaskAmount is 0"},
        // A negative count is out of the field's range before the level check sees it.
        {-2, 1,
         "scenes/Play.json: /0/components/0/ChallangeMode/0/TaskAmount: -2 is outside this field's range"},
        {1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tasks);
        testing_support::TempDir assets;
        assets.write("scenes/build.json", R"({"scenes": ["Play"]})");
        assets.write("scenes/Play.json", scene(c.tasks));
        std::string out;
        int status =
            testing_support::runCommand(std::string(GW_BIN_DIR) + "/check-assets " + assets.path(), out);
        EXPECT_EQ(status, c.status) << out;
        if (*c.says) {
            EXPECT_NE(out.find(c.says), std::string::npos) << out;
        }
        EXPECT_EQ(out.find("TaskAmount") != std::string::npos, c.status == 1) << out;
        // The second record and the open-world record are not complained about.
        EXPECT_EQ(out.find("ChallangeMode/1"), std::string::npos) << out;
        EXPECT_EQ(out.find("OpenWorld"), std::string::npos) << out;
    }
}

}  // namespace
