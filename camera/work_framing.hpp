#pragma once
// What the gameplay camera keeps in view: the driven machine with its working end (bucket, forks, blade,
// bed, hook, chute), clear of anything that stands between the camera and the machine.
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/mesh.hpp"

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

// Collects the drawn-only boxes of the scene, as posed now, leaving out whatever hangs under `skipA` or
// `skipB` (the machine, what it tows); either may be null. `renderers` and `out` are reused between calls.
void drawnOnly(engine::Runtime& rt, const engine::SceneObject* skipA, const engine::SceneObject* skipB,
               std::vector<engine::MeshRenderer*>& renderers, std::vector<DrawnBox>& out);

// Where along the segment from `from` to `to` it first meets `b` (0 when `from` is inside it), or a
// negative value when it does not.
float segmentEnters(const DrawnBox& b, engine::Vec3 from, engine::Vec3 to);

// Whether `p` lies in `b` grown by `margin` in each of its own axes.
bool contains(const DrawnBox& b, engine::Vec3 p, float margin);

}  // namespace work_framing
