#pragma once
// Persistent single instance per type: the first one created survives scene loads, later ones destroy
// their own object. `Instance()` finds one in the world or makes a hidden one on first use.
#include "engine/core/runtime.hpp"
#include "state/game_context.hpp"

template <class T>
class SingeltonBase : public engine::Component, public SingletonSlot<T> {
  public:
    using SingletonSlot<T>::_instance;

    // The creation hook; types deriving from this call it first when they override it.
    void awake() override {
        runtime().dontDestroyOnLoad(&object());
        if (_instance && _instance.get() != static_cast<T*>(this)) {
            runtime().destroy(&object());
            return;
        }
        _instance = static_cast<T*>(this);
    }
};
