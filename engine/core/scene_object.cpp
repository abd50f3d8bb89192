/*
 * Keeps a node's tag, active state and components, and gives components their shortcuts to the
 * runtime. While an object is unregistered, changes alter only its own data; once registered, they
 * are also reported to the runtime. attach links a component to its object and must come before
 * the forwarding methods, which dereference object_. Routines and delayed calls go to the
 * runtime's scheduler with the component as their owner.
 */
#include "engine/core/scene_object.hpp"

#include <typeindex>
#include <typeinfo>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

SceneObject::SceneObject(Runtime& rt, std::string name)
    : runtime_(&rt), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::setTag(std::string t) {
    if (tag_ == t) return;
    tag_ = std::move(t);
    if (registered_) runtime_->worldChanged();  // tag lookups look again
}

void SceneObject::setActive(bool a) {
    if (activeSelf_ == a) return;
    activeSelf_ = a;
    // A root counts as having an active parent, so its own flag alone decides.
    bool parentActive = !transform_.parent() || transform_.parent()->object().activeInHierarchy_;
    if (!registered_) {
        refreshActive(parentActive);
        return;
    }
    // For a registered object the flags below it are left to the runtime, which receives the new
    // effective state.
    runtime_->objectActivationChanged(*this, parentActive && a);
}

// activeSelf_ is left alone on the way down. A child switched on under a switched-off parent is
// inactive in the hierarchy, and becomes active again when the parent does.
void SceneObject::refreshActive(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (Transform* c : transform_.children()) c->object().refreshActive(activeInHierarchy_);
}

Component* SceneObject::attach(std::unique_ptr<Component> c, const TypeInfo* type, uint8_t callbacks) {
    Component* p = c.get();
    p->object_ = this;
    p->type_ = type;
    // The answers kept with a type hold for components of exactly that type.
    p->kinds_ = type && type->type == std::type_index(typeid(*p)) ? &type->kinds : nullptr;
    p->callbacks_ = callbacks;
    // `p` stays valid as the vector grows, because only the owning pointers move. The runtime is
    // told last, when the component can already be found in the list.
    components_.push_back(std::move(c));
    if (registered_) runtime_->componentAttached(*p);
    return p;
}

Component* SceneObject::addComponent(std::string_view typeName) {
    const TypeInfo* t = runtime_->registry().find(typeName);
    if (!t || !t->create) {
        runtime_->log().debug("addComponent: unknown type " + std::string(typeName));
        return nullptr;
    }
    return attach(t->create(), t, t->callbacks);
}

// Compares the registered type name only, and passes over components attached without a type.
Component* SceneObject::getComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->type_ && c->type_->name == typeName && !c->destroyed_) return c.get();
    return nullptr;
}

SceneObject* SceneObject::parentObject() const {
    return transform_.parent() ? &transform_.parent()->object() : nullptr;
}

SceneObject* SceneObject::childObject(int i) const {
    Transform* t = transform_.child(i);
    return t ? &t->object() : nullptr;
}

SceneObject* SceneObject::findChild(std::string_view path) const {
    Transform* t = transform_.find(path);
    return t ? &t->object() : nullptr;
}

// ---- Component ----

Transform& Component::transform() const { return object_->transform(); }
Runtime& Component::runtime() const { return object_->runtime(); }
std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : "?"; }
const std::string& Component::name() const { return object_->name(); }
const std::string& Component::tag() const { return object_->tag(); }
bool Component::compareTag(std::string_view t) const { return object_->compareTag(t); }

// Tests object_ too, so a component not yet attached simply reads as inactive.
bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (object_ && object_->registered_) runtime().componentEnabledChanged(*this);
}

RoutineId Component::startRoutine(Routine r) {
    return runtime().scheduler().startRoutine(*this, std::move(r));
}
void Component::stopRoutine(RoutineId id) { runtime().scheduler().stopRoutine(*this, id); }
void Component::stopAllRoutines() { runtime().scheduler().stopAllRoutines(*this); }
// A rate of 0 makes the call run once.
void Component::invoke(std::string_view op, double delay) {
    runtime().scheduler().invoke(*this, op, delay, 0.0);
}
// A rate of zero or less falls back to a single call: delay 2 with rate 0 runs once, 2 seconds
// from now.
void Component::invokeRepeating(std::string_view op, double delay, double rate) {
    runtime().scheduler().invoke(*this, op, delay, rate > 0 ? rate : 0.0);
}
// The empty name matches every pending call of this component.
void Component::cancelInvoke() { runtime().scheduler().cancelInvoke(*this, {}); }
void Component::cancelInvoke(std::string_view op) { runtime().scheduler().cancelInvoke(*this, op); }
bool Component::isInvoking(std::string_view op) const { return runtime().scheduler().isInvoking(*this, op); }

}  // namespace engine
