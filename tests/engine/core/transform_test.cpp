// Hierarchy and world pose.
#include <gtest/gtest.h>

#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

// Follows one child through a moved parent, a new parent with and without keepWorld, and a refused
// cycle. The steps build on each other, so a changed number shifts the later expectations.
TEST(Transform, WorldPoseFollowsParentsAndReparentingKeepsOrResetsIt) {
    testing_support::TestWorld w;
    Runtime& rt = w.rt();
    SceneObject* base = rt.createObject("base");
    base->transform().setLocalPosition({10, 0, 0});
    base->transform().setLocalEulerAngles({0, 90, 0});  // forward becomes +X
    base->transform().setLocalScale({2, 2, 2});
    SceneObject* arm = rt.createObject("arm", &base->transform());
    arm->transform().setLocalPosition({0, 0, 1});
    // Scale applies first, then rotation, then position: (0, 0, 1) becomes (0, 0, 2), yaw 90 turns
    // it to (2, 0, 0), and the base adds 10.
    expectNear(arm->transform().position(), {12, 0, 0});
    expectNear(arm->transform().forward(), {1, 0, 0});
    expectNear(arm->transform().lossyScale(), {2, 2, 2});

    // Moving the parent moves the child.
    base->transform().setPosition({0, 5, 0});
    expectNear(arm->transform().position(), {2, 5, 0});

    // keepWorld: the world pose stays and the local one is recomputed.
    SceneObject* other = rt.createObject("other");
    other->transform().setPosition({0, 0, -3});
    arm->transform().setParent(&other->transform(), true);
    expectNear(arm->transform().position(), {2, 5, 0});
    // The new parent has no rotation or scale, so the local position is just the difference: (2,
    // 5, 0) minus (0, 0, -3).
    expectNear(arm->transform().localPosition(), {2, 5, 3});
    expectNear(arm->transform().lossyScale(), {2, 2, 2});
    // Without it, the local pose stays.
    arm->transform().setParent(&base->transform(), false);
    expectNear(arm->transform().localPosition(), {2, 5, 3});

    // No cycles.
    EXPECT_FALSE(base->transform().setParent(&arm->transform()));
    // A refused call must leave the old parent in place, here none.
    EXPECT_EQ(base->transform().parent(), nullptr);

    // Going to world space and back must undo the parent's scale and rotation as well as its
    // position.
    expectNear(arm->transform().inverseTransformPoint(arm->transform().transformPoint({1, 2, 3})), {1, 2, 3});
}

TEST(Transform, ActiveInHierarchyFollowsAncestorsAndReparenting) {
    testing_support::TestWorld w;
    Runtime& rt = w.rt();
    SceneObject* off = rt.createObject("off");
    off->setActive(false);
    SceneObject* on = rt.createObject("on");
    SceneObject* kid = rt.createObject("kid", &on->transform());
    EXPECT_TRUE(kid->activeInHierarchy());
    kid->transform().setParent(&off->transform());
    EXPECT_FALSE(kid->activeInHierarchy());
    // An inactive ancestor hides the object without touching its own flag, which is why
    // reactivating the parent is enough to bring it back.
    EXPECT_TRUE(kid->activeSelf());
    off->setActive(true);
    EXPECT_TRUE(kid->activeInHierarchy());
}

TEST(Transform, ChildrenKeepTheirOrderAndFindByPath) {
    testing_support::TestWorld w;
    Runtime& rt = w.rt();
    SceneObject* root = rt.createObject("Canvas");
    // Children are numbered in the order they are created, so B has index 1.
    for (const char* n : {"A", "B", "C"}) rt.createObject(n, &root->transform());
    rt.createObject("Deep", &root->findChild("B")->transform());
    EXPECT_EQ(root->childObject(1)->name(), "B");
    EXPECT_NE(root->findChild("B/Deep"), nullptr);
    // The search from the runtime starts with the root's own name, while findChild takes a path
    // below the object.
    EXPECT_NE(rt.find("Canvas/B/Deep"), nullptr);
    // C moves to the front and the others shift up by one, giving C, A, B.
    root->findChild("C")->transform().setSiblingIndex(0);
    EXPECT_EQ(root->childObject(0)->name(), "C");
    EXPECT_EQ(root->childObject(2)->name(), "B");
}

}  // namespace
