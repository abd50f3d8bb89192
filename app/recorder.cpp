/*
 * Turns the input events, window changes and frame lengths of a run into the text of a script that
 * plays it back. An event is formatted at once into a pending buffer; endFrame() then writes the
 * frame's length to the body and moves the pending text behind it, so a frame's events must be
 * reported before the frame is closed. Both buffers are reserved at construction, and crossing a
 * bound sets truncated_, which stops recording but keeps the frames already closed. text() can
 * wrap the body into a complete script at any point, and save() hands copies of it to a
 * SaveWriter.
 */
#include "app/recorder.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/platform/save_writer.hpp"

namespace app {

namespace {
// Room for a full frame at 96 bytes an event: 256 * 96 = 24,576 bytes.
constexpr size_t kPendingBytes = Recorder::kMaxFrameEvents * 96;

// The shortest text that reads back as the same number, onto `out` (which has room).
void appendNumber(std::string& out, double v) {
    char buf[32];
    // JSON has no NaN or infinity: to_chars would write "nan" or "inf", and the script would not
    // parse.
    if (!std::isfinite(v)) v = 0;
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}
// Event figures are floats (or small whole numbers): their own shortest text reads back exactly.
void appendNumber(std::string& out, float v) {
    char buf[32];
    if (!std::isfinite(v)) v = 0;
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}
}  // namespace

Recorder::Recorder(uint64_t seed, const std::string& renderer, const nlohmann::json& files, size_t maxBytes)
    : maxBytes_(maxBytes) {
    about_ = "\"seed\": " + std::to_string(seed) + ", \"renderer\": " + nlohmann::json(renderer).dump() +
             ", \"data\": " + files.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    body_.reserve(maxBytes_);
    pending_.reserve(kPendingBytes);
}

void Recorder::event(const char* kind, const double* nums, size_t count, const char* name) {
    if (truncated_) return;
    // The 257th event of a frame ends the recording. endFrame() then returns early, so the frame
    // that overflowed is left out whole, not cut short.
    if (pendingEvents_ >= kMaxFrameEvents) {
        truncated_ = true;
        return;
    }
    ++pendingEvents_;
    pending_ += ", [\"";
    // The kind and the name go between the quotes unescaped, so callers must pass text that needs
    // no escaping.
    pending_ += kind;
    pending_ += '"';
    if (name) {
        pending_ += ", \"";
        pending_ += name;
        pending_ += '"';
    }
    for (size_t i = 0; i < count; ++i) {
        pending_ += ", ";
        // The narrowing picks the float overload: 0.1f widened to double would print as
        // 0.10000000149011612, but as a float it prints as 0.1.
        appendNumber(pending_, static_cast<float>(nums[i]));
    }
    pending_ += ']';
}

void Recorder::inputFed(const engine::InputEvent& e) {
    using E = engine::InputEvent;
    const double down = e.down ? 1 : 0;
    switch (e.kind) {
        case E::Key: {
            const double n[] = {down};
            // The flag lives in the kind, so playback can set fromPad again from "padkey".
            event(e.fromPad ? "padkey" : "key", n, 1, engine::keyName(static_cast<engine::KeyCode>(e.code)));
            break;
        }
        case E::MouseButton: {
            const double n[] = {static_cast<double>(e.code), down};
            event("button", n, 2);
            break;
        }
        case E::MousePosition: {
            const double n[] = {e.pos.x, e.pos.y};
            event("mouse", n, 2);
            break;
        }
        case E::Scroll: {
            const double n[] = {e.pos.x};
            event("scroll", n, 1);
            break;
        }
        case E::Touch: {
            const double n[] = {static_cast<double>(e.code), e.pos.x, e.pos.y, down};
            event(e.fromPad ? "padtouch" : "touch", n, 4);
            break;
        }
        case E::Acceleration: {
            const double n[] = {e.acc.x, e.acc.y, e.acc.z};
            event("accel", n, 3);
            break;
        }
        case E::ReleaseAll:
            event("release", nullptr, 0);
            break;
        case E::PadButton: {
            const double n[] = {down};
            event("pad", n, 1, engine::padButtonName(static_cast<engine::PadButton>(e.code)));
            break;
        }
        case E::PadAxis: {
            const double n[] = {e.pos.x};
            event("axis", n, 1, engine::padAxisName(static_cast<engine::PadAxis>(e.code)));
            break;
        }
        case E::PadConnected: {
            const double n[] = {down};
            event("padconn", n, 1);
            break;
        }
    }
}

void Recorder::paused(bool on) {
    const double n[] = {on ? 1.0 : 0.0};
    event("pause", n, 1);
}

void Recorder::focused(bool on) {
    const double n[] = {on ? 1.0 : 0.0};
    event("focus", n, 1);
}

void Recorder::resized(int w, int h) {
    const double n[] = {static_cast<double>(w), static_cast<double>(h)};
    event("size", n, 2);
}

void Recorder::endFrame(double dt) {
    if (truncated_) return;
    // The frame's line: ",\n" before it, the length, the events and the brackets.
    if (body_.size() + pending_.size() + 48 > maxBytes_) {
        // The frame is dropped whole, so the body still ends on a complete line. The 48 bytes
        // cover the separator, two brackets and the longest double, about 24 characters.
        truncated_ = true;
        return;
    }
    if (frames_ > 0) body_ += ",\n";
    // A frame without events is a bare number. Pending entries start with ", ", so they follow the
    // length directly: 0.016 and one key give [0.016, ["key", "W", 1]].
    if (pendingEvents_ > 0) body_ += '[';
    appendNumber(body_, dt);
    if (pendingEvents_ > 0) {
        body_ += pending_;
        body_ += ']';
    }
    pending_.clear();
    pendingEvents_ = 0;
    ++frames_;
}

void Recorder::text(std::string& out) const {
    out.clear();
    out += "{\"steps\": [{\"frames\": [\n";
    out += body_;
    out += "\n]}],\n\"recorded\": {";
    out += about_;
    char tail[80];
    std::snprintf(tail, sizeof tail, ", \"frames\": %ld, \"truncated\": %s}}\n", frames_,
                  truncated_ ? "true" : "false");
    out += tail;
}

namespace {
constexpr const char* kStore = "last_run";
}

const std::vector<std::string>& Recorder::startFiles() {
    static const std::vector<std::string> names = {"DataBase", "DataBase.lastgood", "profile.kvs",
                                                   "engine_prefs.json", "desktop.json"};
    return names;
}

void Recorder::warm(engine::SaveWriter& writer, const std::vector<std::string>& paths) const {
    size_t pathBytes = 0;
    for (const std::string& p : paths) pathBytes = std::max(pathBytes, p.size());
    // Two: one being written while the next is filled.
    writer.warm(kStore, 2, paths.size(), pathBytes, textBytes());
}

bool Recorder::save(engine::SaveWriter& writer, const std::vector<std::string>& paths, engine::Log& log,
                    bool last) const {
    std::vector<engine::SaveWriter::File> files = writer.recycledFiles(kStore);
    if (files.size() < paths.size() && !last) return false;
    files.resize(paths.size());
    for (size_t i = 0; i < files.size(); ++i) {
        files[i].path = paths[i];
        text(files[i].text);
    }
    // The callback keeps a bare pointer, so the log must still exist when the writer reports its
    // result.
    engine::Log* to = &log;
    writer.save(kStore, std::move(files), [to](const engine::SaveWriter::Result& r) {
        if (!r.why.empty()) to->warning("The recording of this run could not be written: " + r.why);
    });
    return true;
}

}  // namespace app
