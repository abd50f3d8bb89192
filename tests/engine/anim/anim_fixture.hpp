#pragma once
// A throwaway assets folder and a headless world with the animation types and a few test receivers.
#include <memory>
#include <string>

#include "engine/anim/animation_controller.hpp"
#include "engine/anim/blend_shape_weights.hpp"
#include "engine/anim/fadeable.hpp"
#include "engine/anim/tween.hpp"
#include "tests/support/test_world.hpp"

namespace anim_test {

// Receives animation events and completion calls.
struct Receiver : engine::Component {
    int pings = 0;
    int dug = 0;
    int lastInt = 0;
    float lastFloat = 0;
    void Ping() { ++pings; }
    void OnDug(int n) {
        ++dug;
        lastInt = n;
    }
    void Weigh(float f) { lastFloat = f; }
};

// Something a fade can drive.
struct Panel : engine::Component, engine::Fadeable {
    float a = 1;
    float alpha() const override { return a; }
    void setAlpha(float v) override { a = v; }
};

inline void registerTestTypes(engine::Registry& r) {
    r.type<Receiver>("AnimReceiver")
        .op("Ping", &Receiver::Ping)
        .op("OnDug", &Receiver::OnDug)
        .op("Weigh", &Receiver::Weigh);
    r.type<Panel>("AnimPanel");
}

struct AnimWorld {
    testing_support::TempDir assets;
    std::unique_ptr<testing_support::TestWorld> world;

    testing_support::TestWorld& w() {
        if (!world) world = std::make_unique<testing_support::TestWorld>(assets.path(), registerTestTypes);
        return *world;
    }
    // Writes templates/<name>.json and instantiates it.
    engine::SceneObject* spawn(const std::string& name, const std::string& json) {
        assets.write("templates/" + name + ".json", json);
        return w().rt().instantiate(name);
    }
    std::string lastLog() {
        auto& l = w().logs().lines();
        return l.empty() ? std::string() : l.back().text;
    }
};

}  // namespace anim_test
