#pragma once
// The running game's runtime, for the game's own statics (singleton lookups and the like) that are called
// without a component at hand. Set once at boot; tests set their own.
#include <string>
#include <typeinfo>

#include "engine/core/runtime.hpp"

class GameContext {
  public:
    static engine::Runtime* runtime() { return runtime_; }
    static void setRuntime(engine::Runtime* rt) { runtime_ = rt; }

    // The first active T in the world, else a new object carrying a T; null without a runtime.
    template <class T>
    static T* findOrCreate() {
        if (!runtime_) return nullptr;
        if (T* found = runtime_->findObjectOfType<T>()) return found;
        engine::SceneObject* o = runtime_->createObject(std::string("[") + typeid(T).name() + "]");
        return o->addComponent<T>();
    }

  private:
    static inline engine::Runtime* runtime_ = nullptr;
};

// The one recorded instance of T and its lookup, shared by the two singleton bases.
template <class T>
struct SingletonSlot {
    static inline engine::Ref<T> _instance;

    // The recorded instance; else the first one in the world; else a new one.
    static T* Instance() {
        if (!_instance) _instance = GameContext::findOrCreate<T>();
        return _instance.get();
    }
    static void resetStatics() { _instance.reset(); }
};
