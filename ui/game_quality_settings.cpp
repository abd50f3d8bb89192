/*
 * Applies one of three fixed graphics presets to the camera object it sits on and to the scene's
 * renderer. awake caches the components, onEnable picks the preset for the stored quality, and
 * each preset passes its numbers to apply, which skips whatever part is absent.
 */
#include "ui/game_quality_settings.hpp"

#include "engine/core/registration.hpp"
#include "engine/render/scene_renderer.hpp"
#include "state/data_base.hpp"

void GameQualitySettings::awake() {
    PPL = getComponent<engine::PostProcessLayer>();
    PPV = getComponent<engine::PostProcessVolume>();
    cam = getComponent<engine::Camera>();
}

void GameQualitySettings::onEnable() {
    switch (DataBase::shared()._data.quality) {
        case Quality::Low:
            LowqualitySetting();
            break;
        case Quality::Med:
            MedqualitySetting();
            break;
        case Quality::High:
            HigqualitySetting();
            break;
        // A stored value outside the three presets leaves camera and renderer as they are.
        default:
            break;
    }
}

void GameQualitySettings::apply(bool postProcessing, bool occlusion, float farClip, Lighting lighting) {
    if (PPL) {
        PPL->setEnabled(postProcessing);
        // The volume is reached only through the layer: without a layer, the occlusion flag is not
        // written.
        if (PPV) PPV->ambientOcclusion = occlusion;
    }
    farClip_ = farClip;
    if (cam) cam->farClipPlane = farClip;
    // The sun's shadow map is the scene's, one for every camera.
    if (auto* scene = engine::sceneRendererOf(runtime())) {
        engine::RenderSettings& rs = scene->settings();
        rs.shadowMapSize = kShadowMap;
        rs.softShadows = true;
        rs.sunShadows = lighting.sunShadows;
        // One kind of shadow excludes the other.
        rs.blobShadows = !lighting.sunShadows;
        rs.vertexLighting = !lighting.perPixelLight;
    }
}

void GameQualitySettings::describe(engine::TypeBuilder<GameQualitySettings>& b) {
    b.op("LowqualitySetting", &GameQualitySettings::LowqualitySetting);
    b.op("MedqualitySetting", &GameQualitySettings::MedqualitySetting);
    b.op("HigqualitySetting", &GameQualitySettings::HigqualitySetting);
}
