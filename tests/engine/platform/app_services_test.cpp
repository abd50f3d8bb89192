#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/app_services.hpp"
#include "tests/support/test_world.hpp"

namespace {

TEST(AppServices, OpensOnlyHttpAndHttpsAndRecordsWhenHeadless) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"-https://example.org", false},
        {"", false},
    };
    testing_support::TestWorld w;
    engine::AppServices s("", false);
    size_t opened = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(s.openURL(w.rt(), c.url), c.ok);
        opened += c.ok;
    }
    ASSERT_EQ(s.openedURLs().size(), opened);
    EXPECT_EQ(s.openedURLs()[0], "https://example.org/privacy");
    EXPECT_EQ(w.rt().trace().named("url_opened").size(), opened);
    EXPECT_TRUE(w.logs().contains("Refusing to open \"file:///etc/passwd\""));
    EXPECT_FALSE(s.internetReachable());  // no probe address configured
}

// Real openers: each is reaped once it exits (no zombie is left), and an opener that is missing or
// fails is reported, with the address, to the failure handler.
TEST(AppServices, OpenersAreReapedAndFailuresReported) {
    struct Case {
        const char* opener;
        bool started;
        bool fails;
    } cases[] = {{"true", true, false}, {"false", true, true}, {"/nonexistent/xdg-open", false, true}};
    testing_support::TestWorld w;
    for (auto& c : cases) {
        SCOPED_TRACE(c.opener);
        engine::AppServices s("", true);
        s.setOpener(c.opener);
        std::vector<std::string> failed;
        s.setOpenFailedHandler([&](const std::string& url) { failed.push_back(url); });
        EXPECT_EQ(s.openURL(w.rt(), "https://example.org/privacy"), c.started);
        // Wait for the child to exit (without reaping it), then let a frame's reaping run.
        for (int i = 0; i < 2000 && c.started; ++i) {
            siginfo_t info{};
            if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        s.input(w.rt());
        EXPECT_EQ(s.runningOpeners(), 0u);
        // Nothing is left to reap: the opener is gone, not a zombie.
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(failed, c.fails ? std::vector<std::string>{"https://example.org/privacy"}
                                  : std::vector<std::string>{});
    }
}

TEST(AppServices, ReachabilityIsAConnectionToTheConfiguredProbe) {
    engine::AppServices s("", false);
    // A listener on loopback stands in for the probe host.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    s.setProbeAddress("127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(s.internetReachable());
    ::close(fd);
    s.setProbeAddress("127.0.0.1:" + std::to_string(port));  // nobody listens now
    EXPECT_FALSE(s.internetReachable());
    s.setProbeAddress("probe.example:80");  // names are refused: no lookup leaves the machine
    EXPECT_FALSE(s.internetReachable());
}

}  // namespace
