#pragma once
// The analytics stand-in: every event is one JSON line appended to analytics.jsonl in the data folder.
// Nothing leaves the machine. Events before initialize() are dropped, as a real service would; the
// first line of each session marks its start.
#include <string>
#include <string_view>

#include "engine/core/system.hpp"

namespace engine {

class Runtime;
struct AnalyticsField;

class Analytics : public System {
  public:
    explicit Analytics(std::string dataFolder);

    void initialize(Runtime& rt);
    bool initialized() const { return initialized_; }
    const std::string& path() const { return path_; }

    // status: "Start", "Complete" or "Fail".
    void progressionEvent(std::string_view status, std::string_view name);
    void designEvent(std::string_view id);
    void designEvent(std::string_view id, float value);
    // flow: "Source" or "Sink".
    void resourceEvent(std::string_view flow, std::string_view currency, float amount,
                       std::string_view itemType, std::string_view itemId);
    void adEvent(std::string_view action, std::string_view adType, std::string_view placement);
    int eventsWritten() const { return written_; }

  private:
    template <size_t N>
    void emit(AnalyticsField (&&fields)[N]);
    static AnalyticsField text(const char* key, std::string_view v);
    static AnalyticsField number(const char* key, double v);
    void write(const std::string& line);
    std::string line_;  // the event being written, kept for the next
    std::string path_;
    bool initialized_ = false;
    int written_ = 0;
    Runtime* rt_ = nullptr;
};

}  // namespace engine
