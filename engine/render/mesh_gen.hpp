#pragma once
// Shaped parts built from a few numbers in content, as the textures are: chamfered boxes, tapered
// blocks, extruded profiles, lathed (revolved) profiles and tubes along a path. A MeshFilter names one
// as its "primitive"; its "parts" list merges several, each placed in the object's space, into one mesh
// (one draw). The same description gives the same vertices on every run and machine.
//
//   "chamferBox": size, chamfer (the width cut off every edge and corner at 45 degrees)
//   "taper":      size (bottom x, height y, bottom z), topSize (top x, z), topOffset (the top's shift in
//                 x, z), centred on the origin
//   "extrude":    profile (a simple polygon in XY, either winding), depth (along Z, centred), chamfer
//   "lathe":      profile (points (radius, y), revolved around Y), segments round; ends that do not
//                 meet the axis stay open unless the profile closes on itself
//   "tube":       path (points), radius and segments (a circle) or profile (a polygon in the tube's
//                 cross-section: x across, y up where the path runs level), closed (the path loops)
// Profile corners turning by less than kSmoothTurnDegrees are shaded smooth, sharper ones stay creased.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

template <class R>
class RecordBuilder;

// What one shape is: the older primitives ("box", "cylinder", ...) and the generated ones above.
struct ShapeSpec {
    std::string primitive;
    Vec3 size{1.0f};      // box, wedge, roundedBox, chamferBox, taper; plane uses x and z
    float radius = 0.5f;  // cylinder, sphere, cone, roundedBox's edges, a round tube
    float height = 1;     // cylinder, cone, heap
    int segments = 24;    // round shapes: segments round
    int divisions = 1;    // plane
    float chamfer = 0;    // chamferBox, extrude
    Vec2 topSize{1.0f};   // taper
    Vec2 topOffset{0.0f};
    std::vector<Vec2> profile;  // extrude, lathe, tube
    float depth = 1;            // extrude
    std::vector<Vec3> path;     // tube
    bool closed = false;        // tube
};

// One shape of a merged mesh, placed in the mesh's space (a part with no primitive adds nothing).
struct MeshPart : ShapeSpec {
    static void describe(RecordBuilder<MeshPart>& b);
    Vec3 position{0.0f};
    Vec3 rotation{0.0f};  // Euler degrees, as a transform's
    Vec3 scale{1.0f};
};

namespace meshgen {

inline constexpr float kSmoothTurnDegrees = 35.0f;
// No generated shape has more vertices than this, nor a mesh merged from parts (counting them all).
inline constexpr size_t kMaxVertices = 65536;
inline constexpr size_t kMaxProfilePoints = 256;
inline constexpr size_t kMaxPathPoints = 256;
inline constexpr size_t kMaxParts = 64;

// A shape content cannot build: the field at fault (relative, as "profile" or "parts/2/chamfer") and why.
struct Fault {
    std::string field;
    std::string reason;
};

// Whether `primitive` names a shape this file makes (the older primitives answer false).
bool generated(std::string_view primitive);
// Whether it names any shape a MeshFilter can make.
bool known(std::string_view primitive);

// Vertices the shape will have (0 for an unknown one).
size_t vertexCount(const ShapeSpec& s);

// Why the shape cannot be built, or nothing when it can.
std::optional<Fault> check(const ShapeSpec& s);
// The same for a mesh made of `main` (none when its primitive is empty) and `parts`.
std::optional<Fault> check(const ShapeSpec& main, const std::vector<MeshPart>& parts);

// The shape, or null when check() finds fault with it.
MeshPtr build(const ShapeSpec& s);
// `main` (when its primitive is set) and every part in its place, in one sub-mesh.
MeshPtr build(const ShapeSpec& main, const std::vector<MeshPart>& parts);

// A text that tells two shapes apart exactly (equal for equal descriptions): the key under which
// identical shapes share one mesh.
std::string key(const ShapeSpec& main, const std::vector<MeshPart>& parts);

// Triangulates a simple polygon (either winding) into `out` (three indices a triangle, wound as the
// polygon runs); false when it is not a simple polygon of some area.
bool triangulate(const std::vector<Vec2>& polygon, std::vector<uint32_t>& out);

}  // namespace meshgen
}  // namespace engine
