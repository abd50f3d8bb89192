// The wall clock: parse and format round trips, fixed and moved readings, injected errors.
#include "engine/services/clock.hpp"

#include <gtest/gtest.h>

namespace {

using engine::ClockService;

// The seconds are required and a fraction is optional, but a dot with no digits after it is
// refused. Days are checked against the month and leap year, so 29 February parses in 2024 and not
// in 2025.
TEST(Clock, ParsesTheRoundTripFormAndRefusesWhatIsNotADateTime) {
    const int64_t eve = ClockService::fromCivil(2026, 12, 24, 10, 0, 0);
    struct Case {
        const char* text;
        std::optional<int64_t> want;
    } cases[] = {
        {"2026-12-24T10:00:00", eve},
        {"2026-12-24T10:00:00.0000000", eve},
        {"2026-12-24T10:00:00.0000000+01:00", eve},  // the zone is not applied: the text is local
        {"2026-12-24T10:00:00Z", eve},
        {"2024-02-29T23:59:59", ClockService::fromCivil(2024, 3, 1, 0, 0, 0) - 1},
        {"2025-02-29T00:00:00", std::nullopt},
        {"2026-13-01T00:00:00", std::nullopt},
        {"2026-12-24T24:00:00", std::nullopt},
        {"2026-12-24 10:00:00", std::nullopt},
        {"2026-12-24T10:00", std::nullopt},
        {"2026-12-24T10:00:00.", std::nullopt},
        {"2026-12-24T10:00:00junk", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ClockService::parse(c.text), c.want);
    }
    EXPECT_EQ(ClockService::format(eve), "2026-12-24T10:00:00.0000000");
    // Dates before 1970 must format correctly too, with the time of day still counted forward from
    // midnight.
    EXPECT_EQ(ClockService::format(ClockService::fromCivil(1969, 12, 31, 23, 59, 58)),
              "1969-12-31T23:59:58.0000000");
    // The last value follows the end of February in 2100, which is not a leap year because 2100
    // divides by 100 but not by 400.
    for (int64_t t : {int64_t{0}, eve, int64_t{-86401}, ClockService::fromCivil(2100, 3, 1, 1, 2, 3)})
        EXPECT_EQ(ClockService::parse(ClockService::format(t)), t);
}

TEST(Clock, AFixedClockReadsItsDateMovedBackAndForthAndAnErrorWinsUntilCleared) {
    ClockService c;
    // Only success can be checked here, since the reading itself varies from run to run.
    EXPECT_TRUE(c.now().ok);  // the machine's own clock
    const int64_t eve = ClockService::fromCivil(2026, 12, 24, 10, 0, 0);
    c.setFixed(eve);
    EXPECT_EQ(c.now().local, eve);
    c.advance(86400);
    EXPECT_EQ(ClockService::format(c.now().local), "2026-12-25T10:00:00.0000000");
    // Moves add up: one day forward and then two back leaves the clock one day before the fixed
    // date.
    c.advance(-2 * 86400);
    EXPECT_EQ(c.now().local, eve - 86400);
    c.setError("no time service");
    auto r = c.now();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "no time service");
    // An empty message clears the error. The fixed date and its moves were kept meanwhile, so the
    // reading resumes where it was.
    c.setError("");
    EXPECT_TRUE(c.now().ok);
    EXPECT_EQ(c.now().local, eve - 86400);
}

}  // namespace
