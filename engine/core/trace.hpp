#pragma once
// The event trace: JSON lines, one event a line, with the frame number and scaled time.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Trace {
  public:
    ~Trace();
    bool openFile(const std::string& path);
    void close();
    // Keeps every event in memory too (tests read them back).
    void setCapture(bool on) { capture_ = on; }
    bool enabled() const { return file_ || capture_ || listener_; }
    void setClock(std::function<void(uint64_t&, double&)> clock) { clock_ = std::move(clock); }
    void setListener(std::function<void(const nlohmann::json&)> f) { listener_ = std::move(f); }

    // Writes {"frame":..,"time":..,"event":name, ...fields}.
    void event(const char* name, nlohmann::json fields = nlohmann::json::object());

    const std::vector<nlohmann::json>& captured() const { return events_; }
    // Captured events with that name.
    std::vector<nlohmann::json> named(const std::string& name) const;
    void clearCapture() { events_.clear(); }

  private:
    std::FILE* file_ = nullptr;
    bool capture_ = false;
    std::function<void(uint64_t&, double&)> clock_;
    std::function<void(const nlohmann::json&)> listener_;
    std::vector<nlohmann::json> events_;
};

}  // namespace engine
