// Debris against a height field: a box's corners and face centres, each against the surface under it.
#include <algorithm>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "engine/physics/bullet_world.hpp"

namespace engine::detail {

bool GroundField::surfaceAt(const btVector3& local, btScalar& height, btVector3& normal) const {
    // Vertex (x, z) sits at ((x - w/2) sx, h, (z - l/2) sz); Bullet splits each cell along the diagonal
    // from (x+1, z) to (x, z+1), as this field is built (no flipped, diamond or zigzag edges).
    const btVector3& scale = getLocalScaling();
    const float fx = local.x() / scale.x() + 0.5f * m_width;
    const float fz = local.z() / scale.z() + 0.5f * m_length;
    if (!(fx >= 0 && fz >= 0 && fx <= m_width && fz <= m_length)) return false;
    const int x = std::min(static_cast<int>(fx), m_heightStickWidth - 2);
    const int z = std::min(static_cast<int>(fz), m_heightStickLength - 2);
    const float u = fx - static_cast<float>(x), v = fz - static_cast<float>(z);
    btVector3 a, b, c;  // a at the right angle, b along x, c along z
    if (u + v <= 1) {
        getVertex(x, z, a);
        getVertex(x + 1, z, b);
        getVertex(x, z + 1, c);
        height = a.y() + u * (b.y() - a.y()) + v * (c.y() - a.y());
    } else {
        getVertex(x + 1, z + 1, a);
        getVertex(x, z + 1, b);
        getVertex(x + 1, z, c);
        height = a.y() + (1 - u) * (b.y() - a.y()) + (1 - v) * (c.y() - a.y());
    }
    normal = (c - a).cross(b - a);
    if (normal.y() < 0) normal = -normal;
    normal.normalize();
    return true;
}

namespace {

class DebrisOnGround : public btCollisionAlgorithm {
  public:
    DebrisOnGround(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                   const btCollisionObjectWrapper* body1)
        : btCollisionAlgorithm(ci) {
        manifold_ = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
    }
    ~DebrisOnGround() override { m_dispatcher->releaseManifold(manifold_); }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo&, btManifoldResult* out) override {
        const bool boxFirst = body0->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper* boxWrap = boxFirst ? body0 : body1;
        const btCollisionObjectWrapper* groundWrap = boxFirst ? body1 : body0;
        const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
        const auto* ground = static_cast<const GroundField*>(groundWrap->getCollisionShape());
        out->setPersistentManifold(manifold_);
        const btTransform& boxPose = boxWrap->getWorldTransform();
        const btTransform& groundPose = groundWrap->getWorldTransform();
        const btVector3 half = box->getHalfExtentsWithMargin();
        const btScalar reach = manifold_->getContactBreakingThreshold();
        // The eight corners, then the six face centres (a ridge under the middle of a wide piece).
        static const btScalar kPoints[14][3] = {
            {-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1},
            {1, 1, 1},    {-1, 0, 0},  {1, 0, 0},   {0, -1, 0}, {0, 1, 0},   {0, 0, -1}, {0, 0, 1}};
        for (const auto& k : kPoints) {
            const btVector3 p = boxPose * btVector3(k[0] * half.x(), k[1] * half.y(), k[2] * half.z());
            const btVector3 local = groundPose.invXform(p);
            btScalar height;
            btVector3 up;
            if (!ground->surfaceAt(local, height, up)) continue;
            // Distance from the point to the surface's plane, along its normal; negative below it.
            const btScalar depth = (local.y() - height) * up.y();
            if (depth > reach) continue;
            const btVector3 normal = groundPose.getBasis() * up;
            // The normal is the second body's, pointing to the first; the point lies on the second.
            if (boxFirst)
                out->addContactPoint(normal, p - normal * depth, depth);
            else
                out->addContactPoint(-normal, p, depth);
        }
        out->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override { manifolds.push_back(manifold_); }

  private:
    btPersistentManifold* manifold_ = nullptr;
};

bool isDebris(const btCollisionObjectWrapper* w) {
    const btBroadphaseProxy* proxy = w->getCollisionObject()->getBroadphaseHandle();
    return proxy && (proxy->m_collisionFilterGroup & kDebrisGroup);
}

}  // namespace

DebrisGround::DebrisGround(btCollisionConfiguration& config) {
    boxOnGround.exact = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE);
    groundUnderBox.exact =
        config.getCollisionAlgorithmCreateFunc(TERRAIN_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    groundUnderBox.m_swapped = true;
}

void DebrisGround::install(btCollisionDispatcher& dispatcher) {
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE, &boxOnGround);
    dispatcher.registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &groundUnderBox);
}

btCollisionAlgorithm* DebrisGround::Create::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                     const btCollisionObjectWrapper* body0,
                                                                     const btCollisionObjectWrapper* body1) {
    if (!isDebris(m_swapped ? body1 : body0)) return exact->CreateCollisionAlgorithm(ci, body0, body1);
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(DebrisOnGround));
    return new (memory) DebrisOnGround(ci, body0, body1);
}

}  // namespace engine::detail
