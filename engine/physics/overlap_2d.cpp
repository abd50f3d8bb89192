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

enum class Phase { Enter, Stay, Exit };

struct Shape2D {
    bool circle = false;
    Vec2 centre{0.0f};
    Vec2 axisX{1, 0}, axisY{0, 1};
    Vec2 half{0.0f};
    float radius = 0;
};

Shape2D shapeOf(const Collider2D& c) {
    const Transform& t = c.transform();
    Vec3 s3 = t.lossyScale();
    Vec2 s(std::fabs(s3.x), std::fabs(s3.y));
    Vec3 right = t.rotation() * Vec3(1, 0, 0);
    Vec2 ax(right.x, right.y);
    float len = glm::length(ax);
    ax = len > 1e-6f ? ax / len : Vec2(1, 0);
    Vec2 ay(-ax.y, ax.x);
    Shape2D out;
    Vec2 off = c.offset * Vec2(s3.x, s3.y);
    Vec3 p = t.position();
    out.centre = Vec2(p.x, p.y) + ax * off.x + ay * off.y;
    out.axisX = ax;
    out.axisY = ay;
    if (auto* b = dynamic_cast<const BoxCollider2D*>(&c)) {
        out.half = glm::abs(b->size) * s * 0.5f;
    } else if (auto* k = dynamic_cast<const CircleCollider2D*>(&c)) {
        out.circle = true;
        out.radius = std::fabs(k->radius) * std::max(s.x, s.y);
    }
    return out;
}

Vec2 closestOnBox(const Shape2D& b, Vec2 p) {
    Vec2 d = p - b.centre;
    float x = std::clamp(glm::dot(d, b.axisX), -b.half.x, b.half.x);
    float y = std::clamp(glm::dot(d, b.axisY), -b.half.y, b.half.y);
    return b.centre + b.axisX * x + b.axisY * y;
}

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
        float ra = a.half.x * std::fabs(glm::dot(a.axisX, ax)) + a.half.y * std::fabs(glm::dot(a.axisY, ax));
        float rb = b.half.x * std::fabs(glm::dot(b.axisX, ax)) + b.half.y * std::fabs(glm::dot(b.axisY, ax));
        if (std::fabs(glm::dot(d, ax)) > ra + rb) return false;
    }
    return true;
}

template <class F>
void toSide2D(Collider2D& self, F&& f) {
    Ref<SceneObject> own(&self.object());
    Rigidbody2D* body = self.attachedRigidbody();
    Ref<SceneObject> bodyRef(body ? &body->object() : nullptr);
    if (own) toComponents(*own, f);
    if (bodyRef && bodyRef.get() != own.get()) toComponents(*bodyRef, f);
}

}  // namespace

void Overlap2D::add(Collider2D& c, uint32_t id) {
    c.id_ = id;
    colliders_.push_back(&c);
}

void Overlap2D::remove(Collider2D& c) {
    std::erase(colliders_, &c);
    uint32_t id = c.id_;
    for (auto it = pairs_.begin(); it != pairs_.end();)
        if (uint32_t(it->first >> 32) == id || uint32_t(it->first) == id)
            it = pairs_.erase(it);
        else
            ++it;
}

void Overlap2D::step() {
    struct Live {
        Collider2D* c;
        Rigidbody2D* body;
        Shape2D shape;
    };
    std::vector<Live> live;
    for (Collider2D* c : colliders_)
        if (c->isActiveAndEnabled()) live.push_back({c, c->attachedRigidbody(), shapeOf(*c)});
    struct Ev2 {
        Phase phase;
        Ref<Collider2D> a, b;
    };
    std::vector<Ev2> events;
    std::unordered_map<uint64_t, bool> now;
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t j = i + 1; j < live.size(); ++j) {
            if (live[i].body && live[i].body == live[j].body) continue;
            if (!overlaps(live[i].shape, live[j].shape)) continue;
            uint64_t key = pairKey(live[i].c->id_, live[j].c->id_);
            now[key] = true;
            bool had = pairs_.count(key) != 0;
            events.push_back(
                {had ? Phase::Stay : Phase::Enter, Ref<Collider2D>(live[i].c), Ref<Collider2D>(live[j].c)});
        }
    // Gone apart while both stayed live: exit. A collider that went away takes its pairs silently.
    std::vector<uint64_t> gone;
    for (auto& [key, _] : pairs_)
        if (!now.count(key)) gone.push_back(key);
    std::sort(gone.begin(), gone.end());
    // The live colliders are in id order: find both sides of an ended pair by id.
    auto liveById = [&](uint32_t id) -> Collider2D* {
        auto it = std::lower_bound(live.begin(), live.end(), id,
                                   [](const Live& l, uint32_t v) { return l.c->id_ < v; });
        return it != live.end() && it->c->id_ == id ? it->c : nullptr;
    };
    for (uint64_t key : gone) {
        Collider2D* a = liveById(uint32_t(key >> 32));
        Collider2D* b = liveById(uint32_t(key));
        if (a && b) events.push_back({Phase::Exit, Ref<Collider2D>(a), Ref<Collider2D>(b)});
    }
    pairs_ = std::move(now);
    for (auto& e : events) {
        auto send = [&](Ref<Collider2D>& self, Ref<Collider2D>& other) {
            if (!self || !other) return;
            toSide2D(*self, [&](Component& c) {
                if (!other) return;
                switch (e.phase) {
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
        send(e.a, e.b);
        send(e.b, e.a);
    }
}

}  // namespace engine
