#pragma once
// Scene-local single instance per type: the first one created is recorded; it goes with its scene.
#include "engine/core/runtime.hpp"
#include "state/game_context.hpp"

template <class T>
class SingletonForScripts : public engine::Component, public SingletonSlot<T> {
  public:
    using SingletonSlot<T>::_instance;

    void awake() override {
        if (!_instance) _instance = static_cast<T*>(this);
    }
};
