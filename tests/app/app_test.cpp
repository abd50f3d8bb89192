// The game binary seen from outside: exit status, trace, asset errors and scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include <csignal>
#include <filesystem>
#include <iterator>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "engine/platform/files.hpp"
#include "tests/support/test_world.hpp"

namespace {

using testing_support::TempDir;

// Outcome of one run of the binary. The status stays -1 until runCommand's return value replaces
// it, so a default Result does not look like a successful exit.
struct Result {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// Runs the game to its end through testing_support::runCommand and hands back status and output.
// The temporary folder is a local, so it lasts for the whole run; a test that has to look into the
// data folder afterwards passes its own --data-dir instead.
Result runGame(const std::string& args, const std::string& envPrefix = "") {
    // Never the player's own data folder.
    TempDir data;
    // A plain text search decides this: for "--headless --frames 1 --data-dir ''" the option is
    // found, nothing is appended, and the empty value reaches the game as written.
    std::string extra = args.find("--data-dir") == std::string::npos ? " --data-dir " + data.path() : "";
    Result r;
    // The prefix is joined directly to the path of the binary, so a non-empty one has to end in a
    // space.
    r.status = testing_support::runCommand(
        envPrefix + std::string(GW_BIN_DIR) + "/groundworks " + args + extra, r.output);
    return r;
}

// Parses one JSON value per line. A file that cannot be opened gives an empty vector, which is why
// callers assert that it is not empty before using front() or back(). A malformed line throws from
// parse and fails the test.
std::vector<nlohmann::json> readTrace(const std::string& path) {
    std::vector<nlohmann::json> v;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) v.push_back(nlohmann::json::parse(line));
    return v;
}

TEST(App, HeadlessRunWritesSceneLoadedForBuildIndexZero) {
    TempDir tmp;
    std::string trace = tmp.path() + "/t.jsonl";
    // The trace shares the folder that the test owns, so it is still there once the game has
    // exited.
    Result r = runGame("--headless --frames 30 --data-dir " + tmp.path() + " --trace " + trace);
    ASSERT_EQ(r.status, 0) << r.output;
    auto events = readTrace(trace);
    // A fatal check, because front() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    const auto& first = events.front();
    EXPECT_EQ(first["event"], "scene_loaded");
    EXPECT_EQ(first["index"], 0);
    EXPECT_TRUE(first.contains("frame") && first.contains("time"));
}

TEST(App, BrokenTemplateStopsTheProgramWithFilePointerAndField) {
    // The fault sits two steps away from the build list: scene Start has a child that names
    // template props/crate, and that file's transform holds the key "spin". The message must name
    // the template's file and the pointer inside it, not the scene that asked for it.
    TempDir assets;
    assets.write("scenes/build.json", R"({"scenes": ["Start"]})");
    assets.write("scenes/Start.json", R"([{"name": "Root", "children": [{"template": "props/crate"}]}])");
    assets.write("templates/props/crate.json",
                 R"({"name": "Crate", "transform": {"position": [0, 0, 0], "spin": 3}})");
    Result r = runGame("--headless --frames 5 --assets " + assets.path());
    // Refused content gives status 2, while a script expectation that fails gives 1 in the tests
    // below.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("templates/props/crate.json: /transform/spin: unknown key 'spin' in transform"),
              std::string::npos)
        << r.output;
}

