#pragma once
// On a camera the quality setting governs: post-processing, ambient occlusion and draw distance.
#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "engine/services/post_processing.hpp"
#include "flow/flow_hooks.hpp"

class GameQualitySettings : public engine::Component, public QualityLevels {
  public:
    static void describe(engine::TypeBuilder<GameQualitySettings>& b);
    void awake() override;
    void onEnable() override;
    void LowqualitySetting() { apply(false, false, 260); }
    void MedqualitySetting() { apply(true, false, 500); }
    void HigqualitySetting() { apply(true, true, 1200); }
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
    void apply(bool postProcessing, bool occlusion, float farClip);
    engine::Ref<engine::PostProcessLayer> PPL;
    engine::Ref<engine::PostProcessVolume> PPV;
    engine::Ref<engine::Camera> cam;
    float farClip_ = 0;
};
