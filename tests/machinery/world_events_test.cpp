// World events the vehicle sets off: held objects that drop when it arrives, an effect that runs while
// it is inside, a ride on an animation, explosives and walls it runs into, and level keys handed to the
// level context.
#include <gtest/gtest.h>

#include "engine/anim/animation_controller.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/effects.hpp"
#include "machinery/auto_animate.hpp"
#include "machinery/collision_system.hpp"
#include "machinery/event_trigger_controller.hpp"
#include "machinery/register_this.hpp"
#include "tests/machinery/work_fixture.hpp"

namespace {

using work_test::WorkWorld;

// A drop zone: a trigger volume with two bodies under it (one nested), built inactive so the fields are
// set before its creation runs.
struct DropZone {
    engine::SceneObject* zone = nullptr;
    engine::SceneObject* rock = nullptr;
    engine::SceneObject* boulder = nullptr;
    EventTriggerController* etc = nullptr;
    engine::AudioSource* sound = nullptr;

    // The parent flag decides whether the controller gets its Parent field, which is what makes it
    // hold anything.
    DropZone(engine::Runtime& rt, bool withParent) {
        zone = rt.createObject("RockFall");
        zone->setActive(false);
        auto* box = zone->addComponent<engine::BoxCollider>();
        box->setSize({4, 3, 4});
        box->setTrigger(true);
        sound = zone->addComponent<engine::AudioSource>();
        sound->clip = engine::AudioClipRef("hit");
        sound->playOnAwake = false;
        // At x = 8 both bodies are well outside the 4 m wide trigger, so their fall does not pass
        // through it.
        rock = body(rt, "Rock", &zone->transform(), {8, 5, 0});
        engine::SceneObject* ledge = rt.createObject("Ledge", &zone->transform());
        boulder = body(rt, "Boulder", &ledge->transform(), {8, 6, 2});
        etc = zone->addComponent<EventTriggerController>();
        // Rock does not sit under Ledge, yet the first test expects both bodies to be held, so the
        // held set is not limited to Parent's own children.
        if (withParent) etc->Parent = ledge;
        etc->sound = sound;
        // Activation comes last because the controller collects its items on creation and needs
        // Parent by then.
        zone->setActive(true);
    }
    static engine::SceneObject* body(engine::Runtime& rt, const char* name, engine::Transform* parent,
                                     engine::Vec3 at) {
        engine::SceneObject* o = rt.createObject(name, parent);
        o->transform().setPosition(at);
        o->addComponent<engine::BoxCollider>()->setSize({1, 1, 1});
        // Left dynamic, so a kinematic body in the tests is the controller's doing.
        o->addComponent<engine::RigidBody>();
        return o;
    }
};

TEST(EventTriggerController, HeldObjectsDropFromRestWhenThePlayerDrivesIn) {
    WorkWorld ww;
    DropZone z(ww.rt(), true);
    ASSERT_EQ(z.etc->items().size(), 2u);
    for (engine::SceneObject* o : {z.rock, z.boulder}) {
        EXPECT_FALSE(o->activeSelf()) << o->name();
        EXPECT_TRUE(o->getComponent<engine::RigidBody>()->isKinematic()) << o->name();
    }
    // A machine that is not the player's passes through without effect.
    engine::SceneObject* other = ww.tool("Other", "Untagged", {0, 1, -8}, {2, 1, 2});
    // Tools are kinematic and are moved by their transform; this jump from z = -8 to the origin
    // puts the box inside the trigger, which reaches 2 m from its centre along z.
    other->transform().setPosition({0, 1, 0});
    ww.w.frames(3, 0.02);
    EXPECT_FALSE(z.rock->activeSelf());
    EXPECT_FALSE(z.sound->isPlaying());
    engine::SceneObject* dozer = ww.tool("Dozer", "Player", {0, 1, -8}, {2, 1, 2});
    // Two frames outside the zone first, so that the move below is a real entry seen by the
    // physics step.
    ww.w.frames(2, 0.02);
    dozer->transform().setPosition({0, 1, 0});
    ww.w.frames(2, 0.02);
    EXPECT_TRUE(z.sound->isPlaying());
    for (engine::SceneObject* o : {z.rock, z.boulder}) {
        EXPECT_TRUE(o->activeSelf()) << o->name();
        EXPECT_FALSE(o->getComponent<engine::RigidBody>()->isKinematic()) << o->name();
    }
    // Half a second of free fall gives nearly 5 m/s, so the limit of 1 m/s below leaves plenty of
    // room.
    ww.w.run(0.5, 0.02);
    auto* rb = z.rock->getComponent<engine::RigidBody>();
    EXPECT_LT(rb->velocity().y, -1.0f) << "it falls";
    EXPECT_LT(z.rock->transform().position().y, 5.0f);
    // Each entry fires: a second one sets the falling objects back to rest.
    z.etc->onTriggerEnter(*dozer->getComponent<engine::BoxCollider>());
    // Read straight after the call with no step between, so gravity has had no time to build up
    // speed again.
    EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 1e-4f);
}

