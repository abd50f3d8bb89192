#pragma once
// An ordered list of calls bound in data (target object, component type, operation, one argument), plus
// listeners added from code. Calls whose target is gone are skipped.
#include <functional>
#include <memory>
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

    void addListener(std::function<void(const Value&)> f);
    void removeAllListeners();
    bool empty() const { return calls.empty() && (!listeners_ || listeners_->empty()); }
    // Runs the bound calls in order, then the listeners there were when it began (a listener may add or
    // remove listeners; that takes effect from the next invoke). A call whose argument does not fit its
    // operation is skipped with a warning.
    void invoke(const Value& dynamicArg = {}) const;

  private:
    using Listeners = std::vector<std::function<void(const Value&)>>;
    // Shared with any invoke in progress, which holds it while it runs; changed in place only when no
    // invoke holds it, otherwise replaced by a changed copy.
    std::shared_ptr<Listeners> listeners_;
};

// Event lists may also call "SetActive" (bool) on the target itself, under the component name
// "SceneObject".
inline constexpr const char* kSceneObjectComponent = "SceneObject";

}  // namespace engine
