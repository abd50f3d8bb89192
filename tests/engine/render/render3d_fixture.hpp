#pragma once
// A headless world with the scene renderer on the null backend, as the program builds it.
#include <gtest/gtest.h>

#include "engine/render/render_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/scene_renderer.hpp"
#include "tests/support/test_world.hpp"

namespace render3d_test {

struct SceneWorld {
    explicit SceneWorld(std::string assets = testing_support::realAssets()) : world(std::move(assets)) {
        world.attachGame();
        render = world.rt().system<engine::RenderSystem>();
        render->setScreenSize(640, 360);
        scene = world.rt().system<engine::SceneRenderer>();  // the game world carries one
    }
    engine::NullBackend& backend() { return static_cast<engine::NullBackend&>(render->backend()); }
    engine::Runtime& rt() { return world.rt(); }

    testing_support::TestWorld world;
    engine::RenderSystem* render = nullptr;
    engine::SceneRenderer* scene = nullptr;
};

}  // namespace render3d_test
