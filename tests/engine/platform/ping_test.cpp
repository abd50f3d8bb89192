// The non-blocking ping: only loopback addresses are used here.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/platform/ping.hpp"
#include "tests/support/loopback.hpp"

namespace {

bool waitDone(engine::Ping& p) {
    for (int i = 0; i < 2000; ++i) {
        if (p.isDone()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(Ping, ALoopbackListenerAnswersWithARoundTrip) {
    testing_support::LoopbackListener listener;
    ASSERT_TRUE(listener.listening());
    engine::Ping p(listener.address());
    ASSERT_TRUE(waitDone(p));
    EXPECT_GE(p.time(), 0);
    listener.close();

    engine::Ping refused(listener.address());  // nobody listens now
    ASSERT_TRUE(waitDone(refused));
    EXPECT_EQ(refused.time(), -1);
}

TEST(Ping, AddressesThatNeedNoConnectionFailAtOnce) {
    // Empty (no probe configured), names (no lookup leaves the machine), bad ports, no port.
    for (const char* a : {"", "probe.example:80", "127.0.0.1:0", "127.0.0.1:70000", "127.0.0.1",
                          "127.0.0.1:", "127.0.0.1:80x"}) {
        engine::Ping p(a);
        EXPECT_TRUE(p.isDone()) << a;
        EXPECT_EQ(p.time(), -1) << a;
    }
}

}  // namespace