// All the runs here share one small asset folder and differ in their script. Each gets a fresh
// data folder from runGame, since none passes --data-dir.
TEST(App, ScriptExpectationsPassAndFailByStep) {
    TempDir tmp;
    tmp.write("assets/scenes/build.json", R"({"scenes": ["Intro"]})");
    tmp.write("assets/scenes/Intro.json", R"([{"name": "Still"},
        {"name": "Hidden", "active": false, "components": [{"type": "Text", "text": "hi"}]}])");
    // No --frames or --seconds is given, so the script decides when the run ends. The string ends
    // in a space so that a script path can be appended.
    const std::string base = "--headless --assets " + tmp.path() + "/assets --script ";
    std::string ok = tmp.write("ok.json", R"({"steps": [{"wait": 0.1}, {"key": "W", "for": 0.2},
        {"expect": {"scene": "Intro"}}, {"app": "pause"}, {"app": "resume"}]})");
    Result good = runGame(base + ok);
    EXPECT_EQ(good.status, 0) << good.output;

    std::string bad =
        tmp.write("bad.json", R"({"steps": [{"wait": 0.1}, {"expect": {"scene": "MenuScene"}}]})");
    // Steps are numbered from one in the message: the failing expect is at index 1 of the array
    // and is reported as step 2.
    Result failed = runGame(base + bad);
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("script step 2 (expect) failed: scene is 'Intro', expected 'MenuScene'"),
              std::string::npos)
        << failed.output;

    // A wait until an expectation holds ends as soon as it does, and fails if it never does.
    struct UntilCase {
        // The condition as JSON text, pasted into the script below as the value of "until".
        const char* until;
        int status;
    } untils[] = {{R"({"scene": "Intro"})", 0}, {R"({"object": "Hidden", "active": true})", 1}};
    for (auto& c : untils) {
        SCOPED_TRACE(c.until);
        // For the first case the file reads {"steps": [{"wait": 0.5, "until": {"scene":
        // "Intro"}}]}. The wait is the time limit for the condition to come true.
        std::string f =
            tmp.write("until.json", std::string(R"({"steps": [{"wait": 0.5, "until": )") + c.until + "}]}");
        Result r = runGame(base + f + " --trace " + tmp.path() + "/until.jsonl");
        EXPECT_EQ(r.status, c.status) << r.output;
        auto events = readTrace(tmp.path() + "/until.jsonl");
        ASSERT_FALSE(events.empty());
        // Held at once: the run ends on its first frame; never: after the half second.
        if (c.status == 0) {
            // The frame of the last trace event stands in for the length of the run, so a small
            // number shows that the half second was not waited out.
            EXPECT_LE(events.back()["frame"].get<int>(), 2);
        }
        if (c.status == 1) {
            EXPECT_NE(r.output.find("script step 1 (wait until) failed after 0.5 s: 'Hidden' is inactive"),
                      std::string::npos)
                << r.output;
        }
    }

    // A quit ends the script successfully, with steps left that never run.
    std::string quit = tmp.write("quit.json", R"({"steps": [{"app": "quit"}, {"wait": 0.5},
        {"expect": {"scene": "never checked"}}]})");
    // The last step names a scene that is not loaded, so it would fail if it were reached; status
    // 0 therefore shows that the quit ended the script first.
    Result quits = runGame(base + quit);
    EXPECT_EQ(quits.status, 0) << quits.output;

    // A text is read from a shown object unless the step says it may be hidden.
    struct TextCase {
        // Both cases ask for the text that Hidden really holds, so the outcome turns on visibility
        // alone: adding "active": false changes the status from 1 to 0.
        const char* expect;
        int status;
    } texts[] = {{R"({"object": "Hidden", "text": "hi"})", 1},
                 {R"({"object": "Hidden", "text": "hi", "active": false})", 0}};
    for (auto& c : texts) {
        SCOPED_TRACE(c.expect);
        std::string f = tmp.write("text.json", std::string(R"({"steps": [{"expect": )") + c.expect + "}]}");
        Result r = runGame(base + f);
        EXPECT_EQ(r.status, c.status) << r.output;
        if (c.status) {
            EXPECT_NE(r.output.find("'Hidden' is not active in the hierarchy"), std::string::npos)
                << r.output;
        }
    }

    // The expected line is one the game does not write, so this checks the failing side of a log
    // expectation and its message.
    std::string logs = tmp.write("log.json", R"({"steps": [{"expect": {"log": "no such line"}}]})");
    Result noLine = runGame(base + logs);
    EXPECT_EQ(noLine.status, 1);
    EXPECT_NE(noLine.output.find("no log line containing 'no such line'"), std::string::npos)
        << noLine.output;
}

