/*
 * Runs two singleton bases against a live runtime: one keeps its first instance across scene loads
 * and removes duplicates, the other ends with its scene. Both hold their instance in statics,
 * which outlive a test, so the fixture clears them before and after each test. It also points
 * GameContext at the test world's runtime before either type is used.
 */
#include <gtest/gtest.h>

#include "state/game_context.hpp"
#include "state/singelton_base.hpp"
#include "state/singleton_for_scripts.hpp"
#include "tests/support/test_world.hpp"

namespace {

struct Solo : SingeltonBase<Solo> {};
struct Local : SingletonForScripts<Local> {};

struct Singletons : ::testing::Test {
    testing_support::TestWorld w;
    void SetUp() override {
        GameContext::setRuntime(&w.rt());
        Solo::resetStatics();
        Local::resetStatics();
    }
    void TearDown() override {
        Solo::resetStatics();
        Local::resetStatics();
        // TearDown runs before w is destroyed, so GameContext lets go of the runtime while it
        // still exists.
        GameContext::setRuntime(nullptr);
    }
};

TEST_F(Singletons, PersistentBaseKeepsTheFirstAndSurvivesLoads) {
    ASSERT_TRUE(w.rt().loadBuildList());
    ASSERT_TRUE(w.rt().loadScene(0));
    auto* a = w.rt().createObject("A")->addComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), a);
    engine::Ref<engine::SceneObject> second = w.rt().createObject("B");
    second->addComponent<Solo>();
    w.step();
    EXPECT_FALSE(second);  // the duplicate destroyed its own object
    ASSERT_TRUE(w.rt().loadScene(2));
    w.step();
    EXPECT_EQ(Solo::Instance(), a);
    EXPECT_TRUE(a->object().persistent());
}

TEST_F(Singletons, InstanceMakesOneWhenNoneExists) {
    Solo* made = Solo::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Solo::Instance(), made);
    EXPECT_EQ(w.rt().findObjectOfType<Solo>(), made);
}

TEST_F(Singletons, SceneLocalBaseGoesWithItsScene) {
    ASSERT_TRUE(w.rt().loadBuildList());
    ASSERT_TRUE(w.rt().loadScene(0));
    auto* first = w.rt().createObject("A")->addComponent<Local>();
    auto* second = w.rt().createObject("B")->addComponent<Local>();
    EXPECT_EQ(Local::Instance(), first);
    EXPECT_TRUE(second->alive());  // destroys nothing
    ASSERT_TRUE(w.rt().loadScene(2));
    // The field is read directly because Instance() makes an object when there is none, which
    // would hide that the load ended the old one.
    EXPECT_FALSE(Local::_instance);
    Local* fresh = Local::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first);
}

}  // namespace
