/*
 * Keeps triangle meshes that can be rewritten at run time, and generates the basic solid shapes.
 * Vertex channels are parallel arrays indexed by the triangle lists, so vertices go in first and
 * the other setters check against their count. Successful setters raise version_, while writes
 * through the edit accessors go unnoticed until the version is raised, as finishEdit() and
 * finishEditRange() do. Back-to-back range edits form one run, which changedRangeSince() reports
 * until some other change breaks it. The shapes fill a MeshBuilder with positions, normals and uv
 * and get their mesh from done().
 */
#include "engine/render/mesh.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/render/mesh_builder.hpp"

namespace engine {

namespace {
uint64_t nextMeshId() {
    // Ids only need to differ; sharing the counter between runtimes does no harm.
    static std::atomic<uint64_t> counter{1};
    return counter++;
}
// Gives triangles() something to return by reference when the sub-mesh index is out of range.
const std::vector<uint32_t> kNoTriangles;
}  // namespace

Mesh::Mesh() : id_(nextMeshId()) {}

// The copy takes the content but a fresh id, and version and range tracking start again at their
// defaults. A cache keyed by id therefore sees a new mesh and cannot mix up the two histories.
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      metricUv(o.metricUv),
      vertices_(o.vertices_),
      normals_(o.normals_),
      uv_(o.uv_),
      colors_(o.colors_),
      splat_(o.splat_),
      subMeshes_(o.subMeshes_),
      blendShapes_(o.blendShapes_),
      bounds_(o.bounds_),
      id_(nextMeshId()) {}

void Mesh::setVertices(std::vector<Vec3> v) {
    vertices_ = std::move(v);
    // Only lengths are compared: a channel of the same length stays even if the new vertices mean
    // something else, so normals may need recalculating after a reshape.
    if (normals_.size() != vertices_.size()) normals_.clear();
    if (uv_.size() != vertices_.size()) uv_.clear();
    if (colors_.size() != vertices_.size()) colors_.clear();
    if (splat_.size() != vertices_.size()) splat_.clear();
    recalculateBounds();
    ++version_;
}

bool Mesh::setNormals(std::vector<Vec3> n) {
    if (n.size() != vertices_.size()) return false;
    normals_ = std::move(n);
    ++version_;
    return true;
}

bool Mesh::setUv(std::vector<Vec2> uv) {
    if (uv.size() != vertices_.size()) return false;
    uv_ = std::move(uv);
    ++version_;
    return true;
}

bool Mesh::setColors(std::vector<Color> c) {
    if (c.size() != vertices_.size()) return false;
    colors_ = std::move(c);
    ++version_;
    return true;
}

// Shrinking drops the lists at the end and growing adds empty ones; a negative count is taken as
// 0.
void Mesh::setSubMeshCount(int n) {
    subMeshes_.resize(static_cast<size_t>(std::max(n, 0)));
    ++version_;
}

const std::vector<uint32_t>& Mesh::triangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return kNoTriangles;
    return subMeshes_[static_cast<size_t>(subMesh)];
}