TEST(EventTriggerController, WithoutAParentNothingIsHeldAndNothingHappens) {
    WorkWorld ww;
    DropZone z(ww.rt(), false);
    EXPECT_TRUE(z.etc->items().empty());
    EXPECT_TRUE(z.rock->activeSelf());
    EXPECT_FALSE(z.rock->getComponent<engine::RigidBody>()->isKinematic());
    engine::SceneObject* dozer = ww.tool("Dozer", "Player", {0, 1, 0}, {2, 1, 2});
    // The handler is called directly, so the silence that follows comes from the missing Parent
    // and not from a missed overlap.
    z.etc->onTriggerEnter(*dozer->getComponent<engine::BoxCollider>());
    EXPECT_FALSE(z.sound->isPlaying());
}

// The effect runs while any collider of the player is inside: the first to leave does not stop it.
TEST(EventTriggerParticalSystem, PlaysWhileThePlayerIsInsideAndStopsWhenTheLastColliderLeaves) {
    WorkWorld ww;
    engine::SceneObject* zone = ww.rt().createObject("DustZone");
    auto* dust = ww.rt().createObject("Dust", &zone->transform())->addComponent<engine::ParticleSystem>();
    auto* etp = zone->addComponent<EventTriggerParticalSystem>();
    etp->system = dust;
    EXPECT_TRUE(dust->isPlaying()) << "plays on creation by itself";
    // The first frame stops the effect, which had started along with its own creation.
    ww.w.step(0.02);
    EXPECT_FALSE(dust->isPlaying()) << "stopped until the player comes";
    engine::SceneObject* dozer = ww.tool("Dozer", "Player", {0, 1, 0}, {2, 1, 2});
    engine::SceneObject* blade = ww.rt().createObject("Blade", &dozer->transform());
    // A second collider with the player's tag, so that one machine can enter and leave in two
    // parts.
    blade->setTag("Player");
    auto* bladeBox = blade->addComponent<engine::BoxCollider>();
    auto* bodyBox = dozer->getComponent<engine::BoxCollider>();
    auto* stranger =
        ww.tool("Stranger", "Untagged", {5, 1, 0}, {1, 1, 1})->getComponent<engine::BoxCollider>();
    // The zone has no collider of its own, so these direct calls are its only events and their
    // order is fixed.
    etp->onTriggerEnter(*stranger);
    EXPECT_FALSE(dust->isPlaying());
    // The count goes 1 for the body, 2 for the blade, back to 1 when the blade leaves, and the
    // effect stops only at 0. The stranger changes nothing on its way in or out.
    etp->onTriggerEnter(*bodyBox);
    etp->onTriggerEnter(*bladeBox);
    EXPECT_TRUE(dust->isPlaying());
    etp->onTriggerExit(*bladeBox);
    EXPECT_TRUE(dust->isPlaying()) << "the body is still inside";
    etp->onTriggerExit(*stranger);
    EXPECT_TRUE(dust->isPlaying());
    etp->onTriggerExit(*bodyBox);
    EXPECT_FALSE(dust->isPlaying());
    etp->onTriggerExit(*bodyBox);  // an unmatched exit does not upset the count
    // If the extra exit had taken the count to -1, this entry would only bring it back to 0 and
    // the effect would stay off.
    etp->onTriggerEnter(*bodyBox);
    EXPECT_TRUE(dust->isPlaying());
}

