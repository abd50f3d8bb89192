// Particle effects, trails and lens flares keep their state on the component, readable headless.
#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/effects.hpp"
#include "tests/engine/render/render3d_fixture.hpp"

namespace {

using engine::Vec3;

// The camera sits at z = -10 with no rotation, looking along +Z, so an effect at the origin is 10
// units ahead in the middle of the screen. Each test gets a fresh world.
struct EffectsWorld : ::testing::Test {
    render3d_test::SceneWorld w;
    engine::Camera* cam = nullptr;
    void SetUp() override {
        auto* c = w.rt().createObject("Cam");
        c->setTag("MainCamera");
        c->transform().setPosition({0, 0, -10});
        cam = c->addComponent<engine::Camera>();
    }
    template <class T>
    T* add(const char* name, Vec3 at, const std::function<void(T&)>& setup) {
        auto* holder = w.rt().createObject(std::string(name) + "Holder");
        // The component is added and configured under an inactive parent, and the parent is
        // switched on only after setup has run. Whatever the effect does on becoming active
        // therefore sees the test's values and not the defaults.
        holder->setActive(false);
        auto* o = w.rt().createObject(name, &holder->transform());
        o->transform().setPosition(at);
        auto* c = o->template addComponent<T>();
        setup(*c);
        holder->setActive(true);
        return c;
    }
};

TEST_F(EffectsWorld, ParticlesPlayStopAndLiveTheirLifetime) {
    auto* ps = add<engine::ParticleSystem>("Dust", {0, 0, 0}, [](engine::ParticleSystem& p) {
        p.emissionRate = 20;
        p.startLifetime = 1;
        p.startSpeed = 2;
        p.startSizeX = 0.4f;
        p.startSizeY = 0.1f;
        p.force = {0, -10, 0};
        p.spread = 0;
        p.maxParticles = 1000;
    });
    EXPECT_TRUE(ps->isPlaying());
    // Half a second at 20 per second gives 10 particles, and none has reached its 1 s lifetime
    // yet. The tolerance of 1 allows for where the frame steps fall.
    w.world.run(0.5);
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    // This refers into the system's own particle list, so it is read before the world runs again.
    const auto& first = ps->particles().front();
    EXPECT_EQ(first.size, engine::Vec2(0.4f, 0.1f));
    // Forward (+Z) at startSpeed, gravity bending it down.
    EXPECT_GT(first.position.z, 0.5f);
    // Half a second under a force of -10 gives about -5, so the limit leaves room for a slightly
    // younger particle.
    EXPECT_LT(first.velocity.y, -3.0f);
    // At 1.5 s some 30 particles have been emitted and the first 10 have outlived their second,
    // which leaves 20.
    w.world.run(1.0);
    EXPECT_NEAR(ps->particleCount(), 20, 1);  // a steady state: rate x lifetime
    // Drawn as camera-facing quads, in the transparent list.
    const auto& v = w.backend().sceneView(0);
    ASSERT_EQ(v.transparent.size(), 1u);
    EXPECT_EQ(v.transparent[0].mesh->triangleCount(), 2 * ps->particleCount());
    ps->stop();
    EXPECT_TRUE(ps->isPlaying());  // live particles finish their lives
    EXPECT_FALSE(ps->isEmitting());
    // Slightly longer than the lifetime, so even a particle born just before stop() is gone.
    w.world.run(1.1);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->play();
    // No time passes between play() and the count, so the emission rate adds nothing and exactly 5
    // are expected.
    ps->emit(5);
    EXPECT_EQ(ps->particleCount(), 5);
    // With true the live particles are removed at once, unlike the plain stop() above, which let
    // them finish.
    ps->stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(EffectsWorld, ParticleCountStopsAtTheMaximum) {
    auto* ps = add<engine::ParticleSystem>("Sparks", {0, 0, 0}, [](engine::ParticleSystem& p) {
        // Half a second would emit 500, and with a 5 s lifetime none dies in that time, so a count
        // of 30 can only come from the cap.
        p.emissionRate = 1000;
        p.maxParticles = 30;
        p.startLifetime = 5;
    });
    w.world.run(0.5);
    EXPECT_EQ(ps->particleCount(), 30);
}

TEST_F(EffectsWorld, TrailsDropPointsWhileEmittingAndForgetOldOnes) {
    auto* trail = add<engine::TrailRenderer>("Trail", {0, 0, 0}, [](engine::TrailRenderer& t) {
        t.time = 0.5f;
        t.minVertexDistance = 0.1f;
        t.startWidth = 0.3f;
    });
    for (int i = 0; i < 30; ++i) {
        // Each move of 0.2 is above minVertexDistance, so every step is far enough to drop a
        // point.
        trail->transform().setPosition({static_cast<float>(i) * 0.2f, 0, 0});
        w.world.step(0.02);
    }
    // 0.6 s of movement, points older than 0.5 s gone: about 25 left, the newest at the object.
    EXPECT_NEAR(trail->positionCount(), 25, 2);
    // Points run from oldest to newest, so the last index is the object's latest position, 5.8.
    EXPECT_FLOAT_EQ(trail->position(trail->positionCount() - 1).x, 29 * 0.2f);
    EXPECT_EQ(w.backend().sceneView(0).transparent.size(), 1u);
    trail->emitting = false;
    // These ten steps take 0.2 s, less than the 0.5 s a point lives, so some old points remain and
    // the last index is still valid. The object moves from 6 to 7.8 while the newest point stays
    // at 5.8.
    for (int i = 0; i < 10; ++i) {
        trail->transform().setPosition({6 + static_cast<float>(i) * 0.2f, 0, 0});
        w.world.step(0.02);
    }
    EXPECT_LT(trail->position(trail->positionCount() - 1).x, 6);  // nothing new while not emitting
    // Points keep ageing while emission is off; 0.6 s outlasts the youngest of them.
    w.world.run(0.6, 0.02);
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(EffectsWorld, BillboardsFaceTheCameraAndBatch) {
    // The camera is turned on two axes so that a quad left facing -Z would fail the check below.
    cam->transform().setEulerAngles({20, 35, 0});
    for (int i = 0; i < 3; ++i)
        add<engine::Billboard>("Glow", cam->transform().forward() * 10.0f + Vec3(i, 0, 0),
                               [](engine::Billboard& b) {
                                   b.size = {2, 0.5f};
                               });
    w.world.step();
    const auto& v = w.backend().sceneView(0);
    ASSERT_EQ(v.transparent.size(), 1u);  // the default glow material is transparent
    // Three billboards with the same look become one draw of three instances, whose matrices start
    // at firstInstance.
    EXPECT_EQ(v.transparent[0].instanceCount, 3u);
    // The w of 0 below transforms a direction, leaving the translation out. The lengths of columns
    // 0 and 1 are the scales along the quad's x and y, hence its width and height.
    const engine::Mat4& m = v.instances[v.transparent[0].firstInstance];
    // The quad's -Z side (its front) points back at the camera, and its size is the billboard's.
    Vec3 front = glm::normalize(Vec3(m * engine::Vec4(0, 0, -1, 0)));
    Vec3 toCamera = -cam->transform().forward();
    EXPECT_NEAR(glm::dot(front, toCamera), 1, 1e-5);
    EXPECT_NEAR(glm::length(Vec3(m[0])), 2, 1e-5);
    EXPECT_NEAR(glm::length(Vec3(m[1])), 0.5f, 1e-5);
}

TEST_F(EffectsWorld, LensFlaresGlowWhereTheyAreSeen) {
    auto* flare = add<engine::LensFlare>("Flare", {0, 0, 0}, [](engine::LensFlare& f) {
        f.brightness = 0.5f;
        f.size = 100;
    });
    w.world.step();
    EXPECT_TRUE(flare->visible());
    EXPECT_NEAR(flare->screenPosition().x, 320, 1e-3);
    EXPECT_NEAR(flare->screenPosition().y, 180, 1e-3);
    // Drawn as one screen-space quad 50 px across (size x brightness), half transparent.
    const auto& vs = w.backend().uiVertices();
    ASSERT_EQ(vs.size(), 4u);
    // Vertices 0 and 2 are opposite corners, so their x differs by the full width: 100 x 0.5 = 50.
    EXPECT_NEAR(vs[2].position.x - vs[0].position.x, 50, 1e-3);
    EXPECT_FLOAT_EQ(vs[0].color.a, 0.5f);
    struct Case {
        Vec3 at;
        float brightness;
        bool enabled, visible;
    } cases[] = {{{0, 0, -20}, 1, true, false},  // behind the camera
                 {{50, 0, 0}, 1, true, false},   // off screen
                 {{0, 0, 0}, 0, true, false},    // no brightness
                 {{0, 0, 0}, 1, false, false},   // disabled
                 {{1, 1, 5}, 1, true, true}};
    // One flare goes through all the cases. Each case sets position, brightness and enabled state
    // anew, so nothing carries over, and the last one shows that the flare comes back after being
    // disabled.
    for (const Case& c : cases) {
        flare->transform().setPosition(c.at);
        flare->brightness = c.brightness;
        flare->setEnabled(c.enabled);
        w.world.step();
        EXPECT_EQ(flare->visible(), c.visible) << c.at.x << "," << c.at.z;
        EXPECT_EQ(w.backend().uiVertices().size(), c.visible ? 4u : 0u);
    }
}

}  // namespace
