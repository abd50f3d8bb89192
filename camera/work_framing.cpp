/*
 * Finds a machine's working part, boxes what it draws, works out how far back a camera must stand,
 * and tests boxes against points, segments and the screen. Apart from SceneBoxes, the functions
 * keep nothing between calls. SceneBoxes::update has to run before near, because near only filters
 * the entries that update posed. The pointers near hands out lead into that kept list, so they
 * must not outlive the next update. Each entry holds a matrix and local box for segmentEnters and
 * contains, and world bounds and corners in the form segmentMeets and screenShare take.
 */
#include "camera/work_framing.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene_renderer.hpp"

namespace work_framing {

namespace {
// Depth first, the object before its children, so the first active match in child order wins. An
// inactive match is passed over and the search goes on below it.
engine::SceneObject* findTagged(engine::SceneObject& o, const char* tag) {
    if (o.compareTag(tag) && o.activeInHierarchy()) return &o;
    for (int i = 0; i < static_cast<int>(o.transform().childCount()); ++i)
        if (engine::SceneObject* f = findTagged(*o.childObject(i), tag)) return f;
    return nullptr;
}
engine::SceneObject* findNamed(engine::SceneObject& o, const char* name) {
    if (o.name() == name && o.activeInHierarchy()) return &o;
    for (int i = 0; i < static_cast<int>(o.transform().childCount()); ++i)
        if (engine::SceneObject* f = findNamed(*o.childObject(i), name)) return f;
    return nullptr;
}
}  // namespace

// Each tag is searched through the whole machine before the next is tried, so list order is
// priority: a "mouth" deep in the tree beats an "action" near the root. Names count only when no
// tag matched.
engine::SceneObject* workingEnd(engine::SceneObject& machine) {
    for (const char* tag : {"mouth", "action", "cleanner"})
        if (engine::SceneObject* f = findTagged(machine, tag)) return f;
    for (const char* name : {"Blade", "Bed", "Chute", "TowHitch"})
        if (engine::SceneObject* f = findNamed(machine, name)) return f;
    return nullptr;
}

bool isUnder(const engine::SceneObject& o, const engine::SceneObject& root) {
    for (const engine::SceneObject* p = &o; p; p = p->parentObject())
        if (p == &root) return true;
    return false;
}

bool worldBounds(engine::SceneObject& machine, std::vector<engine::MeshFilter*>& scratch,
                 engine::Bounds& out) {
    scratch.clear();
    machine.getComponentsInChildren<engine::MeshFilter>(scratch);
    bool any = false;
    for (engine::MeshFilter* f : scratch) {
        auto* r = f->object().getComponent<engine::MeshRenderer>();
        if (!r || !r->enabled()) continue;
        engine::MeshPtr mesh = f->sharedMesh();
        if (!mesh) continue;
        const engine::Bounds& b = mesh->bounds();
        const engine::Mat4& m = f->transform().localToWorld();
        // Bits 0, 1 and 2 of `c` choose max or min on x, y and z; 5 gives (max.x, min.y, max.z).
        // All eight corners are needed, since after a rotation any of them can be the extreme one.
        for (int c = 0; c < 8; ++c) {
            const engine::Vec3 local{(c & 1) ? b.max.x : b.min.x, (c & 2) ? b.max.y : b.min.y,
                                     (c & 4) ? b.max.z : b.min.z};
            const engine::Vec3 w = engine::Vec3(m * engine::Vec4(local, 1));
            // The first corner seeds the box, so `out` needs no preset value, and it stays as the
            // caller left it when nothing is drawn.
            if (!any) {
                out.min = out.max = w;
                any = true;
            }
            out.min = glm::min(out.min, w);
            out.max = glm::max(out.max, w);
        }
    }
    return any;
}

float fitDistance(engine::Vec3 origin, engine::Quat rot, const engine::Bounds& box, float tanHalfFov,
                  float aspect, float fill) {
    const engine::Vec3 right = rot * engine::Vec3(1, 0, 0);
    const engine::Vec3 up = rot * engine::Vec3(0, 1, 0);
    const engine::Vec3 fwd = rot * engine::Vec3(0, 0, 1);
    // The floor keeps the divisions below finite when the field of view or `fill` comes in as
    // zero.
    const float ty = std::max(1e-3f, tanHalfFov * fill);
    const float tx = std::max(1e-3f, tanHalfFov * aspect * fill);
    // Starting from 0 means the answer is never negative: a box already well inside the view does
    // not pull the camera forward past `origin`.
    float need = 0;
    for (int c = 0; c < 8; ++c) {
        const engine::Vec3 p{(c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y,
                             (c & 4) ? box.max.z : box.min.z};
        const engine::Vec3 rel = p - origin;
        const float depth = glm::dot(rel, fwd);
        // Standing s behind `origin`, a corner at side offset x has depth s + depth and fits when
        // |x| <= (s + depth) * tx, hence s >= |x| / tx - depth. With tx 0.5, a corner 2 to the
        // side and 1 ahead needs 2 / 0.5 - 1 = 3.
        need = std::max(need, std::abs(glm::dot(rel, right)) / tx - depth);
        need = std::max(need, std::abs(glm::dot(rel, up)) / ty - depth);
    }
    return need;
}

// Clips the segment against the box's three pairs of faces in the box's own axes. The matrix keeps
// fractions along a line, so the result also holds in world space. Going from x = -3 to 3 through
// a box from -1 to 1 gives 2 / 6, about 0.33.
float segmentEnters(const DrawnBox& b, engine::Vec3 from, engine::Vec3 to) {
    const engine::Vec3 a = engine::Vec3(b.toLocal * engine::Vec4(from, 1));
    const engine::Vec3 d = engine::Vec3(b.toLocal * engine::Vec4(to, 1)) - a;
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to this pair of faces would divide by nearly zero. It either lies
        // between them all the way or misses the box.
        if (std::abs(d[i]) < 1e-9f) {
            if (a[i] < b.box.min[i] || a[i] > b.box.max[i]) return -1;
            continue;
        }
        float lo = (b.box.min[i] - a[i]) / d[i], hi = (b.box.max[i] - a[i]) / d[i];
        if (lo > hi) std::swap(lo, hi);
        t0 = std::max(t0, lo);
        t1 = std::min(t1, hi);
        // The segment enters one pair of faces only after leaving another, so it is never inside
        // all three at once.
        if (t0 > t1) return -1;
    }
    return t0;
}

bool contains(const DrawnBox& b, engine::Vec3 p, float margin) {
    const engine::Vec3 l = engine::Vec3(b.toLocal * engine::Vec4(p, 1));
    // The margin is in world units: a world step of `margin` moves local coordinate i by at most `margin`
    // times the length of the matrix's row i.
    for (int i = 0; i < 3; ++i) {
        // For an object scaled by 2 the row has length 0.5, so a world margin of 0.2 grows the
        // local box by 0.1.
        const float grow =
            margin * glm::length(engine::Vec3(b.toLocal[0][i], b.toLocal[1][i], b.toLocal[2][i]));
        if (l[i] < b.box.min[i] - grow || l[i] > b.box.max[i] + grow) return false;
    }
    return true;
}

void SceneBoxes::update(engine::Runtime& rt) {
    const double now = rt.time().time();
    // A renderer that comes or goes (a level spawned, an effect shown) changes the drawn count: the list is
    // looked up again within a quarter of a second.
    const engine::SceneRenderer* drawn = engine::sceneRendererOf(rt);
    const size_t count = drawn ? drawn->rendererCount() : 0;
    const double since = now - lookedAt_;
    // A negative `lookedAt_` means the first call or a refresh, and a negative `since` means the
    // clock went back. The quarter second limits how often a steadily changing count can force a
    // scene search.
    if (lookedAt_ < 0 || since < 0 || since >= 1.0 || (count != rendererCount_ && since >= 0.25)) {
        lookedAt_ = now;
        rendererCount_ = count;
        scratch_.clear();
        rt.findObjectsOfType<engine::MeshRenderer>(scratch_);
        // Kept entries keep their pose; new renderers are posed below.
        std::vector<Entry>& next = next_;
        next.clear();
        size_t k = 0;
        for (engine::MeshRenderer* r : scratch_) {
            while (k < entries_.size() && !entries_[k].renderer) ++k;
            // The old and new lists are walked in step, so an entry is reused only while both keep
            // the same order. A mismatch costs no more than a new pose, because a new Entry has no
            // box object and is posed below.
            if (k < entries_.size() && entries_[k].renderer.get() == r) {
                next.push_back(std::move(entries_[k++]));
            } else {
                Entry e;
                e.renderer = r;
                next.push_back(std::move(e));
            }
        }
        // Swapping leaves the old buffer in `next_`, so its capacity serves the next look-up.
        entries_.swap(next);
    }
    for (Entry& e : entries_) {
        engine::MeshRenderer* r = e.renderer.get();
        if (!r) continue;
        engine::Transform& t = r->transform();
        // An entry without a box object had no mesh last time and is tried again each frame, even
        // when its transform has not moved.
        if (t.version() == e.version && e.box.object) continue;
        e.version = t.version();
        engine::SceneObject& o = r->object();
        auto* f = o.getComponent<engine::MeshFilter>();
        engine::MeshPtr mesh = f ? f->sharedMesh() : nullptr;
        if (!mesh) {
            // A null object marks the entry as having no box, and near skips it.
            e.box.object = nullptr;
            continue;
        }
        const engine::Mat4& m = t.localToWorld();
        e.box = {glm::inverse(m), mesh->bounds(), &o};
        e.collider = o.getComponent<engine::Collider>() != nullptr;
        const engine::Bounds& b = e.box.box;
        for (int c = 0; c < 8; ++c) {
            const engine::Vec3 l{(c & 1) ? b.max.x : b.min.x, (c & 2) ? b.max.y : b.min.y,
                                 (c & 4) ? b.max.z : b.min.z};
            e.corners[c] = engine::Vec3(m * engine::Vec4(l, 1));
            if (c == 0) e.world.min = e.world.max = e.corners[0];
            e.world.min = glm::min(e.world.min, e.corners[c]);
            e.world.max = glm::max(e.world.max, e.corners[c]);
        }
    }
}

void SceneBoxes::near(engine::Vec3 centre, float radius, const engine::SceneObject* skipA,
                      const engine::SceneObject* skipB, std::vector<const Entry*>& out) const {
    out.clear();
    for (const Entry& e : entries_) {
        engine::MeshRenderer* r = e.renderer.get();
        if (!r || !e.box.object || !r->enabled() || !r->object().activeInHierarchy()) continue;
        // Per axis, the distance from `centre` to the box, or 0 when level with it: for a box from
        // 2 to 4, centre 0 gives 2 and centre 3 gives 0. Its squared length is compared, which
        // saves a root.
        const engine::Vec3 gap =
            glm::max(glm::max(e.world.min - centre, centre - e.world.max), engine::Vec3(0));
        if (glm::dot(gap, gap) > radius * radius) continue;
        // Tested last because isUnder climbs the parent chain, while the distance test has already
        // dropped the far boxes.
        if ((skipA && isUnder(*e.box.object, *skipA)) || (skipB && isUnder(*e.box.object, *skipB))) continue;
        out.push_back(&e);
    }
}

// The same clipping as segmentEnters, without a matrix and without reporting where the box is met.
bool segmentMeets(const engine::Bounds& b, engine::Vec3 from, engine::Vec3 to) {
    const engine::Vec3 d = to - from;
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-9f) {
            if (from[i] < b.min[i] || from[i] > b.max[i]) return false;
            continue;
        }
        float lo = (b.min[i] - from[i]) / d[i], hi = (b.max[i] - from[i]) / d[i];
        if (lo > hi) std::swap(lo, hi);
        t0 = std::max(t0, lo);
        t1 = std::min(t1, hi);
        if (t0 > t1) return false;
    }
    return true;
}

