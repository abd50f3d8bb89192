// The profile's key-value store: file format, escaping, malformed files, writes.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include <sys/stat.h>

#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/key_value_store.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using testing_support::TempDir;

namespace {

// Gives each test its own folder and a log whose lines it can inspect. Nothing exists at path
// until a test writes there, so a store opened on it starts empty.
struct Store : ::testing::Test {
    TempDir dir;
    Log log;
    std::shared_ptr<CaptureSink> lines = std::make_shared<CaptureSink>();
    std::string path;
    void SetUp() override {
        log.addSink(lines);
        path = dir.path() + "/profile.kvs";
    }
};

// One store writes and a second reads the same path, so the values checked at the end must have
// passed through the file.
TEST_F(Store, RoundTripsEveryTypeWithSeparatorsInKeysAndValues) {
    DateTime when = makeDateTime(2026, 12, 23, 5, 32, 0, 60);
    {
        KeyValueStore s(path, &log);
        s.setInt("totalCoins", -250);
        s.setFloat("SoundVolume", 8.25f);
        s.setBool("isSound", true);
        s.setBool("isMusic", false);
        // The key holds both separators. It is written as a\:b\;c, since bare ones would split the
        // entry in the wrong places.
        s.setString("a:b;c", "x : y ; z\\:");
        s.setString("LAST_REWARD_TIME", formatIso8601(when));
        s.setString("empty", "");
        ASSERT_TRUE(s.flush());
    }
    std::string text = *readFile(path);
    // rfind with position 0 matches only at the start, so this pins the order too: entries are
    // written in the order they were first set.
    EXPECT_EQ(text.rfind("totalCoins : -250 : int ; SoundVolume : 8.25 : float ; isSound : True : bool", 0),
              0u)
        << text;
    EXPECT_NE(text.find("a\\:b\\;c : x \\: y \\; z\\\\: : string"), std::string::npos) << text;

    KeyValueStore back(path, &log);
    EXPECT_EQ(back.getInt("totalCoins"), -250);
    EXPECT_FLOAT_EQ(back.getFloat("SoundVolume"), 8.25f);
    EXPECT_TRUE(back.getBool("isSound"));
    // The default is true, so false can only come from the stored entry.
    EXPECT_FALSE(back.getBool("isMusic", true));
    EXPECT_EQ(back.getString("a:b;c"), "x : y ; z\\:");
    EXPECT_EQ(back.getString("empty", "default"), "");
    EXPECT_EQ(back.getStringView("a:b;c"), "x : y ; z\\:");
    EXPECT_EQ(back.getStringView("empty", "default"), "");
    auto parsed = parseIso8601(back.getString("LAST_REWARD_TIME"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, when);
    EXPECT_EQ(back.entries().size(), 7u);
    EXPECT_TRUE(lines->lines().empty());
}

// A value is not converted between types: n holds the int 3, yet getFloat gives 1.5, the caller's
// default, just as for a missing key.
TEST_F(Store, TypedReadsFallBackToTheDefault) {
    KeyValueStore s(path, &log);
    s.setInt("n", 3);
    EXPECT_EQ(s.getInt("missing", 42), 42);
    EXPECT_FLOAT_EQ(s.getFloat("n", 1.5f), 1.5f);  // another type
    EXPECT_EQ(s.getString("n", "d"), "d");
    EXPECT_EQ(s.getStringView("n", "d"), "d");
    EXPECT_EQ(s.getStringView("missing", "d"), "d");
}

// Each text has one bad entry. It is dropped with a log line giving the reason, the good entries
// stay, and the original file is copied aside.
TEST_F(Store, MalformedEntriesAndUnknownTagsAreSkippedAndTheOriginalKept) {
    struct Case {
        const char* text;
        LogLevel level;
        // Part of the expected log line. "broken entry" has no separator and so counts as 1 part,
        // while "b : 2 : int : extra" splits into 4.
        const char* says;
        size_t kept;
    } cases[] = {
        {"a : 1 : int ; broken entry ; b : 2 : int", LogLevel::Warning, "1 parts", 2},
        {"a : 1 : int ; b : 2 : int : extra", LogLevel::Warning, "4 parts", 1},
        {"a : 1 : int ; c : 5 : double", LogLevel::Error, "Unsupported type: double", 1},
        {"a : one : int ; b : 2 : int", LogLevel::Warning, "does not read as int", 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        lines->clear();
        TempDir d;
        std::string p = d.write("profile.kvs", c.text);
        KeyValueStore s(p, &log);
        // entries() makes the store read the file, so it has to come before the log and the folder
        // are looked at.
        EXPECT_EQ(s.entries().size(), c.kept);
        // The level and the text must match on the same line, which contains() does not check.
        bool said = false;
        for (auto& l : lines->lines())
            said = said || (l.level == c.level && l.text.find(c.says) != std::string::npos);
        EXPECT_TRUE(said);
        EXPECT_TRUE(lines->contains("a copy is kept"));
        // Adds one for each file whose name begins with the damaged prefix. The folder is new for
        // each case, so copies from earlier rows cannot count.
        size_t copies = 0;
        for (auto& e : std::filesystem::directory_iterator(d.path()))
            copies += e.path().filename().string().find("profile.kvs.damaged-") == 0;
        EXPECT_EQ(copies, 1u);
    }
}

TEST_F(Store, ReadsOnceAndWritesOnlyAfterASet) {
    TempDir d;
    std::string p = d.write("profile.kvs", "a : 1 : int");
    KeyValueStore s(p, &log);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.writes(), 0);  // nothing set: the file is left alone
    // The file changes behind the store's back after it was read. The store still answers 1, and
    // its next save puts a back to 1 over the 7.
    d.write("profile.kvs", "a : 7 : int");
    EXPECT_EQ(s.getInt("a"), 1);  // read once, on first use
    s.setInt("b", 2);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.writes(), 1);
    EXPECT_EQ(*readFile(p), "a : 1 : int ; b : 2 : int");
}

TEST_F(Store, FloatsIgnoreTheProcessLocale) {
    // With a null name setlocale only reports the current locale. The string is copied because
    // later setlocale calls may overwrite it.
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    // Any comma-decimal locale this machine has; the assertion holds either way.
    for (const char* loc : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"})
        if (std::setlocale(LC_ALL, loc)) break;
    {
        KeyValueStore s(path, &log);
        s.setFloat("v", 0.5f);
        s.flush();
    }
    KeyValueStore back(path, &log);
    EXPECT_FLOAT_EQ(back.getFloat("v"), 0.5f);
    // Compares the exact text, because a store that both wrote and read "0,5" would pass the check
    // above.
    EXPECT_EQ(*readFile(path), "v : 0.5 : float");
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());
}

// The parent folders do not exist, so the write fails. flush() reports that by returning false,
// and the value stays readable in memory.
TEST_F(Store, AFailedWriteWarnsAndKeepsTheValues) {
    KeyValueStore s(dir.path() + "/no/such/folder/profile.kvs", &log);
    s.setInt("a", 1);
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(lines->contains("Could not write the profile file"));
    EXPECT_EQ(s.getInt("a"), 1);
}

}  // namespace

