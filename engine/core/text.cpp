/*
 * Converts numbers and dates to text and back, independent of the locale. Numbers are printed from
 * the decimal digits to_chars yields, with fixed-place rounding done on those digits, and parsed
 * with from_chars, which must consume the whole trimmed string. A DateTime holds local ticks since
 * 0001-01-01 plus its offset from UTC; calendar fields come straight from the local ticks, while
 * comparisons and Unix times first take the offset off. The parsers that write to an out parameter
 * leave it untouched on failure.
 */
#include "engine/core/text.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace engine {

namespace {

// Decimal digits (no leading zeros unless the value is 0) and the power of ten of the first digit.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Splits to_chars scientific output ("d.ddde+XX" or "de-XX") into digits and exponent.
Decimal splitScientific(const char* begin, const char* end) {
    Decimal d;
    const char* p = begin;
    for (; p != end && *p != 'e'; ++p)
        if (*p != '.') d.digits += *p;
    // "1.25e+01" gives digits "125" and exponent 1. from_chars takes a minus but no plus, so only
    // a plus is stepped over.
    if (p != end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, d.exponent);
    return d;
}

std::string nonFinite(double v) {
    // Tested first because NaN fails every comparison and would come out as "Infinity" below.
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Infinity" : "Infinity";
}

// Rounds |value| = 0.digits * 10^(exponent+1) half away from zero to `decimals` places.
std::string fixedFromDecimal(bool negative, const Decimal& d, int decimals) {
    decimals = decimals < 0 ? 0 : (decimals > 99 ? 99 : decimals);
    const int len = static_cast<int>(d.digits.size());
    // For 12.345 at 2 places the digits are 12345 and the exponent 1, so 4 digits stay: 1234, then
    // the 5 after them rounds up to 1235, printed as 12.35.
    const int keep = d.exponent + 1 + decimals;  // digits that survive, counted from the first
    std::string n;                               // round(|value| * 10^decimals)
    // A negative count means the value lies below a tenth of the last place and rounds to zero. At
    // exactly 0 the first digit decides: 0.06 at 1 place becomes 0.1.
    if (keep >= 0) {
        n = d.digits.substr(0, static_cast<size_t>(std::min(keep, len)));
        if (keep > len) n.append(static_cast<size_t>(keep - len), '0');
        if (keep < len && d.digits[static_cast<size_t>(keep)] >= '5') {
            int i = static_cast<int>(n.size()) - 1;
            // Carries through nines: 9.99 at 1 place keeps 99, which turns into 00 and gets a
            // leading 1, giving 10.0.
            for (; i >= 0 && n[static_cast<size_t>(i)] == '9'; --i) n[static_cast<size_t>(i)] = '0';
            if (i >= 0)
                ++n[static_cast<size_t>(i)];
            else
                n.insert(n.begin(), '1');
        }
    }
    // Makes sure a digit stands before the point: 0.05 at 2 places has n = "5", padded to "005"
    // and printed as 0.05.
    if (n.size() < static_cast<size_t>(decimals) + 1)
        n.insert(0, static_cast<size_t>(decimals) + 1 - n.size(), '0');
    // A value that rounds to zero loses its sign, so -0.001 at 2 places reads 0.00.
    const bool zero = n.find_first_not_of('0') == std::string::npos;
    std::string out = negative && !zero ? "-" : "";
    out.append(n, 0, n.size() - static_cast<size_t>(decimals));
    if (decimals > 0) {
        out += '.';
        out.append(n, n.size() - static_cast<size_t>(decimals), std::string::npos);
    }
    return out;
}

std::string_view trimSpace(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// from_chars refuses a leading '+'; accept one, but not "+-1".
bool stripPlus(std::string_view& s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-' || s.front() == '+') return false;
    }
    return !s.empty();
}

template <class F>
bool parseFloating(std::string_view s, F& out) {
    s = trimSpace(s);
    if (!stripPlus(s)) return false;
    F v{};
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ptr != s.data() + s.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero, overflow fails; a wider type (or a negative exponent) tells them apart.
        long double wide = 0;
        auto [wptr, wec] = std::from_chars(s.data(), s.data() + s.size(), wide);
        size_t e = s.find_first_of("eE");
        // For a float, "1e-50" is out of range but reads as a tiny long double and becomes 0,
        // while "1e50" fails. If even long double cannot hold it, the sign of the exponent
        // decides; s[e + 1] exists because the whole string was matched as a number.
        bool tiny = wec == std::errc() ? std::fabs(wide) < 1 : e != std::string_view::npos && s[e + 1] == '-';
        if (wptr != s.data() + s.size() || !tiny) return false;
        // Keeps the sign, so a tiny negative number becomes -0.
        v = s.front() == '-' ? -F(0) : F(0);
    } else if (ec != std::errc()) {
        return false;
    }
    out = v;
    return true;
}

