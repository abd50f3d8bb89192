#include "camera/work_framing.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"

namespace work_framing {

namespace {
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
        for (int c = 0; c < 8; ++c) {
            const engine::Vec3 local{(c & 1) ? b.max.x : b.min.x, (c & 2) ? b.max.y : b.min.y,
                                     (c & 4) ? b.max.z : b.min.z};
            const engine::Vec3 w = engine::Vec3(m * engine::Vec4(local, 1));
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
    const float ty = std::max(1e-3f, tanHalfFov * fill);
    const float tx = std::max(1e-3f, tanHalfFov * aspect * fill);
    float need = 0;
    for (int c = 0; c < 8; ++c) {
        const engine::Vec3 p{(c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y,
                             (c & 4) ? box.max.z : box.min.z};
        const engine::Vec3 rel = p - origin;
        const float depth = glm::dot(rel, fwd);
        need = std::max(need, std::abs(glm::dot(rel, right)) / tx - depth);
        need = std::max(need, std::abs(glm::dot(rel, up)) / ty - depth);
    }
    return need;
}

void drawnOnly(engine::Runtime& rt, const engine::SceneObject* skipA, const engine::SceneObject* skipB,
               std::vector<engine::MeshRenderer*>& renderers, std::vector<DrawnBox>& out) {
    renderers.clear();
    out.clear();
    rt.findObjectsOfType<engine::MeshRenderer>(renderers);
    for (engine::MeshRenderer* r : renderers) {
        if (!r->enabled()) continue;
        engine::SceneObject& o = r->object();
        if (o.getComponent<engine::Collider>()) continue;  // the physics rays see it already
        if ((skipA && isUnder(o, *skipA)) || (skipB && isUnder(o, *skipB))) continue;
        auto* f = o.getComponent<engine::MeshFilter>();
        engine::MeshPtr mesh = f ? f->sharedMesh() : nullptr;
        if (!mesh) continue;
        out.push_back({glm::inverse(f->transform().localToWorld()), mesh->bounds(), &o});
    }
}

float segmentEnters(const DrawnBox& b, engine::Vec3 from, engine::Vec3 to) {
    const engine::Vec3 a = engine::Vec3(b.toLocal * engine::Vec4(from, 1));
    const engine::Vec3 d = engine::Vec3(b.toLocal * engine::Vec4(to, 1)) - a;
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-9f) {
            if (a[i] < b.box.min[i] || a[i] > b.box.max[i]) return -1;
            continue;
        }
        float lo = (b.box.min[i] - a[i]) / d[i], hi = (b.box.max[i] - a[i]) / d[i];
        if (lo > hi) std::swap(lo, hi);
        t0 = std::max(t0, lo);
        t1 = std::min(t1, hi);
        if (t0 > t1) return -1;
    }
    return t0;
}

bool contains(const DrawnBox& b, engine::Vec3 p, float margin) {
    const engine::Vec3 l = engine::Vec3(b.toLocal * engine::Vec4(p, 1));
    // The margin is in world units: a world step of `margin` moves local coordinate i by at most `margin`
    // times the length of the matrix's row i.
    for (int i = 0; i < 3; ++i) {
        const float grow =
            margin * glm::length(engine::Vec3(b.toLocal[0][i], b.toLocal[1][i], b.toLocal[2][i]));
        if (l[i] < b.box.min[i] - grow || l[i] > b.box.max[i] + grow) return false;
    }
    return true;
}

}  // namespace work_framing
