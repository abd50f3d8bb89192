// The 2D overlap solver: no simulation, only overlap tests of flat shapes in the XY plane.
#include "engine/physics/overlap_2d.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/notify.hpp"

namespace engine {

using detail::pairKey;
using detail::toComponents;

namespace {

using Shape2D = Overlap2D::Shape;
using Phase = Overlap2D::Phase;

// Flattens the world transform into the XY plane. The object's rotated X axis loses its z part and
// becomes axisX, and axisY is built at right angles to it, so a box stays a rectangle even when
// the object is tilted out of the plane.
Shape2D shapeOf(const Collider2D& c) {
    const Transform& t = c.transform();
    Vec3 s3 = t.lossyScale();
    Vec2 s(std::fabs(s3.x), std::fabs(s3.y));
    Vec3 right = t.rotation() * Vec3(1, 0, 0);
    Vec2 ax(right.x, right.y);
    float len = glm::length(ax);
    // An X axis that points along Z has almost no length left in the plane. Dividing by it would
    // blow up, so such a shape is treated as unrotated.
    ax = len > 1e-6f ? ax / len : Vec2(1, 0);
    Vec2 ay(-ax.y, ax.x);
    Shape2D out;
    // The offset uses the signed scale, sizes the absolute one: with offset (1, 0) and an x scale
    // of -2 the centre moves 2 units against axisX, while the box keeps a positive width.
    Vec2 off = c.offset * Vec2(s3.x, s3.y);
    Vec3 p = t.position();
    out.centre = Vec2(p.x, p.y) + ax * off.x + ay * off.y;
    out.axisX = ax;
    out.axisY = ay;
    if (c.shapeKind_ == Collider2D::ShapeKind::Box) {
        // Size is the full width and height, hence the half: size (2, 1) at scale (3, -4) gives
        // half extents (3, 2).
        out.half = glm::abs(static_cast<const BoxCollider2D&>(c).size) * s * 0.5f;
    } else if (c.shapeKind_ == Collider2D::ShapeKind::Circle) {
        out.circle = true;
        // A circle stays a circle under uneven scale by taking the larger factor: radius 0.5 at
        // scale (2, 3) becomes 1.5.
        out.radius = std::fabs(static_cast<const CircleCollider2D&>(c).radius) * std::max(s.x, s.y);
    }
    return out;
}

// Measures p along the box's own axes, clamps to the half extents and maps back. A point inside
// comes back unchanged, so a circle centred in the box has distance zero and overlaps. The half
// extents must not be negative, or the clamp range would be reversed.
Vec2 closestOnBox(const Shape2D& b, Vec2 p) {
    Vec2 d = p - b.centre;
    float x = std::clamp(glm::dot(d, b.axisX), -b.half.x, b.half.x);
    float y = std::clamp(glm::dot(d, b.axisY), -b.half.y, b.half.y);
    return b.centre + b.axisX * x + b.axisY * y;
}

// Touching counts as overlap in each branch. Shapes must be finite: with NaN the comparisons in
// the box branch fail and it would end in true, which is why step() and candidates() filter first.
bool overlaps(const Shape2D& a, const Shape2D& b) {
    if (a.circle && b.circle) {
        float r = a.radius + b.radius;
        Vec2 d = a.centre - b.centre;
        return glm::dot(d, d) <= r * r;
    }
    if (a.circle || b.circle) {
        const Shape2D& c = a.circle ? a : b;
        const Shape2D& box = a.circle ? b : a;
        Vec2 d = c.centre - closestOnBox(box, c.centre);
        return glm::dot(d, d) <= c.radius * c.radius;
    }
    // Separating axes of two oriented boxes.
    const Vec2 axes[4] = {a.axisX, a.axisY, b.axisX, b.axisY};
    Vec2 d = b.centre - a.centre;
    for (Vec2 ax : axes) {
        // The reach of each box along ax. Two upright boxes with half width 0.5 reach 0.5 + 0.5 =
        // 1 along X: centres 1.2 apart are separated, centres 1.0 apart touch.
        float ra = a.half.x * std::fabs(glm::dot(a.axisX, ax)) + a.half.y * std::fabs(glm::dot(a.axisY, ax));
        float rb = b.half.x * std::fabs(glm::dot(b.axisX, ax)) + b.half.y * std::fabs(glm::dot(b.axisY, ax));
        if (std::fabs(glm::dot(d, ax)) > ra + rb) return false;
    }
    return true;
}

// Calls f for the collider's own object, then for its body's object if that is another one, so an
// object that carries both is told once. Both refs are taken before the first call, because a
// handler may change or destroy what self leads to.
template <class F>
void toSide2D(Collider2D& self, F&& f) {
    Ref<SceneObject> own(&self.object());
    Rigidbody2D* body = self.attachedRigidbody();
    Ref<SceneObject> bodyRef(body ? &body->object() : nullptr);
    if (own) toComponents(*own, f);
    if (bodyRef && bodyRef.get() != own.get()) toComponents(*bodyRef, f);
}

}  // namespace

// Ids must ascend from call to call: appending is what keeps colliders_ in id order, and step()
// relies on it for its binary search.
void Overlap2D::add(Collider2D& c, uint32_t id) {
    c.id_ = id;
    colliders_.push_back(&c);
}

void Overlap2D::remove(Collider2D& c) {
    std::erase(colliders_, &c);
    uint32_t id = c.id_;
    // An id can sit in either half of a key. Erasing keeps the rest in order, so pairs_ stays fit
    // for binary search.
    std::erase_if(pairs_, [id](uint64_t key) { return uint32_t(key >> 32) == id || uint32_t(key) == id; });
}

// Axis-aligned bounds, a hair wider than the shape so a touching pair still reaches the exact test. A
// shape at a non-finite place overlaps nothing.
void Overlap2D::bounds(Live& l) {
    const Shape2D& s = l.shape;
    // Half the size of the upright rectangle around the shape: half extents (2, 1) turned by 45
    // degrees give about 0.707 * 2 + 0.707 * 1 = 2.12 both ways.
    Vec2 ext = s.circle ? Vec2(s.radius) : glm::abs(s.axisX) * s.half.x + glm::abs(s.axisY) * s.half.y;
    l.finite = std::isfinite(s.centre.x) && std::isfinite(s.centre.y) && std::isfinite(ext.x) &&
               std::isfinite(ext.y);
    // The pad grows with the coordinates because float rounding does: around 1000 it is about
    // 0.01.
    float pad = 1e-5f * (1 + std::fabs(s.centre.x) + std::fabs(s.centre.y) + ext.x + ext.y);
    l.lo = s.centre - ext - pad;
    l.hi = s.centre + ext + pad;
}

// Sort and sweep along X: only pairs whose bounds meet go to the exact test.
void Overlap2D::candidates() {
    byLeft_.clear();
    for (uint32_t i = 0; i < live_.size(); ++i) {
        const Live& l = live_[i];
        // Besides overlapping nothing, a NaN edge would break the ordering std::sort needs.
        if (l.finite) byLeft_.push_back({l.lo.x, l.hi.x, l.lo.y, l.hi.y, i});
    }
    std::sort(byLeft_.begin(), byLeft_.end(), [](const Span& a, const Span& b) {
        return a.left < b.left || (a.left == b.left && a.index < b.index);
    });
    const size_t n = byLeft_.size();
    for (size_t a = 0; a < n; ++a) {
        const Span p = byLeft_[a];
        for (size_t b = a + 1; b < n; ++b) {
            const Span& q = byLeft_[b];
            // Lefts only grow from here, so no later span can reach p either. With p covering 0 to
            // 2 and lefts 1, 3, 5, the scan stops at 3.
            if (q.left > p.right) break;
            if (q.bottom > p.top || p.bottom > q.top) continue;
            // Sweep order is not index order; test() needs the smaller index first.
            test(std::min(p.index, q.index), std::max(p.index, q.index));
        }
    }
}

void Overlap2D::test(uint32_t i, uint32_t j) {
    const Live& p = live_[i];
    const Live& q = live_[j];
    // Colliders of one body do not report each other. Two colliders without a body do get tested,
    // hence the null check.
    if (p.body && p.body == q.body) return;
    if (overlaps(p.shape, q.shape)) found_.push_back((uint64_t(i) << 32) | j);
}

void Overlap2D::step() {
    live_.clear();
    for (Collider2D* c : colliders_) {
        if (!c->isActiveAndEnabled()) continue;
        // Non-finite shapes stay in live_ too, so a collider that moves to such a place still gets
        // exits for its old pairs.
        Live l{c, c->attachedRigidbody(), shapeOf(*c), {}, {}, true};
        bounds(l);
        live_.push_back(l);
    }
    found_.clear();
    if (broadPhase_) {
        candidates();
    } else {
        for (uint32_t i = 0; i < live_.size(); ++i)
            for (uint32_t j = i + 1; j < live_.size(); ++j)
                if (live_[i].finite && live_[j].finite) test(i, j);
    }
    // Live colliders are in id order, so pairs in (i, j) order have ascending keys: the order the
    // notifications go out in.
    std::sort(found_.begin(), found_.end());
    events_.clear();
    now_.clear();
    for (uint64_t f : found_) {
        const Live& p = live_[size_t(f >> 32)];
        const Live& q = live_[size_t(uint32_t(f))];
        uint64_t key = pairKey(p.c->id_, q.c->id_);
        now_.push_back(key);
        bool had = std::binary_search(pairs_.begin(), pairs_.end(), key);
        events_.push_back({had ? Phase::Stay : Phase::Enter, Ref<Collider2D>(p.c), Ref<Collider2D>(q.c)});
    }
    // Gone apart while both stayed live: exit. A collider that went away takes its pairs silently.
    auto liveById = [&](uint32_t id) -> Collider2D* {
        auto it = std::lower_bound(live_.begin(), live_.end(), id,
                                   [](const Live& l, uint32_t v) { return l.c->id_ < v; });
        return it != live_.end() && it->c->id_ == id ? it->c : nullptr;
    };
    // Both lists are sorted, so one pass finds the keys that vanished: with old keys 3, 5, 9 and
    // new keys 5, 7, the candidates for exit are 3 and 9.
    size_t k = 0;
    for (uint64_t key : pairs_) {
        while (k < now_.size() && now_[k] < key) ++k;
        if (k < now_.size() && now_[k] == key) continue;
        Collider2D* a = liveById(uint32_t(key >> 32));
        Collider2D* b = liveById(uint32_t(key));
        if (a && b) events_.push_back({Phase::Exit, Ref<Collider2D>(a), Ref<Collider2D>(b)});
    }
    // Must come before the handlers run, so that a remove() called from one erases from the new
    // pairs.
    pairs_.swap(now_);
    // Handlers may add or remove colliders; the events hold what they need.
    for (size_t e = 0; e < events_.size(); ++e) {
        const Phase phase = events_[e].phase;
        Ref<Collider2D> a = events_[e].a, b = events_[e].b;
        // Tells one side about the other. The refs are checked again before each component, since
        // an earlier handler may have destroyed either collider.
        auto send = [&](Ref<Collider2D>& self, Ref<Collider2D>& other) {
            if (!self || !other) return;
            toSide2D(*self, [&](Component& c) {
                if (!other) return;
                switch (phase) {
                    case Phase::Enter:
                        c.onTriggerEnter2D(*other);
                        break;
                    case Phase::Stay:
                        c.onTriggerStay2D(*other);
                        break;
                    case Phase::Exit:
                        c.onTriggerExit2D(*other);
                        break;
                }
            });
        };
        send(a, b);
        send(b, a);
    }
}

}  // namespace engine