// The 719162 days from 0001-01-01 to 1970-01-01, in ticks.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// C++ division rounds toward zero; this rounds down, so that moments before an epoch fall into the
// earlier day. floorDiv(-1, 7) is -1 and floorMod(-1, 7) is 6.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// Days from 0001-01-01 (proleptic Gregorian) to the given date; after H. Hinnant's civil-days algorithm.
int64_t daysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day at the very end. 1970-01-01 becomes
    // year 1969, era 4, year of era 369, day of year 306, and in the end day 719162.
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // (153 * n + 2) / 5 gives the days before the nth month after March: 0, 31, 61 and so on.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306;  // 0000-03-01 based, shifted so 0001-01-01 is day 0
}

struct Civil {
    int year, month, day;
};

// The inverse of daysFromCivil: day 719162 gives era 4, year of era 369, day of year 306, month
// slot 10, and so 1970-01-01.
Civil civilFromDays(int64_t days) {
    const int64_t z = days + 306;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes out the leap days gathered so far, so that dividing by 365 hits the right year even on
    // its last day.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Slots 0 to 9 are March to December; 10 and 11 are January and February, which belong to the
    // next calendar year, hence the 1 added to y.
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int64_t y = yoe + era * 400 + (m <= 2);
    return {static_cast<int>(y), m, d};
}

Civil civil(const DateTime& dt) { return civilFromDays(floorDiv(dt.ticks, kTicksPerDay)); }
int64_t tickOfDay(const DateTime& dt) { return floorMod(dt.ticks, kTicksPerDay); }

// Reads exactly n digits at s[pos], advancing pos.
bool readDigits(std::string_view s, size_t& pos, size_t n, int& out) {
    // On failure neither pos nor out is changed.
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += n;
    out = v;
    return true;
}