TEST(App, CommandLineRefusesWhatThisBuildCannotDo) {
    // Pairs a command line with a fragment that the refusal must contain: an option name, an
    // accepted range or a reason. Several values lie one past an upper bound, such as 1001 against
    // 1000 and 16385 against 16384, so a bound that shifted by one would show up here.
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"--headless --frames 1 --screenshot s.png", "--screenshot"},
        {"--headless --frames 1 --window 12x", "--window"},
        {"--headless --frames 1 --seconds 2", "excludes"},
        {"--headless --no-such-flag", "no-such-flag"},
        {"--headless --frames 1 --fixed-dt nan", "--fixed-dt"},
        {"--headless --frames 1 --fixed-dt inf", "--fixed-dt"},
        {"--headless --frames 1 --window 640x480junk", "--window"},
        {"--headless --frames 99999999999999999999", "--frames"},
        {"--headless --frames 12x", "--frames"},
        {"--headless --seconds nan", "--seconds"},
        {"--headless --frames 1 --data-dir ''", "--data-dir"},
        {"--headless --frames 1 --config /dev/zero", "not a regular file"},
        {"--headless --frames 1 --config /no/such/file.json", "--config"},
        {"--headless --script /dev/zero", "not a regular file"},
        // Numbers past their ranges, or past what any number type holds.
        {"--headless --frames 1 --fixed-dt 1e400", "--fixed-dt"},
        {"--headless --frames 1 --fixed-dt 2", "from 0.0001 to 1"},
        {"--headless --frames 100000001", "from 0 to 100000000"},
        {"--headless --seconds 1e7", "from 0 to 1000000"},
        {"--headless --frames 1 --max-fps nan", "--max-fps"},
        {"--headless --frames 1 --max-fps 1001", "from 0 to 1000"},
        {"--headless --frames 1 --seed -1", "--seed"},
        {"--headless --frames 1 --seed 1e400", "--seed"},
        {"--headless --frames 1 --window 16385x720", "from 64x64 to 16384x16384"},
        {"--headless --frames 1 --record r.json", "--record: records a windowed run"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = runGame(c.args);
        // Each refusal shares this status, so the fragment below is what tells one reason from
        // another.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_LT(r.output.size(), 300u) << r.output;  // a short message, not a page of digits
    }
    // Asking for help is no error: it exits with 0, unlike the refusals above.
    Result help = runGame("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos) << help.output;
}

// On Linux /dev/full opens normally and fails each write for lack of space. The runs therefore
// test errors that appear while writing or flushing, which a check at opening time would miss.
TEST(App, WritesThatFailAreReportedWithANonZeroExit) {
    for (const char* args :
         {"--headless --frames 3 --trace /dev/full", "--headless --frames 3 --log-file /dev/full"}) {
        SCOPED_TRACE(args);
        Result r = runGame(args);
        // The options were valid and the run took place, hence 1 and not the 2 of a refused
        // command line.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find("could not write all of /dev/full"), std::string::npos) << r.output;
    }
}

TEST(App, WithoutADisplayItSaysHowToGetAWindowAndStops) {
    // Unsetting SDL_VIDEODRIVER matters as well: a driver chosen there could give the game a video
    // backend without any display.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    Result r = runGame("--frames 2 --fixed-dt 0.01", noDisplay);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("xvfb-run -a ./play"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;

    // The same stripped environment with --headless succeeds, which ties the failure above to the
    // window.
    Result headless = runGame("--headless --frames 2", noDisplay);
    EXPECT_EQ(headless.status, 0) << headless.output;
}

TEST(App, TheConsoleNamesTheDataFolderFirstAndKeepsInfoLinesForTheLogFile) {
    TempDir data;
    // The folder is named explicitly so that the later launches find what the first one saved.
    const std::string args = "--headless --frames 90 --data-dir " + data.path();
    Result quiet = runGame(args);
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // test without searching the rest of the output.
    EXPECT_EQ(quiet.output.rfind("Groundworks data folder: " + data.path() + "\n", 0), 0u) << quiet.output;
    // Loads and saves log the whole settings record: never on the console.
    EXPECT_EQ(quiet.output.find("_Data"), std::string::npos) << quiet.output;
    Result again = runGame(args);  // a later launch has nothing to warn about: one line
    ASSERT_EQ(again.status, 0) << again.output;
    // The single newline allowed is the one ending the data folder line, so any further line on
    // the console fails this.
    EXPECT_EQ(std::count(again.output.begin(), again.output.end(), '\n'), 1) << again.output;
    std::ifstream log(data.path() + "/groundworks.log");
    std::stringstream logged;
    logged << log.rdbuf();
    // The text that was absent from the console has to be in the log file; otherwise the check
    // above could pass merely because nothing was logged.
    EXPECT_NE(logged.str().find("_Data"), std::string::npos) << logged.str();

    Result verbose = runGame(args + " --verbose");
    ASSERT_EQ(verbose.status, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("_Data"), std::string::npos) << verbose.output;
}

TEST(App, ASecondCopyOnTheSameDataFolderSaysSoAndExits) {
    TempDir data;
    // Declared in the test body so that it stays in scope while the game runs as a separate
    // process and tries for the same folder.
    engine::FolderLock held;  // as a running game holds it
    ASSERT_TRUE(held.acquire(data.path()));
    Result r = runGame("--headless --frames 3 --data-dir " + data.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("already running with the data folder " + data.path()), std::string::npos)
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(data.path() + "/DataBase"));  // it saved nothing
}

