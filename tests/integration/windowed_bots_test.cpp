// One bot for each machine class also plays in a small window under Xvfb, at the Low quality every fresh
// profile starts at, and its windowed run reaches the same events as its headless one: the window changes
// how a level is drawn, never how it plays. Frames are the fixed step and uncapped, so a slow software
// renderer makes a run longer, not different.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "state/data_base.hpp"
#include "tests/support/test_world.hpp"
#include "tools/bot_runner.hpp"

namespace {

using nlohmann::json;

// What a trace shows of the game itself: each event with its fields, in order, without its frame and time.
// Left out are the frame costs, the save writer's reports (its thread says when a file reached the disk,
// which follows the machine's load; the saves asked for, save_queued, stay) and the adverts, whose
// provider waits in real time in a window.
std::vector<std::string> gameEvents(const botrun::Trace& trace) {
    std::vector<std::string> out;
    for (json e : trace) {
        const std::string name = e.value("event", "");
        if (name == "frame_stats" || name == "file_saved" || name == "ad") continue;
        e.erase("frame");
        e.erase("time");
        out.push_back(e.dump());
    }
    return out;
}

struct Machine {
    const char* machine;  // as level_started names it
    const char* bot;      // the shortest bot that drives it
};

const Machine kMachines[] = {{"Forklift", "level02"},       {"TowTruck", "level01"},
                             {"BigTruck", "level14_hard"},  {"Crane", "level06_hard"},
                             {"Bulldozer", "level07"},      {"DumpTruck", "level08"},
                             {"Excavator", "level09_hard"}, {"MixerTruck", "level12"}};

void PrintTo(const Machine& m, std::ostream* os) { *os << m.machine << " (" << m.bot << ")"; }

class WindowedBots : public ::testing::TestWithParam<Machine> {};

TEST_P(WindowedBots, ReachTheSameEventsInASmallWindowAsHeadless) {
    if (!testing_support::haveCommand("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
#if defined(__SANITIZE_ADDRESS__)
    // Thousands of frames on a software renderer, slowed again by the sanitizer: the sanitizer build plays
    // the same bots headless.
    GTEST_SKIP() << "played in the default build";
#endif
    const Machine m = GetParam();
    const std::filesystem::path bin = GW_BIN_DIR,
                                bots = std::filesystem::path(GW_SOURCE_DIR) / "assets/scripts/bots";
    testing_support::TempDir headlessDir, windowDir;
    const botrun::Play headless = botrun::play(bin, bots, m.bot, headlessDir.path());
    const botrun::Screen screen{"640x360", std::string(GW_SOURCE_DIR) +
                                               "/tests/support/xvfb-run-free -s "
                                               "'-screen 0 1280x720x24'"};
    const botrun::Play windowed = botrun::play(bin, bots, m.bot, windowDir.path(), screen);

    for (const auto* p : {&headless, &windowed}) {
        SCOPED_TRACE(p == &headless ? "headless" : "windowed");
        const botrun::Row row = botrun::judge(m.bot, *p);
        EXPECT_TRUE(row.problems.empty()) << ::testing::PrintToString(row.problems) << "\n" << p->output;
        EXPECT_EQ(row.machine, m.machine) << "the table names another machine than the bot drives";
    }
    // The window played at Low: the bot keeps a fresh profile's settings.
    std::ifstream in(windowDir.path() + "/DataBase");
    std::stringstream text;
    text << in.rdbuf();
    DataBase::Data d;
    ASSERT_TRUE(DataBase::fromJson(text.str(), d)) << text.str();
    EXPECT_EQ(d.quality, Quality::Low);

    const auto a = gameEvents(headless.trace), b = gameEvents(windowed.trace);
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
        ASSERT_EQ(x, y) << "event " << i << " of " << a.size() << " headless, " << b.size() << " windowed";
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, WindowedBots, ::testing::ValuesIn(kMachines),
                         [](const ::testing::TestParamInfo<Machine>& i) {
                             return std::string(i.param.machine);
                         });

}  // namespace
