/*
 * Checks that a logger passes text and level on to its sinks, be they in memory, on stderr or in a
 * file, and to a listener callback. A test attaches its sinks, logs, then reads back what arrived.
 * Sinks are held by shared_ptr, so a test keeps its own handle to inspect one after giving it to
 * the log.
 */
#include "engine/core/log.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

namespace engine {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string tempPath(const char* name) {
    // The process id keeps copies of this binary run at once off each other's files.
    std::string p = testing::TempDir() + "log_test_" + std::to_string(::getpid()) + "_" + name + ".log";
    // FileSink appends, so a leftover file would break the exact comparisons; when there is none,
    // the failed remove is harmless.
    std::remove(p.c_str());
    return p;
}

TEST(Log, CaptureGetsExactTextAndLevels) {
    Log log;
    auto capture = std::make_shared<CaptureSink>();
    log.addSink(capture);
    log.debug("  padded  ");
    log.info("");
    // Plain calls must leave braces alone; only the calls ending in f treat their text as a
    // format.
    log.warning("{not a format}");
    log.error("Cannot open save");
    log.infof("Coins {} -> {}", 10, 25);
    log.errorf("{:.2f}", 1.5);

    const std::vector<std::pair<LogLevel, std::string>> want = {
        {LogLevel::Debug, "  padded  "},       {LogLevel::Info, ""},
        {LogLevel::Warning, "{not a format}"}, {LogLevel::Error, "Cannot open save"},
        {LogLevel::Info, "Coins 10 -> 25"},    {LogLevel::Error, "1.50"},
    };
    // Stops here on a mismatch, because the loop indexes lines() by the size of want.
    ASSERT_EQ(capture->lines().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(capture->lines()[i].level, want[i].first) << i;
        EXPECT_EQ(capture->lines()[i].text, want[i].second) << i;
    }

    // has() needs the same level and the whole text, while contains() accepts a part such as "open
    // sa".
    EXPECT_TRUE(capture->has(LogLevel::Error, "Cannot open save"));
    EXPECT_FALSE(capture->has(LogLevel::Warning, "Cannot open save"));
    EXPECT_FALSE(capture->has(LogLevel::Error, "Cannot open"));
    EXPECT_TRUE(capture->contains("open sa"));
    EXPECT_FALSE(capture->contains("missing"));
    capture->clear();
    EXPECT_TRUE(capture->lines().empty());
}

TEST(Log, SinksListenerAndRemoval) {
    Log log;
    auto a = std::make_shared<CaptureSink>();
    auto b = std::make_shared<CaptureSink>();
    std::vector<std::string> heard;
    log.addSink(a);
    log.addSink(a);  // once only
    log.addSink(b);
    log.addSink(nullptr);
    log.setListener([&](LogLevel level, std::string_view text) {
        heard.push_back(std::string(logLevelName(level)) + ":" + std::string(text));
    });
    log.debug("d");
    log.info("i");
    log.warning("w");
    log.error("e");
    log.removeSink(b.get());
    log.setListener(nullptr);
    log.info("two");

    // a, though added twice, hears d, i, w, e and two once; b was removed before the last.
    EXPECT_EQ(a->lines().size(), 5u);
    EXPECT_EQ(b->lines().size(), 4u);
    EXPECT_EQ(heard, (std::vector<std::string>{"debug:d", "info:i", "warning:w", "error:e"}));
}

TEST(Log, StderrMinLevelDoesNotFilterOtherSinks) {
    Log log;
    auto err = std::make_shared<StderrSink>();
    auto capture = std::make_shared<CaptureSink>();
    log.addSink(err);
    log.addSink(capture);

    testing::internal::CaptureStderr();
    log.debug("d");
    log.info("i");
    err->setMinLevel(LogLevel::Error);
    log.warning("w");
    log.error("e");
    // With the default level d is dropped but i is printed; once the level is Error, w is dropped
    // as well.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "i\ne\n");
    EXPECT_EQ(capture->lines().size(), 4u);
}

TEST(Log, FileSinkAppendsLines) {
    const std::string path = tempPath("append");
    // The temporary stream closes at the end of this statement, so its line is on disk before the
    // sink opens the file.
    std::ofstream(path) << "earlier\n";
    {
        Log log;
        auto file = std::make_shared<FileSink>(path);
        ASSERT_TRUE(file->ok());
        log.addSink(file);
        log.info("first");
        EXPECT_EQ(readFile(path), "earlier\nfirst\n");  // on disk before the sink closes
        log.debug("second");
    }
    FileSink again(path);
    again.write(LogLevel::Error, "third");
    EXPECT_EQ(readFile(path), "earlier\nfirst\nsecond\nthird\n");

    FileSink bad(testing::TempDir() + "no_such_dir/x.log");
    EXPECT_FALSE(bad.ok());
    // Writing to a sink that failed to open must simply return.
    bad.write(LogLevel::Info, "dropped");
}

TEST(Log, LinesFromManyThreadsArriveWhole) {
    Log log;
    auto capture = std::make_shared<CaptureSink>();
    log.addSink(capture);
    constexpr int kThreads = 4, kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            // kLines needs no capture, being a constant read only for its value.
            for (int i = 0; i < kLines; ++i) log.infof("thread {} line {}", t, i);
        });
    for (auto& th : threads) th.join();
    // Read only after the joins, when no thread can still be adding lines; 4 * 500 gives 2000.
    ASSERT_EQ(capture->lines().size(), static_cast<size_t>(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(capture->has(LogLevel::Info, fmt::format("thread {} line {}", t, kLines - 1)));
}

}  // namespace
}  // namespace engine
