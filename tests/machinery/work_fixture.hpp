#pragma once
// A game world with a level context that counts tasks, and helpers to place the work templates and a
// kinematic tool (blade, bucket) that moves through them.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "flow/level_manager.hpp"
#include "flow/references.hpp"
#include "tests/support/test_world.hpp"

namespace work_test {

struct WorkWorld {
    testing_support::TestWorld w;
    References* refs = nullptr;
    LevelManager* levels = nullptr;

    explicit WorkWorld(int tasks = 3) {
        w.attachGame();
        engine::SceneObject* ctx = w.rt().createObject("Level");
        refs = ctx->addComponent<References>();
        levels = ctx->addComponent<LevelManager>();
        refs->currentLevel.TaskAmount = tasks;
        refs->currentLevel.TotalTask = tasks;
    }
    engine::Runtime& rt() { return w.rt(); }
    int tasksLeft() const { return refs->currentLevel.TaskAmount; }
    engine::SceneObject* place(const char* tmpl, engine::Vec3 at = engine::Vec3(0.0f)) {
        engine::SceneObject* o = w.rt().instantiate(tmpl, at, engine::Quat(1, 0, 0, 0));
        EXPECT_NE(o, nullptr) << tmpl;
        return o;
    }
    // A kinematic body with a box, tagged, at a position; move it with its transform.
    engine::SceneObject* tool(const char* name, const char* tag, engine::Vec3 at, engine::Vec3 size) {
        engine::SceneObject* o = w.rt().createObject(name);
        o->setTag(tag);
        o->transform().setPosition(at);
        o->addComponent<engine::BoxCollider>()->setSize(size);
        o->addComponent<engine::RigidBody>()->setKinematic(true);
        return o;
    }
    bool logged(std::string_view part) { return w.logs().contains(part); }
};

}  // namespace work_test
