// Remembered lookups: systems by type, the first object of a type and the first object with a tag, and
// when they must look again.
#include <gtest/gtest.h>

#include "tests/support/test_world.hpp"

using namespace engine;
using testing_support::TestWorld;

namespace {

struct Beacon : Component {};
struct OtherThing : Component {};

// A component type, one derived from it, and an interface some of them also have.
struct Switchable {
    virtual ~Switchable() = default;
};
struct Signal : Component, Switchable {};
struct Lamp : Signal {};
struct Loose : Component, Switchable {};  // never registered: no type record to keep answers with

struct CountingSystem : System {};
struct DerivedSystem : CountingSystem {};

struct Lookup : ::testing::Test {
    TestWorld w{testing_support::realAssets(), [](Registry& r) {
                    r.type<Beacon>("LookupBeacon");
                    r.type<OtherThing>("LookupOther");
                    r.type<Signal>("LookupSignal");
                    r.type<Lamp>("LookupLamp");
                }};
    Runtime& rt() { return w.rt(); }
};

TEST_F(Lookup, FirstObjectOfTypeFollowsEveryChangeOfTheWorld) {
    Runtime& r = rt();
    EXPECT_EQ(r.findObjectOfType<Beacon>(), nullptr);  // remembered as absent

    SceneObject* early = r.createObject("early");
    SceneObject* late = r.createObject("late");
    auto* onLate = late->addComponent<Beacon>();
    EXPECT_EQ(r.findObjectOfType<Beacon>(), onLate);  // a component came

    auto* onEarly = early->addComponent<Beacon>();
    EXPECT_EQ(r.findObjectOfType<Beacon>(), onEarly);  // creation order: the earlier object wins

    early->setActive(false);
    EXPECT_EQ(r.findObjectOfType<Beacon>(), onLate);       // went inactive
    EXPECT_EQ(r.findObjectOfType<Beacon>(true), onEarly);  // still there for includeInactive
    early->setActive(true);
    EXPECT_EQ(r.findObjectOfType<Beacon>(), onEarly);

    r.destroy(onEarly);
    EXPECT_EQ(r.findObjectOfType<Beacon>(), onLate);  // a component went
    r.destroy(late);
    EXPECT_EQ(r.findObjectOfType<Beacon>(), nullptr);  // its object went

    SceneObject* parent = r.createObject("parent");
    SceneObject* child = r.createObject("child", &parent->transform());
    auto* deep = child->addComponent<Beacon>();
    parent->setActive(false);
    EXPECT_EQ(r.findObjectOfType<Beacon>(), nullptr);  // inactive through its parent
    parent->setActive(true);
    EXPECT_EQ(r.findObjectOfType<Beacon>(), deep);
    // Another type's entry is its own.
    EXPECT_EQ(r.findObjectOfType<OtherThing>(), nullptr);
    auto* other = r.createObject("other")->addComponent<OtherThing>();
    EXPECT_EQ(r.findObjectOfType<OtherThing>(), other);
    EXPECT_EQ(r.findObjectOfType<Beacon>(), deep);
}

TEST_F(Lookup, FirstObjectWithATagFollowsTagsActivityAndDestruction) {
    Runtime& r = rt();
    EXPECT_EQ(r.findWithTag("Player"), nullptr);  // remembered as absent
    SceneObject* early = r.createObject("early");
    SceneObject* late = r.createObject("late");
    late->setTag("Player");
    EXPECT_EQ(r.findWithTag("Player"), late);  // a tag was given
    early->setTag("Player");
    EXPECT_EQ(r.findWithTag("Player"), early);  // creation order: the earlier object wins
    early->setActive(false);
    EXPECT_EQ(r.findWithTag("Player"), late);
    early->setActive(true);
    early->setTag("Vehicle");
    EXPECT_EQ(r.findWithTag("Player"), late);  // a tag was taken away
    EXPECT_EQ(r.findWithTag("Vehicle"), early);

    // Destroyed in the frame, gone from lookups at once, before it is freed.
    r.destroy(late);
    EXPECT_EQ(r.findWithTag("Player"), nullptr);
    r.frame(1.0 / 60.0);
    EXPECT_EQ(r.findWithTag("Player"), nullptr);
    SceneObject* spawned = r.createObject("spawned");
    spawned->setTag("Player");
    EXPECT_EQ(r.findWithTag("Player"), spawned);
}

TEST_F(Lookup, SystemsAreLookedUpAgainWhenOneIsAdded) {
    Runtime& r = rt();
    EXPECT_EQ(r.system<CountingSystem>(), nullptr);  // remembered as absent
    auto* derived = r.addSystem(std::make_unique<DerivedSystem>());
    EXPECT_EQ(r.system<CountingSystem>(), derived);  // found through its base
    EXPECT_EQ(r.system<DerivedSystem>(), derived);
    r.addSystem(std::make_unique<CountingSystem>());
    EXPECT_EQ(r.system<CountingSystem>(), derived);  // still the first added
    EXPECT_NE(r.system<Input>(), nullptr);
}

// A component is found as its own type, as the types it derives from and as its interfaces, and as
// nothing else, whether the answer is worked out or already kept with its type.
TEST_F(Lookup, ComponentsAreFoundAsEveryTypeTheyAreAndNoOther) {
    Runtime& r = rt();
    SceneObject* post = r.createObject("post");
    auto* beacon = post->addComponent<Beacon>();
    auto* lamp = post->addComponent<Lamp>();
    SceneObject* box = r.createObject("box");
    auto* signal = box->addComponent<Signal>();
    auto* loose = box->addComponent<Loose>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(post->getComponent<Beacon>(), beacon);
        EXPECT_EQ(post->getComponent<Lamp>(), lamp);
        EXPECT_EQ(post->getComponent<Signal>(), lamp);      // through its base
        EXPECT_EQ(post->getComponent<Switchable>(), lamp);  // through its interface
        EXPECT_EQ(post->getComponent<OtherThing>(), nullptr);
        EXPECT_EQ(box->getComponent<Lamp>(), nullptr);  // a signal is not a lamp
        EXPECT_EQ(box->getComponent<Signal>(), signal);
        EXPECT_EQ(box->getComponent<Beacon>(), nullptr);
        std::vector<Switchable*> all;
        box->getComponents(all);
        EXPECT_EQ(all, (std::vector<Switchable*>{signal, loose}));
        std::vector<Component*> every;
        post->getComponents(every);
        EXPECT_EQ(every.size(), 2u);
    }
    r.destroy(lamp);
    EXPECT_EQ(post->getComponent<Signal>(), nullptr);  // gone, though its answer is kept
}

}  // namespace
