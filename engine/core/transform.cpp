/*
 * Stores position, rotation and scale relative to the parent and works out the world matrix and
 * rotation from them when asked. Setters change the local values and call markDirty, which flags
 * the whole subtree; world getters go through updateWorld, which brings the ancestors up to date
 * first. World-space setters convert their argument into the parent's space and store that.
 * setParent keeps both ends of the link, parent_ and the parent's children_, in step.
 */
#include "engine/core/transform.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

const std::shared_ptr<Lifeline>& Transform::lifeline() const { return owner_->lifeline(); }

void Transform::markDirty() {
    dirty_ = true;
    ++version_;
    // The walk doesn't stop at children that are already dirty, so version_ moves on in every
    // descendant at each change.
    for (Transform* c : children_) c->markDirty();
}

void Transform::updateWorld() const {
    if (!dirty_) return;
    // Scale applies first, then rotation, then translation.
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    if (parent_) {
        world_ = parent_->localToWorld() * local;
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    markDirty();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    markDirty();
}

const Mat4& Transform::localToWorld() const {
    updateWorld();
    return world_;
}
Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }
Quat Transform::rotation() const {
    updateWorld();
    return worldRotation_;
}
Vec3 Transform::lossyScale() const {
    const Mat4& m = localToWorld();
    // Scale as seen along the object's own axes (exact without skew).
    Quat inv = glm::inverse(rotation());
    // Undoing the rotation lays each matrix column along its own axis, where its length keeps its
    // sign: scale 3 under an unrotated parent of scale 2 gives 6.
    Vec3 x = inv * Vec3(m[0]), y = inv * Vec3(m[1]), z = inv * Vec3(m[2]);
    return {x.x, y.y, z.z};
}

void Transform::setPosition(Vec3 p) {
    localPosition_ = parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1.0f)) : p;
    markDirty();
}

void Transform::setRotation(Quat q) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    markDirty();
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

void Transform::translate(Vec3 d, Space space) {
    // Self turns d but doesn't scale it, so the distance is in world units.
    setPosition(position() + (space == Space::Self ? rotation() * d : d));
}

void Transform::rotate(Vec3 eulerDeg, Space space) {
    Quat r = fromEuler(eulerDeg);
    // A factor on the right turns about the object's own axes, one on the left about the world's.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * r);
    else
        setRotation(r * rotation());
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float deg) {
    Quat r = angleAxis(deg, axis);
    setPosition(point + r * (position() - point));
    setRotation(r * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // Within a millionth of a unit there is no usable direction, so the rotation stays.
    if (glm::dot(d, d) < 1e-12f) return;
    setRotation(lookRotation(d, worldUp));
}

Vec3 Transform::transformPoint(Vec3 p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }
Vec3 Transform::inverseTransformPoint(Vec3 p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// An object counts as its own child here, so setParent also refuses to put an object under itself.
bool Transform::isChildOf(const Transform& p) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &p) return true;
    return false;
}

bool Transform::setParent(Transform* p, bool keepWorld) {
    if (p == parent_) return true;
    if (p && p->isChildOf(*this)) return false;  // would make a cycle
    Vec3 wp{};
    Quat wr{};
    Vec3 ws{};
    // The world pose must be read before the links change, since the getters go through parent_.
    if (keepWorld) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    if (parent_) std::erase(parent_->children_, this);
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (keepWorld) {
        localPosition_ = p ? Vec3(p->worldToLocal() * Vec4(wp, 1.0f)) : wp;
        localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * wr : wr);
        Vec3 ps = p ? p->lossyScale() : Vec3(1.0f);
        // World scale 6 under a parent of scale 2 is stored as 3; a parent scale near zero would
        // blow up the quotient, so the world value is kept.
        auto div = [](float a, float b) { return std::abs(b) < 1e-8f ? a : a / b; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    markDirty();
    owner_->runtime().hierarchyChanged(*owner_);
    return true;
}

Transform* Transform::child(int i) const {
    return (i >= 0 && i < childCount()) ? children_[static_cast<size_t>(i)] : nullptr;
}

Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/a" means the same as "a".
        if (seg.empty() || seg == ".") continue;
        const Transform* next = nullptr;
        if (seg == "..") {
            next = cur->parent_;
        } else {
            for (Transform* c : cur->children_)
                if (c->object().name() == seg) {
                    next = c;
                    break;
                }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::setSiblingIndex(int i) {
    if (!parent_) return;
    auto& v = parent_->children_;
    std::erase(v, this);
    // The index counts after the removal: moving A to 2 among A, B, C gives B, C, A.
    size_t at = static_cast<size_t>(std::clamp(i, 0, static_cast<int>(v.size())));
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), this);
}

}  // namespace engine
