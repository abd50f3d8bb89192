#pragma once
// The wall clock: the local date-time, or an error when none can be had. Normally the machine's local
// time; a fixed date-time (from the configuration or the command line) makes runs reproducible, a
// script can move it, and an error can be injected so the no-clock path can be played.
// Date-times are whole seconds on the local civil time line (no zone), counted from 1970-01-01T00:00:00.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/system.hpp"

namespace engine {

struct ClockReading {
    bool ok = false;
    int64_t local = 0;  // seconds, local civil time
    std::string error;  // why there is no time, when !ok
};

class ClockService : public System {
  public:
    ClockReading now() const;

    // From now on the clock reads this date-time (plus any later advance) instead of the machine's.
    void setFixed(int64_t local);
    bool fixed() const { return fixed_.has_value(); }
    // Moves the clock by seconds (negative moves it back); a real clock keeps the offset too.
    void advance(int64_t seconds) { offset_ += seconds; }
    // Every reading fails with this message until cleared with an empty one.
    void setError(std::string message) { error_ = std::move(message); }

    // "2026-12-24T10:00:00" with optional fractional seconds and an optional zone ("Z", "+01:00"),
    // which is ignored: the text is taken as local time. Nullopt when it is not a date-time.
    static std::optional<int64_t> parse(std::string_view text);
    // The round-trip form with seven fraction digits: "2026-12-24T10:00:00.0000000".
    static std::string format(int64_t local);
    static int64_t fromCivil(int year, int month, int day, int hour, int minute, int second);

  private:
    std::optional<int64_t> fixed_;
    int64_t offset_ = 0;
    std::string error_;
};

}  // namespace engine
