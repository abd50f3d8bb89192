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
    // Low is made for software rendering and weak GPUs: besides the shorter draw distance and no
    // post-processing, the sun draws no shadow map (a soft blob lies under each machine instead) and the
    // light is worked out at the vertices. Medium and High light every pixel and cast the sun's shadows.
    void LowqualitySetting() { apply(false, false, 260, {false, false}); }
    void MedqualitySetting() { apply(true, false, 500, {true, true}); }
    void HigqualitySetting() { apply(true, true, 1200, {true, true}); }
    static constexpr int kShadowMap = 2048;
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
    struct Lighting {
        bool sunShadows;     // the sun's soft shadow map; off: blob shadows under the machines
        bool perPixelLight;  // off: lit at the vertices
    };
    void apply(bool postProcessing, bool occlusion, float farClip, Lighting lighting);
    engine::Ref<engine::PostProcessLayer> PPL;
    engine::Ref<engine::PostProcessVolume> PPV;
    engine::Ref<engine::Camera> cam;
    float farClip_ = 0;
};
