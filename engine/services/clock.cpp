/*
 * Reads, parses and formats local date-times held as whole seconds counted from
 * 1970-01-01T00:00:00, with no time zone attached. The two day conversions are inverses, and both
 * parse() and now() go through fromCivil().
 */
#include "engine/services/clock.hpp"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls last.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era 4, yoe 369 and doy 306 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}
void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0 is March and 10 is January.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}
bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int64_t y, int m) {
    static const int k[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : k[m - 1];
}
}  // namespace

int64_t ClockService::fromCivil(int year, int month, int day, int hour, int minute, int second) {
    // Does not check its fields; parse() does so before calling. 1970-01-02 00:00:01 gives 86401.
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

ClockReading ClockService::now() const {
    ClockReading r;
    // A set error wins over a fixed time, and a fixed time over the system clock.
    if (!error_.empty()) {
        r.error = error_;
        return r;
    }
    if (fixed_) {
        r.ok = true;
        r.local = *fixed_ + offset_;
        return r;
    }
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    if (t == static_cast<std::time_t>(-1) || !localtime_r(&t, &tm)) {
        r.error = "the system clock cannot be read";
        return r;
    }
    r.ok = true;
    r.local =
        fromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec) + offset_;
    return r;
}

void ClockService::setFixed(int64_t local) {
    fixed_ = local;
    // Drops any earlier shift, so the next reading starts exactly at the given time.
    offset_ = 0;
}

// A fraction and a zone are checked for form and then ignored: "2024-03-01T12:00:00Z" and
// "2024-03-01T12:00:00.5+02:00" give the same value.
std::optional<int64_t> ClockService::parse(std::string_view s) {
    size_t i = 0;
    auto digits = [&](size_t n, int& out) {
        if (i + n > s.size()) return false;
        out = 0;
        for (size_t k = 0; k < n; ++k) {
            char c = s[i + k];
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            out = out * 10 + (c - '0');
        }
        i += n;
        return true;
    };
    auto lit = [&](char c) {
        if (i >= s.size() || s[i] != c) return false;
        ++i;
        return true;
    };
    int y, mo, d, h, mi, se;
    if (!digits(4, y) || !lit('-') || !digits(2, mo) || !lit('-') || !digits(2, d) || !lit('T') ||
        !digits(2, h) || !lit(':') || !digits(2, mi) || !lit(':') || !digits(2, se))
        return std::nullopt;
    if (i < s.size() && s[i] == '.') {
        ++i;
        size_t start = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        if (i == start) return std::nullopt;
    }
    if (i < s.size()) {
        if (s[i] == 'Z') {
            ++i;
        } else if (s[i] == '+' || s[i] == '-') {
            ++i;
            int zh, zm;
            if (!digits(2, zh) || !lit(':') || !digits(2, zm) || zh > 14 || zm > 59) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (i != s.size()) return std::nullopt;
    // The month is tested before daysIn(), which uses it as an array index.
    if (mo < 1 || mo > 12 || d < 1 || d > daysIn(y, mo) || h > 23 || mi > 59 || se > 59) return std::nullopt;
    return fromCivil(y, mo, d, h, mi, se);
}

std::string ClockService::format(int64_t local) {
    // Rounds down for times before 1970: -1 gives day -1 and second 86399, which is
    // 1969-12-31T23:59:59.
    int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    int64_t secs = local - days * 86400;
    int64_t y;
    int m, d;
    civilFromDays(days, y, m, d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02d.0000000", static_cast<long long>(y), m, d,
                  static_cast<int>(secs / 3600), static_cast<int>(secs % 3600 / 60),
                  static_cast<int>(secs % 60));
    return buf;
}

}  // namespace engine
