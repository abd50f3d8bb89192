// Background work: jobs run off the main thread, completions only when delivered, in queue order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/services/background_work.hpp"

namespace {

// Delivers until `n` completions ran; bounded so a lost job fails instead of hanging.
void deliverUntil(engine::BackgroundWork& w, const std::vector<int>& got, size_t n) {
    for (int i = 0; i < 2000 && got.size() < n; ++i) {
        w.deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(BackgroundWork, WorkRunsOnTheWorkerAndCompletionsOnTheCallerInOrder) {
    engine::BackgroundWork w;
    const auto mainId = std::this_thread::get_id();
    std::atomic<int> offMain{0};
    std::vector<int> done;
    std::vector<std::thread::id> doneOn;
    for (int i = 0; i < 5; ++i)
        w.run(
            [&, i] {
                if (std::this_thread::get_id() != mainId) ++offMain;
                std::this_thread::sleep_for(std::chrono::milliseconds(5 - i));  // later jobs are quicker
            },
            [&, i] {
                done.push_back(i);
                doneOn.push_back(std::this_thread::get_id());
            });
    w.post([&] { done.push_back(5); });  // behind the jobs: completes after them
    EXPECT_TRUE(done.empty());           // nothing completes inside run()
    EXPECT_GT(w.pending(), 0u);
    deliverUntil(w, done, 6);
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(offMain.load(), 5);
    for (auto id : doneOn) EXPECT_EQ(id, mainId);
    EXPECT_EQ(w.pending(), 0u);
}

TEST(BackgroundWork, PostedCompletionsWaitForTheNextDeliveryAndMayQueueMore) {
    engine::BackgroundWork w;
    std::vector<int> done;
    w.post([&] {
        done.push_back(1);
        w.post([&] { done.push_back(2); });  // queued from a completion: a later delivery
    });
    EXPECT_TRUE(done.empty());
    // With nothing queued ahead, a posted completion needs no turn of the worker: the very next
    // delivery runs it, however late the worker thread gets scheduled.
    EXPECT_EQ(w.deliver(), 1u);
    ASSERT_EQ(done, std::vector<int>{1});
    EXPECT_EQ(w.deliver(), 1u);
    EXPECT_EQ(done, (std::vector<int>{1, 2}));
}

TEST(BackgroundWork, DestroyedWithWorkQueuedWithoutRunningCompletions) {
    std::vector<int> done;
    {
        engine::BackgroundWork w;
        for (int i = 0; i < 3; ++i)
            w.run([] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); },
                  [&, i] { done.push_back(i); });
    }
    EXPECT_TRUE(done.empty());  // completions need a delivery on the main thread
}

TEST(BackgroundWork, DelaysFallDueOnItsClockInTheOrderAskedAndNeverInsideTheCall) {
    double now = 10;  // a manual clock: no real time passes in this test
    engine::BackgroundWork w([&] { return now; });
    std::vector<int> done;
    w.after(0.5, [&] { done.push_back(1); });
    w.after(0.1, [&] { done.push_back(2); });
    w.after(0.1, [&] {
        done.push_back(3);
        w.after(0, [&] { done.push_back(4); });  // asked for from a completion: a later delivery
    });
    EXPECT_EQ(w.pending(), 3u);
    w.deliver();
    EXPECT_TRUE(done.empty());
    now = 10.1;
    EXPECT_EQ(w.deliver(), 2u);
    EXPECT_EQ(done, (std::vector<int>{2, 3}));
    now = 10.4;
    w.deliver();
    EXPECT_EQ(done, (std::vector<int>{2, 3, 4}));
    now = 10.5;
    w.deliver();
    EXPECT_EQ(done, (std::vector<int>{2, 3, 4, 1}));
    EXPECT_EQ(w.pending(), 0u);
}

}  // namespace
