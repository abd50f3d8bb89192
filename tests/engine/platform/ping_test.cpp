// The non-blocking ping: only loopback addresses are used here.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/platform/ping.hpp"

namespace {

// A listener on 127.0.0.1 at a free port; the port, and the socket to close.
int listenOnLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0)
        return -1;
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

bool waitDone(engine::Ping& p) {
    for (int i = 0; i < 2000; ++i) {
        if (p.isDone()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(Ping, ALoopbackListenerAnswersWithARoundTrip) {
    int port = 0;
    int fd = listenOnLoopback(port);
    ASSERT_GE(fd, 0);
    engine::Ping p("127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(waitDone(p));
    EXPECT_GE(p.time(), 0);
    ::close(fd);

    engine::Ping refused("127.0.0.1:" + std::to_string(port));  // nobody listens now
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
