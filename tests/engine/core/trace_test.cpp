// The trace file: one JSON line per event, whatever bytes the game's texts hold.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"
#include "tests/support/test_world.hpp"

using engine::Trace;

namespace {

TEST(Trace, InvalidUtf8IsReplacedAndEveryLineStaysJson) {
    // A valid sequence that is cut short becomes one U+FFFD, however many bytes it had: E2 82
    // gives one. Bytes that can never start or continue a valid sequence are replaced one by one,
    // so the surrogate ED A0 80 gives three.
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"valid text is kept", "Gr\xC3\xBCn \xE2\x82\xAC \xF0\x9F\x9A\x9C",
         "Gr\xC3\xBCn \xE2\x82\xAC \xF0\x9F\x9A\x9C"},
        {"a stray continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
        {"a cut sequence at the end", "ab\xE2\x82", "ab\xEF\xBF\xBD"},
        {"a cut sequence before ASCII", "\xF0\x9F\x9Ax", "\xEF\xBF\xBDx"},
        {"an overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a lone lead byte", "\xFF", "\xEF\xBF\xBD"},
    };
    testing_support::TempDir dir;
    Trace trace;
    ASSERT_TRUE(trace.openFile(dir.path() + "/t.jsonl"));
    trace.setCapture(true);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Trace::validUtf8(c.in), c.out);
        // In a value, a key and a nested value alike.
        trace.event("log", {{"text", c.in}, {c.in, {{"inner", c.in}}}});
    }
    // Closing comes before reading, so that buffered lines are in the file.
    trace.close();
    std::ifstream in(dir.path() + "/t.jsonl");
    size_t i = 0;
    for (std::string line; std::getline(in, line); ++i) {
        // Guards the index into cases in case more lines than events were written; the count after
        // the loop catches too few.
        ASSERT_LT(i, std::size(cases));
        SCOPED_TRACE(cases[i].name);
        auto j = nlohmann::json::parse(line);  // throws on a bad line
        EXPECT_EQ(j["event"], "log");
        EXPECT_EQ(j["text"], cases[i].out);
        EXPECT_EQ(j[cases[i].out]["inner"], cases[i].out);
        // The copy kept in memory must hold the same repaired text as the file.
        EXPECT_EQ(trace.captured()[i]["text"], cases[i].out);
    }
    EXPECT_EQ(i, std::size(cases));
}

TEST(Trace, ALogLineWithBadBytesReachesTheTraceOfARuntime) {
    testing_support::TestWorld w;
    w.rt().trace().setCapture(true);
    // C3 announces a two-byte character, but "(" cannot be its second byte. Only the C3 is
    // replaced and the bracket survives.
    w.rt().log().warning("Skipping the profile entry '\xC3(': bad");
    auto logs = w.rt().trace().named("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["text"], "Skipping the profile entry '\xEF\xBF\xBD(': bad");
}

TEST(Trace, AWriteThatFailsIsReported) {
    Trace trace;
    // On Linux this device opens normally and then refuses writes as if the disk were full, so the
    // error can only show up after openFile has succeeded.
    ASSERT_TRUE(trace.openFile("/dev/full"));
    trace.event("menu_shown", {{"name", "MainMenu"}});
    // The failure has to be visible before close(), which then reports it again through its
    // result.
    EXPECT_TRUE(trace.writeFailed());
    EXPECT_FALSE(trace.close());
}

}  // namespace
