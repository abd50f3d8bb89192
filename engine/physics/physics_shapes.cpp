// Collider shapes in world units, and the inside test ray casts use.
#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/physics/bullet_world.hpp"
#include "engine/physics/collider.hpp"

namespace engine::detail {

namespace {

float maxOf(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// The height range a height field's shape is built for, in world units: all of 0..1 of its height (and
// more if its own heights go past that), so an edit of a terrain's heights, which stay in 0..1, never
// moves the shape's bounds or centre and can be patched in place.
void heightRange(const HeightFieldCollider& h, float scaleY, float& lo, float& hi) {
    const auto& hs = h.heights();
    lo = 0, hi = 1;
    if (!hs.empty()) {
        lo = std::min(lo, *std::min_element(hs.begin(), hs.end()));
        hi = std::max(hi, *std::max_element(hs.begin(), hs.end()));
    }
    lo *= h.size().y * scaleY;
    hi *= h.size().y * scaleY;
    if (hi - lo < 1e-4f) hi = lo + 1e-4f;
}

// The centre offset a collider's shape sits at, in its object's frame, scaled; a height field's from the
// range its shape was just built for.
Vec3 scaledCentre(const ColliderSlot& slot, Vec3 scale) {
    const Collider& c = *slot.collider;
    Vec3 centre{0.0f};
    if (auto* b = dynamic_cast<const BoxCollider*>(&c))
        centre = b->center();
    else if (auto* s = dynamic_cast<const SphereCollider*>(&c))
        centre = s->center();
    else if (auto* k = dynamic_cast<const CapsuleCollider*>(&c))
        centre = k->center();
    else if (auto* h = dynamic_cast<const HeightFieldCollider*>(&c)) {
        // Bullet centres a height field on its bounds; ours starts at the object.
        return Vec3(h->size().x * 0.5f * scale.x, (slot.heightLo + slot.heightHi) * 0.5f,
                    h->size().z * 0.5f * scale.z);
    }
    return centre * scale;
}

}  // namespace

Vec3 absScale(const Transform& t) {
    Vec3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

btTransform shapePose(const ColliderSlot& s) {
    const Transform& t = s.collider->transform();
    Quat r = t.rotation();
    Vec3 p = t.position() + r * s.offset;
    return btTransform(bt(r), bt(p));
}

// Is a world point inside a collider's solid? Only solids have an inside; meshes and height fields do not.
bool contains(const ColliderSlot& s, Vec3 p) {
    if (!s.shape) return false;
    btVector3 l = shapePose(s).invXform(bt(p));
    const float eps = 1e-4f;
    if (auto* c = dynamic_cast<const BoxCollider*>(s.collider)) {
        (void)c;
        auto* box = static_cast<const btBoxShape*>(s.shape.get());
        btVector3 h = box->getHalfExtentsWithMargin();
        return std::fabs(l.x()) <= h.x() + eps && std::fabs(l.y()) <= h.y() + eps &&
               std::fabs(l.z()) <= h.z() + eps;
    }
    if (dynamic_cast<const SphereCollider*>(s.collider)) {
        auto* sph = static_cast<const btSphereShape*>(s.shape.get());
        return l.length() <= sph->getRadius() + eps;
    }
    if (auto* k = dynamic_cast<const CapsuleCollider*>(s.collider)) {
        auto* cap = static_cast<const btCapsuleShape*>(s.shape.get());
        int axis = std::clamp(k->direction(), 0, 2);
        float half = cap->getHalfHeight();
        btVector3 q = l;
        q[axis] = std::clamp(float(q[axis]), -half, half);
        return (l - q).length() <= cap->getRadius() + eps;
    }
    if (auto* m = dynamic_cast<const MeshCollider*>(s.collider); m && s.builtConvex) {
        auto* hull = static_cast<const btConvexHullShape*>(s.shape.get());
        // Inside a hull: the support point in every face direction lies beyond p. Approximate with the
        // directions to the hull's own points, which is exact enough for a start-inside test.
        btVector3 centre(0, 0, 0);
        int n = hull->getNumPoints();
        if (n == 0) return false;
        for (int i = 0; i < n; ++i) centre += hull->getUnscaledPoints()[i] * hull->getLocalScaling();
        centre /= btScalar(n);
        btVector3 d = l - centre;
        if (d.length2() < 1e-12f) return true;
        btVector3 far = hull->localGetSupportingVertexWithoutMargin(d.normalized());
        return (far - centre).dot(d.normalized()) >= d.length() - eps;
    }
    return false;
}

bool scaleChanged(Vec3 now, Vec3 built) {
    Vec3 d = glm::abs(now - built);
    float limit = 1e-5f * std::max({1.0f, built.x, built.y, built.z});
    return d.x > limit || d.y > limit || d.z > limit;
}

bool primitiveShape(const Collider& c) {
    return dynamic_cast<const BoxCollider*>(&c) || dynamic_cast<const SphereCollider*>(&c) ||
           dynamic_cast<const CapsuleCollider*>(&c);
}

// Builds (or rebuilds) a collider's shape in world units. Returns false when it has nothing to build.
bool buildShape(ColliderSlot& s, bool needConvex) {
    Collider& c = *s.collider;
    Vec3 scale = absScale(c.transform());
    s.builtScale = scale;
    s.builtShapeVersion = c.shapeVersion_;
    s.builtConvex = false;
    if (s.world) ++s.world->shapeBuilds;
    s.shape.reset();
    s.mesh.reset();
    if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
        Vec3 h = glm::max(glm::abs(b->size()) * scale * 0.5f, Vec3(0.001f));
        auto* box = new btBoxShape(bt(h));
        // A margin inside the box keeps its outer size exact.
        box->setMargin(std::min(0.04f, std::min(h.x, std::min(h.y, h.z)) * 0.5f));
        s.shape.reset(box);
    } else if (auto* sp = dynamic_cast<SphereCollider*>(&c)) {
        s.shape.reset(new btSphereShape(std::max(0.001f, sp->radius() * maxOf(scale))));
    } else if (auto* k = dynamic_cast<CapsuleCollider*>(&c)) {
        int axis = std::clamp(k->direction(), 0, 2);
        float radialScale = 0, axialScale = scale[axis];
        for (int i = 0; i < 3; ++i)
            if (i != axis) radialScale = std::max(radialScale, scale[i]);
        float r = std::max(0.001f, k->radius() * radialScale);
        float body = std::max(0.0f, k->height() * axialScale - 2 * r);
        if (axis == 0)
            s.shape.reset(new btCapsuleShapeX(r, body));
        else if (axis == 2)
            s.shape.reset(new btCapsuleShapeZ(r, body));
        else
            s.shape.reset(new btCapsuleShape(r, body));
    } else if (auto* m = dynamic_cast<MeshCollider*>(&c)) {
        const auto& v = m->vertices();
        if (v.empty()) return false;
        if (needConvex || m->convex()) {
            auto* hull = new btConvexHullShape();
            for (Vec3 p : v) hull->addPoint(bt(p * scale), false);
            hull->recalcLocalAabb();
            s.shape.reset(hull);
            s.builtConvex = true;
        } else {
            const auto& idx = m->indices();
            if (idx.size() < 3) return false;
            s.meshVertices.clear();
            for (Vec3 p : v) {
                Vec3 q = p * scale;
                s.meshVertices.insert(s.meshVertices.end(), {q.x, q.y, q.z});
            }
            s.meshIndices.clear();
            for (int i : idx) s.meshIndices.push_back(std::clamp(i, 0, int(v.size()) - 1));
            s.mesh = std::make_unique<btTriangleIndexVertexArray>(
                int(s.meshIndices.size() / 3), s.meshIndices.data(), int(3 * sizeof(int)), int(v.size()),
                s.meshVertices.data(), int(3 * sizeof(float)));
            s.shape.reset(new btBvhTriangleMeshShape(s.mesh.get(), true));
        }
    } else if (auto* h = dynamic_cast<HeightFieldCollider*>(&c)) {
        int nx = h->samplesX(), nz = h->samplesZ();
        if (nx < 2 || nz < 2 || int(h->heights().size()) < nx * nz) return false;
        s.heightData.resize(size_t(nx) * nz);
        for (size_t i = 0; i < s.heightData.size(); ++i)
            s.heightData[i] = h->heights()[i] * h->size().y * scale.y;
        float lo = 0, hi = 0;
        heightRange(*h, scale.y, lo, hi);
        s.heightLo = lo, s.heightHi = hi;
        int x0, z0, x1, z1;
        h->takeChangedRegion(x0, z0, x1, z1);  // all of it is read here
        auto* field = new GroundField(nx, nz, s.heightData.data(), lo, hi);
        field->setLocalScaling(
            btVector3(h->size().x * scale.x / float(nx - 1), 1.0f, h->size().z * scale.z / float(nz - 1)));
        s.shape.reset(field);
    } else {
        return false;
    }
    s.offset = scaledCentre(s, scale);
    s.shape->setUserPointer(&s);
    return true;
}

bool patchHeightField(ColliderSlot& s) {
    auto* h = dynamic_cast<HeightFieldCollider*>(s.collider);
    if (!h || s.heightData.empty()) return true;
    int x0, z0, x1, z1;
    if (!h->takeChangedRegion(x0, z0, x1, z1)) return true;
    const int nx = h->samplesX();
    if (size_t(nx) * size_t(h->samplesZ()) != s.heightData.size()) return false;
    const float k = h->size().y * s.builtScale.y;
    const auto& hs = h->heights();
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const size_t i = size_t(z) * size_t(nx) + size_t(x);
            const float v = hs[i] * k;
            if (v < s.heightLo || v > s.heightHi) return false;
            s.heightData[i] = v;
        }
    return true;
}

}  // namespace engine::detail