std::vector<uint32_t> Mesh::allTriangles() const {
    std::vector<uint32_t> all;
    for (auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

// All checks come before the first write, so a refused call leaves the mesh as it was. Indices are
// tested against the current vertices, which must therefore be set first.
bool Mesh::setTriangles(std::vector<uint32_t> tris, int subMesh) {
    if (subMesh < 0 || tris.size() % 3 != 0) return false;
    for (uint32_t i : tris)
        if (i >= vertices_.size()) return false;
    // Setting sub-mesh 2 on a mesh that has one gives three lists, with number 1 left empty.
    if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(tris);
    ++version_;
    return true;
}

// Sums each triangle's unnormalised cross product into its three corners, then scales the sums to
// unit length. Smoothing happens only across shared indices: vertices at the same place but stored
// twice keep separate normals, which is what holds hard edges.
void Mesh::recalculateNormals() {
    normals_.assign(vertices_.size(), Vec3(0.0f));
    for (auto& s : subMeshes_)
        for (size_t t = 0; t + 2 < s.size(); t += 3) {
            Vec3 a = vertices_[s[t]], b = vertices_[s[t + 1]], c = vertices_[s[t + 2]];
            // Clockwise seen from the front; the cross product's length weights by area.
            Vec3 n = glm::cross(b - a, c - a);
            normals_[s[t]] += n;
            normals_[s[t + 1]] += n;
            normals_[s[t + 2]] += n;
        }
    for (auto& n : normals_) {
        float l = glm::length(n);
        // A vertex that no triangle uses, or whose normals cancel out, has no direction to scale;
        // it gets straight up instead of a division by zero.
        n = l > 1e-12f ? n / l : Vec3(0, 1, 0);
    }
    ++version_;
}

// Records one range edit and joins it to the current run. From version 5 with no run open, editing
// [10, 20) sets the base to 5 and gives version 6; editing [40, 50) next widens the run to [10,
// 50) and gives version 7. A caller at version 6 is then told [40, 50), one at 5 gets [10, 50),
// and one at 4 must read the whole mesh.
void Mesh::finishEditRange(size_t first, size_t end, const Bounds& touched) {
    end = std::min(end, vertices_.size());
    first = std::min(first, end);
    // The two differ when something other than a range edit raised the version last, or no range
    // edit was ever made. The old run cannot describe that change, so a new one starts here.
    if (rangeVersion_ != version_) {
        rangeBase_ = version_;
        rangeFirst_ = first;
        rangeEnd_ = end;
    } else {
        rangeFirst_ = std::min(rangeFirst_, first);
        rangeEnd_ = std::max(rangeEnd_, end);
    }
    bounds_.min = glm::min(bounds_.min, touched.min);
    bounds_.max = glm::max(bounds_.max, touched.max);
    lastBase_ = version_;
    lastFirst_ = first;
    lastEnd_ = end;
    // Keeping these equal marks the run as unbroken; every other change raises version_ alone and
    // so ends it.
    rangeVersion_ = ++version_;
}

bool Mesh::changedRangeSince(uint64_t since, size_t& first, size_t& end) const {
    // Also false when the caller is already up to date, so compare versions before taking false to
    // mean a full upload.
    if (rangeVersion_ != version_ || since < rangeBase_ || since >= version_) return false;
    if (since == lastBase_) {
        // One edit behind, as a drawer that uploads every frame is: just that edit's range.
        first = lastFirst_;
        // editVertices() can shorten the array without raising the version, so the stored end is
        // cut to the present count.
        end = std::min(lastEnd_, vertices_.size());
        return true;
    }
    first = rangeFirst_;
    end = std::min(rangeEnd_, vertices_.size());
    return true;
}

void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starts from a real vertex, not zero, so a mesh away from the origin does not get bounds
    // stretched to include it.
    bounds_.min = bounds_.max = vertices_[0];
    for (const Vec3& v : vertices_) {
        bounds_.min = glm::min(bounds_.min, v);
        bounds_.max = glm::max(bounds_.max, v);
    }
}

int Mesh::triangleCount() const {
    size_t n = 0;
    for (auto& s : subMeshes_) n += s.size() / 3;
    return static_cast<int>(n);
}

const BlendShape* Mesh::blendShape(int i) const {
    return i >= 0 && i < blendShapeCount() ? &blendShapes_[static_cast<size_t>(i)] : nullptr;
}

// With duplicate names the first shape wins; -1 means none matched.
int Mesh::blendShapeIndex(const std::string& n) const {
    for (size_t i = 0; i < blendShapes_.size(); ++i)
        if (blendShapes_[i].name == n) return static_cast<int>(i);
    return -1;
}

bool Mesh::addBlendShape(BlendShape shape) {
    if (shape.deltaVertices.size() != vertices_.size()) return false;
    if (!shape.deltaNormals.empty() && shape.deltaNormals.size() != vertices_.size()) return false;
    blendShapes_.push_back(std::move(shape));
    ++version_;
    return true;
}

void Mesh::clearBlendShapes() {
    blendShapes_.clear();
    ++version_;
}

// Starts from a copy of the base channels on every call, so results do not build up from frame to
// frame. Surplus weights are ignored and shapes without a weight count as 0.
void Mesh::applyBlendShapes(const std::vector<float>& weights, std::vector<Vec3>& outVertices,
                            std::vector<Vec3>& outNormals) const {
    outVertices.assign(vertices_.begin(), vertices_.end());
    outNormals.assign(normals_.begin(), normals_.end());
    const size_t n = std::min(weights.size(), blendShapes_.size());
    bool normalsMoved = false;
    for (size_t s = 0; s < n; ++s) {
        // Weights are percentages and are not clamped: 50 adds half the delta, 150 overshoots it,
        // and a negative weight moves the other way.
        float w = weights[s] / 100.0f;
        if (w == 0) continue;
        const BlendShape& b = blendShapes_[s];
        for (size_t i = 0; i < outVertices.size(); ++i) outVertices[i] += b.deltaVertices[i] * w;
        // Normal deltas are skipped when the mesh has no normals of its own to add them to.
        if (!b.deltaNormals.empty() && outNormals.size() == outVertices.size()) {
            for (size_t i = 0; i < outNormals.size(); ++i) outNormals[i] += b.deltaNormals[i] * w;
            normalsMoved = true;
        }
    }
    // Adding deltas changes the length of normals, so they are scaled back to 1, but only if some
    // shape moved them.
    if (normalsMoved)
        for (auto& v : outNormals) {
            float l = glm::length(v);
            if (l > 1e-12f) v /= l;
        }
}

// Grows the list when needed and takes a negative index as 0. Growing can move the inner lists, so
// do not hold an earlier reference across a call that adds sub-meshes. The version is not raised
// here.
std::vector<uint32_t>& Mesh::editTriangles(int subMesh) {
    if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<size_t>(std::max(subMesh, 0)) + 1);
    return subMeshes_[static_cast<size_t>(std::max(subMesh, 0))];
}

