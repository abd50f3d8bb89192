// The machines' effects: dust and trails above walking pace on the ground, brake and reversing lamps,
// the engine loop's pitch against speed, the belt scroll, effect sizes and self-removing effects.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/render/effects.hpp"
#include "engine/render/scene_renderer.hpp"
#include "flow/references.hpp"
#include "machinery/heavy_vehical_partical_system.hpp"
#include "machinery/jeep_sound_system.hpp"
#include "machinery/vehicle_effects.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::SceneObject;
using engine::Vec3;

// A machine hovering 1 m over tagged ground (or none), moving at a set velocity without gravity.
struct Rig {
    testing_support::TestWorld w;
    SceneObject* machine = nullptr;
    engine::RigidBody* body = nullptr;

    explicit Rig(bool ground = true) {
        w.attachGame();
        if (ground) {
            SceneObject* g = w.rt().createObject("Ground");
            g->setTag("ground");
            // Half of the slab's 1 m height lies below this centre, so its top is at y = 0 and the
            // machine's origin at y = 1 is 1 m above it.
            g->transform().setPosition({0, -0.5f, 0});
            g->addComponent<engine::BoxCollider>()->setSize({400, 1, 400});
        }
        machine = w.rt().createObject("Machine");
        machine->transform().setPosition({0, 1, 0});
        machine->addComponent<engine::BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
        body = machine->addComponent<engine::RigidBody>();
        // With gravity and drag off, nothing but the velocity set by drive() moves the machine, so
        // it keeps its height and its 0.5 m box never reaches the slab.
        body->setUseGravity(false);
        body->setDrag(0);
    }
    // Frames at a held velocity (metres a second, world axes).
    void drive(Vec3 v, int frames = 10) {
        // The velocity is set again before each step, so a change made to it during one frame does
        // not carry into the next.
        for (int i = 0; i < frames; ++i) {
            body->setVelocity(v);
            w.step();
        }
    }
};

// SetUp wires the emitter, trail and lamps into the component but runs no frame, so a test can
// still change fields before the first update reads them.
struct Effects : ::testing::Test {
    Rig rig;
    HeavyVehicalParticalSystem* fx = nullptr;
    engine::ParticleSystem* dust = nullptr;
    engine::TrailRenderer* trail = nullptr;
    engine::LensFlare* brake = nullptr;
    engine::LensFlare* reverse = nullptr;
    // Stays null until the brake lamp test creates a wheel; the other tests run with no wheels at
    // all.
    engine::WheelCollider* wheel = nullptr;

    void SetUp() override {
        SceneObject* d = rig.w.rt().createObject("Dust", &rig.machine->transform());
        dust = d->addComponent<engine::ParticleSystem>();
        dust->stop(true);  // it started on creation
        trail = rig.w.rt()
                    .createObject("Trail", &rig.machine->transform())
                    ->addComponent<engine::TrailRenderer>();
        brake =
            rig.w.rt().createObject("Brake", &rig.machine->transform())->addComponent<engine::LensFlare>();
        reverse =
            rig.w.rt().createObject("Reverse", &rig.machine->transform())->addComponent<engine::LensFlare>();
        // 0.33 differs from the values the lamp tests expect after an update (0.7, 0.1 and 0), so
        // a lamp that still reads 0.33 was not written to.
        brake->brightness = reverse->brightness = 0.33f;
        fx = rig.machine->addComponent<HeavyVehicalParticalSystem>();
        fx->Body = rig.body;
        fx->DustEmitter = {dust};
        fx->Trail = {trail};
        fx->BackLights = {brake};
        fx->MovingBackLights = {reverse};
    }
};

TEST_F(Effects, DustAndTrailsRunOnlyAboveTwoMetresASecond) {
    struct Case {
        float speed;
        bool dusty;
    } cases[] = {{1.5f, false}, {3.0f, true}, {2.0f, false}, {2.5f, true}, {1.0f, false}, {0.0f, false}};
    // State carries over from case to case, so the order matters: 2.0 comes straight after 3.0,
    // when the emitters are running, and shows that exactly 2 m/s already stops them.
    for (const Case& c : cases) {
        rig.drive({c.speed, 0, 0});
        EXPECT_EQ(dust->isEmitting(), c.dusty) << c.speed << " m/s";
        EXPECT_EQ(trail->emitting, c.dusty) << c.speed << " m/s";
    }
}

