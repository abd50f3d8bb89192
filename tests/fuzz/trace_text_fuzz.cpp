// Whatever bytes an event's texts hold, the trace line is one line of valid JSON that reads back to the
// texts with invalid UTF-8 replaced, and writing it never throws.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/trace.hpp"
#include "tests/fuzz/fuzz_common.hpp"

using engine::Trace;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    // The first bytes up to a zero byte name a field, the rest is its text.
    size_t cut = all.find('\0');
    std::string key(all.substr(0, cut == std::string_view::npos ? 0 : cut));
    std::string value(cut == std::string_view::npos ? all : all.substr(cut + 1));
    if (key.empty()) key = "text";

    const std::string clean = Trace::validUtf8(value);
    FUZZ_CHECK(Trace::validUtf8(clean) == clean);  // the replacement is itself valid
    // ASCII (NUL and control bytes included) is always kept as it is.
    if (std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        FUZZ_CHECK(clean == value);

    nlohmann::json fields = nlohmann::json::object();
    fields[key] = value;
    fields["nested"] = {value, {{"inner", value}}};
    const std::string line = Trace::line(7, 0.5, value, fields);
    FUZZ_CHECK(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1);
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    FUZZ_CHECK(j.is_object() && j["frame"] == 7 && j["event"] == clean);
    const std::string cleanKey = Trace::validUtf8(key);
    if (cleanKey != "frame" && cleanKey != "time" && cleanKey != "event" && cleanKey != "nested")
        FUZZ_CHECK(j[cleanKey] == clean);
    FUZZ_CHECK(j["nested"][0] == clean && j["nested"][1]["inner"] == clean);

    static Trace* trace = [] {
        auto* t = new Trace;
        t->openFile("/dev/null");
        return t;
    }();
    trace->event(value.c_str(), fields);
    return 0;
}