// The name, metricUv and id stay, so this is still the same mesh to a cache, only at a newer
// version.
void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    splat_.clear();
    subMeshes_.clear();
    blendShapes_.clear();
    bounds_ = {};
    ++version_;
}

// ---- primitives ----

namespace primitives {

namespace {
using Builder = detail::MeshBuilder;

constexpr float kTau = 6.283185307179586f;

// A grid over each face of a cube of half-size 1, mapped by `place` (position and normal); uv in metres
// of a box of `size`.
template <class F>
void cubeGrid(Builder& b, int div, Vec3 size, F&& place) {
    // Each row is a face normal followed by the two in-face axes that s and t run along.
    const Vec3 axes[6][3] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                             {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                             {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
    for (auto& f : axes) {
        uint32_t base = static_cast<uint32_t>(b.v.size());
        // The absolute axis picks out one component of the size. For a 2 x 3 x 4 box the +X face
        // runs along Z and Y, so its uv span 4 by 3.
        const Vec2 extent(glm::dot(glm::abs(f[1]), size), glm::dot(glm::abs(f[2]), size));
        for (int j = 0; j <= div; ++j)
            for (int i = 0; i <= div; ++i) {
                float s = static_cast<float>(i) / static_cast<float>(div),
                      t = static_cast<float>(j) / static_cast<float>(div);
                Vec3 p = f[0] + f[1] * (s * 2 - 1) + f[2] * (t * 2 - 1);
                Vec3 pos, nrm;
                place(p, f[0], pos, nrm);
                b.vert(pos, nrm, Vec2(s, t) * extent);
            }
        for (int j = 0; j < div; ++j)
            for (int i = 0; i < div; ++i) {
                // Rows hold div + 1 vertices, so adding div + 1 steps to the next row. With div =
                // 1 and base 0 the quad is 0, 1, 3, 2.
                uint32_t a = base + static_cast<uint32_t>(j * (div + 1) + i);
                b.quad(a, a + 1, a + 1 + static_cast<uint32_t>(div + 1), a + static_cast<uint32_t>(div + 1));
            }
    }
}
}  // namespace

MeshPtr box(Vec3 size) {
    Builder b;
    Vec3 h = size * 0.5f;
    cubeGrid(b, 1, size, [&](Vec3 p, Vec3 face, Vec3& pos, Vec3& nrm) {
        pos = p * h;
        nrm = face;
    });
    return b.done("Box");
}

// Pulls each grid point back to an inner box and pushes it out again by the radius. For a 2 x 2 x
// 2 box with radius 0.5 the inner half-size is 0.5: edge point (1, 1, 0) clamps to (0.5, 0.5, 0),
// gets normal (0.707, 0.707, 0) and lands at about (0.854, 0.854, 0). On the flat part (1, 0, 0)
// stays where it is.
MeshPtr roundedBox(Vec3 size, float radius, int segments) {
    Builder b;
    Vec3 h = size * 0.5f;
    float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    Vec3 inner = h - Vec3(r);
    int div = std::max(segments, 1) * 2 + 1;
    cubeGrid(b, div, size, [&](Vec3 p, Vec3 face, Vec3& pos, Vec3& nrm) {
        // Grid points nearer than r to the surface wrap around the inner box's edges and corners.
        Vec3 q = p * h;
        Vec3 c = glm::clamp(q, -inner, inner);
        Vec3 d = q - c;
        float l = glm::length(d);
        // With radius 0 the point and its clamped copy coincide, so the face normal stands in and
        // the shape is a plain box.
        nrm = l > 1e-6f ? d / l : face;
        pos = c + nrm * r;
    });
    return b.done("RoundedBox");
}

MeshPtr cylinder(float radius, float height, int segments) {
    Builder b;
    int n = std::max(segments, 3);
    const float nf = static_cast<float>(n);
    float hy = height * 0.5f;
    for (int i = 0; i < n; ++i) {
        const float fi = static_cast<float>(i);
        float a0 = kTau * fi / nf, a1 = kTau * (fi + 1) / nf;
        Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        // u runs around the side in metres of arc, v up it; the caps are mapped flat, in metres.
        float u0 = kTau * radius * fi / nf, u1 = kTau * radius * (fi + 1) / nf;
        // Each segment has its own four vertices, yet the side looks smooth because neighbours
        // have the same radial normal where they meet. Not sharing them lets u end at the full
        // circumference instead of jumping back to 0.
        uint32_t p = b.vert(d0 * radius + Vec3(0, -hy, 0), d0, {u0, 0});
        uint32_t q = b.vert(d1 * radius + Vec3(0, -hy, 0), d1, {u1, 0});
        uint32_t r = b.vert(d1 * radius + Vec3(0, hy, 0), d1, {u1, height});
        uint32_t s = b.vert(d0 * radius + Vec3(0, hy, 0), d0, {u0, height});
        b.quad(p, q, r, s);
        // The caps repeat the rim vertices with vertical normals, which keeps the rim a hard edge.
        for (float y : {-hy, hy}) {
            Vec3 up(0, y > 0 ? 1.0f : -1.0f, 0);
            uint32_t c = b.vert({0, y, 0}, up, Vec2(radius));
            // Shifts the unit circle from -1..1 to 0..2 before scaling, so uv are not negative.
            // With radius 2 the centre is at (2, 2) and the rim point toward +Z at (2, 4).
            uint32_t e0 = b.vert(d0 * radius + Vec3(0, y, 0), up, (Vec2(d0.x, d0.z) + 1.0f) * radius);
            uint32_t e1 = b.vert(d1 * radius + Vec3(0, y, 0), up, (Vec2(d1.x, d1.z) + 1.0f) * radius);
            b.tri(c, e0, e1);
        }
    }
    return b.done("Cylinder");
}

MeshPtr cone(float radius, float height, int segments) {
    Builder b;
    int n = std::max(segments, 3);
    float hy = height * 0.5f;
    // The upward part of the side normal. Radius 3 and height 4 give 0.75, which normalises to 0.8
    // outward and 0.6 up, at right angles to the slant. The height must not be 0.
    float slope = radius / height;
    const float nf = static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const float fi = static_cast<float>(i);
        float a0 = kTau * fi / nf, a1 = kTau * (fi + 1) / nf, am = (a0 + a1) * 0.5f;
        Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1)),
            dm(std::sin(am), 0, std::cos(am));
        auto side = [&](Vec3 d) { return glm::normalize(d + Vec3(0, slope, 0)); };
        const float arc = kTau * radius / nf, slant = std::hypot(radius, height);
        uint32_t p = b.vert(d0 * radius + Vec3(0, -hy, 0), side(d0), {arc * fi, 0});
        uint32_t q = b.vert(d1 * radius + Vec3(0, -hy, 0), side(d1), {arc * (fi + 1), 0});
        // The tip has no single normal, so each segment gets its own apex vertex facing along the
        // middle of that segment.
        uint32_t apex = b.vert({0, hy, 0}, side(dm), {arc * (fi + 0.5f), slant});
        b.tri(p, q, apex);
        Vec3 down(0, -1, 0);
        uint32_t c = b.vert({0, -hy, 0}, down, Vec2(radius));
        uint32_t e0 = b.vert(d0 * radius + Vec3(0, -hy, 0), down, (Vec2(d0.x, d0.z) + 1.0f) * radius);
        uint32_t e1 = b.vert(d1 * radius + Vec3(0, -hy, 0), down, (Vec2(d1.x, d1.z) + 1.0f) * radius);
        b.tri(c, e0, e1);
    }
    return b.done("Cone");
}