namespace {

// Line ends around entries count as plain space. All five texts parse to the same two entries and
// serialize to one form with no line end.
TEST_F(Store, TrailingWhitespaceAndCrlfLineEndsKeepEveryEntry) {
    const char* texts[] = {
        "a : 1 : int ; b : True : bool\n",        "a : 1 : int ; b : True : bool\r\n",
        "a : 1 : int ; b : True : bool \t\r\n\n", "a : 1 : int ;\r\nb : True : bool\r\n",
        "a : 1 : int ;\nb : True : bool",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        lines->clear();
        std::vector<KeyValueStore::Entry> parsed;
        EXPECT_EQ(KeyValueStore::parse(t, parsed), 0u);
        ASSERT_EQ(parsed.size(), 2u);
        EXPECT_EQ(parsed[0].key, "a");
        EXPECT_EQ(parsed[0].i, 1);
        EXPECT_EQ(parsed[1].key, "b");
        EXPECT_TRUE(parsed[1].b);
        EXPECT_EQ(KeyValueStore::serialize(parsed), "a : 1 : int ; b : True : bool");  // the written form
    }
    // Text of nothing but whitespace is an empty profile, not one broken entry.
    std::vector<KeyValueStore::Entry> none;
    EXPECT_EQ(KeyValueStore::parse(" \r\n", none), 0u);
    EXPECT_TRUE(none.empty());
}

// This entry is well formed, so parsing accepts it. The mismatch shows only when getInt asks for a
// float entry, and the caller gets its default of 250.
TEST_F(Store, AnEntryOfTheWrongTypeIsReportedByKeyAndItsOriginalKept) {
    TempDir d;
    std::string p = d.write("profile.kvs", "totalCoins : 777 : float ; isSound : True : bool");
    KeyValueStore s(p, &log);
    EXPECT_EQ(s.getInt("totalCoins", 250), 250);
    EXPECT_TRUE(s.getBool("isSound"));
    bool named = false;
    for (auto& l : lines->lines())
        named = named || (l.level == LogLevel::Warning && l.text.find("'totalCoins'") != std::string::npos);
    EXPECT_TRUE(named);
    // Replaces the float entry with an int. After the flush the old 777 survives only in the copy,
    // which must match the original text exactly.
    s.setInt("totalCoins", 250);
    ASSERT_TRUE(s.flush());
    int copies = 0;
    for (auto& e : std::filesystem::directory_iterator(d.path()))
        if (e.path().filename().string().rfind("profile.kvs.damaged-", 0) == 0) {
            ++copies;
            EXPECT_EQ(*readFile(e.path().string()), "totalCoins : 777 : float ; isSound : True : bool");
        }
    EXPECT_EQ(copies, 1);
}

// Nothing is set or flushed, so the broken entry stays in the file and each launch meets it again.
// Three launches must still leave one copy, or the folder would grow with every start.
TEST_F(Store, AnEntryNeverRewrittenIsCopiedOnceOverManyLaunches) {
    TempDir d;
    std::string p = d.write("profile.kvs", "a : 1 : int ; broken");
    for (int launch = 0; launch < 3; ++launch) {
        KeyValueStore s(p, &log);
        // The file is read on first use, so without this call a launch might never meet the broken
        // entry.
        s.entries();
    }
    int copies = 0;
    for (auto& e : std::filesystem::directory_iterator(d.path()))
        copies += e.path().filename().string().rfind("profile.kvs.damaged-", 0) == 0;
    EXPECT_EQ(copies, 1);
}

// Content that cannot be read cannot be kept either, so the store gives defaults and refuses to
// save: flush() returns false even with a value set, and writes() stays 0.
TEST_F(Store, AFileThatExistsButCannotBeReadIsLeftAloneAndNeverSavedOver) {
    TempDir d;
    std::string p = d.path() + "/profile.kvs";
    ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);  // opening it for reading would wait forever
    KeyValueStore s(p, &log);
    EXPECT_EQ(s.getInt("totalCoins", 250), 250);
    EXPECT_TRUE(lines->contains("cannot be read"));
    s.setInt("totalCoins", 250);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.writes(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // A save that renamed a new file into place would leave a regular file here, so the path still
    // being a FIFO shows it was not replaced.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