TEST(EffectsOffGround, FastWithoutGroundBelowKeepsTheEmittersAsTheyAre) {
    // A bare Rig instead of the Effects fixture, whose rig has ground under it.
    Rig rig(false);
    auto* dust =
        rig.w.rt().createObject("Dust", &rig.machine->transform())->addComponent<engine::ParticleSystem>();
    dust->stop(true);  // it started on creation
    auto* fx = rig.machine->addComponent<HeavyVehicalParticalSystem>();
    fx->Body = rig.body;
    fx->DustEmitter = {dust};
    rig.drive({6, 0, 0});
    EXPECT_FALSE(dust->isEmitting()) << "no ground within 5 m: nothing starts";
    // Started by hand to show that missing ground blocks only the start: at 6 m/s the dust stays
    // on, while slowing to 1 m/s stops it even with no ground below.
    dust->play();
    rig.drive({6, 0, 0});
    EXPECT_TRUE(dust->isEmitting()) << "and nothing stops while fast";
    rig.drive({1, 0, 0});
    EXPECT_FALSE(dust->isEmitting());
}

TEST_F(Effects, BrakeLampsDimButNeverDarkAndReverseLampsWhenBackingUp) {
    wheel =
        rig.w.rt().createObject("Wheel", &rig.machine->transform())->addComponent<engine::WheelCollider>();
    fx->Wheels = {wheel};
    // The lit level for both kinds of lamp: braking takes the brake lamp to 0.7 and backing up
    // takes the reversing lamp there too.
    fx->MaxBrightNess = 0.7f;
    wheel->brakeTorque = 500;
    rig.drive({0, 0, -3}, 3);  // backing up along -Z, the machine's back
    EXPECT_FLOAT_EQ(brake->brightness, 0.7f);
    EXPECT_FLOAT_EQ(reverse->brightness, 0.7f);
    // With the torque gone the brake lamp falls to 0.1, while the reversing lamp goes fully dark
    // once the machine drives forwards.
    wheel->brakeTorque = 0;
    rig.drive({0, 0, 3}, 3);
    EXPECT_FLOAT_EQ(brake->brightness, 0.1f);
    EXPECT_FLOAT_EQ(reverse->brightness, 0.0f);
    rig.drive({0, 0, -0.4f}, 3);  // creeping back is not reversing
    EXPECT_FLOAT_EQ(reverse->brightness, 0.0f);
}

TEST_F(Effects, WithoutBackLampsTheReversingLampsAreLeftAlone) {
    // The reversing lamp is still listed in MovingBackLights and 4 m/s backwards is faster than
    // the 3 m/s that lights it above, so only the empty BackLights list can keep it at 0.33.
    fx->BackLights.clear();
    rig.drive({0, 0, -4}, 3);
    EXPECT_FLOAT_EQ(reverse->brightness, 0.33f);
}

// The sound component shares its object with one source and is handed the two child sources
// through its fields; the tests then read pitch, mute and play state from the sources themselves.
struct Engine : ::testing::Test {
    Rig rig;
    JeepSoundSystem* jss = nullptr;
    engine::AudioSource *own = nullptr, *loop = nullptr, *mud = nullptr;
    void SetUp() override {
        SceneObject* car = rig.w.rt().createObject("Sound", &rig.machine->transform());
        own = car->addComponent<engine::AudioSource>();
        loop = rig.w.rt().createObject("Loop", &car->transform())->addComponent<engine::AudioSource>();
        mud = rig.w.rt().createObject("Mud", &car->transform())->addComponent<engine::AudioSource>();
        for (auto* s : {own, loop, mud}) {
            s->clip = engine::AudioClipRef("tone");
            // 44100 samples in one channel at 44100 Hz make a one-second tone, built in memory;
            // looping keeps it playing through longer runs.
            s->clip.clip =
                std::make_shared<engine::AudioClip>("tone", 44100, 1, std::vector<float>(44100, 0.1f));
            s->loop = true;
            s->playOnAwake = false;
            // Muted beforehand so that the unmuting on the first frame can be seen.
            s->mute = true;
        }
        jss = car->addComponent<JeepSoundSystem>();
        jss->EngineSource = loop;
        jss->MudSource = mud;
        // The component does its first-frame work here, so the tests begin with the sources
        // already picked up and unmuted.
        rig.w.step();
    }
};

TEST_F(Engine, FirstFrameTakesItsOwnSourceAndUnmutesAll) {
    EXPECT_EQ(jss->source.get(), own);
    for (auto* s : {own, loop, mud}) EXPECT_FALSE(s->mute);
    jss->StopAllSound();
    for (auto* s : {own, loop, mud}) EXPECT_TRUE(s->mute);
}