MeshPtr sphere(float radius, int segments, int rings) {
    Builder b;
    int n = std::max(segments, 3), m = std::max(rings, 2);
    const float nf = static_cast<float>(n), mf = static_cast<float>(m);
    for (int j = 0; j <= m; ++j) {
        const float fj = static_cast<float>(j);
        float phi = 3.14159265f * fj / mf;  // from the top
        // Runs to n inclusive: the last column repeats the first one's position with u a full turn
        // further on, so the texture does not run backwards across the seam.
        for (int i = 0; i <= n; ++i) {
            const float fi = static_cast<float>(i);
            float th = kTau * fi / nf;
            Vec3 d(std::sin(phi) * std::sin(th), std::cos(phi), std::sin(phi) * std::cos(th));
            b.vert(d * radius, d, Vec2(kTau * fi / nf, 3.14159265f * (1.0f - fj / mf)) * radius);
        }
    }
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            uint32_t a = static_cast<uint32_t>(j * (n + 1) + i), c = a + static_cast<uint32_t>(n + 1);
            // The first and last rings are single points at the poles, where one triangle of each
            // cell would have no area. Leaving those out gives 720 triangles instead of 768 for 24
            // segments and 16 rings.
            if (j > 0) b.tri(a, a + 1, c + 1);
            if (j < m - 1) b.tri(a, c + 1, c);
        }
    return b.done("Sphere");
}