// A data folder the game cannot lock or write: it plays on, saves nothing, and the main menu says which
// folder, what is wrong and that progress will not be saved. `prefix` runs the game as another user.
void expectSaveWarning(const TempDir& tmp, const std::string& data, const std::string& reason,
                       const std::string& prefix = "") {
    // With the reason "cannot be written (Permission denied)" this ends in "cannot be written
    // (Permission denied): progress will not be saved." The same text is compared with the menu
    // and searched for on the console, so both must use identical wording.
    const std::string banner = "The data folder " + data + " " + reason + ": progress will not be saved.";
    // nlohmann::json turns a brace list of pairs that start with strings into an object and other
    // lists into arrays, so the brace depth matters here. The result is two steps: wait up to 10
    // seconds for the main menu to be active, then compare the warning's text.
    const nlohmann::json script = {
        {"steps",
         {{{"wait", 10}, {"until", {{"object", "GameManager/MainMenu"}, {"active", true}}}},
          {{"expect", {{"object", "GameManager/MainMenu/SaveWarning/Text"}, {"text", banner}}}}}}};
    // Written beside the data folder and not inside it, because that folder is the one that cannot
    // be used.
    const std::string path = tmp.write("banner.json", script.dump());
    // At this step the 10 second limit comes to about 600 frames.
    Result r = runGame("--headless --fixed-dt 0.0166667 --data-dir " + data + " --script " + path, prefix);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(banner + "\n"), std::string::npos) << r.output;  // the console's warning
    // When data is itself a file, these paths cannot exist either, so the same check serves each
    // caller.
    for (const char* saved : {"DataBase", "DataBase.lastgood", "profile.kvs"})
        EXPECT_FALSE(std::filesystem::exists(data + "/" + saved)) << saved;
}

TEST(App, ADataFolderThatCannotBeLockedIsNamedOnTheMainMenuAndNothingIsSaved) {
    TempDir lockIsAFolder, isAFile;
    // A directory at the lock file's path keeps it from being opened as a file, while the data
    // folder itself is ordinary.
    std::filesystem::create_directories(lockIsAFolder.path() + "/data/.lock");
    expectSaveWarning(lockIsAFolder, lockIsAFolder.path() + "/data",
                      "cannot be locked (.lock is a folder, not a file)");
    // Here a regular file stands where the folder should be; write returns its path, which then
    // serves as the data folder.
    const std::string file = isAFile.write("data", "not a folder");
    expectSaveWarning(isAFile, file, "is a file, not a folder");
}