TEST(AutoAnimate, TheVehicleRidesTheAnimationFromTheMomentItEnters) {
    WorkWorld ww;
    engine::SceneObject* point = ww.rt().createObject("LiftPoint");
    auto* anim = point->addComponent<engine::AnimationController>();
    engine::AnimState ride;
    ride.name = "Ride";
    ride.length = 1;
    engine::AnimCurve up;
    // One second of ride lifts the point from height 0 to 10.
    up.keys = {{0, {{0, 0, 0}}}, {1, {{0, 10, 0}}}};
    ride.curves.push_back(up);
    anim->layers.push_back({"Base", 1, "", {ride}, {}});
    // The animation waits switched off; getting on is what enables it.
    anim->setEnabled(false);
    engine::SceneObject* zone = ww.rt().createObject("Lift");
    auto* aa = zone->addComponent<AutoAnimate>();
    engine::SceneObject* dozer = ww.tool("Dozer", "Player", {3, 0, 0}, {2, 1, 2});
    // Made dynamic again, so that the later kinematic check shows the change made by AutoAnimate.
    dozer->getComponent<engine::RigidBody>()->setKinematic(false);
    engine::SceneObject* blade = ww.rt().createObject("Blade", &dozer->transform());
    blade->setTag("Player");
    auto* bladeBox = blade->addComponent<engine::BoxCollider>();

    // Without a point the call logs a message and returns before it touches the vehicle's parent.
    aa->onTriggerEnter(*bladeBox);  // no point to ride on
    EXPECT_TRUE(ww.logged("AutoAnimate on Lift: no AnimationPoint"));
    EXPECT_EQ(dozer->transform().parent(), nullptr);

    aa->AnimationPoint = point;
    aa->onTriggerEnter(*bladeBox);
    EXPECT_EQ(aa->carried(), dozer) << "the vehicle's root rides, not the blade";
    EXPECT_EQ(dozer->transform().parent(), &point->transform());
    EXPECT_TRUE(anim->enabled());
    EXPECT_TRUE(dozer->getComponent<engine::RigidBody>()->isKinematic());
    // The point is at the origin and the dozer at x = 3: it is attached with its offset kept, not
    // pulled onto the point.
    EXPECT_NEAR(dozer->transform().position().x, 3, 1e-4f) << "it keeps its place as it gets on";
    // 1.1 s runs just past the one-second ride; the dozer got on at height 0, so it ends at 10.
    ww.w.run(1.1, 0.02);
    EXPECT_NEAR(dozer->transform().position().y, 10, 1e-3f) << "carried to the end of the ride";
}

// The yard's turntable: a machine that drives onto it is turned half round with the deck.
TEST(AutoAnimate, TheYardTurntableTurnsTheMachineOnItHalfRound) {
    WorkWorld ww;
    engine::SceneObject* level = ww.place("levels/level00");
    ASSERT_TRUE(level);
    engine::SceneObject* deck = level->findChild("Turntable/Deck");
    ASSERT_TRUE(deck);
    auto* anim = deck->getComponent<engine::AnimationController>();
    ASSERT_TRUE(anim);
    // One frame lets the level's own components start before the deck is checked for being still.
    ww.w.step();
    EXPECT_FALSE(anim->enabled()) << "still until a machine drives on";
    // Taken before the ride, as the fixed point the machine's final position is compared with.
    const engine::Vec3 centre = deck->transform().position();
    // place() gives no rotation, so the forklift starts out facing +Z and half a turn leaves it
    // facing -Z.
    engine::SceneObject* fork = ww.place("vehicles/forklift", centre + engine::Vec3(0, 0.3f, 0));
    ww.w.run(0.1, 0.02);
    EXPECT_EQ(fork->transform().parent(), &deck->transform());
    EXPECT_TRUE(anim->enabled());
    // Long enough for the deck to finish its half turn. A machine at the centre turns without
    // moving sideways, hence the small position tolerance.
    ww.w.run(6.5, 0.02);
    EXPECT_NEAR(glm::dot(fork->transform().forward(), engine::Vec3(0, 0, -1)), 1, 1e-3f) << "facing back";
    EXPECT_NEAR(glm::length(fork->transform().position() - centre - engine::Vec3(0, 0.3f, 0)), 0, 0.05f)
        << "turned on the spot, at the deck's centre";
}

// Two colliders of the truck touch the same charge in one step, then a second charge: one blast.
TEST(CollisionSystem, AnExplosiveBlowsOnceAndIsRemovedLater) {
    WorkWorld ww;
    engine::SceneObject* truck = ww.tool("Truck", "Vehicle", {0, 1, 0}, {2, 1, 4});
    auto* cs = truck->addComponent<CollisionSystem>();
    cs->ExplosionEffect = engine::TemplatePath{"effects/explosion"};
    engine::SceneObject* charge = ww.place("site/blast_charge", {0, 0, 3});
    engine::SceneObject* second = ww.place("site/blast_charge", {4, 0, 3});
    ASSERT_TRUE(charge && second);
    // The contacts are built by hand, so two hits on the same charge can arrive with no physics
    // step between them.
    auto* chargeBox = charge->getComponent<engine::BoxCollider>();
    engine::Collision hit;
    hit.collider = chargeBox;
    // Counted before the blast: the explosion is added as a child, so parts + 1 means exactly one
    // blast and an unchanged count means none.
    const size_t parts = charge->transform().childCount();
    cs->onCollisionEnter(hit);
    cs->onCollisionEnter(hit);
    hit.collider = second->getComponent<engine::BoxCollider>();
    // The truck remembers that it has blasted, so even a different charge is ignored from here on.
    cs->onCollisionEnter(hit);
    EXPECT_TRUE(cs->blasted());
    EXPECT_EQ(cs->blown(), charge);
    ASSERT_EQ(charge->transform().childCount(), parts + 1) << "one explosion, under the charge";
    engine::SceneObject* boom = charge->findChild("Explosion");
    ASSERT_TRUE(boom);
    EXPECT_NEAR(glm::length(boom->transform().position() - charge->transform().position()), 0, 1e-4f);
    EXPECT_EQ(second->transform().childCount(), parts) << "the second charge stays quiet";
    // Still present at 7.5 s and gone by 8.5 s, so the removal falls between the two.
    ww.w.run(7.5, 0.05);
    EXPECT_TRUE(charge->activeSelf()) << "still there while the effect plays";
    ww.w.run(1.0, 0.05);
    // Both charges come from one template and share this name, so the lookup has to land on the
    // one that is left.
    EXPECT_EQ(ww.rt().find("BlastCharge"), second) << "the blown charge is gone, the other stays";
}

