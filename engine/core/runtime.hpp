#pragma once
// The runtime: owns the scenes and their objects, the clock, the subsystems and the services, and runs
// one frame in a fixed order:
//
//   input -> start of components not started yet -> fixed steps (each: fixedUpdate, physics step and
//   its notifications, fixed-step routines) -> update -> delayed calls -> routines -> lateUpdate ->
//   destruction -> scene switch -> render -> audio
//
// Components are called in creation order. There are no global singletons: a process can hold several.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/asset_error.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_loading.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/system.hpp"
#include "engine/core/time.hpp"
#include "engine/core/trace.hpp"
#include "engine/core/type_key.hpp"

namespace engine {

class Staging;
class AssetStore;

class Runtime {
  public:
    explicit Runtime(const Registry& registry, std::string assetsDir = "assets");
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const Registry& registry() const { return registry_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Trace& trace() { return trace_; }
    AssetStore& assets() { return *assets_; }
    const std::string& assetsDir() const;

    // Subsystems, owned by the runtime, driven in the order added.
    template <class T>
    T* addSystem(std::unique_ptr<T> s) {
        T* p = s.get();
        systems_.push_back(std::move(s));
        systemCache_.clear();  // a type looked up and not found may be this one
        return p;
    }
    // The first system that is a T; looked up once per type, then remembered.
    template <class T>
    T* system() const;

    // ---- objects ----
    // A new, active, empty object in the current scene (or under `parent`).
    SceneObject* createObject(std::string name, Transform* parent = nullptr);
    // Instantiates a template by resource path ("levels/level01"). Logs the asset error and returns null
    // when the template is missing or invalid.
    SceneObject* instantiate(std::string_view resourcePath, Transform* parent = nullptr);
    SceneObject* instantiate(std::string_view resourcePath, Vec3 position, Quat rotation,
                             Transform* parent = nullptr);
    SceneObject* instantiate(const TemplatePath& t, Vec3 position, Quat rotation,
                             Transform* parent = nullptr) {
        return instantiate(t.path, position, rotation, parent);
    }
    // Builds copies of a template ahead, until `count` wait for it: they stand outside the world and
    // have had no lifecycle call, and each instantiate of that path takes one instead of reading and
    // building the template then, so what a level spawns mid-play costs its frame little. Kept copies
    // go when a scene load replaces the world. Returns how many wait (fewer on an asset error).
    int keepInstances(std::string_view resourcePath, int count);
    int keptInstances(std::string_view resourcePath) const;
    // Clones an object tree; references inside the tree point to the clones.
    SceneObject* instantiate(const SceneObject& original, Transform* parent = nullptr);
    SceneObject* instantiate(const SceneObject& original, Vec3 position, Quat rotation,
                             Transform* parent = nullptr);
    // Destroys at the end of the frame, or after `delay` seconds of scaled time.
    void destroy(SceneObject* o, double delay = 0);
    void destroy(Component* c, double delay = 0);
    // Keeps the object's whole tree across scene loads.
    void dontDestroyOnLoad(SceneObject* o);

    // ---- find (active objects only) ----
    [[nodiscard]] SceneObject* findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    // By name, or by a path of names from a root object ("Canvas/MainMenu/Play").
    [[nodiscard]] SceneObject* find(std::string_view nameOrPath) const;
    template <class T>
    [[nodiscard]] T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    void findObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    // Root objects of the world (the current scene and the persistent ones), in creation order.
    void rootObjects(std::vector<SceneObject*>& out) const;

    // ---- scenes ----
    // Reads assets/scenes/build.json. Returns false (and sets lastError) when it is missing or invalid.
    bool loadBuildList() { return scenes_->loadBuildList(); }
    int sceneCountInBuild() const { return scenes_->sceneCountInBuild(); }
    const SceneInfo* buildScene(int index) const { return scenes_->buildScene(index); }
    int buildIndexOf(std::string_view name) const { return scenes_->buildIndexOf(name); }
    // Validates and builds the scene now; the switch happens at the end of the frame (at once when called
    // outside a frame). Returns false, leaving the current scene in place, on an asset error.
    bool loadScene(int buildIndex) { return scenes_->loadScene(buildIndex); }
    // A build-list name, or any scene file by name.
    bool loadScene(std::string_view name) { return scenes_->loadScene(name); }
    // Builds the scene over several frames; the switch happens at the end of the frame progress reaches 1.
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex) { return scenes_->loadSceneAsync(buildIndex); }
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name) { return scenes_->loadSceneAsync(name); }
    const SceneInfo& activeScene() const { return scenes_->activeScene(); }
    const std::optional<AssetError>& lastError() const { return scenes_->lastError(); }
    // Called with every content error a load or an instantiation meets after it is logged (one handler;
    // an empty function removes it). The handler runs inside the failed call: it should only take note.
    void setContentErrorHandler(std::function<void(const AssetError&)> f) {
        scenes_->setErrorHandler(std::move(f));
    }
    // Root objects built per frame by asynchronous loads.
    void setAsyncRootsPerFrame(int n) { scenes_->setAsyncRootsPerFrame(n); }

    // ---- frame ----
    void frame(double unscaledDt);
    bool inFrame() const { return inFrame_; }

    // ---- application ----
    void notifyPause(bool paused);
    void notifyFocus(bool focused);
    void notifyQuit();
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Destroys every object, with their notifications.
    void shutdown();

    size_t objectCount() const;
    size_t componentCount() const;
    size_t activeRoutineCount() const { return scheduler_->activeRoutineCount(); }

