#pragma once
// The single argument a bound call may carry (event lists, button ids, delayed calls, animation events).
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/ref.hpp"

namespace engine {

class SceneObject;

enum class ArgKind { None, Bool, Int, Float, String, Object };

using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<SceneObject>>;

inline ArgKind kindOf(const Value& v) { return static_cast<ArgKind>(v.index()); }
const char* argKindName(ArgKind k);

}  // namespace engine
