/*
 * Appends events as JSON lines to a local file. The public event methods build an object, stamp()
 * adds the frame and time and turns it into text, and write() appends it and counts it.
 * initialize() must come first: until then write() drops what it is given.
 */
#include "engine/services/analytics.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/runtime.hpp"

namespace engine {

// An empty folder puts the file in the working directory.
Analytics::Analytics(std::string dataFolder)
    : path_(dataFolder.empty() ? "analytics.jsonl" : dataFolder + "/analytics.jsonl") {}

void Analytics::write(const std::string& line) {
    if (!initialized_) return;
    // One append per event: a crash can at most cut the last line short, which readers skip.
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // A failed open loses this event but does not disturb the game; the next event tries again.
    if (fd < 0) {
        if (rt_) rt_->log().debug("analytics: cannot open " + path_);
        return;
    }
    // The newline goes out in the same write as the text, so an event is not split from its line
    // end.
    std::string out = line + "\n";
    ssize_t n = ::write(fd, out.data(), out.size());
    ::close(fd);
    // A short or failed write is not counted.
    if (n == static_cast<ssize_t>(out.size())) ++written_;
}

// Compact output escapes newlines inside strings, so one event stays on one line, such as
// {"frame":12,"id":"jump","kind":"design","time":0.2}.
static std::string stamp(nlohmann::json e, Runtime* rt) {
    if (rt) {
        e["frame"] = rt->time().frameCount();
        e["time"] = rt->time().time();
    }
    return e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);  // bad bytes never throw
}

void Analytics::initialize(Runtime& rt) {
    // A repeated call adds no second start line.
    if (initialized_) return;
    rt_ = &rt;
    // Must be set before the write below, which would otherwise drop the session line.
    initialized_ = true;
    // Every session starts its own line, so the sink's file is there from the first launch on.
    write(stamp({{"kind", "session"}, {"status", "start"}}, rt_));
}

void Analytics::progressionEvent(std::string_view status, std::string_view name) {
    write(stamp({{"kind", "progression"}, {"status", status}, {"name", name}}, rt_));
}

void Analytics::designEvent(std::string_view id) { write(stamp({{"kind", "design"}, {"id", id}}, rt_)); }

void Analytics::designEvent(std::string_view id, float value) {
    write(stamp({{"kind", "design"}, {"id", id}, {"value", value}}, rt_));
}

void Analytics::resourceEvent(std::string_view flow, std::string_view currency, float amount,
                              std::string_view itemType, std::string_view itemId) {
    write(stamp({{"kind", "resource"},
                 {"flow", flow},
                 {"currency", currency},
                 {"amount", amount},
                 {"itemType", itemType},
                 {"itemId", itemId}},
                rt_));
}

void Analytics::adEvent(std::string_view action, std::string_view adType, std::string_view placement) {
    write(stamp({{"kind", "ad"}, {"action", action}, {"adType", adType}, {"placement", placement}}, rt_));
}

}  // namespace engine
