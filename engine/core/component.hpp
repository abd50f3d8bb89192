#pragma once
// The base of every behaviour. The runtime calls the hooks below at the moments the frame order fixes:
// awake, onEnable, start, fixedUpdate, update, lateUpdate, onDisable, onDestroy, plus the physics,
// pointer and application notifications. Only hooks a type overrides cost anything per frame.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/type_key.hpp"

namespace engine {

class SceneObject;
class Transform;
class Runtime;
struct TypeInfo;
// A type's static describe(TypeBuilder<Self>&) names its fields and operations (engine/core/registry.hpp).
template <class T>
class TypeBuilder;
template <class R>
class RecordBuilder;
// Defined by the physics and UI layers; the core only forwards them.
class Collider;
struct Collision;
class Collider2D;
struct PointerEvent;

enum CallbackFlags : uint8_t {
    kCallsUpdate = 1,
    kCallsFixedUpdate = 2,
    kCallsLateUpdate = 4,
};

class Component : public Lifetime {
  public:
    Component() = default;
    // A copy (used when cloning an object) takes the fields, never the bookkeeping.
    Component(const Component& o) : Lifetime(o), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    // Components come from size-class pools so that those created together sit together in memory:
    // the update passes then walk memory in order instead of chasing scattered heap blocks.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Runtime& runtime() const;
    const TypeInfo* typeInfo() const { return type_; }
    // This component as a T, or null. Whether its type is a T at all is worked out once and kept with
    // the type, so a lookup passes the components it is not after without a failing dynamic_cast (a
    // string compare per base class) for each.
    template <class T>
    T* as() {
        return mayBe<T>() ? dynamic_cast<T*>(this) : nullptr;
    }
    std::string_view typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;
    // onEnable delivered and no onDisable since: the component takes part in the frame.
    bool enableSent() const { return enableSent_; }

    const std::string& name() const;
    const std::string& tag() const;
    bool compareTag(std::string_view t) const;
    template <class T>
    T* getComponent() const;

    // Timed routines run until they finish, stopAllRoutines(), or the object is deactivated or destroyed.
    RoutineId startRoutine(Routine r);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Delayed calls of this component's registered operations, by name, after scaled time.
    void invoke(std::string_view op, double delay);
    void invokeRepeating(std::string_view op, double delay, double rate);
    void cancelInvoke();
    void cancelInvoke(std::string_view op);
    bool isInvoking(std::string_view op) const;

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Physics notifications (the argument is the other side).
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter2D(Collider2D&) {}
    virtual void onTriggerStay2D(Collider2D&) {}
    virtual void onTriggerExit2D(Collider2D&) {}

    // Pointer notifications, delivered to every component of the object under the pointer.
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onPointerEnter(const PointerEvent&) {}
    virtual void onPointerExit(const PointerEvent&) {}

    // Application notifications.
    virtual void onApplicationPause(bool) {}
    virtual void onApplicationFocus(bool) {}
    virtual void onApplicationQuit() {}

  private:
    template <class T>
    bool mayBe() const;  // false when this component cannot be a T
    friend class Runtime;
    friend class Scheduler;
    friend class SceneObject;
    friend class SceneLoader;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::vector<uint8_t>* kinds_ = nullptr;  // its type's answers to mayBe, by typeKey; null: not kept
    uint64_t serial_ = 0;                    // creation order, also tells a reused address from the original
    uint8_t callbacks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableSent_ = false;  // onEnable delivered, onDisable owed
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;  // destruction requested
    bool dead_ = false;       // onDestroy delivered
};

// The flags of the hooks a type overrides, worked out at compile time.
template <class T>
constexpr uint8_t callbackFlagsOf() {
    uint8_t f = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) f |= kCallsUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) f |= kCallsFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) f |= kCallsLateUpdate;
    return f;
}

template <class T>
bool Component::mayBe() const {
    if constexpr (std::is_base_of_v<T, Component>) {
        return true;  // every component is one
    } else {
        if (!kinds_) return true;
        const size_t key = typeKey<T>();
        if (key >= kinds_->size()) kinds_->resize(std::max<size_t>(key + 1, 128), 0);
        uint8_t& answer = (*kinds_)[key];
        if (answer == 0) answer = dynamic_cast<const T*>(this) ? 2 : 1;
        return answer == 2;
    }
}

}  // namespace engine