TEST_F(Engine, TheLoopStartsThreeSecondsAfterTheFirstStart) {
    jss->Engine_Start();
    rig.w.run(1.5);
    jss->Engine_Start();  // a second timer: the first still decides
    // 1.5 + 1.4 = 2.9 s since the first start, just short of the three seconds.
    rig.w.run(1.4);
    EXPECT_FALSE(jss->running());
    EXPECT_FALSE(loop->isPlaying());
    // Now at 3.1 s. Had the second call restarted the wait, the engine would not run before 1.5 +
    // 3 = 4.5 s.
    rig.w.run(0.2);
    EXPECT_TRUE(jss->running());
    // The timer only marks the engine as running; the loop itself is heard playing after one more
    // frame.
    rig.w.step();
    EXPECT_TRUE(loop->isPlaying());
    jss->Engine_Stop();
    EXPECT_FALSE(jss->running());
}

TEST_F(Engine, PitchFollowsTheSpeedAgainstTheTopSpeed) {
    jss->Engine_Start();
    rig.w.run(3.1);
    ASSERT_TRUE(jss->running());
    // Both pitches are held between 1 and 3. The engine's is a tenth of the speed: 25 km/h gives
    // 2.5, 9 gives 0.9 and is raised to 1, 80 gives 8 and is cut to 3. The mud's rises by 0.15 per
    // km/h: 9 gives 1.35 and 20 reaches 3.
    struct Case {
        float kmh, engine, mud;
    } cases[] = {{0, 1, 1}, {9, 1, 1.35f}, {10, 1, 1.5f}, {20, 2, 3}, {25, 2.5f, 3}, {30, 3, 3}, {80, 3, 3}};
    for (const Case& c : cases) {
        rig.drive({c.kmh / 3.6f, 0, 0}, 2);
        EXPECT_NEAR(jss->speedKmh(), c.kmh, 0.01f);
        EXPECT_NEAR(loop->pitch, c.engine, 1e-3f) << c.kmh << " km/h";
        // The mud pitch is set by this call, whereas the loop's pitch follows the speed in the
        // frames that drive() runs.
        jss->MudSound();
        EXPECT_NEAR(mud->pitch, c.mud, 1e-3f) << c.kmh << " km/h";
        EXPECT_TRUE(mud->isPlaying());
    }
}

TEST_F(Engine, AZeroTopSpeedIdlesInsteadOfDividingByZero) {
    jss->topSpeed = 0;
    jss->Engine_Start();
    rig.w.run(3.1);
    // 10 m/s is 36 km/h, which gives a pitch of 3 for both sources in the table above; with no top
    // speed both stay at the idle pitch of 1.
    rig.drive({10, 0, 0}, 2);
    EXPECT_FLOAT_EQ(loop->pitch, 1.0f);
    jss->MudSound();
    EXPECT_FLOAT_EQ(mud->pitch, 1.0f);
}

