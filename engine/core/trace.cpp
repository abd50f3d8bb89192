#include "engine/core/trace.hpp"

namespace engine {

namespace {

// The length of the well-formed UTF-8 sequence at s[i] (positive), or minus the length of the bad part to
// replace with one U+FFFD: the longest start of a sequence that could still have been valid, at least 1.
long utf8Length(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only begin overlong forms, so two-byte sequences start at C2.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;  // no overlong forms
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
        return -1;
    }
    for (size_t k = 1; k < n; ++k) {
        if (i + k >= s.size()) return -static_cast<long>(k);
        unsigned char b = byte(i + k);
        // The byte that breaks the sequence isn't counted as bad: for E2 41 the result is -1, and
        // the caller's next round keeps 41 as the letter A.
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return -static_cast<long>(k);
    }
    return static_cast<long>(n);
}

void sanitize(nlohmann::json& j) {
    if (j.is_string()) {
        auto& s = j.get_ref<std::string&>();
        s = Trace::validUtf8(s);
    } else if (j.is_array()) {
        for (auto& v : j) sanitize(v);
    } else if (j.is_object()) {
        // Keys can't be changed in place, so the object is rebuilt. Keys that become equal once
        // cleaned share one entry, and the last value stays.
        nlohmann::json clean = nlohmann::json::object();
        for (auto& [k, v] : j.items()) {
            sanitize(v);
            clean[Trace::validUtf8(k)] = std::move(v);
        }
        j = std::move(clean);
    }
}

std::string dumpSafe(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string Trace::validUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // Well-formed runs are copied whole, so text that needs no replacement is one append.
    size_t run = 0;  // start of the well-formed run not copied yet
    for (size_t i = 0; i < s.size();) {
        long n = utf8Length(s, i);
        if (n < 0) {
            out.append(s.data() + run, i - run);
            out += "\xEF\xBF\xBD";
            i += static_cast<size_t>(-n);
            run = i;
        } else {
            i += static_cast<size_t>(n);
        }
    }
    out.append(s.data() + run, s.size() - run);
    return out;
}

Trace::~Trace() { close(); }

bool Trace::openFile(const std::string& path) {
    close();
    writeFailed_ = false;
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

bool Trace::close() {
    // fclose writes out what is still buffered, so it can fail too. A second call finds no file
    // and returns the same result.
    if (file_ && std::fclose(file_) != 0) writeFailed_ = true;
    file_ = nullptr;
    return !writeFailed_;
}

std::string Trace::line(uint64_t frame, double time, std::string_view name, nlohmann::json fields) {
    sanitize(fields);
    // Written by hand so the line keeps frame, time and event first.
    std::string out = "{\"frame\":" + std::to_string(frame) + ",\"time\":" + dumpSafe(time) +
                      ",\"event\":" + dumpSafe(validUtf8(name));
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) {
            // The line already has these three, and a second copy would repeat a key.
            if (k == "frame" || k == "time" || k == "event") continue;
            out += "," + dumpSafe(validUtf8(k)) + ":" + dumpSafe(v);
        }
    out += "}\n";
    return out;
}

void Trace::event(const char* name, nlohmann::json fields) {
    if (!enabled()) return;
    uint64_t frame = 0;
    double t = 0;
    if (clock_) clock_(frame, t);
    sanitize(fields);
    if (file_) {
        std::string text = line(frame, t, name, fields);  // (sanitised already; cheap to repeat)
        // Each line is flushed at once, so it has left the process's buffer before the next event
        // and a failure shows here.
        if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
            writeFailed_ = true;
    }
    if (!listener_ && !capture_) return;
    nlohmann::json e = nlohmann::json::object();
    e["frame"] = frame;
    e["time"] = t;
    e["event"] = validUtf8(name);
    for (auto& [k, v] : fields.items()) e[k] = v;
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
