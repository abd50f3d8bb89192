#pragma once
// The level environment's look: one of three day and three night skies with their ambient colour and
// light rig, and the lamps' flares on at night. Lamps register themselves on their first frame.
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/render/material.hpp"

class LightCheckForDayOrNight;

class SkyBoxManager : public engine::Component {
  public:
    enum class SkyType { Day1 = 0, Day2 = 1, Day3 = 2, Night1 = 3, Night2 = 4, Night3 = 5 };
    static void describe(engine::TypeBuilder<SkyBoxManager>& b);
    engine::MaterialRef Day1, Day2, Day3, Night1, Night2, Night3;
    engine::Color C_Day1, C_Day2, C_Day3, C_Night1, C_Night2, C_Night3;
    engine::TemplatePath Trailler;  // the trailer this environment's levels hitch
    engine::Ref<engine::SceneObject> DayLight1, DayLight2, DayLight3;
    engine::Ref<engine::SceneObject> NightLight1, NightLight2, NightLight3;
    bool isday = true;
    std::vector<engine::Ref<LightCheckForDayOrNight>> lights;
    SkyType Sky = SkyType::Day1;

    void onEnable() override;
    void start() override;
    // Applies `Sky`.
    void ApplySky();
    void SetDay();
    void SetNight();
    void RegisterLights(LightCheckForDayOrNight* lCDN);
    void ClearRegisteredLights();
};

class LightCheckForDayOrNight : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<LightCheckForDayOrNight>& b);
    engine::Ref<SkyBoxManager> sbm;

    void start() override;
    void On();
    void Off();
};
