#pragma once
// Scene-local single instance per type: the first one created is recorded; it goes with its scene.
#include "engine/core/runtime.hpp"
#include "flow/game_context.hpp"

template <class T>
class SingletonForScripts : public engine::Component {
public:
    static inline engine::Ref<T> _instance;

    static T* Instance() {
        if (!_instance) _instance = GameContext::findOrCreate<T>();
        return _instance.get();
    }

    void awake() override {
        if (!_instance) _instance = static_cast<T*>(this);
    }

    static void resetStatics() { _instance.reset(); }
};
