#include <gtest/gtest.h>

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

}  // namespace
