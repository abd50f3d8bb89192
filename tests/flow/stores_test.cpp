// The player profile and the settings record on disk.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/key_value_store.hpp"
#include "engine/platform/stores.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "tests/support/test_world.hpp"

using testing_support::TempDir;

namespace {

// UserPrefs keeps its values in statics, so they are reset before a store is bound and again after
// the test. TearDown runs before the members are destroyed, so the last reset happens while the
// bound store still exists. Each test has its own folder, so no profile carries over.
struct Profile : ::testing::Test {
    TempDir dir;
    engine::Log log;
    std::shared_ptr<engine::CaptureSink> lines = std::make_shared<engine::CaptureSink>();
    std::unique_ptr<engine::KeyValueStore> store;
    void SetUp() override {
        UserPrefs::resetStatics();
        log.addSink(lines);
        store = std::make_unique<engine::KeyValueStore>(dir.path() + "/profile.kvs", &log);
        UserPrefs::bindStore(store.get());
    }
    void TearDown() override { UserPrefs::resetStatics(); }
};

TEST_F(Profile, FreshInstallDefaultsAndTheKeysASaveWrites) {
    UserPrefs::Load();
    EXPECT_EQ(UserPrefs::totalCoins, 250);
    EXPECT_TRUE(UserPrefs::modeUnlockArray[0]);
    EXPECT_FALSE(UserPrefs::modeUnlockArray[1]);
    EXPECT_TRUE(UserPrefs::modeUnlockArray[3]);
    for (int r = 0; r < 5; ++r) {
        EXPECT_TRUE(UserPrefs::VehicalUnlockArray[r][0]);
        EXPECT_FALSE(UserPrefs::VehicalUnlockArray[r][1]);
    }
    EXPECT_TRUE(UserPrefs::isSound && UserPrefs::isMusic && UserPrefs::isTutorialFinished);
    EXPECT_FALSE(UserPrefs::firstTimeGameLaunch);

    // This field is stored under a different name: the 5 set here comes back below from the key
    // currentArchadeMode, and no key carries the field's own name. Changing that key would make
    // existing profiles lose the value, since a load leaves a missing key at what memory holds.
    UserPrefs::currentLevel_Challange = 5;
    UserPrefs::Save();
    EXPECT_FALSE(UserPrefs::firstTimeGameLaunch);  // stays false in memory for this run
    // A second store on the same path sees what reached the disk, not what the first one holds in
    // memory.
    engine::KeyValueStore back(store->path(), &log);
    int vehicles = 0, modes = 0;
    for (auto& e : back.entries()) {
        // rfind from position 0 can match only at the start of the key, so this counts keys by
        // prefix. Row and column are both in the key, up to -4-9, and 5 rows of 10 give the 50
        // expected below.
        vehicles += e.key.rfind("VehicalUnlockArray -", 0) == 0;
        modes += e.key.rfind("modeUnlockArray", 0) == 0;
    }
    EXPECT_EQ(vehicles, 50);
    EXPECT_EQ(modes, 4);
    EXPECT_TRUE(back.hasKey("VehicalUnlockArray -4-9"));
    EXPECT_EQ(back.getInt("currentArchadeMode"), 5);
    EXPECT_FALSE(back.hasKey("currentLevel_Challange"));
    // The stored flag is true although the static stays false, so memory and disk differ on
    // purpose after a save.
    EXPECT_TRUE(back.getBool("firstTimeGameLaunch"));
    EXPECT_EQ(back.getFloat("SoundVolume"), 8.0f);
    EXPECT_EQ(store->writes(), 1);  // one flush per save
    EXPECT_FALSE(back.hasKey("isAmazonBuild"));
}

TEST_F(Profile, LoadKeepsInMemoryValuesForMissingKeysAndReadsStoredOnes) {
    store->setInt("totalCoins", 900);
    store->setBool("VehicalUnlockArray -2-3", true);
    store->setString("LAST_REWARD_TIME", "2026-12-23T05:32:00.0000000+01:00");
    // A fresh profile has 8 here, so a 3 that survives the load shows that a missing key does not
    // bring the default back.
    UserPrefs::SoundVolume = 3.0f;  // not stored: stays
    UserPrefs::Load();
    EXPECT_EQ(UserPrefs::totalCoins, 900);
    EXPECT_TRUE(UserPrefs::VehicalUnlockArray[2][3]);
    EXPECT_FLOAT_EQ(UserPrefs::SoundVolume, 3.0f);
    EXPECT_EQ(UserPrefs::LAST_REWARD_TIME, "2026-12-23T05:32:00.0000000+01:00");

    UserPrefs::Quality(true, 2);
    // The first call stores 2. Clearing the static and then calling with false shows that this
    // form reads the store and ignores its second argument, which would otherwise leave 0.
    UserPrefs::quality = 0;
    UserPrefs::Quality(false, 0);
    EXPECT_EQ(UserPrefs::quality, 2);
}

// The record is bound to a temporary folder without a writer, so a save has reached the disk when
// the call returns and tests can read the file at once. The saved hook notes each reported save.
struct Settings : ::testing::Test {
    TempDir dir;
    engine::Log log;
    std::shared_ptr<engine::CaptureSink> lines = std::make_shared<engine::CaptureSink>();
    std::vector<std::string> saved;
    DataBase db;
    void SetUp() override {
        log.addSink(lines);
        engine::SaveHooks hooks;
        hooks.saved = [this](int) { saved.push_back("DataBase"); };
        db.bind(dir.path(), &log, hooks);
    }
    std::string file() const { return dir.path() + "/DataBase"; }
    // The text after ".damaged-" varies, so the folder is searched by prefix. With "DataBase", a
    // name beginning "DataBase.lastgood.damaged-" is not counted.
    int damagedCopies(const std::string& prefix) const {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            n += e.path().filename().string().rfind(prefix + ".damaged-", 0) == 0;
        return n;
    }
};

TEST_F(Settings, FirstLaunchWritesTheResetRecordWithItsNineMembersInOrder) {
    db.LoadDataFromFile();
    EXPECT_TRUE(lines->has(engine::LogLevel::Warning, "File \"" + file() + "\" not found!"));
    std::string text = *engine::readFile(file());
    const char* order[] = {
        "\"Coins\": 250",        "\"UnlockLevels\": 0", "\"currentLevel\": 0", "\"TutorialFinished\": false",
        "\"MusicVolume\": 0",    "\"SoundVloume\": 0",  "\"quality\": 0",      "\"controls\": 1",
        "\"difficultyLevel\": 0"};
    size_t at = text.find("\"_Data\"");
    ASSERT_NE(at, std::string::npos) << text;
    // Each search starts where the previous member was found, so a member written too early is
    // missed and fails the test. If controls came before quality, for instance, the search from
    // quality onwards would not find it.
    for (const char* m : order) {
        size_t next = text.find(m, at);
        ASSERT_NE(next, std::string::npos) << m << " in " << text;
        at = next;
    }
    EXPECT_NE(text.find('\n'), std::string::npos);  // pretty-printed
    EXPECT_EQ(saved, std::vector<std::string>{"DataBase"});
}

// The record's text is written member by member into a reused buffer; it is the JSON library's own
// four-space layout of the same members, so any JSON reader (and the previous builds) reads it alike.
TEST(SettingsText, IsTheJsonLibrarysLayoutOfTheRecordForEveryKindOfValue) {
    using D = DataBase::Data;
    const float inf = std::numeric_limits<float>::infinity();
    // The rows cover ordinary values, both ends of int, floats with short and long decimal forms,
    // exponents, negative zero and values that are not finite. The JSON library writes infinity
    // and NaN as null, so the record's own writer must do the same.
    const D cases[] = {
        {250, 0, 0, false, 0.0f, 0.0f, Quality::Low, GameControls::Buttons, DifficultyLevel::Easy},
        {1234, 7, 2, true, -12.5f, -3, Quality::High, GameControls::Gyro, DifficultyLevel::Hard},
        {2147483647, -2147483647 - 1, 14, true, 0.1f, 1e-7f, Quality::High, GameControls::Buttons,
         DifficultyLevel::Hard},
        {0, 1, 1, false, 3.4e38f, -0.0f, Quality::Low, GameControls::Gyro, DifficultyLevel::Easy},
        {5, 5, 5, false, 1e16f, 123456.789f, Quality::Low, GameControls::Gyro, DifficultyLevel::Easy},
        {5, 5, 5, false, inf, std::nanf(""), Quality::Low, GameControls::Gyro, DifficultyLevel::Easy},
    };
    // The buffer starts out longer than the record and is passed to every case, so text left
    // behind by an earlier use would show up as a mismatch.
    std::string reused = "left over from an earlier, much longer save ....................................";
    for (const D& d : cases) {
        nlohmann::ordered_json data;
        data["Coins"] = d.Coins;
        data["UnlockLevels"] = d.UnlockLevels;
        data["currentLevel"] = d.currentLevel;
        data["TutorialFinished"] = d.TutorialFinished;
        char buf[32];
        // Widening a float straight to double exposes its rounding: 0.1f would print as
        // 0.10000000149011612. Writing the shortest float text first and reading that back as a
        // double gives 0.1, which the library then prints as 0.1.
        auto asShortest = [&](float f) {
            auto r = std::to_chars(buf, buf + sizeof buf, f);
            double x = 0;
            std::from_chars(buf, r.ptr, x);
            return x;
        };
        data["MusicVolume"] = asShortest(d.MusicVolume);
        data["SoundVloume"] = asShortest(d.SoundVloume);
        data["quality"] = static_cast<int>(d.quality);
        data["controls"] = static_cast<int>(d.controls);
        data["difficultyLevel"] = static_cast<int>(d.difficultyLevel);
        nlohmann::ordered_json root;
        root["_Data"] = data;
        const std::string expected = root.dump(4);
        EXPECT_EQ(DataBase::toJson(d), expected);
        DataBase::toJsonInto(d, reused);
        EXPECT_EQ(reused, expected);
    }
}

TEST_F(Settings, SavedRecordLoadsBackAndAbsentMembersAreZero) {
    db._data = {1234, 7, 2, true, -12.5f, -3, Quality::High, GameControls::Gyro, DifficultyLevel::Hard};
    db.SaveDataToJson();
    DataBase other;
    other.bind(dir.path(), &log);
    other.LoadDataFromFile();
    EXPECT_EQ(other._data.Coins, 1234);
    EXPECT_EQ(other._data.UnlockLevels, 7);
    EXPECT_FLOAT_EQ(other._data.MusicVolume, -12.5f);
    EXPECT_EQ(other._data.quality, Quality::High);
    EXPECT_EQ(other._data.controls, GameControls::Gyro);
    EXPECT_NE(engine::readFile(file())->find("-12.5"), std::string::npos);

    // The same object already holds the full record from the first load, so the zeros below show
    // that a load replaces the whole record instead of merging into it. Absent controls become
    // Steering, the zero value, and not Buttons, which a reset gives.
    dir.write("DataBase", R"({"_Data": {"Coins": 40}})");
    other.LoadDataFromFile();
    EXPECT_EQ(other._data.Coins, 40);
    EXPECT_EQ(other._data.controls, GameControls::Steering);
    EXPECT_EQ(other._data.quality, Quality::Low);
    EXPECT_EQ(other._data.UnlockLevels, 0);
}

// One save writes both the record and its last good copy, so tearing only the record leaves 777 to
// recover. The second object then loads from the same folder to show that the recovery also
// rewrote the file and did not just fill memory.
TEST_F(Settings, ADamagedFileIsMovedAsideAndTheLastGoodCopyUsed) {
    db._data.Coins = 777;
    db.SaveDataToJson();
    dir.write("DataBase", "{\"_Data\": {\"Coins\": 7");  // torn
    DataBase next;
    next.bind(dir.path(), &log);
    next.LoadDataFromFile();
    EXPECT_EQ(next._data.Coins, 777);
    EXPECT_EQ(damagedCopies("DataBase"), 1);
    EXPECT_TRUE(lines->contains("is damaged"));
    DataBase again;
    again.bind(dir.path(), &log);
    again.LoadDataFromFile();  // the restored file is whole again
    EXPECT_EQ(again._data.Coins, 777);
}

TEST_F(Settings, WithNoGoodCopyTheResetValuesAreUsedAndNothingIsOverwritten) {
    struct Case {
        const char* name;
        // Each text fails at a different point: the syntax, a member's type, the shape of the
        // root, and the range of a float, whose largest value is about 3.4e38.
        const char* text;
    } cases[] = {{"not JSON", "garbage"},
                 {"wrong type", R"({"_Data": {"Coins": "many"}})"},
                 {"no record", "[1, 2]"},
                 {"float out of range", R"({"_Data": {"MusicVolume": 1e39}})"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        d.write("DataBase", c.text);
        // The backup is bad as well, so neither file can supply a record and the reset values,
        // such as 250 coins, are the only choice left.
        d.write("DataBase.lastgood", "also garbage");
        DataBase x;
        x.bind(d.path(), &log);
        x.LoadDataFromFile();
        EXPECT_EQ(x._data.Coins, 250);
        EXPECT_EQ(x._data.controls, GameControls::Buttons);
        int kept = 0;
        std::vector<std::string> contents;
        for (auto& e : std::filesystem::directory_iterator(d.path()))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) {
                ++kept;
                contents.push_back(*engine::readFile(e.path().string()));
            }
        EXPECT_EQ(kept, 2);  // the file and its bad copy, both kept
        // The original text must be found unchanged in one of the kept copies, so a user's damaged
        // record can still be looked at or repaired by hand.
        EXPECT_NE(std::find(contents.begin(), contents.end(), c.text), contents.end());
    }
}

// A missing file alone does not mean a first launch. While a last good copy exists it wins over
// the reset values, so Coins is 777 here and not 250. The backup's text is noted before the load
// and must be the same afterwards, or a reset could wipe out the only good record.
TEST_F(Settings, AMissingFileFallsBackToTheLastGoodCopyAndResetValuesNeverReplaceIt) {
    db._data.Coins = 777;
    db._data.UnlockLevels = 4;
    db.SaveDataToJson();
    const std::string good = *engine::readFile(db.backupPath());
    // Killed after a damaged file was moved aside and before the rewrite landed, or the rewrite failed.
    std::filesystem::remove(file());
    DataBase next;
    next.bind(dir.path(), &log);
    next.LoadDataFromFile();
    EXPECT_EQ(next._data.Coins, 777);
    EXPECT_EQ(next._data.UnlockLevels, 4);
    EXPECT_EQ(*engine::readFile(db.backupPath()), good);
    EXPECT_EQ(*engine::readFile(file()), good);  // the file is whole again
    EXPECT_TRUE(lines->contains("restored from the last good save"));
}

TEST_F(Settings, AFileThatCannotBeReadIsLeftUntouchedAndNothingIsSavedOverIt) {
    db._data.Coins = 777;
    db.SaveDataToJson();
    std::filesystem::remove(file());
    // A FIFO exists but is not a regular file, and opening one to read blocks until something
    // opens it to write. The load must therefore tell an unreadable file from a missing or damaged
    // one: it neither moves it aside nor replaces it.
    ASSERT_EQ(::mkfifo(file().c_str(), 0644), 0);  // reading it would wait forever
    const std::string good = *engine::readFile(db.backupPath());
    DataBase next;
    next.bind(dir.path(), &log);
    next.LoadDataFromFile();
    EXPECT_EQ(next._data.Coins, 777);  // the last good copy, in memory
    EXPECT_TRUE(lines->contains("cannot be read"));
    // The value differs from the saved 777, so a write that slipped through would change the
    // backup, and a rename over the path would turn the FIFO into a regular file. Both are checked
    // below.
    next._data.Coins = 1;
    next.SaveDataToJson();
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(*engine::readFile(db.backupPath()), good);
    EXPECT_EQ(damagedCopies("DataBase"), 0);
}

// A save the writer cannot make is still told as it always was: a warning naming the file and why, once
// the writer reports it, and no file_saved for it. A settings record written without its last good copy
// is still saved.
TEST(SaveFailures, AFileTheWriterCannotReplaceIsWarnedAboutAndNotReportedSaved) {
    // Fails the rename that puts a new file in place, for one target only, and passes the others
    // on. The whole file name is compared, so refusing "DataBase" still lets "DataBase.lastgood"
    // through. Setting errno matters, because the warning is expected to end with the system's
    // text for EIO.
    struct RefusingDisk : engine::FileLayer {
        std::string refuse;
        int renameFile(const char* from, const char* to) override {
            if (std::filesystem::path(to).filename() == refuse) {
                errno = EIO;
                return -1;
            }
            return FileLayer::renameFile(from, to);
        }
    };
    const struct Case {
        const char* refuse;
        const char* warning;  // after the data folder's path
        bool settingsSaved, profileSaved;
    } cases[] = {
        {"profile.kvs", "Could not write the profile file \"<dir>/profile.kvs\": cannot replace the file",
         true, false},
        {"DataBase", "Could not write \"<dir>/DataBase\": cannot replace the file", false, true},
        {"DataBase.lastgood", "Could not write \"<dir>/DataBase.lastgood\": cannot replace the file", true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuse);
        TempDir dir;
        engine::Log log;
        auto lines = std::make_shared<engine::CaptureSink>();
        log.addSink(lines);
        RefusingDisk disk;
        disk.refuse = c.refuse;
        engine::Stores stores(dir.path(), &log, &disk, true);
        std::vector<std::string> saved;
        auto hooks = [&](const char* file) {
            engine::SaveHooks h;
            // The file name is captured by value because the parameter is gone once this lambda
            // returns, while the hook runs later, when the writer reports the save.
            h.saved = [&saved, file](int) { saved.push_back(file); };
            return h;
        };
        stores.profile.setSaveHooks(hooks("profile.kvs"));
        DataBase db;
        // Given a writer, SaveDataToJson only queues its work. The failure therefore shows up in
        // the log and the hooks, not in the call itself.
        db.bind(dir.path(), &log, hooks("DataBase"), &stores.writer);
        db.SaveDataToJson();
        stores.profile.setInt("totalCoins", 5);
        EXPECT_TRUE(stores.profile.flush());  // queued
        std::string warning = c.warning;
        warning.replace(warning.find("<dir>"), 5, dir.path());
        EXPECT_FALSE(lines->contains(warning));  // nothing is written inside the calls
        // Waits for the queued writes; the warning, the hooks and the write count are checked only
        // after this.
        stores.writer.drain();
        EXPECT_TRUE(lines->has(engine::LogLevel::Warning, warning + ": Input/output error"));
        // The settings were queued before the profile, and the comparison is exact, so this also
        // checks that saves are reported in that order.
        std::vector<std::string> want;
        if (c.settingsSaved) want.push_back("DataBase");
        if (c.profileSaved) want.push_back("profile.kvs");
        EXPECT_EQ(saved, want);
        EXPECT_EQ(stores.profile.writes(), c.profileSaved ? 1 : 0);
        // The folder started empty, so a refused rename must leave no record at all under the
        // final name.
        EXPECT_EQ(engine::fileExists(db.path()), c.settingsSaved);
    }
}

}  // namespace

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace {

// A child process saves both stores in a loop and is killed at an arbitrary moment; whatever is on disk
// afterwards must load as a whole record, never a torn one.
TEST(Persistence, AKillInTheMiddleOfASaveLeavesLoadableFiles) {
    for (int round = 0; round < 6; ++round) {
        TempDir dir;
        {
            // Something good on disk first, as after any earlier session.
            DataBase first;
            first.bind(dir.path(), nullptr);
            first.ResetData();
        }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DataBase db;
            db.bind(dir.path(), nullptr);
            engine::KeyValueStore kv(dir.path() + "/profile.kvs");
            // The loop has no exit, so the child never returns into the test framework and ends
            // only by the signal.
            for (int i = 0;; ++i) {
                db._data.Coins = i;
                db.SaveDataToJson();
                kv.setInt("totalCoins", i);
                // The text's length is derived from the coin count set just before the same flush,
                // so the two can be checked against each other: a count of 5003 goes with 3
                // characters. A file mixing two saves would break the match. The changing length
                // also varies how much is written.
                kv.setString("StoreJson", std::string(static_cast<size_t>(i % 5000), 'x'));
                kv.flush();
            }
        }
        // Multiplication and remainder bind before the addition, so the wait is 3000 microseconds
        // plus a remainder below 20000: 3000 for round 0, 10919 for round 1, 6757 for round 3. The
        // kill thus lands at different points of the loop.
        usleep(static_cast<useconds_t>(3000 + round * 7919 % 20000));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing still writes to the folder while it is
        // being read, and the process entry is released.
        waitpid(child, &status, 0);

        engine::Log log;
        auto lines = std::make_shared<engine::CaptureSink>();
        log.addSink(lines);
        DataBase db;
        db.bind(dir.path(), &log);
        db.LoadDataFromFile();
        EXPECT_FALSE(lines->contains("is damaged")) << "round " << round;
        engine::KeyValueStore kv(dir.path() + "/profile.kvs", &log);
        // The kill can come before the child's first flush, in which case there is no profile to
        // compare.
        if (kv.hasKey("totalCoins")) {
            EXPECT_EQ(kv.getString("StoreJson").size(), static_cast<size_t>(kv.getInt("totalCoins") % 5000));
        }
        EXPECT_TRUE(lines->lines().empty() || !lines->contains("unreadable")) << "round " << round;
    }
}

}  // namespace
