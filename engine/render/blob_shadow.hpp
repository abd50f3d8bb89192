#pragma once
// A soft dark patch under a machine, for the lowest quality, which draws no shadow map: the scene
// renderer lays it flat in the object's own ground plane (so it tilts with the machine), `center` in the
// object's space and `size` metres across its x and z. Drawn only while the scene's settings ask for
// blob shadows. It is a rounded rectangle, evenly dark but for its rim, which fades to nothing.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/scene_slot.hpp"

namespace engine {

class BlobShadow : public Component {
  public:
    static void describe(TypeBuilder<BlobShadow>& b);
    Vec2 size{3.0f, 6.0f};
    Vec3 center{0.0f, 0.05f, 0.0f};

    // Where the patch lies: a unit plane (XZ, facing +Y) scaled and placed under the object.
    Mat4 patchModel() const;

    void onEnable() override;
    void onDisable() override;

  private:
    friend class SceneRenderer;
    SceneSlot slot_;
};

}  // namespace engine
