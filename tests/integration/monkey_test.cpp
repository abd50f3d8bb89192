// The monkey's two halves: the random steps it throws are steps the game's script reader takes, drawn
// the same from the same seed; and its judge fails a run for each fault it is there to catch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/script.hpp"
#include "state/data_base.hpp"
#include "tests/support/test_world.hpp"
#include "tools/monkey.hpp"

namespace {

using nlohmann::json;

// The second draw passes no counter, so the equality also shows that counting the kinds leaves the
// drawn steps unchanged.
TEST(Monkey, RandomStepsAreScriptStepsDrawnOfEveryKindAndTheSameFromTheSameSeed) {
    // The counts add up over all 20 seeds, so a rare kind has 20 x 300 = 6000 steps in which to
    // turn up once.
    std::map<std::string, long> kinds;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        // Two generators in the same starting state are needed: after the first draw, a has moved
        // on and could not repeat it.
        std::mt19937_64 a(seed), b(seed);
        const json steps = monkey::randomSteps(a, 300, 1280, 720, &kinds);
        ASSERT_EQ(steps.size(), 300u);
        EXPECT_EQ(steps, monkey::randomSteps(b, 300, 1280, 720, nullptr)) << "seed " << seed;
        app::ScriptRunner runner;
        std::string err;
        EXPECT_TRUE(runner.parse(json{{"steps", steps}}, err)) << "seed " << seed << ": " << err;
        // Every point on the screen: x within its width, y within its height.
        for (const json& s : steps) {
            for (const char* k : {"touch", "fingers"}) {
                if (!s.contains(k)) continue;
                // Flattening turns the nested arrays into pairs of a path and a number, so a
                // single point and a list of points go through the same loop. A point's
                // coordinates end in /0 for x and /1 for y, which is what the last character of
                // the key tells apart.
                const json flat = s[k].flatten();
                for (auto it = flat.begin(); it != flat.end(); ++it) {
                    const int limit = it.key().back() == '0' ? 1280 : 720;
                    EXPECT_TRUE(it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < limit)
                        << s.dump();
                }
            }
        }
    }
    // Looking a kind up with [] adds it with a count of 0 if it was never drawn. The size
    // comparison below therefore catches the opposite mistake: a kind that was counted but is not
    // in the list.
    for (const std::string& k : monkey::eventKinds()) EXPECT_GT(kinds[k], 0) << k << " never drawn";
    EXPECT_EQ(kinds.size(), monkey::eventKinds().size());
}

// Builds one trace line. The fields are taken by value and the frame and event name are written
// last, so they win over fields of the same name.
json ev(long frame, const char* name, json fields = json::object()) {
    fields["frame"] = frame;
    fields["event"] = name;
    return fields;
}
// Both numbers are whole balances, not the amount of the change: 100 and 150 mean that 50 was
// earned.
json coins(long frame, const char* balance, int o, int n) {
    return ev(frame, "coins_changed", {{"balance", balance}, {"old", o}, {"new", n}});
}
// The save number ties a request to its write: a save_queued whose number has no file_saved after
// it was still pending when the run ended.
json queued(long frame, const char* file, long save) {
    return ev(frame, "save_queued", {{"file", file}, {"save", save}});
}
json saved(long frame, const char* file, long save) {
    return ev(frame, "file_saved", {{"file", file}, {"save", save}});
}