float screenShare(const engine::Vec3 (&corners)[8], engine::Vec3 eye, engine::Quat rot, float tanHalfFov,
                  float aspect, float nearPlane, float* band) {
    if (band) *band = 0;
    const engine::Quat inv = glm::inverse(rot);
    engine::Vec3 v[8];
    for (int c = 0; c < 8; ++c) v[c] = inv * (corners[c] - eye);  // x right, y up, z ahead
    // Scales the view so that its edges lie at -1 and 1 on both axes.
    const float sx = 1 / (tanHalfFov * aspect), sy = 1 / tanHalfFov;
    engine::Vec2 lo{1e9f}, hi{-1e9f};
    bool any = false;
    // Divides by depth, so it may be given only points at or beyond `nearPlane`, which must be
    // above 0.
    auto put = [&](engine::Vec3 p) {
        const engine::Vec2 s{p.x / p.z * sx, p.y / p.z * sy};
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
        any = true;
    };
    // The box's twelve edges, each cut where it passes behind the near plane.
    for (int a = 0; a < 8; ++a)
        for (int bit = 1; bit < 8; bit <<= 1) {
            // Each edge joins a corner with the bit clear to the one with it set. Skipping set
            // bits visits the edge once: 8 * 3 / 2 = 12.
            if (a & bit) continue;
            const engine::Vec3 p = v[a], q = v[a | bit];
            const bool pIn = p.z >= nearPlane, qIn = q.z >= nearPlane;
            if (pIn) put(p);
            if (qIn) put(q);
            // The point where the edge crosses the near plane. From z = -1 to 3 with the plane at
            // 1, the factor is 2 / 4, halfway along.
            if (pIn != qIn) put(p + (q - p) * ((nearPlane - p.z) / (q.z - p.z)));
        }
    if (!any) return 0;
    // A box wholly off one side collapses to no width: 1.2 and 1.5 both become 1, and the share is
    // 0.
    lo = glm::clamp(lo, engine::Vec2(-1), engine::Vec2(1));
    hi = glm::clamp(hi, engine::Vec2(-1), engine::Vec2(1));
    if (band && lo.x <= 0 && hi.x >= 0) *band = std::max(0.0f, hi.y - lo.y) / 2;
    // The view is 2 wide and 2 high, hence the 4. A rectangle from -0.5 to 0.5 on both axes covers
    // 1 * 1 / 4 = 0.25.
    return std::max(0.0f, hi.x - lo.x) * std::max(0.0f, hi.y - lo.y) / 4;
}

}  // namespace work_framing
