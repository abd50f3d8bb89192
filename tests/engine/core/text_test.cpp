/*
 * Pins down the conversions between text and numbers or dates, mostly through tables of inputs
 * with their exact results. Formatting is checked in a general, a shortest and a fixed form, and
 * parsing both for what it accepts and for what it leaves in the output on failure. The date tests
 * go from text to a DateTime and back, then cover its fields, instants and arithmetic. A DateTime
 * carries a local time with its offset from UTC in minutes, and comparisons go by the instant the
 * two describe.
 */
#include "engine/core/text.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Fractions are cut to seven significant digits, so 1234567.25 gives 1234567. Whole numbers print
// in full up to 123456789012345, but 1e15 takes an exponent. 12345678.9 is not whole and has eight
// digits before the point, so it becomes 1.234568E+07. Small values switch between 0.0001234 and
// 1.234E-05. Negative zero loses its sign.
TEST(TextFormat, General) {
    struct Case {
        double v;
        const char* want;
    };
    const Case cases[] = {
        {150, "150"},
        {-3, "-3"},
        {1e7, "10000000"},
        {123456789012345.0, "123456789012345"},
        {-0.0, "0"},
        {12.5, "12.5"},
        {0.905, "0.905"},
        {-0.5, "-0.5"},
        {1 / 3.0, "0.3333333"},
        {2.0000001, "2"},
        {1234567.25, "1234567"},
        {0.1f, "0.1"},  // a float widened to double still prints short
        {0.0001234, "0.0001234"},
        {0.00001234, "1.234E-05"},
        {1.2345678e20, "1.234568E+20"},
        {12345678.9, "1.234568E+07"},
        {1e15, "1E+15"},
        {-2.5e-300, "-2.5E-300"},
        {std::nan(""), "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatGeneral(c.v), c.want) << c.want;
}

// Unlike the general form, this one drops no digits needed to get the value back: 100000.01 has
// eight and keeps them. Its exponent uses a small e.
TEST(TextFormat, ShortestShowsTheExactValue) {
    struct Case {
        double v;
        const char* want;
    } cases[] = {
        {2000000000, "2000000000"}, {100000.01, "100000.01"}, {1025, "1025"},           {0.0001, "0.0001"},
        {-1e6, "-1000000"},         {1e300, "1e+300"},        {-2.5e-300, "-2.5e-300"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatShortest(c.v), c.want) << c.want;
}

// Rounding works on the decimal digits, not the binary value: 1.005 is stored slightly below
// itself, yet gives 1.01. It happens once, so 0.0049 gives 0.00 and does not pass through 0.005 to
// 0.01. A carry may lengthen the number, as 999.995 becomes 1000.00. A negative count of decimals
// acts as 0, and a result of zero has no minus sign.
TEST(TextFormat, FixedRoundsHalfAwayFromZero) {
    struct Case {
        double v;
        int decimals;
        const char* want;
    };
    const Case cases[] = {
        {1.5, 2, "1.50"},
        {2.345, 2, "2.35"},
        {-2.345, 2, "-2.35"},
        {1.005, 2, "1.01"},
        {0.5, 0, "1"},
        {-2.5, 0, "-3"},
        {999.995, 2, "1000.00"},
        {0.005, 2, "0.01"},
        {0.0049, 2, "0.00"},
        {0.0005, 2, "0.00"},
        {-0.0, 2, "0.00"},
        {-0.001, 2, "0.00"},
        {123.456, 0, "123"},
        {-12.3456, 3, "-12.346"},
        {0, 0, "0"},
        {1e21, 1, "1000000000000000000000.0"},
        {3.25, -4, "3"},
        {std::nan(""), 2, "NaN"},
        {-kInf, 2, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatFixed(c.v, c.decimals), c.want) << c.want;
    // Floats round on their own short form, not on the widened double (1.00499999523...).
    EXPECT_EQ(formatFixed(1.005f, 2), "1.01");
    // 0.125 is exact in binary, so this is a true tie; rounding to even would give 0.12.
    EXPECT_EQ(formatFixed(0.125f, 2), "0.13");
    EXPECT_EQ(formatFixed(7, 3), "7.000");
}

// Blanks around the number are accepted, but not inside it. A value too large for a float, such as
// 1e39, is refused, while one too small, such as 1e-50, is accepted as 0.
TEST(TextParse, AcceptsInvariantFormOnly) {
    struct Case {
        const char* s;
        bool ok;
        double want;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},  {"-2", true, -2},   {"+3.25", true, 3.25}, {" 4\t\n", true, 4},
        {"1e3", true, 1000}, {".5", true, 0.5},  {"5.", true, 5},       {"-1.25E-2", true, -0.0125},
        {"1e-50", true, 0},  {"", false, 0},     {"  ", false, 0},      {"1,5", false, 0},
        {"1.5x", false, 0},  {"abc", false, 0},  {"1e", false, 0},      {"+-1", false, 0},
        {"--1", false, 0},   {"1e39", false, 0}, {"0x10", false, 0},    {"1 2", false, 0},
        {"+", false, 0},
    };
    for (const Case& c : cases) {
        // A marker value: a failed parse must leave the output as it was.
        float f = 42.0f;
        EXPECT_EQ(parseFloat(c.s, f), c.ok) << "'" << c.s << "'";
        EXPECT_FLOAT_EQ(f, c.ok ? static_cast<float>(c.want) : 42.0f) << "'" << c.s << "'";
    }
    float f = 0;
    ASSERT_TRUE(parseFloat("-Infinity", f));
    EXPECT_EQ(f, -std::numeric_limits<float>::infinity());
    ASSERT_TRUE(parseFloat("NaN", f));
    EXPECT_TRUE(std::isnan(f));

    double d = 0;
    EXPECT_TRUE(parseDouble("1e39", d));
    // Compared exactly, because the parser must give the same double as the compiler does for the
    // literal.
    EXPECT_EQ(d, 1e39);
    EXPECT_TRUE(parseDouble("0.1", d));
    EXPECT_EQ(d, 0.1);
    EXPECT_FALSE(parseDouble("1e400", d));
    EXPECT_TRUE(parseDouble("-1e-400", d));
    // Underflow keeps the sign. Since -0.0 == 0 is true, only signbit can tell the two zeros
    // apart.
    EXPECT_TRUE(d == 0 && std::signbit(d));
}

// The smallest int parses, and 2147483648, one above the largest, is refused rather than wrapped.
// Forms that only a floating-point parser would take, such as 4.0 and 1e3, are refused too.
TEST(TextParse, Int) {
    struct Case {
        const char* s;
        bool ok;
        int want;
    };
    const Case cases[] = {
        {"42", true, 42},
        {"-7", true, -7},
        {"+8", true, 8},
        {" 9\t", true, 9},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"2147483648", false, 0},
        {"4.0", false, 0},
        {"1e3", false, 0},
        {"", false, 0},
        {"12a", false, 0},
        {"0x1A", false, 0},
        {"- 1", false, 0},
    };
    for (const Case& c : cases) {
        int v = 99;
        EXPECT_EQ(parseInt(c.s, v), c.ok) << "'" << c.s << "'";
        EXPECT_EQ(v, c.ok ? c.want : 99) << "'" << c.s << "'";
    }
}

// These texts are already in canonical form, with seven fraction digits and a numeric offset, so
// formatting the parsed value must give back the same characters. They include leap days, times
// before 1970, the first and last year and offsets of 14 hours either way.
TEST(TextDateTime, IsoRoundTrip) {
    const char* cases[] = {
        "2026-12-23T05:32:40.1234567+01:00", "2024-02-29T23:59:59.9999999+00:00",
        "2000-02-29T00:00:00.0000000-05:30", "1969-12-31T23:59:59.5000000-08:00",
        "0001-01-01T00:00:00.0000000+00:00", "9999-12-31T23:59:59.9999999+14:00",
        "2023-03-01T12:00:00.0000001-14:00",
    };
    for (const char* s : cases) {
        auto dt = parseIso8601(s);
        // Ends the test on a failed parse, as the next line dereferences the result.
        ASSERT_TRUE(dt) << s;
        EXPECT_EQ(formatIso8601(*dt), s);
    }
    // Shorter accepted forms come back in the canonical one.
    EXPECT_EQ(formatIso8601(*parseIso8601("2026-12-23T05:32:40Z")), "2026-12-23T05:32:40.0000000+00:00");
    EXPECT_EQ(formatIso8601(*parseIso8601("2026-12-23T05:32:40.5-03:00")),
              "2026-12-23T05:32:40.5000000-03:00");
    EXPECT_EQ(formatIso8601(*parseIso8601("2026-12-23T05:32:40.1234567Z")),
              "2026-12-23T05:32:40.1234567+00:00");
}

// 1900 was no leap year, being divisible by 100 but not by 400, so its 29 February is refused. An
// offset or Z is required, a fraction has one to seven digits, and the T and Z must be capitals.
TEST(TextDateTime, IsoRejectsBadFields) {
    const char* cases[] = {
        "2026-13-01T00:00:00Z",          "2026-00-01T00:00:00Z",
        "2026-01-32T00:00:00Z",          "2024-02-30T00:00:00Z",
        "2023-02-29T00:00:00Z",          "1900-02-29T00:00:00Z",
        "2026-04-31T00:00:00Z",          "2026-01-01T24:00:00Z",
        "2026-01-01T00:60:00Z",          "2026-01-01T00:00:60Z",
        "0000-01-01T00:00:00Z",          "2026-01-01T00:00:00+01:00x",
        "2026-01-01T00:00:00",           "2026-01-01T00:00:00.Z",
        "2026-01-01T00:00:00.12345678Z", "2026-01-01T00:00:00+1:00",
        "2026-01-01T00:00:00+15:00",     "2026-01-01T00:00:00+01:60",
        "2026-01-01t00:00:00Z",          "2026-1-01T00:00:00Z",
        "2026-01-01 00:00:00Z",          "",
        "2026-01-01T00:00:00+0100",      "2026-01-01T00:00:00z",
    };
    for (const char* s : cases) EXPECT_FALSE(parseIso8601(s)) << s;
}

TEST(TextDateTime, FieldsAndCarry) {
    DateTime dt = *parseIso8601("2026-12-23T05:32:40.1234567+01:00");
    EXPECT_EQ(year(dt), 2026);
    EXPECT_EQ(month(dt), 12);
    EXPECT_EQ(day(dt), 23);
    // Fields are read in the value's own offset: 5, not the 4 it would be in UTC.
    EXPECT_EQ(hour(dt), 5);
    EXPECT_EQ(minute(dt), 32);
    EXPECT_EQ(second(dt), 40);
    EXPECT_EQ(dt.offsetMinutes, 60);
    // The remainder is the fraction of the second in ticks, so .1234567 gives 1234567.
    EXPECT_EQ(dt.ticks % kTicksPerSecond, 1234567);

    struct Dow {
        int y, m, d, want;
    };
    // Days count from Sunday as 0: 1 January 1970, a Thursday, gives 4, and 3 March 2024, a
    // Sunday, gives 0.
    const Dow dows[] = {{1, 1, 1, 1}, {1970, 1, 1, 4}, {2000, 2, 29, 2}, {2026, 12, 23, 3}, {2024, 3, 3, 0}};
    for (const Dow& c : dows) EXPECT_EQ(dayOfWeek(makeDateTime(c.y, c.m, c.d, 12, 0, 0)), c.want) << c.y;

    // Out-of-range fields carry into the next larger one.
    EXPECT_EQ(makeDateTime(2024, 1, 32, 0, 0, 0), makeDateTime(2024, 2, 1, 0, 0, 0));
    EXPECT_EQ(makeDateTime(2024, 13, 1, 0, 0, 0), makeDateTime(2025, 1, 1, 0, 0, 0));
    // Day 0 is the day before the first, here 29 February because 2024 is a leap year.
    EXPECT_EQ(makeDateTime(2024, 3, 0, 0, 0, 0), makeDateTime(2024, 2, 29, 0, 0, 0));
    // 61 seconds carry through minute, hour and day: 23:59:61 becomes 00:00:01 on the next date.
    EXPECT_EQ(makeDateTime(2024, 2, 28, 23, 59, 61), makeDateTime(2024, 2, 29, 0, 0, 1));
}

TEST(TextDateTime, InstantsHonourOffsets) {
    EXPECT_EQ(toUnixSeconds(makeDateTime(1970, 1, 1, 0, 0, 0)), 0);
    // The last argument is the offset, which is subtracted to reach UTC: 01:00 at +60 minutes is
    // midnight.
    EXPECT_EQ(toUnixSeconds(makeDateTime(1970, 1, 1, 1, 0, 0, 60)), 0);
    EXPECT_EQ(toUnixSeconds(makeDateTime(2000, 1, 1, 0, 0, 0)), 946684800);
    // Rounds down, not towards zero: half a second before 1970 is -1.
    EXPECT_EQ(toUnixSeconds(*parseIso8601("1969-12-31T23:59:59.5Z")), -1);

    DateTime ny = fromUnixSeconds(946684800, -300);
    EXPECT_EQ(formatIso8601(ny), "1999-12-31T19:00:00.0000000-05:00");
    EXPECT_EQ(toUnixSeconds(ny), 946684800);
    // Only the offset changes, not the instant: 19:00 at -05:00 is midnight UTC, shown as 05:30 at
    // +05:30.
    EXPECT_EQ(formatIso8601(toOffset(ny, 330)), "2000-01-01T05:30:00.0000000+05:30");

    DateTime a = makeDateTime(2026, 5, 1, 10, 0, 0, 120);  // 08:00 UTC
    DateTime b = makeDateTime(2026, 5, 1, 9, 30, 0, 0);
    // Counts from the first argument to the second: 08:00 to 09:30 UTC is 90 minutes, or 5400
    // seconds.
    EXPECT_DOUBLE_EQ(secondsBetween(a, b), 5400.0);
    EXPECT_DOUBLE_EQ(secondsBetween(b, a), -5400.0);
    EXPECT_TRUE(a < b);
    EXPECT_EQ(a, makeDateTime(2026, 5, 1, 8, 0, 0, 0));
    // The same clock time at +60 minutes is 07:00 UTC, so it is another instant.
    EXPECT_NE(a, makeDateTime(2026, 5, 1, 8, 0, 0, 60));
}

TEST(TextDateTime, ArithmeticAndTruncation) {
    // 23:59:30 plus 45.25 seconds passes midnight into the new year, and the offset of -90 minutes
    // is kept.
    DateTime dt = addSeconds(makeDateTime(2024, 12, 31, 23, 59, 30, -90), 45.25);
    EXPECT_EQ(formatIso8601(dt), "2025-01-01T00:00:15.2500000-01:30");
    // 366 days, because the span going back covers the leap year 2024.
    EXPECT_EQ(formatIso8601(addSeconds(dt, -86400.0 * 366)), "2024-01-01T00:00:15.2500000-01:30");
    EXPECT_EQ(formatIso8601(withoutSeconds(dt)), "2025-01-01T00:00:00.0000000-01:30");
    // Two ticks of a ten-millionth of a second, small enough to show that addSeconds keeps full
    // precision.
    EXPECT_DOUBLE_EQ(secondsBetween(dt, addSeconds(dt, 0.0000002)), 0.0000002);
}

}  // namespace
}  // namespace engine