// A real hit through the physics step: the truck's body lands on the charge.
TEST(CollisionSystem, ACollisionOfTheBodyWithAnExplosiveSetsItOff) {
    WorkWorld ww;
    engine::SceneObject* charge = ww.place("site/blast_charge", {0, 0, 0});
    engine::SceneObject* truck = ww.rt().createObject("Truck");
    truck->setTag("Vehicle");
    truck->transform().setPosition({0, 2, 0});
    truck->addComponent<engine::BoxCollider>()->setSize({2, 1, 2});
    // A dynamic body, unlike the kinematic tool in the test above, so it falls onto the charge and
    // the contact comes from the simulation.
    truck->addComponent<engine::RigidBody>();
    auto* cs = truck->addComponent<CollisionSystem>();
    cs->ExplosionEffect = engine::TemplatePath{"effects/explosion"};
    // One second of free fall would cover nearly 5 m, far more than the drop from y = 2, and it
    // ends long before the charge is removed.
    ww.w.run(1.0, 0.02);
    EXPECT_TRUE(cs->blasted());
    EXPECT_EQ(cs->blown(), charge);
    EXPECT_TRUE(charge->findChild("Explosion"));
}

TEST(CollisionSystem, AWallShowsItsHitEffectAndAnEmptyWallIsLeftAlone) {
    WorkWorld ww;
    engine::SceneObject* truck = ww.tool("Truck", "Vehicle", {0, 1, 0}, {2, 1, 4});
    auto* cs = truck->addComponent<CollisionSystem>();
    engine::SceneObject* wall = ww.rt().createObject("Wall");
    wall->setTag("walls");
    auto* wallBox = wall->addComponent<engine::BoxCollider>();
    wall->addComponent<walleffectPlayerhit>();
    engine::SceneObject* cracks = ww.rt().createObject("Cracks", &wall->transform());
    // Both children start hidden, so it shows which of them the hit brings up.
    cracks->setActive(false);
    engine::SceneObject* later = ww.rt().createObject("Later", &wall->transform());
    later->setActive(false);
    // It has the tag and the component but no children, so the handler finds nothing to activate.
    engine::SceneObject* bare = ww.rt().createObject("Bare");
    bare->setTag("walls");
    auto* bareBox = bare->addComponent<engine::BoxCollider>();
    bare->addComponent<walleffectPlayerhit>();
    engine::Collision hit;
    hit.collider = wallBox;
    cs->onCollisionEnter(hit);
    EXPECT_TRUE(cracks->activeSelf());
    EXPECT_FALSE(later->activeSelf()) << "only the first child";
    hit.collider = bareBox;
    cs->onCollisionEnter(hit);  // nothing to show, nothing breaks
    // Hitting walls does not use up the truck's one blast.
    EXPECT_FALSE(cs->blasted());
}

TEST(RegisterThis, TheKeysHideAndJoinTheLevelContextOrStayWithoutOne) {
    {
        // The inner block ends this world before the next one is built, so the second half starts
        // without its level context.
        WorkWorld ww;
        engine::SceneObject* keys = ww.rt().createObject("CraneKeys");
        keys->addComponent<RegisterThis>();
        // Registration happens on the first frame: the keys object is handed to the level context
        // and hidden until the controls return.
        ww.w.step();
        EXPECT_FALSE(keys->activeSelf());
        EXPECT_EQ(ww.refs->ActionKeysController.get(), keys);
        ww.refs->Pause(false);  // the controls come back, and the keys with them
        EXPECT_TRUE(keys->activeSelf());
    }
    // A plain world with no References component: the keys cannot be handed over, so they stay
    // visible and a message is logged.
    testing_support::TestWorld w;
    engine::SceneObject* keys = w.rt().createObject("CraneKeys");
    keys->addComponent<RegisterThis>();
    w.step();
    EXPECT_TRUE(keys->activeSelf());
    EXPECT_TRUE(w.logs().contains("RegisterThis on CraneKeys: no level context"));
}

}  // namespace
