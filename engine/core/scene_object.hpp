#pragma once
// A named, tagged node of a scene: an active flag, a transform and its components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Runtime;

// Scene ids: the build index of the scene an object belongs to, or one of these.
constexpr int kPersistentScene = -100;  // marked to survive scene loads
constexpr int kStagingScene = -101;     // being built, not yet part of the world

class SceneObject : public Lifetime {
  public:
    SceneObject(Runtime& rt, std::string name);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Runtime& runtime() const { return *runtime_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t);
    bool compareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool a);

    int scene() const { return scene_; }
    bool persistent() const { return scene_ == kPersistentScene; }
    // True once destroy() was called on this object or an ancestor; it goes at the end of the frame.
    bool destroyPending() const { return destroyPending_; }

    // Adds a component of a registered type; it gets awake and onEnable now if the object is active.
    template <class T>
    T* addComponent();
    Component* addComponent(std::string_view typeName);

    template <class T>
    T* getComponent() const;
    Component* getComponent(std::string_view typeName) const;
    template <class T>
    void getComponents(std::vector<T*>& out) const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    SceneObject* parentObject() const;
    SceneObject* childObject(int i) const;
    // Finds a descendant by child-name path ("Arm/Bucket").
    SceneObject* findChild(std::string_view path) const;

    // Arbitrary sorting key for systems (render order and the like).
    uint64_t serial() const { return serial_; }

  private:
    friend class Runtime;
    friend class Transform;
    friend class SceneLoader;
    friend class Component;
    Component* attach(std::unique_ptr<Component> c, const TypeInfo* type, uint8_t callbacks);
    void refreshActive(bool parentActive);

    Runtime* runtime_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    uint64_t serial_ = 0;
    int scene_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool registered_ = false;  // part of the world: lifecycle runs
};

// ---- templates ----

template <class T>
T* SceneObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = c->as<T>(); t && !c->destroyed_) return t;
    return nullptr;
}

template <class T>
void SceneObject::getComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
        if (auto* t = c->as<T>(); t && !c->destroyed_) out.push_back(t);
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto* ch : transform_.children())
        if (auto* t = ch->object().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    getComponents<T>(out);
    for (auto* ch : transform_.children()) ch->object().getComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* c = t->object().getComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

}  // namespace engine
