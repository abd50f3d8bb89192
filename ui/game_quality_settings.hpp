#pragma once
// On a camera the quality setting governs: post-processing, ambient occlusion, draw distance and the
// sun's shadow map.
#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "engine/services/post_processing.hpp"
#include "flow/flow_hooks.hpp"

class GameQualitySettings : public engine::Component, public QualityLevels {
  public:
    static void describe(engine::TypeBuilder<GameQualitySettings>& b);
    void awake() override;
    void onEnable() override;
    // Low is made for software rendering and weak GPUs: besides the shorter draw distance, the sun's
    // shadow map is a quarter of the texels with hard edges (still shadowed, far cheaper to fill).
    void LowqualitySetting() { apply(false, false, 260, kLowShadowMap, false); }
    void MedqualitySetting() { apply(true, false, 500, kShadowMap, true); }
    void HigqualitySetting() { apply(true, true, 1200, kShadowMap, true); }
    static constexpr int kShadowMap = 2048, kLowShadowMap = 1024;
    void applyQuality(Quality value) override {
        if (value == Quality::High)
            HigqualitySetting();
        else if (value == Quality::Med)
            MedqualitySetting();
        else if (value == Quality::Low)
            LowqualitySetting();
    }
    // The far clip plane last applied (also when the object has no camera).
    float farClip() const { return farClip_; }

  private:
    void apply(bool postProcessing, bool occlusion, float farClip, int shadowMap, bool softShadows);
    engine::Ref<engine::PostProcessLayer> PPL;
    engine::Ref<engine::PostProcessVolume> PPV;
    engine::Ref<engine::Camera> cam;
    float farClip_ = 0;
};
