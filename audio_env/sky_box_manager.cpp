/*
 * Turns the chosen sky into scene state: sky material, ambient colour, active light rig and lamp
 * flares. ApplySky does the work and takes its choice from Sky, so SetDay and SetNight store a
 * value and then call it. Lamps find the manager in their own start, join its list and set their
 * flare from isday; later ApplySky calls switch them through that list. A lamp therefore ends up
 * right whether it starts before or after the sky is applied.
 */
#include "audio_env/sky_box_manager.hpp"

#include "engine/core/registration.hpp"
#include "engine/render/effects.hpp"
#include "engine/render/scene_renderer.hpp"

void SkyBoxManager::onEnable() { ApplySky(); }
void SkyBoxManager::start() { ApplySky(); }

void SkyBoxManager::ApplySky() {
    const int index = static_cast<int>(Sky);
    // The index goes into six-element arrays, so a bad value stops here and leaves isday, rigs and
    // lamps unchanged.
    if (index < 0 || index > 5) {
        runtime().log().errorf("SkyBoxManager on {}: sky {} is not one of the six looks", name(), index);
        return;
    }
    // These arrays and rigs below follow SkyType's order: Night2 is 4, which picks &Night2,
    // C_Night2 and &NightLight2.
    engine::MaterialRef* skies[6] = {&Day1, &Day2, &Day3, &Night1, &Night2, &Night3};
    const engine::Color colours[6] = {C_Day1, C_Day2, C_Day3, C_Night1, C_Night2, C_Night3};
    if (engine::SceneRenderer* sr = engine::sceneRendererOf(runtime())) {
        engine::MaterialRef& sky = *skies[index];
        // A look without its sky material keeps the sky it has rather than going blank.
        if (engine::MaterialPtr m = sky.empty() ? nullptr : sr->materials().resolve(runtime(), sky))
            sr->settings().skyMaterial = m;
        else
            runtime().log().errorf("SkyBoxManager on {}: no sky material for look {}", name(), index);
        sr->settings().ambientSkyColor = colours[index];
    }
    // Day3 (2) gives true, Night1 (3) false. Set outside the renderer block, so lamps get the
    // right state even without a renderer.
    isday = index < 3;
    engine::Ref<engine::SceneObject>* rigs[6] = {&DayLight1,   &DayLight2,   &DayLight3,
                                                 &NightLight1, &NightLight2, &NightLight3};
    // An environment without rigs keeps the scene's own lights; one with rigs must have this look's.
    bool anyRig = false;
    for (int i = 0; i < 6; ++i) {
        if (!*rigs[i]) continue;
        anyRig = true;
        (*rigs[i])->setActive(i == index);
    }
    // By now the loop has switched off the other looks' rigs, so a missing one leaves no rig lit.
    if (anyRig && !*rigs[index])
        runtime().log().errorf("SkyBoxManager on {}: no light rig for look {}", name(), index);
    for (auto& lamp : lights) {
        if (!lamp) continue;  // destroyed since it registered
        if (isday)
            lamp->Off();
        else
            lamp->On();
    }
}

void SkyBoxManager::SetDay() {
    Sky = SkyType::Day1;
    ApplySky();
}

void SkyBoxManager::SetNight() {
    Sky = SkyType::Night1;
    ApplySky();
}

void SkyBoxManager::RegisterLights(LightCheckForDayOrNight* lCDN) { lights.emplace_back(lCDN); }
void SkyBoxManager::ClearRegisteredLights() { lights.clear(); }

// The lights list is not described, as lamps fill it at run time.
void SkyBoxManager::describe(engine::TypeBuilder<SkyBoxManager>& b) {
    GW_FIELD(b, Day1);
    GW_FIELD(b, Day2);
    GW_FIELD(b, Day3);
    GW_FIELD(b, Night1);
    GW_FIELD(b, Night2);
    GW_FIELD(b, Night3);
    GW_FIELD(b, C_Day1);
    GW_FIELD(b, C_Day2);
    GW_FIELD(b, C_Day3);
    GW_FIELD(b, C_Night1);
    GW_FIELD(b, C_Night2);
    GW_FIELD(b, C_Night3);
    GW_FIELD(b, Trailler);
    GW_FIELD(b, DayLight1);
    GW_FIELD(b, DayLight2);
    GW_FIELD(b, DayLight3);
    GW_FIELD(b, NightLight1);
    GW_FIELD(b, NightLight2);
    GW_FIELD(b, NightLight3);
    GW_FIELD(b, isday);
    GW_FIELD(b, Sky);
    b.op("ApplySky", &SkyBoxManager::ApplySky);
    b.op("SetDay", &SkyBoxManager::SetDay);
    b.op("SetNight", &SkyBoxManager::SetNight);
    b.op("ClearRegisteredLights", &SkyBoxManager::ClearRegisteredLights);
}

void LightCheckForDayOrNight::start() {
    sbm = runtime().findObjectOfType<SkyBoxManager>();
    // Runs before the lookup so that a lamp in a scene without a manager stays dark.
    Off();
    if (!sbm) return;
    sbm->RegisterLights(this);
    if (sbm->isday)
        Off();
    else
        On();
}

void LightCheckForDayOrNight::On() {
    if (auto* f = getComponent<engine::LensFlare>()) f->setEnabled(true);
}

void LightCheckForDayOrNight::Off() {
    if (auto* f = getComponent<engine::LensFlare>()) f->setEnabled(false);
}

void LightCheckForDayOrNight::describe(engine::TypeBuilder<LightCheckForDayOrNight>& b) {
    b.op("On", &LightCheckForDayOrNight::On);
    b.op("Off", &LightCheckForDayOrNight::Off);
}