  private:
    // Internal: reached by objects, components, transforms and the loader through friendship, never by
    // the game.
    friend class Component;
    friend class SceneObject;
    friend class Transform;
    friend class SceneLoader;
    friend class SceneLoading;
    // Brings a built tree into the world: it joins the scene, and its components get awake/onEnable.
    void adopt(Staging& staging, int scene);
    // A kept copy of the template (see keepInstances) with its root, or a new build; null root on an
    // asset error, which is reported.
    SceneObject* buildOrTake(std::string_view resourcePath, std::unique_ptr<Staging>& st);
    std::unique_ptr<SceneObject> newStagedObject(std::string name);
    void objectActivationChanged(SceneObject& o, bool nowActive);
    void componentEnabledChanged(Component& c);
    void componentAttached(Component& c);
    void hierarchyChanged(SceneObject& o);
    Scheduler& scheduler() const { return *scheduler_; }

    struct DelayedDestroy {
        Ref<SceneObject> object;
        Ref<Component> component;
        double due;
    };
    struct FoundObject {
        uint64_t version = 0;   // worldVersion_ when looked up; 0: never
        void* found = nullptr;  // the T*
    };

    void runStarts();
    void runFixedSteps();
    void flushDestroyed();
    // Destroys every root that does not survive scene loads, with the notifications.
    void destroySceneRoots();
    // Something findObjectOfType sees changed: an object joined, left, or changed its activity, or a
    // component came or went.
    void worldChanged() { ++worldVersion_; }
    template <class T>
    T* findFirst(bool includeInactive) const;
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void markDestroyed(SceneObject& o);
    void markDestroyed(Component& c);
    void destroyNow(SceneObject& o);
    void destroyNow(Component& c);
    template <class F>
    void forEachWorldObject(F&& f) const;

    const Registry& registry_;
    std::unique_ptr<AssetStore> assets_;
    Log log_;
    Random random_;
    Time time_;
    Trace trace_;
    std::vector<std::unique_ptr<System>> systems_;
    mutable std::vector<std::pair<bool, void*>> systemCache_;  // by typeKey: looked up, the T* found
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<SceneLoading> scenes_;

    std::vector<std::unique_ptr<SceneObject>> objects_;  // the world, in creation order
    std::vector<Component*> updateList_, fixedList_, lateList_;
    std::vector<Component*> startQueue_, startSnapshot_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<SceneObject*> spareObjectQueue_;
    std::vector<Component*> spareComponentQueue_;
    std::vector<std::unique_ptr<Component>> spareGraveyard_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<DelayedDestroy> dueDestroys_;
    // Lists of the objects an activation change flips, one per nesting level (an awake may show or
    // hide other objects); a deque, so a nested level never moves the lists the outer ones use.
    std::deque<std::vector<SceneObject*>> flipScratch_;
    size_t flipDepth_ = 0;
    uint64_t nextSerial_ = 1;
    bool anyDead_ = false;
    uint64_t worldVersion_ = 1;
    struct TagHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::unordered_map<std::string, FoundObject, TagHash, std::equal_to<>> tagCache_;
    std::unordered_map<std::string, std::vector<std::unique_ptr<Staging>>, TagHash, std::equal_to<>> kept_;
    // The adoption order of the outermost adopt, kept between adoptions (nested ones use their own).
    std::vector<SceneObject*> adoptOrder_;
    int adoptDepth_ = 0;
    mutable std::vector<FoundObject> foundCache_[2];  // by typeKey, [includeInactive]
    bool inFrame_ = false;
    int deferDepth_ = 0;  // > 0 while lifecycle calls run outside a frame: destruction waits for them
    bool quitRequested_ = false;
    struct DeferDestruction;
};

// ---- templates ----

template <class F>
void Runtime::forEachWorldObject(F&& f) const {
    for (auto& o : objects_)
        if (o->registered_ && !o->destroyPending_) f(*o);
}

template <class T>
T* Runtime::system() const {
    const size_t key = typeKey<T>();
    if (key >= systemCache_.size()) systemCache_.resize(key + 1);
    auto& slot = systemCache_[key];
    if (!slot.first) {
        slot.first = true;
        slot.second = nullptr;
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                slot.second = t;
                break;
            }
    }
    return static_cast<T*>(slot.second);
}

template <class T>
T* Runtime::findObjectOfType(bool includeInactive) const {
    // Remembered until the world changes.
    auto& cache = foundCache_[includeInactive ? 1 : 0];
    const size_t key = typeKey<T>();
    if (key >= cache.size()) cache.resize(key + 1);
    FoundObject& f = cache[key];
    if (f.version != worldVersion_) {
        T* t = findFirst<T>(includeInactive);
        f.version = worldVersion_;
        f.found = t;
    }
    return static_cast<T*>(f.found);
}

template <class T>
T* Runtime::findFirst(bool includeInactive) const {
    for (auto& o : objects_) {
        if (!o->registered_ || (!includeInactive && !o->activeInHierarchy_)) continue;
        for (auto& c : o->components_)
            if (auto* t = c->as<T>(); t && !c->dead_) return t;
    }
    return nullptr;
}

template <class T>
void Runtime::findObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    for (auto& o : objects_) {
        if (!o->registered_ || (!includeInactive && !o->activeInHierarchy_)) continue;
        for (auto& c : o->components_)
            if (auto* t = c->as<T>(); t && !c->dead_) out.push_back(t);
    }
}

template <class T>
T* SceneObject::addComponent() {
    const TypeInfo* ti = runtime_->registry().template find<T>();
    return static_cast<T*>(attach(std::unique_ptr<Component>(new T()), ti, callbackFlagsOf<T>()));
}

}  // namespace engine
