#pragma once
// The radar overlay stand-in. Radar keeps one record (marker look, owning object) per registered object;
// RadarTarget registers its own object on its first frame and removes it when destroyed; RadarDisplay, on
// a UI rectangle, shows each record as a small icon placed from the owner's world position relative to a
// centre object (the driven vehicle), facing the way the centre faces, out to `range` metres, with
// objects further off pinned to the rim.
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/system.hpp"
#include "engine/ui/image.hpp"

namespace engine {

struct RadarMarker {
    Ref<SceneObject> owner;
    std::string sprite;  // an image under the assets folder; empty draws a round dot of `color`
    Color color;
};

class Radar : public System {
  public:
    // A second registration of the same object replaces its look.
    void registerObject(SceneObject& owner, std::string sprite, Color color);
    void removeObject(const SceneObject& owner);
    const std::vector<RadarMarker>& markers() const { return markers_; }
    const RadarMarker* markerOf(const SceneObject& owner) const;

    void objectDestroyed(SceneObject& o) override { removeObject(o); }

  private:
    std::vector<RadarMarker> markers_;
};

class RadarTarget : public Component {
  public:
    static void describe(TypeBuilder<RadarTarget>& b);
    std::string markerSprite;
    Color markerColor{1.0f, 0.8f, 0.1f, 1.0f};

    void start() override;
    void onDestroy() override;

  private:
    bool registered_ = false;
};

class RadarDisplay : public Component {
  public:
    static void describe(TypeBuilder<RadarDisplay>& b);
    Ref<SceneObject> center;  // when empty, the first active object tagged centerTag, else fallbackTag
    std::string centerTag;
    std::string fallbackTag;
    float range = 60;       // metres from the centre to the rim
    float markerSize = 14;  // canvas units
    bool rotateWithCenter = true;
    // The dial under the markers, shown only while there is something to show.
    Ref<SceneObject> face;

    void lateUpdate() override;

    // Where owner's icon sits now, in canvas units from the display's centre; false when it has none.
    bool iconPosition(const SceneObject& owner, Vec2& out) const;
    // Icon positions for a centre pose and a target position: (right, forward) scaled to the rim.
    Vec2 place(Vec3 centerPos, Quat centerRot, Vec3 target, float rimRadius) const;

  private:
    struct Icon {
        Ref<SceneObject> object;
        Ref<Image> image;
        Ref<SceneObject> owner;
    };
    std::vector<Icon> icons_;
};

}  // namespace engine
