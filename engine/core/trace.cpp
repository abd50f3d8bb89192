#include "engine/core/trace.hpp"

namespace engine {

Trace::~Trace() { close(); }

bool Trace::openFile(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Trace::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Trace::event(const char* name, nlohmann::json fields) {
    if (!enabled()) return;
    uint64_t frame = 0;
    double t = 0;
    if (clock_) clock_(frame, t);
    nlohmann::json e = nlohmann::json::object();
    e["frame"] = frame;
    e["time"] = t;
    e["event"] = name;
    for (auto& [k, v] : fields.items()) e[k] = v;
    if (file_) {
        // Written by hand so the line keeps frame, time and event first.
        std::string line = "{\"frame\":" + std::to_string(frame) + ",\"time\":" + e["time"].dump() +
                           ",\"event\":" + e["event"].dump();
        for (auto& [k, v] : fields.items()) {
            if (k == "frame" || k == "time" || k == "event") continue;
            line += "," + nlohmann::json(k).dump() + ":" + v.dump();
        }
        line += "}\n";
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fflush(file_);
    }
    if (listener_) listener_(e);
    if (capture_) events_.push_back(std::move(e));
}

std::vector<nlohmann::json> Trace::named(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (auto& e : events_)
        if (e.value("event", "") == name) out.push_back(e);
    return out;
}

}  // namespace engine
