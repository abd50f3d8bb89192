#pragma once
// The event trace: JSON lines, one event a line, with the frame number and scaled time.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Trace {
  public:
    ~Trace();
    bool openFile(const std::string& path);
    // Closes the file; false when any line could not be written (a full disk, say) or the close failed.
    bool close();
    // True once a line failed to reach the file.
    bool writeFailed() const { return writeFailed_; }
    // Keeps every event in memory too (tests read them back).
    void setCapture(bool on) { capture_ = on; }
    bool enabled() const { return file_ || capture_ || listener_; }
    void setClock(std::function<void(uint64_t&, double&)> clock) { clock_ = std::move(clock); }
    void setListener(std::function<void(const nlohmann::json&)> f) { listener_ = std::move(f); }

    // Writes {"frame":..,"time":..,"event":name, ...fields}. Text that is not valid UTF-8 (a file name, a
    // key read from a damaged file) is written with U+FFFD in place of the bad bytes; this never throws.
    void event(const char* name, nlohmann::json fields = nlohmann::json::object());

    const std::vector<nlohmann::json>& captured() const { return events_; }
    // Captured events with that name.
    std::vector<nlohmann::json> named(const std::string& name) const;
    void clearCapture() { events_.clear(); }

    // The line written for an event (with its newline), frame, time and event first.
    static std::string line(uint64_t frame, double time, std::string_view name, nlohmann::json fields);
    // `s` with each ill-formed part (as Unicode counts them: the longest start of a sequence that could
    // have been valid, else one byte) replaced by U+FFFD.
    static std::string validUtf8(std::string_view s);

  private:
    std::FILE* file_ = nullptr;
    bool writeFailed_ = false;
    bool capture_ = false;
    std::function<void(uint64_t&, double&)> clock_;
    std::function<void(const nlohmann::json&)> listener_;
    std::vector<nlohmann::json> events_;
};

}  // namespace engine