MeshPtr plane(Vec2 size, int divisions) {
    Builder b;
    int d = std::max(divisions, 1);
    for (int j = 0; j <= d; ++j)
        for (int i = 0; i <= d; ++i) {
            float s = static_cast<float>(i) / static_cast<float>(d),
                  t = static_cast<float>(j) / static_cast<float>(d);
            b.vert({(s - 0.5f) * size.x, 0, (t - 0.5f) * size.y}, {0, 1, 0}, Vec2(s, t) * size);
        }
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < d; ++i) {
            // Rows are d + 1 vertices long, so a + 1 + d lies directly across from a in the next
            // row and a + 2 + d is its neighbour.
            uint32_t a = static_cast<uint32_t>(j * (d + 1) + i);
            b.quad(a, a + 1, a + 2 + static_cast<uint32_t>(d), a + 1 + static_cast<uint32_t>(d));
        }
    return b.done("Plane");
}

MeshPtr heap(float radius, float height, int segments) {
    Builder b;
    const int n = std::max(segments, 3), rings = std::max(n / 3, 2);
    const float nf = static_cast<float>(n), rf = static_cast<float>(rings);
    // A cone at the material's resting slope with a rounded crest (a parabola out to `cap` of the
    // radius, meeting the cone at the same slope), as poured material settles.
    constexpr float cap = 0.3f;
    // Chosen so that the profile reaches exactly 0 at the rim. With cap 0.3 it is about 1.176, and
    // at s = 0.3 both the parabola and the cone give about 0.824, so the two parts join without a
    // step.
    const float k = 1.0f / (1.0f - cap * 0.5f);
    for (int j = 0; j <= rings; ++j) {
        const float s = static_cast<float>(j) / rf;
        const float f = s < cap ? 1.0f - k * s * s / (2.0f * cap) : 1.0f - k * (s - cap * 0.5f);
        const float y = height * f;
        // The derivative of the height along the radius. It is 0 at the crest, so the normal there
        // points straight up, and both branches agree at `cap`. The lower limit on the radius
        // avoids dividing by 0.
        const float slope = -height / std::max(radius, 1e-4f) * (s < cap ? k * s / cap : k);
        for (int i = 0; i <= n; ++i) {
            const float th = kTau * static_cast<float>(i) / nf;
            Vec3 dir(std::sin(th), 0, std::cos(th));
            Vec3 nrm = glm::normalize(dir * -slope + Vec3(0, 1, 0));
            b.vert(dir * (radius * s) + Vec3(0, y, 0), nrm, {static_cast<float>(i) / nf, 1.0f - s});
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < n; ++i) {
            uint32_t a = static_cast<uint32_t>(j * (n + 1) + i), c = a + static_cast<uint32_t>(n + 1);
            // Only the crest ring is a single point, so only its empty triangles are skipped; the
            // outer ring needs both.
            if (j > 0) b.tri(a, a + 1, c + 1);
            b.tri(a, c + 1, c);
        }
    // The base has vertices of its own because its normals point down while those of the slope at
    // the same rim point outward and up.
    const uint32_t centre = b.vert({0, 0, 0}, {0, -1, 0}, {0.5f, 0.5f});
    for (int i = 0; i < n; ++i) {
        const float t0 = kTau * static_cast<float>(i) / nf, t1 = kTau * static_cast<float>(i + 1) / nf;
        Vec3 d0(std::sin(t0), 0, std::cos(t0)), d1(std::sin(t1), 0, std::cos(t1));
        uint32_t e0 = b.vert(d0 * radius, {0, -1, 0}, Vec2(d0.x, d0.z) * 0.5f + 0.5f);
        uint32_t e1 = b.vert(d1 * radius, {0, -1, 0}, Vec2(d1.x, d1.z) * 0.5f + 0.5f);
        b.tri(centre, e0, e1);
    }
    return b.done("Heap");
}

MeshPtr quad(Vec2 size) {
    Builder b;
    Vec2 h = size * 0.5f;
    b.flat({-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}, {0, 0, -1});
    MeshPtr m = b.done("Quad");
    m->metricUv = false;  // sprites and particles show their whole image
    return m;
}

MeshPtr wedge(Vec3 size) {
    Builder b;
    Vec3 h = size * 0.5f;
    // Back (-Z) is the tall face; the slope runs from its top edge down to the front bottom edge.
    Vec3 bl(-h.x, -h.y, -h.z), br(h.x, -h.y, -h.z), tl(-h.x, h.y, -h.z), tr(h.x, h.y, -h.z);
    Vec3 fl(-h.x, -h.y, h.z), fr(h.x, -h.y, h.z);
    b.flat(bl, br, tr, tl, {0, 0, -1}, {size.x, size.y});
    b.flat(bl, br, fr, fl, {0, -1, 0}, {size.x, size.z});
    // Swapping the height and depth gives a vector square to the slope. For height 3 and depth 4
    // the normal is (0, 0.8, 0.6), and the slope is 5 long, which is the value hypot gives.
    b.flat(tl, tr, fr, fl, glm::normalize(Vec3(0, size.z, size.y)), {size.x, std::hypot(size.y, size.z)});
    // The two ends are right triangles, with uv measured from the corner below the tall edge.
    for (float x : {-h.x, h.x}) {
        Vec3 nx(x > 0 ? 1.0f : -1.0f, 0, 0);
        uint32_t a = b.vert({x, -h.y, -h.z}, nx, {0, 0}), c = b.vert({x, h.y, -h.z}, nx, {0, size.y}),
                 d = b.vert({x, -h.y, h.z}, nx, {size.z, 0});
        b.tri(a, c, d);
    }
    return b.done("Wedge");
}

}  // namespace primitives

}  // namespace engine
