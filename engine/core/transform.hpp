/*
 * Rotation is stored once, as a local quaternion; the Euler and direction helpers convert on each
 * call and go through rotation() or the two rotation setters. The cached world pose sits in
 * mutable members, so a const method can refresh it. Parent and child links are raw pointers, so
 * this class does not own its relatives.
 */
#pragma once
// Local pose, parent and ordered children of a scene object; the world pose is derived and cached.
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class SceneObject;

enum class Space { World, Self };

class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    // Relatives link to this object by address, so a copy would be one that no parent or child
    // refers to. Declaring these also rules out moving.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return *owner_; }
    const std::shared_ptr<Lifeline>& lifeline() const;

    // Local pose.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return toEuler(localRotation_); }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    // Angles pass through a quaternion, so reading them back may give a different triple for the
    // same rotation.
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(fromEuler(e)); }

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return toEuler(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 e) { setRotation(fromEuler(e)); }
    void setPositionAndRotation(Vec3 p, Quat q);
    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    void translate(Vec3 d, Space space = Space::Self);
    void rotate(Vec3 eulerDeg, Space space = Space::Self);
    void rotateAround(Vec3 point, Vec3 axis, float deg);
    void lookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));

    Vec3 transformPoint(Vec3 p) const;
    Vec3 inverseTransformPoint(Vec3 p) const;
    // Only rotation is applied: position and scale play no part, unlike with a point.
    Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    Transform& root();
    // Re-parents; keepWorld keeps the world pose (the local pose is recomputed). Refuses cycles.
    bool setParent(Transform* p, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const;
    // This is the live list, so a loop over it must not add, remove or reorder children.
    const std::vector<Transform*>& children() const { return children_; }
    // Finds a descendant by a path of child names ("Arm/Bucket").
    Transform* find(std::string_view path) const;
    int siblingIndex() const;
    void setSiblingIndex(int i);
    // 1 << 30 is 1,073,741,824, beyond a real child count; this relies on setSiblingIndex
    // accepting an index past the end.
    void setAsLastSibling() { setSiblingIndex(1 << 30); }
    void setAsFirstSibling() { setSiblingIndex(0); }
    bool isChildOf(const Transform& p) const;
    // Bumped whenever this transform or an ancestor moves; lets systems skip unchanged poses.
    uint64_t version() const { return version_; }

  private:
    friend class SceneObject;
    friend class Runtime;
    void markDirty();
    void updateWorld() const;

    SceneObject* owner_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t version_ = 0;
    // Starts true, so the identity values below count as stale from the beginning.
    mutable bool dirty_ = true;
    mutable Mat4 world_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};
};

}  // namespace engine
