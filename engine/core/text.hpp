#pragma once
// Number and date-time text in one fixed, invariant form, independent of the process locale.
#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Integral values (|v| < 1e15) without a point ("150", "-3"); otherwise up to 7 significant digits without
// trailing zeros ("12.5", "0.3333333"), in exponent form ("1.234568E+20", "1E-05") when the decimal
// exponent is 7 or more, or -5 or less. "NaN", "Infinity", "-Infinity".
std::string formatGeneral(double v);

// The shortest text that reads back as exactly `v`, in plain digits up to 16 characters ("2000000000",
// "100000.01", "0.0001") and in the exponent form beyond ("1e+300"), for messages that must show a value
// precisely.
std::string formatShortest(double v);

// Exactly `decimals` digits after the point (0..99), rounded half away from zero on the shortest decimal
// form of the value, so 2.345 gives "2.35". Negative values that round to zero print without a sign.
std::string formatFixed(double v, int decimals);
// The float overload rounds the float's own shortest form (1.005f gives "1.01", not "1.00").
std::string formatFixed(float v, int decimals);
template <std::integral I>
std::string formatFixed(I v, int decimals) {
    return formatFixed(static_cast<double>(v), decimals);
}

// Parse the invariant form: optional sign, digits, '.', exponent (and "NaN"/"Infinity" for the floating
// kinds). Surrounding ASCII whitespace is allowed; anything else left over fails. Values beyond the type's
// range fail; values too small for it read as zero. On failure `out` is left unchanged.
bool parseFloat(std::string_view s, float& out);
bool parseDouble(std::string_view s, double& out);
bool parseInt(std::string_view s, int& out);

// A wall-clock reading at a fixed UTC offset. `ticks` count 100 ns since 0001-01-01T00:00:00 of the
// local time (so they read as the clock shows); the instant is ticks minus the offset.
struct DateTime {
    int64_t ticks = 0;
    int offsetMinutes = 0;
};

inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// Fields past their ranges carry over (day 32 of January is 1 February, month 13 is January next year).
DateTime makeDateTime(int year, int month, int day, int hour, int minute, int second, int offsetMinutes = 0,
                      int64_t extraTicks = 0);
int year(const DateTime& dt);
int month(const DateTime& dt);
int day(const DateTime& dt);
int hour(const DateTime& dt);
int minute(const DateTime& dt);
int second(const DateTime& dt);
// 0 = Sunday .. 6 = Saturday.
int dayOfWeek(const DateTime& dt);

// The instant in ticks of UTC.
int64_t utcTicks(const DateTime& dt);
int64_t toUnixSeconds(const DateTime& dt);
DateTime fromUnixSeconds(int64_t seconds, int offsetMinutes);
// The same instant read at another offset.
DateTime toOffset(const DateTime& dt, int offsetMinutes);
// Rounded to the nearest tick.
DateTime addSeconds(DateTime dt, double seconds);
// b - a as instants, in seconds.
double secondsBetween(const DateTime& a, const DateTime& b);
// Seconds and everything below them set to zero.
DateTime withoutSeconds(DateTime dt);

// Ordered and equal by instant, whatever the offsets.
inline bool operator==(const DateTime& a, const DateTime& b) { return utcTicks(a) == utcTicks(b); }
inline std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) {
    return utcTicks(a) <=> utcTicks(b);
}

// Round-trip form with seven fractional digits and the offset: "2026-12-23T05:32:40.1234567+01:00".
std::string formatIso8601(const DateTime& dt);
// Accepts that form with 0 to 7 fractional digits (no point when none) and "Z" for offset zero. The offset
// is required. Rejects out-of-range fields and anything left over.
std::optional<DateTime> parseIso8601(std::string_view s);

}  // namespace engine
