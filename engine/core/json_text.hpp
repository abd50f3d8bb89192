#pragma once
// JSON text that comes from outside the program (content, scripts, the configuration file) is parsed here,
// and nothing the parser throws gets past it: a syntax error, or a number literal no double can hold
// (1e400), is an error that names the value being read when the text went wrong.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct JsonTextError {
    std::string pointer;  // JSON pointer of the value being read ("" for the whole text)
    std::string reason;
};

// Parses `text` into `out`; false with `err` filled in (and `out` left null) when it is not JSON.
bool parseJsonText(std::string_view text, nlohmann::json& out, JsonTextError& err);

}  // namespace engine
