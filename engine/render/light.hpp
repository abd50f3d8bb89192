#pragma once
// Lights. The scene pass uses the brightest enabled directional light as the sun (the only one with a
// shadow map) and the point lights nearest the camera, up to four.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/scene_slot.hpp"

namespace engine {

enum class LightType { Directional, Point };

class Light : public Component {
  public:
    static void describe(TypeBuilder<Light>& b);
    LightType type = LightType::Directional;
    Color color;
    float intensity = 1;
    float range = 10;     // point lights
    bool shadows = true;  // the sun only
    float shadowStrength = 0.8f;

    // The way a directional light travels: the object's forward.
    Vec3 direction() const;

    void onEnable() override;
    void onDisable() override;

  private:
    friend class SceneRenderer;
    SceneSlot slot_;
};

}  // namespace engine