bool expect(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::string formatShortest(double v) {
    // Plain digits while they stay short ("2000000000", "0.0001"), the exponent form beyond.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec == std::errc() && r.ptr - buf <= 16) return std::string(buf, r.ptr);
    // This form picks the shorter notation by itself: 1e20 needs 21 plain characters and becomes
    // "1e+20", while a third stays "0.3333333333333333".
    r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string formatGeneral(double v) {
    if (!std::isfinite(v)) return nonFinite(v);
    // Whole numbers below 1e15 print in full, beyond the 7 significant digits used below. Negative
    // zero prints as "0".
    if (v == std::floor(v) && std::fabs(v) < 1e15) return fmt::format("{}", static_cast<int64_t>(v));
    char buf[64];
    // Six places after the first digit make 7 significant digits: 1234.56789 becomes 1.234568e+03
    // and prints as 1234.568.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 6);
    Decimal d = splitScientific(buf, res.ptr);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    std::string out = v < 0 ? "-" : "";
    const int len = static_cast<int>(d.digits.size());
    // 12345678.5 prints as 1.234568E+07 and 0.00005 as 5E-05.
    if (d.exponent >= 7 || d.exponent < -4) {
        out += d.digits[0];
        if (len > 1) out += '.' + d.digits.substr(1);
        out += fmt::format("E{}{:02}", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    } else if (d.exponent >= 0) {
        const int intLen = d.exponent + 1;
        out += d.digits.substr(0, static_cast<size_t>(std::min(intLen, len)));
        // Rounding and trimming can leave fewer digits than the integer part has: 1999999.99
        // shrinks to "2" with exponent 6 and is filled up to 2000000.
        if (len < intLen) out.append(static_cast<size_t>(intLen - len), '0');
        if (len > intLen) out += '.' + d.digits.substr(static_cast<size_t>(intLen));
    } else {
        out += "0.";
        out.append(static_cast<size_t>(-d.exponent - 1), '0');
        out += d.digits;
    }
    return out;
}

std::string formatFixed(double v, int decimals) {
    if (!std::isfinite(v)) return nonFinite(v);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    return fixedFromDecimal(std::signbit(v), splitScientific(buf, res.ptr), decimals);
}

// Kept apart from the double version because widening would expose the float's error: 0.35f gives
// 0.4 at 1 place, but as a double it is 0.34999999... and would give 0.3.
std::string formatFixed(float v, int decimals) {
    if (!std::isfinite(v)) return nonFinite(v);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    return fixedFromDecimal(std::signbit(v), splitScientific(buf, res.ptr), decimals);
}

bool parseFloat(std::string_view s, float& out) { return parseFloating(s, out); }
bool parseDouble(std::string_view s, double& out) { return parseFloating(s, out); }

bool parseInt(std::string_view s, int& out) {
    s = trimSpace(s);
    if (!stripPlus(s)) return false;
    int v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Overflow and leftover text both fail, so "12.0" is not an integer here.
    if (ec != std::errc() || ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

DateTime makeDateTime(int y, int m, int d, int h, int mi, int s, int offsetMinutes, int64_t extraTicks) {
    // Months outside 1 to 12 roll into other years: month 13 is January of the next, month 0
    // December of the one before. Days and times roll over too, as they are simply added. The
    // fields are local time; the offset is stored without shifting them.
    int64_t year = y + floorDiv(m - 1, 12);
    int mon = static_cast<int>(floorMod(m - 1, 12)) + 1;
    int64_t days = daysFromCivil(year, mon, 1) + (d - 1);
    int64_t secs = int64_t{h} * 3600 + int64_t{mi} * 60 + s;
    return {days * kTicksPerDay + secs * kTicksPerSecond + extraTicks, offsetMinutes};
}

int year(const DateTime& dt) { return civil(dt).year; }
int month(const DateTime& dt) { return civil(dt).month; }
int day(const DateTime& dt) { return civil(dt).day; }
int hour(const DateTime& dt) { return static_cast<int>(tickOfDay(dt) / (60 * kTicksPerMinute)); }
int minute(const DateTime& dt) { return static_cast<int>(tickOfDay(dt) / kTicksPerMinute % 60); }
int second(const DateTime& dt) { return static_cast<int>(tickOfDay(dt) / kTicksPerSecond % 60); }
// 0001-01-01 was a Monday.
int dayOfWeek(const DateTime& dt) {
    // The 1 added makes Monday 1 and Sunday 0.
    return static_cast<int>(floorMod(floorDiv(dt.ticks, kTicksPerDay) + 1, 7));
}

int64_t utcTicks(const DateTime& dt) { return dt.ticks - int64_t{dt.offsetMinutes} * kTicksPerMinute; }

int64_t toUnixSeconds(const DateTime& dt) {
    // Rounds down, so half a second before 1970 gives -1 and not 0.
    return floorDiv(utcTicks(dt) - kUnixEpochTicks, kTicksPerSecond);
}

DateTime fromUnixSeconds(int64_t seconds, int offsetMinutes) {
    return {kUnixEpochTicks + seconds * kTicksPerSecond + int64_t{offsetMinutes} * kTicksPerMinute,
            offsetMinutes};
}

DateTime toOffset(const DateTime& dt, int offsetMinutes) {
    // The same instant on another clock: 12:00 at +120 minutes is 09:00 at -60.
    return {utcTicks(dt) + int64_t{offsetMinutes} * kTicksPerMinute, offsetMinutes};
}

DateTime addSeconds(DateTime dt, double seconds) {
    dt.ticks += std::llround(seconds * static_cast<double>(kTicksPerSecond));
    return dt;
}

double secondsBetween(const DateTime& a, const DateTime& b) {
    // Positive when b is later; taking UTC on both sides lets the two offsets differ.
    return static_cast<double>(utcTicks(b) - utcTicks(a)) / static_cast<double>(kTicksPerSecond);
}

DateTime withoutSeconds(DateTime dt) {
    dt.ticks -= floorMod(dt.ticks, kTicksPerMinute);
    return dt;
}

std::string formatIso8601(const DateTime& dt) {
    const Civil c = civil(dt);
    const int64_t t = tickOfDay(dt);
    // Split without its sign, which is printed separately: -90 becomes "-01:30".
    const int off = std::abs(dt.offsetMinutes);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}{}{:02}:{:02}", c.year, c.month, c.day,
                       hour(dt), minute(dt), second(dt), t % kTicksPerSecond,
                       dt.offsetMinutes < 0 ? '-' : '+', off / 60, off % 60);
}

std::optional<DateTime> parseIso8601(std::string_view s) {
    size_t p = 0;
    int y, mo, d, h, mi, sec;
    if (!readDigits(s, p, 4, y) || !expect(s, p, '-') || !readDigits(s, p, 2, mo) || !expect(s, p, '-') ||
        !readDigits(s, p, 2, d) || !expect(s, p, 'T') || !readDigits(s, p, 2, h) || !expect(s, p, ':') ||
        !readDigits(s, p, 2, mi) || !expect(s, p, ':') || !readDigits(s, p, 2, sec))
        return std::nullopt;
    // The month is checked before daysInMonth sees it. Hour 24 and second 60 are refused.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || sec > 59)
        return std::nullopt;
    int64_t fraction = 0;
    if (p < s.size() && s[p] == '.') {
        ++p;
        int n = 0;
        for (; n < 7 && p < s.size() && s[p] >= '0' && s[p] <= '9'; ++n, ++p)
            fraction = fraction * 10 + (s[p] - '0');
        if (n == 0) return std::nullopt;
        // Scales the fraction to seven digits, which are ticks: ".5" becomes 5000000. An eighth
        // digit is left unread and fails as a missing offset.
        for (int i = n; i < 7; ++i) fraction *= 10;
    }
    int offset = 0;
    if (p < s.size() && s[p] == 'Z') {
        ++p;
    } else {
        if (p >= s.size() || (s[p] != '+' && s[p] != '-')) return std::nullopt;
        const bool negative = s[p++] == '-';
        int oh, om;
        if (!readDigits(s, p, 2, oh) || !expect(s, p, ':') || !readDigits(s, p, 2, om)) return std::nullopt;
        // Offsets reach 14:00 at most, in either direction.
        if (om > 59 || oh > 14 || (oh == 14 && om > 0)) return std::nullopt;
        offset = (oh * 60 + om) * (negative ? -1 : 1);
    }
    if (p != s.size()) return std::nullopt;
    return makeDateTime(y, mo, d, h, mi, sec, offset, fraction);
}

}  // namespace engine
