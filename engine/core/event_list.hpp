#pragma once
// An ordered list of calls bound in data (target object, component type, operation, one argument), plus
// listeners added from code. Calls whose target is gone are skipped.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/value.hpp"

namespace engine {

class SceneObject;
struct OpInfo;

struct EventCall {
    Ref<SceneObject> target;
    std::string component;  // a registered type name, or "SceneObject" for the object itself
    std::string call;
    Value arg;
    bool dynamic = false;        // takes the argument the invoker passes (a slider's value, say)
    const OpInfo* op = nullptr;  // resolved when loaded
};

class EventList {
  public:
    std::vector<EventCall> calls;

    void addListener(std::function<void(const Value&)> f) { listeners_.push_back(std::move(f)); }
    void removeAllListeners() { listeners_.clear(); }
    bool empty() const { return calls.empty() && listeners_.empty(); }
    // Runs the bound calls in order, then the listeners.
    void invoke(const Value& dynamicArg = {}) const;

  private:
    std::vector<std::function<void(const Value&)>> listeners_;
};

// Event lists may also call "SetActive" (bool) on the target itself, under the component name
// "SceneObject".
inline constexpr const char* kSceneObjectComponent = "SceneObject";

}  // namespace engine
