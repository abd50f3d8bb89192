#pragma once
// Small effect components of the machines: effect sizes for gameplay, a drag mark that stays by where
// its parent started, effects that remove themselves, and a scrolling crawler belt.
#include "engine/core/registry.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/effects.hpp"
#include "engine/render/material.hpp"

class ParticleSize : public engine::Component {
  public:
    enum class ParticleSizeState { SIZE1 = 0, SIZE2 = 1 };
    static void describe(engine::TypeBuilder<ParticleSize>& b);
    ParticleSizeState currentState = ParticleSizeState::SIZE1;
    engine::Vec2 size1{1.0f};  // kept for content
    engine::Vec2 size2{1.0f};
    bool isVector2 = false;
    float divisionFactor = 3;

    void start() override;
    void SetState(ParticleSizeState state);

  private:
    void apply();
    engine::Ref<engine::ParticleSystem> particles;
};

class drageffect : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<drageffect>& b);
    engine::Ref<engine::SceneObject> parent;

    void start() override;
    void update() override;

  private:
    engine::Vec3 lastPosition{0.0f};
    engine::Vec3 lastdragposition{0.0f};
};

class destroyafter : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<destroyafter>& b);
    bool deactiveonly = false;
    float sec = 1;

    void onEnable() override;

  private:
    engine::Routine removeLater();
};

class BeltAnimationRotationOnly : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<BeltAnimationRotationOnly>& b);
    engine::MaterialRef Belt;
    bool positive = true;

    void update() override;
};