TEST(Belt, ScrollsOneHundredthAFrameAndStartsOverFarOut) {
    testing_support::TestWorld w;
    w.attachGame();
    auto* belt = w.rt().createObject("Track")->addComponent<BeltAnimationRotationOnly>();
    belt->Belt.path = "test/belt";
    belt->Belt.material = std::make_shared<engine::Material>();
    belt->Belt.material->textureOffset = {0, 0.5f};
    // Ten frames of 0.01 make 0.1 along x, and the y offset set above is overwritten with 0.
    w.frames(10);
    EXPECT_NEAR(belt->Belt.material->textureOffset.x, 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(belt->Belt.material->textureOffset.y, 0.0f);
    belt->positive = false;
    // Twenty frames the other way: 0.1 - 0.2 = -0.1, so the offset passes through zero without a
    // jump.
    w.frames(20);
    EXPECT_NEAR(belt->Belt.material->textureOffset.x, -0.1f, 1e-5f);
    belt->Belt.material->textureOffset.x = -9999.995f;
    // One more step of -0.01 would give about -10000.005; beyond -10000 the offset starts again at
    // 0.
    w.step();
    EXPECT_FLOAT_EQ(belt->Belt.material->textureOffset.x, 0.0f);
}

struct Sizes : ::testing::Test {
    testing_support::TestWorld w;
    engine::ParticleSystem* ps = nullptr;
    ParticleSize* size = nullptr;
    // Called by each test instead of SetUp, because the level context has to be there, or be
    // absent, before the first frame sizes the particles.
    void make(bool gameplay) {
        w.attachGame();
        // Static state outlives a test's world, so it is cleared here and again in TearDown to
        // keep one test's level from showing up in the next.
        References::resetStatics();
        if (gameplay) w.rt().createObject("Level")->addComponent<References>();
        SceneObject* o = w.rt().createObject("Smoke");
        ps = o->addComponent<engine::ParticleSystem>();
        ps->startSizeX = 3;
        ps->startSizeY = 6;
        size = o->addComponent<ParticleSize>();
    }
    void TearDown() override { References::resetStatics(); }
};

TEST_F(Sizes, ALevelDividesTheStartSizeAndSize2SetsIt) {
    make(true);
    size->isVector2 = true;
    // The first frame applies the division by itself: 3 and 6 become 1 and 2, a factor of 3.
    w.step();
    EXPECT_FLOAT_EQ(ps->startSizeX, 1);
    EXPECT_FLOAT_EQ(ps->startSizeY, 2);
    size->SetState(ParticleSize::ParticleSizeState::SIZE1);  // each application divides again
    EXPECT_FLOAT_EQ(ps->startSizeX, 1.0f / 3);
    size->size2 = {4, 5};
    size->SetState(ParticleSize::ParticleSizeState::SIZE2);
    EXPECT_FLOAT_EQ(ps->startSizeX, 4);
    EXPECT_FLOAT_EQ(ps->startSizeY, 5);
    // Without the vector flag only size2's x counts and is used for both axes, so y becomes 4
    // instead of 5.
    size->isVector2 = false;
    size->SetState(ParticleSize::ParticleSizeState::SIZE2);
    EXPECT_FLOAT_EQ(ps->startSizeY, 4);
    // A zero factor leaves the size at 4 and logs a message instead of dividing.
    size->divisionFactor = 0;
    size->SetState(ParticleSize::ParticleSizeState::SIZE1);
    EXPECT_FLOAT_EQ(ps->startSizeX, 4);
    EXPECT_TRUE(w.logs().contains("divisionFactor is 0"));
}

TEST_F(Sizes, OutsideALevelTheAuthoredSizeStays) {
    make(false);
    w.step();
    EXPECT_FLOAT_EQ(ps->startSizeX, 3);
    EXPECT_FLOAT_EQ(ps->startSizeY, 6);
}

TEST(DestroyAfter, DeactivatesOrDestroysAfterItsSeconds) {
    testing_support::TestWorld w;
    w.attachGame();
    SceneObject* a = w.rt().createObject("Puff");
    auto* da = a->addComponent<destroyafter>();
    da->deactiveonly = true;
    da->sec = 1;
    // Switching the component off and on starts its countdown with the fields set just above.
    da->setEnabled(false);
    da->setEnabled(true);
    SceneObject* b = w.rt().createObject("Smoke");
    // The reference turns false once the object is destroyed, where a plain pointer would be left
    // dangling.
    engine::Ref<SceneObject> bRef = b;
    auto* db = b->addComponent<destroyafter>();
    db->sec = 0.5f;
    db->setEnabled(false);
    db->setEnabled(true);
    // The checks fall at 0.4, 0.6 and 1.1 s, on either side of the 0.5 s destruction and the 1 s
    // deactivation.
    w.run(0.4);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(bRef);
    w.run(0.2);
    EXPECT_FALSE(bRef);
    EXPECT_TRUE(a->activeSelf());
    w.run(0.5);
    EXPECT_FALSE(a->activeSelf());
}

TEST(DragEffect, StaysPinnedNextToWhereTheParentStarted) {
    testing_support::TestWorld w;
    w.attachGame();
    SceneObject* parent = w.rt().createObject("Machine");
    SceneObject* mark = w.rt().createObject("Mark");
    auto* drag = mark->addComponent<drageffect>();
    drag->parent = parent;
    w.step();
    // Moving only the mark triggers nothing; the parent has to leave the place it had on the first
    // frame.
    mark->transform().setPosition({3, 0, 0});
    w.step();
    EXPECT_FALSE(w.logs().contains("now drag")) << "parent has not moved";
    parent->transform().setPosition({5, 0, 0});
    w.step(0.1);
    EXPECT_TRUE(w.logs().has(engine::LogLevel::Info, "now drag"));
    // From the start towards where it was, by at most 0.1 of the frame time.
    EXPECT_NEAR(mark->transform().position().x, 0.01f, 1e-4f);
    // Each frame starts again from the starting point, so the mark holds at 0.01; adding up the
    // steps would take it to 0.06.
    w.frames(5, 0.1);
    EXPECT_NEAR(mark->transform().position().x, 0.01f, 1e-4f);
}

}  // namespace
