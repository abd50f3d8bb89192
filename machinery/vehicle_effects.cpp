/*
 * Four small components that share no state with each other. One rescales a particle effect at
 * start and on request, one keeps its object near the place where another object began, one hides
 * or destroys its object after a delay, and one shifts a material's texture a little on every
 * update.
 */
#include "machinery/vehicle_effects.hpp"

#include "engine/core/registration.hpp"
#include "engine/render/scene_renderer.hpp"
#include "flow/references.hpp"

void ParticleSize::start() {
    // Fetched before the level check, so that SetState() can still size the effect in a scene
    // where start() leaves it alone.
    particles = getComponent<engine::ParticleSystem>();
    // Menus and showrooms keep the authored sizes; only a level shrinks them.
    if (!References::Instance) return;
    currentState = ParticleSizeState::SIZE1;
    apply();
}

void ParticleSize::SetState(ParticleSizeState state) {
    currentState = state;
    apply();
}

void ParticleSize::apply() {
    if (!particles) {
        runtime().log().errorf("ParticleSize on {}: no particle effect to size", name());
        return;
    }
    if (currentState == ParticleSizeState::SIZE1) {
        // A factor of zero would blow the effect up to infinity: such sizes are left alone.
        if (divisionFactor == 0) {
            runtime().log().errorf("ParticleSize on {}: divisionFactor is 0", name());
            return;
        }
        // The division works on the effect's current sizes, not on size1. With sizes 6 and 9 and a
        // factor of 3, isVector2 gives 2 and 3; without it Y copies the X just divided, giving 2
        // and 2.
        particles->startSizeX /= divisionFactor;
        particles->startSizeY = isVector2 ? particles->startSizeY / divisionFactor : particles->startSizeX;
    } else {
        particles->startSizeX = size2.x;
        particles->startSizeY = isVector2 ? size2.y : size2.x;
    }
}

void ParticleSize::describe(engine::TypeBuilder<ParticleSize>& b) {
    GW_FIELD(b, currentState);
    GW_FIELD(b, size1);
    GW_FIELD(b, size2);
    GW_FIELD(b, isVector2);
    GW_FIELD(b, divisionFactor);
    b.op("SetState", &ParticleSize::SetState);
}

void drageffect::start() {
    if (parent) lastPosition = parent->transform().position();
}

void drageffect::update() {
    if (!parent) return;
    if (glm::distance(parent->transform().position(), lastPosition) <= 1.0f) return;
    runtime().log().info("now drag");
    const engine::Vec3 here = transform().position();
    const engine::Vec3 to = here - lastPosition;
    const float len = glm::length(to);
    const float step = runtime().time().delta() * 0.1f;
    transform().setPosition(len <= step || len == 0 ? here : lastPosition + to * (step / len));
}

void drageffect::describe(engine::TypeBuilder<drageffect>& b) { GW_FIELD(b, parent); }

// The wait begins on each enable rather than once in start(), so an object that was only
// deactivated counts down again when it is next shown.
void destroyafter::onEnable() { startRoutine(removeLater()); }

engine::Routine destroyafter::removeLater() {
    co_await engine::seconds(sec);
    if (deactiveonly)
        object().setActive(false);
    else
        runtime().destroy(&object());
}

void destroyafter::describe(engine::TypeBuilder<destroyafter>& b) {
    GW_FIELD(b, deactiveonly);
    GW_FIELD(b, sec).range(0, 3600);
}

void BeltAnimationRotationOnly::update() {
    if (Belt.empty()) return;
    engine::SceneRenderer* sr = engine::sceneRendererOf(runtime());
    engine::MaterialPtr m =
        Belt.material ? Belt.material : (sr ? sr->materials().resolve(runtime(), Belt) : nullptr);
    if (!m) return;
    // The step is per update, not per second, so the scroll speed follows the update rate. The
    // offset lives in the material, so whatever else draws with that material scrolls too.
    float x = m->textureOffset.x + (positive ? 0.01f : -0.01f);
    // Far from zero a float offset loses the small steps; start over well before that.
    if (x > 10000.0f || x < -10000.0f) x = 0;
    m->textureOffset = engine::Vec2(x, 0.0f);
}

void BeltAnimationRotationOnly::describe(engine::TypeBuilder<BeltAnimationRotationOnly>& b) {
    GW_FIELD(b, Belt);
    GW_FIELD(b, positive);
}