// Each case starts from the same balances and is built to break at most one rule, so a problem can
// be traced to the rule that raised it.
TEST(Monkey, JudgeFailsEachFaultAndPassesWhatIsSound) {
    // The click is on frame 5, the same frame as the drop from 100 to 40 in the purchase case.
    // Without it, the same drop is a fault.
    const json press = ev(5, "button_clicked", {{"path", "Canvas/Buy"}});
    const json scene = ev(0, "scene_loaded", {{"name", "DestructionShowcase"}});
    // One error text is used in two cases: it passes after DestructionShowcase was loaded and
    // fails after GamePlayScene, so the scene decides and not the text alone.
    const json wallError =
        ev(9, "log", {{"level", "error"}, {"text", "BallHit on OldWall: no References to count the break"}});
    const struct Case {
        const char* name;
        // A negative status is a signal and a positive one an exit code: -11 is reported as
        // "killed by signal 11", 1 as "exit status 1".
        int status;
        // With this set, a status of -9 is the expected end of the run; without it, the same
        // status is a fault.
        bool killAsked;
        std::string output;
        // Balances must follow on from each other. The run starts at 100, so a first change from
        // 120 to 150 means that 20 appeared without an event. A change from 0 to 100 passes, as
        // that is the load from disk.
        botrun::Trace trace;
        // After a clean exit this must be the last balance. After a kill there is more than one
        // right answer: with 150 written as save 1 and 200 only queued as save 2, the disk may
        // hold 150 or 200, but 100 would mean that a finished save was lost.
        int diskCoins;      // Coins in DataBase after the run (before it: 100)
        std::string fault;  // a part of the one problem expected; empty: passes
    } cases[] = {
        {"a clean run that earns and saves",
         0,
         false,
         "",
         {coins(3, "Coins", 100, 150), queued(3, "DataBase", 1), saved(4, "DataBase", 1)},
         150,
         ""},
        {"the load from disk shows as a change from a fresh balance",
         0,
         false,
         "",
         {coins(1, "Coins", 0, 100)},
         100,
         ""},
        {"a change with no event",
         0,
         false,
         "",
         {coins(3, "Coins", 120, 150), queued(3, "DataBase", 1), saved(4, "DataBase", 1)},
         150,
         "with no coins_changed"},
        {"a drop with no purchase",
         0,
         false,
         "",
         {coins(5, "Coins", 100, 40), queued(5, "DataBase", 1), saved(6, "DataBase", 1)},
         40,
         "with no purchase"},
        {"a drop by a purchase",
         0,
         false,
         "",
         {press, coins(5, "Coins", 100, 40), queued(5, "DataBase", 1), saved(6, "DataBase", 1)},
         40,
         ""},
        {"a clean exit leaves the last balance on disk",
         0,
         false,
         "",
         {coins(3, "Coins", 100, 150), queued(3, "DataBase", 1), saved(4, "DataBase", 1)},
         100,
         "holds Coins 100, not 150"},
        {"a kill keeps the last saved balance",
         -9,
         true,
         "write step 7: rename DataBase",
         {coins(3, "Coins", 100, 150), queued(3, "DataBase", 1), saved(4, "DataBase", 1),
          coins(8, "Coins", 150, 200), queued(8, "DataBase", 2)},
         150,
         ""},
        {"or one queued after it",
         -9,
         true,
         "write step 7: rename DataBase",
         {coins(3, "Coins", 100, 150), queued(3, "DataBase", 1), saved(4, "DataBase", 1),
          coins(8, "Coins", 150, 200), queued(8, "DataBase", 2)},
         200,
         ""},
        {"a kill that loses a saved balance",
         -9,
         true,
         "write step 7: rename DataBase",
         {coins(3, "Coins", 100, 150), queued(3, "DataBase", 1), saved(4, "DataBase", 1),
          coins(8, "Coins", 150, 200), queued(8, "DataBase", 2)},
         100,
         "holds Coins 100, not 150, 200"},
        {"a kill that was not asked for", -9, false, "", {}, 100, "killed by signal 9"},
        {"a crash", -11, false, "", {}, 100, "killed by signal 11"},
        {"a failed script", 1, false, "script step 3 failed", {}, 100, "exit status 1"},
        {"a sanitizer report",
         0,
         false,
         "==1==ERROR: AddressSanitizer: heap-use-after-free",
         {},
         100,
         "sanitizer report"},
        {"an undefined behaviour report",
         0,
         false,
         "a.cpp:3:5: runtime error: signed integer overflow",
         {},
         100,
         "sanitizer report"},
        {"a log error",
         0,
         false,
         "",
         {ev(9, "log", {{"level", "error"}, {"text", "something broke"}})},
         100,
         "log error at frame 9: something broke"},
        {"an expected log error in its scene", 0, false, "", {scene, wallError}, 100, ""},
        {"the same error elsewhere",
         0,
         false,
         "",
         {ev(0, "scene_loaded", {{"name", "GamePlayScene"}}), wallError},
         100,
         "log error"},
        {"a warning", 0, false, "", {ev(9, "log", {{"level", "warning"}, {"text", "slow"}})}, 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monkey::RunResult r;
        r.status = c.status;
        r.killAsked = c.killAsked;
        r.output = c.output;
        r.trace = c.trace;
        monkey::Saves after;
        after.coins = {{"Coins", c.diskCoins}, {"totalCoins", 250}};
        // totalCoins is 250 before and after with no event for it, so only Coins can cause a
        // balance problem here.
        const auto problems = monkey::judge(r, {{"Coins", 100}, {"totalCoins", 250}}, after);
        if (c.fault.empty()) {
            EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        } else {
            // Exactly one problem is asked for, so a fault that also sets off an unrelated
            // complaint fails the case. It has to be an ASSERT, because the next line reads the
            // first element.
            ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
            EXPECT_NE(problems[0].find(c.fault), std::string::npos) << problems[0];
        }
    }
}

TEST(Monkey, SavesThatDoNotParseAreReportedAndAMissingRecordIsReadFromItsLastGoodCopy) {
    DataBase::Data d;
    d.Coins = 4321;
    // The record comes from the game's own writer, so the sound cases follow its format. Cutting
    // it to 40 characters leaves JSON that cannot be parsed.
    const std::string record = DataBase::toJson(d), profile = "totalCoins : 77 : int ; isSound : True : bool";
    const struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        std::string fault;  // empty: parses
        // A Coins of -1 stands for no entry at all, which is what a cut record leaves behind.
        int coins, totalCoins;
    } cases[] = {
        {"both sound", {{"DataBase", record}, {"profile.kvs", profile}}, "", 4321, 77},
        {"the record gone, its last good copy there",
         {{"DataBase.lastgood", record}, {"profile.kvs", profile}},
         "",
         4321,
         77},
        {"a cut record",
         {{"DataBase", record.substr(0, 40)}, {"profile.kvs", profile}},
         "DataBase does not parse",
         -1,
         77},
        {"a bad profile entry",
         {{"DataBase", record}, {"profile.kvs", profile + " ; totalCo"}},
         "profile.kvs has 1 entries",
         4321,
         77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case: a DataBase left by the first one would hide whether the
        // second really falls back to the last good copy.
        testing_support::TempDir dir;
        for (auto& [name, text] : c.files) dir.write(name, text);
        const monkey::Saves s = monkey::readSaves(dir.path());
        if (c.fault.empty()) {
            EXPECT_TRUE(s.problems.empty()) << ::testing::PrintToString(s.problems);
        } else {
            ASSERT_EQ(s.problems.size(), 1u) << ::testing::PrintToString(s.problems);
            EXPECT_NE(s.problems[0].find(c.fault), std::string::npos) << s.problems[0];
        }
        // Coins may be missing, and at() would throw then, so it is counted first. totalCoins has
        // no such guard because it must be read in every case, even beside a cut record or a bad
        // entry in its own file.
        EXPECT_EQ(s.coins.count("Coins") ? s.coins.at("Coins") : -1, c.coins);
        EXPECT_EQ(s.coins.at("totalCoins"), c.totalCoins);
    }
}

}  // namespace
