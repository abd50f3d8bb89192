#include "engine/services/analytics.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/runtime.hpp"

namespace engine {

// An empty folder puts the file in the working directory.
Analytics::Analytics(std::string dataFolder)
    : path_(dataFolder.empty() ? "analytics.jsonl" : dataFolder + "/analytics.jsonl") {}

// One field of an event line.
struct AnalyticsField {
    const char* key;
    enum class Kind { Text, Number, Count } kind;
    std::string_view text;
    double number = 0;
    uint64_t count = 0;
};

namespace {

using Field = AnalyticsField;

void appendText(std::string& out, std::string_view s) {
    // Text outside ASCII goes through the JSON library, which replaces invalid UTF-8 (a profile key read
    // from a damaged file, say); the game's own event texts are ASCII and are written straight.
    if (std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        out += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xf];
                    out += kHex[c & 0xf];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace

// An event as one JSON object, its keys in order as a JSON object keeps them, with the frame and the
// game time it happened at, into a buffer kept between events: an event allocates nothing.
template <size_t N>
void Analytics::emit(Field (&&given)[N]) {
    if (!initialized_) return;
    Field fields[N + 2];
    size_t n = 0;
    for (Field& f : given) fields[n++] = f;
    if (rt_) {
        fields[n++] = {"frame", Field::Kind::Count, {}, 0, rt_->time().frameCount()};
        fields[n++] = {"time", Field::Kind::Number, {}, rt_->time().time(), 0};
    }
    std::sort(fields, fields + n,
              [](const Field& a, const Field& b) { return std::strcmp(a.key, b.key) < 0; });
    line_.clear();
    line_ += '{';
    for (size_t i = 0; i < n; ++i) {
        if (i) line_ += ',';
        appendText(line_, fields[i].key);
        line_ += ':';
        char buf[64];
        switch (fields[i].kind) {
            case Field::Kind::Text:
                appendText(line_, fields[i].text);
                break;
            case Field::Kind::Count:
                line_.append(buf, std::to_chars(buf, buf + sizeof buf, fields[i].count).ptr);
                break;
            case Field::Kind::Number:
                if (std::isfinite(fields[i].number))
                    line_.append(buf, nlohmann::detail::to_chars(buf, buf + sizeof buf, fields[i].number));
                else
                    line_ += "null";
                break;
        }
    }
    line_ += "}\n";
    write(line_);
}

void Analytics::write(const std::string& out) {
    // One append per event: a crash can at most cut the last line short, which readers skip.
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (rt_) rt_->log().debug("analytics: cannot open " + path_);
        return;
    }
    ssize_t n = ::write(fd, out.data(), out.size());
    ::close(fd);
    if (n == static_cast<ssize_t>(out.size())) ++written_;
}

void Analytics::initialize(Runtime& rt) {
    if (initialized_) return;
    rt_ = &rt;
    initialized_ = true;
    // Every session starts its own line, so the sink's file is there from the first launch on.
    emit({text("kind", "session"), text("status", "start")});
}

void Analytics::progressionEvent(std::string_view status, std::string_view name) {
    emit({text("kind", "progression"), text("status", status), text("name", name)});
}

void Analytics::designEvent(std::string_view id) { emit({text("kind", "design"), text("id", id)}); }

void Analytics::designEvent(std::string_view id, float value) {
    emit({text("kind", "design"), text("id", id), number("value", value)});
}

void Analytics::resourceEvent(std::string_view flow, std::string_view currency, float amount,
                              std::string_view itemType, std::string_view itemId) {
    emit({text("kind", "resource"), text("flow", flow), text("currency", currency), number("amount", amount),
          text("itemType", itemType), text("itemId", itemId)});
}

void Analytics::adEvent(std::string_view action, std::string_view adType, std::string_view placement) {
    emit({text("kind", "ad"), text("action", action), text("adType", adType), text("placement", placement)});
}

Field Analytics::text(const char* key, std::string_view v) { return {key, Field::Kind::Text, v, 0, 0}; }
Field Analytics::number(const char* key, double v) { return {key, Field::Kind::Number, {}, v, 0}; }

}  // namespace engine