TEST(App, AReadOnlyDataFolderIsNamedOnTheMainMenuAndNothingIsSaved) {
    // The superuser writes anywhere: the game then runs as the unprivileged user "nobody".
    std::string prefix;
    // Permission bits do not hold back root, so as root the folder would accept writes and the
    // warning would not appear.
    if (::geteuid() == 0) {
        if (!testing_support::haveCommand("setpriv")) GTEST_SKIP() << "running as root without setpriv";
        // Drops the user, the group and the supplementary groups together, so that no leftover
        // group grants access. The trailing space separates it from the binary's path.
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    namespace fs = std::filesystem;
    // Read and enter for everyone, write for no one (mode 0555). The execute bits are needed to
    // reach a file inside, such as an existing .lock.
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // A lock file left from an earlier run can still be locked; the folder still takes no saves.
    for (bool lockFileThere : {false, true}) {
        SCOPED_TRACE(lockFileThere);
        TempDir tmp;
        const std::string data = tmp.path() + "/data";
        fs::create_directory(data);
        // The lock file has to be created before the folder turns read-only. It is opened to all
        // users because the game may run as a different one from the test.
        if (lockFileThere) {
            tmp.write("data/.lock", "");
            fs::permissions(data + "/.lock", fs::perms::all);
        }
        fs::permissions(data, readOnly);
        // The reason depends on which step fails first: without a lock file, creating one is
        // refused; with one, locking works and the test for writing fails.
        expectSaveWarning(tmp, data,
                          lockFileThere ? "cannot be written (Permission denied)"
                                        : "cannot be locked (it is read-only: Permission denied)",
                          prefix);
        fs::permissions(data, fs::perms::owner_all);  // so the folder can be removed
    }
}

TEST(App, StartUpRemovesTheTemporariesOfInterruptedSaves) {
    TempDir data;
    // Cut off in the middle of a key, as an interrupted write would leave it. The leading dot and
    // the ".tmp-" ending with a number mark it as a temporary for DataBase.
    data.write(".DataBase.tmp-4242", "{\"_Data\": {\"Coi");
    data.write(".profile.kvs.tmp-4242", "totalCoins : 9");
    Result r = runGame("--headless --frames 3 --data-dir " + data.path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(std::filesystem::exists(data.path() + "/.DataBase.tmp-4242"));
    EXPECT_FALSE(std::filesystem::exists(data.path() + "/.profile.kvs.tmp-4242"));
    EXPECT_TRUE(std::filesystem::exists(data.path() + "/DataBase"));
}

TEST(App, AHeadlessRunStoppedBySigtermOrSigintQuitsAndSaves) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        TempDir data;
        const std::string trace = data.path() + "/t.jsonl", saved = data.path() + "/DataBase";
        const std::string bin = std::string(GW_BIN_DIR) + "/groundworks";
        // Forks by hand because the test needs the process id to send a signal while the game is
        // still running.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // The huge --seconds keeps the run from ending by itself before the signal arrives.
            execl(bin.c_str(), bin.c_str(), "--headless", "--seconds", "100000", "--data-dir",
                  data.path().c_str(), "--trace", trace.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the exit handlers and stream flushing that
            // the child inherited from the test process.
            _exit(127);
        }
        // Wait for the main menu (the first launch has written the settings by then).
        bool atMenu = false;
        // Polls every 10 ms for at most 6000 rounds, about a minute of sleeping, and reads the
        // whole trace again each time.
        for (int i = 0; i < 6000 && !atMenu; ++i) {
            std::ifstream in(trace);
            std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            atMenu = all.find("\"menu_shown\",\"name\":\"MainMenu\"") != std::string::npos;
            if (!atMenu) usleep(10000);
        }
        // Removing the file written at first launch makes its later presence proof of a new save.
        // The signal and waitpid also come before the atMenu assertion, so a failure there leaves
        // no running child behind.
        std::filesystem::remove(saved);
        kill(child, sig);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(atMenu);
        // Tells an exit of the game's own from death by the signal, in which case WEXITSTATUS
        // would mean nothing.
        ASSERT_TRUE(WIFEXITED(status));
        // Gives 143 for SIGTERM (15) and 130 for SIGINT (2).
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        EXPECT_TRUE(std::filesystem::exists(saved));  // the quit notification saved it again
    }
}

TEST(App, DeeplyNestedContentIsRefusedByTheGameAndTheChecker) {
    TempDir assets;
    std::string deep;
    // Each round opens one object and one array, and the second loop closes the same number, so
    // the text stays valid JSON and depth is the one thing to refuse.
    for (int i = 0; i < 30000; ++i) deep += R"({"name": "n", "children": [)";
    deep += "{}";
    for (int i = 0; i < 30000; ++i) deep += "]}";
    assets.write("scenes/build.json", R"({"scenes": ["Deep"]})");
    assets.write("scenes/Deep.json", "[" + deep + "]");
    // Just the start of the pointer, since the full one is as long as the depth at which loading
    // stopped.
    const std::string says = "scenes/Deep.json: /0/children/0/children/0/";
    TempDir data;
    // The game ends its start (status 2); the checker reports a broken file (status 1).
    const std::pair<std::string, int> commands[] = {
        {std::string(GW_BIN_DIR) + "/groundworks --headless --frames 1 --assets " + assets.path() +
             " --data-dir " + data.path(),
         2},
        {std::string(GW_BIN_DIR) + "/check-assets " + assets.path(), 1},
    };
    // Calls runCommand directly, since the checker is a different binary and the two tools use
    // different statuses for the same file.
    for (auto& [cmd, expected] : commands) {
        SCOPED_TRACE(cmd);
        std::string out;
        int status = testing_support::runCommand(cmd, out);
        EXPECT_EQ(status, expected) << out.substr(0, 300);  // an exit, not a crash (-1)
        EXPECT_NE(out.find(says), std::string::npos) << out.substr(0, 300);
        EXPECT_NE(out.find(": objects nested deeper than 128 levels"), std::string::npos)
            << out.substr(0, 300);
    }
}

}  // namespace
