#pragma once
// What the gameplay camera keeps in view: the driven machine with its working end (bucket, forks, blade,
// bed, hook, chute), clear of anything that stands between the camera and the machine.
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"

namespace engine {
class MeshFilter;
class MeshRenderer;
class Runtime;
class PhysicsSystem;
}  // namespace engine

namespace work_framing {

// The part of a machine that does the work: a bucket ("mouth"), forks or hook ("action"), else the blade,
// the tipping bed, the chute or the tow hitch by name. Null when the machine has none.
engine::SceneObject* workingEnd(engine::SceneObject& machine);

// Whether `o` is `root` or hangs under it.
bool isUnder(const engine::SceneObject& o, const engine::SceneObject& root);

// The box (in world axes) around every mesh the machine draws, as posed now; false when it draws none.
// `scratch` is reused between calls so a frame allocates nothing once it has grown.
bool worldBounds(engine::SceneObject& machine, std::vector<engine::MeshFilter*>& scratch,
                 engine::Bounds& out);

// How far behind `origin`, along the view's backward axis, a camera turned by `rot` must stand for every
// corner of `box` to lie within `fill` of the view's half-width and half-height (0.6: the box takes at
// most 36 % of the screen). `tanHalfFov` is the tangent of half the vertical field of view.
float fitDistance(engine::Vec3 origin, engine::Quat rot, const engine::Bounds& box, float tanHalfFov,
                  float aspect, float fill);

// A surface that is drawn but has no collider of its own (a canopy, a shelf board, a sign): its mesh's box
// in the mesh's own axes and the matrix from world into them. Physics rays pass through these, the eye
// does not.
struct DrawnBox {
    engine::Mat4 toLocal{1.0f};
    engine::Bounds box;
    const engine::SceneObject* object = nullptr;
};

// Where along the segment from `from` to `to` it first meets `b` (0 when `from` is inside it), or a
// negative value when it does not.
float segmentEnters(const DrawnBox& b, engine::Vec3 from, engine::Vec3 to);

// Whether `p` lies in `b` grown by `margin` in each of its own axes.
bool contains(const DrawnBox& b, engine::Vec3 p, float margin);

// The scene's drawn surfaces as boxes, kept from frame to frame: the renderers are looked up again once
// a second, within a quarter of a second of a change in the count of drawn renderers and whenever
// `refresh` is called, and a box is posed again only when its object moved, so a frame walks the kept
// list and not the scene.
class SceneBoxes {
  public:
    struct Entry {
        engine::Ref<engine::MeshRenderer> renderer;
        uint64_t version = ~0ull;  // the transform's version the box was posed at
        DrawnBox box;
        engine::Bounds world;       // the posed box's bounds in world axes
        engine::Vec3 corners[8]{};  // the posed box's corners
        bool collider = false;      // the physics rays see it already
    };
    void update(engine::Runtime& rt);
    void refresh() { lookedAt_ = -1; }
    // The live boxes whose world bounds come within `radius` of `centre`, leaving out what hangs under
    // `skipA` or `skipB` (either may be null).
    void near(engine::Vec3 centre, float radius, const engine::SceneObject* skipA,
              const engine::SceneObject* skipB, std::vector<const Entry*>& out) const;
    size_t size() const { return entries_.size(); }

  private:
    std::vector<Entry> entries_, next_;
    std::vector<engine::MeshRenderer*> scratch_;
    double lookedAt_ = -1;
    size_t rendererCount_ = 0;
};

// Whether the segment from `from` to `to` meets the world-axis box `b`.
bool segmentMeets(const engine::Bounds& b, engine::Vec3 from, engine::Vec3 to);

// The share of the screen (0..1) the box with these corners covers, seen from a camera at `eye` turned by
// `rot` (the bounding rectangle of its visible part, cut at `nearPlane`). `band`, when given, receives the
// share of the view's height that rectangle takes down the middle of the view (0 when it misses the middle).
float screenShare(const engine::Vec3 (&corners)[8], engine::Vec3 eye, engine::Quat rot, float tanHalfFov,
                  float aspect, float nearPlane, float* band = nullptr);

}  // namespace work_framing
