/*
 * Keeps a list of marked world objects and shows them as icons on a dial. Targets add themselves
 * to the Radar system in start() and leave in onDestroy(), while the display rereads the list in
 * lateUpdate(). Icon i shows marker i, and spare icons are hidden for reuse. Since a removal
 * shifts the indices, an icon also records its owner, which iconPosition() searches by.
 */
#include "engine/services/radar.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_rect.hpp"

namespace engine {

void Radar::registerObject(SceneObject& owner, std::string sprite, Color color) {
    // Updating the record in place keeps its index and stops an owner from having two records.
    for (RadarMarker& m : markers_)
        if (m.owner.get() == &owner) {
            m.sprite = std::move(sprite);
            m.color = color;
            return;
        }
    markers_.push_back({Ref<SceneObject>(&owner), std::move(sprite), color});
}

void Radar::removeObject(const SceneObject& owner) {
    std::erase_if(markers_, [&](const RadarMarker& m) { return !m.owner || m.owner.get() == &owner; });
}

// The pointer aims into markers_, so it must not be kept across a registration or removal.
const RadarMarker* Radar::markerOf(const SceneObject& owner) const {
    for (const RadarMarker& m : markers_)
        if (m.owner.get() == &owner) return &m;
    return nullptr;
}

void RadarTarget::start() {
    Radar* radar = runtime().system<Radar>();
    if (!radar) {
        runtime().log().errorf("RadarTarget on {}: there is no radar to register with", name());
        return;
    }
    radar->registerObject(object(), markerSprite, markerColor);
    registered_ = true;
}

void RadarTarget::onDestroy() {
    if (!registered_) return;
    if (Radar* radar = runtime().system<Radar>()) radar->removeObject(object());
}

Vec2 RadarDisplay::place(Vec3 centerPos, Quat centerRot, Vec3 target, float rimRadius) const {
    Vec2 d{target.x - centerPos.x, target.z - centerPos.z};
    Vec2 p = d;
    if (rotateWithCenter) {
        Vec3 f = centerRot * Vec3(0, 0, 1);
        Vec2 fwd{f.x, f.z};
        float len = std::sqrt(fwd.x * fwd.x + fwd.y * fwd.y);
        // Looking straight up or down has no heading: keep the map unturned.
        if (len > 1e-4f) {
            fwd /= len;
            // right is fwd turned a quarter clockwise. With the centre facing +x, fwd is (1, 0)
            // and right is (0, -1), so a target 10 metres along +x becomes (0, 10), straight up
            // the dial.
            Vec2 right{fwd.y, -fwd.x};
            p = {d.x * right.x + d.y * right.y, d.x * fwd.x + d.y * fwd.y};
        }
    }
    float metres = std::sqrt(p.x * p.x + p.y * p.y);
    // With range 60 and rim 50, a target at 30 metres sits 25 units out; one at 120 metres would
    // sit at 100 and is pulled back to 50 along the same direction. A range of 0 puts targets at
    // the centre.
    float scale = range > 0 ? rimRadius / range : 0.0f;
    Vec2 at = p * scale;
    if (metres * scale > rimRadius && metres > 0) at = p * (rimRadius / metres);
    return at;
}

void RadarDisplay::lateUpdate() {
    Radar* radar = runtime().system<Radar>();
    // The tags are searched only while center is empty, so an object found by fallbackTag stays
    // the centre even if a centerTag object appears later.
    if (!center && !centerTag.empty()) center = runtime().findWithTag(centerTag);
    if (!center && !fallbackTag.empty()) center = runtime().findWithTag(fallbackTag);
    const size_t wanted = radar && center ? radar->markers().size() : 0;
    while (icons_.size() < wanted) {
        SceneObject* o = runtime().createObject("RadarMarker", &transform());
        auto* rect = o->addComponent<LayoutRect>();
        rect->sizeDelta = {markerSize, markerSize};
        auto* image = o->addComponent<Image>();
        image->raycastTarget = false;
        icons_.push_back({Ref<SceneObject>(o), Ref<Image>(image), {}});
    }
    auto* own = getComponent<LayoutRect>();
    float rim = 50;
    if (own) {
        const Rect& r = own->cachedRect();
        // Half a marker is taken off to keep pinned icons inside the edge: a 200 by 160 display
        // with 14-unit markers gives 80 - 7 = 73.
        rim = std::max(0.0f, std::min(r.width, r.height) * 0.5f - markerSize * 0.5f);
    }
    size_t shown = 0;
    for (size_t i = 0; i < icons_.size(); ++i) {
        Icon& icon = icons_[i];
        if (!icon.object || !icon.image) continue;
        // wanted is above 0 only with both a radar and a centre, so a non-null m also covers the
        // use of center below.
        const RadarMarker* m = i < wanted ? &radar->markers()[i] : nullptr;
        bool show = m && m->owner && m->owner->activeInHierarchy();
        if (show) {
            icon.owner = m->owner;
            icon.image->sprite = m->sprite;
            icon.image->color = m->color;
            icon.image->cornerRadius = m->sprite.empty() ? markerSize * 0.5f : 0.0f;
            if (auto* rect = icon.object->getComponent<LayoutRect>())
                rect->anchoredPosition = place(center->transform().position(), center->transform().rotation(),
                                               m->owner->transform().position(), rim);
            ++shown;
        } else {
            icon.owner.reset();
        }
        if (icon.object->activeSelf() != show) icon.object->setActive(show);
    }
    if (face && face->activeSelf() != (shown > 0)) face->setActive(shown > 0);
}

bool RadarDisplay::iconPosition(const SceneObject& owner, Vec2& out) const {
    // Hidden icons do not count, and the position is the one set by the last lateUpdate().
    for (const Icon& icon : icons_)
        if (icon.owner.get() == &owner && icon.object && icon.object->activeSelf()) {
            if (auto* rect = icon.object->getComponent<LayoutRect>()) {
                out = rect->anchoredPosition;
                return true;
            }
        }
    return false;
}

void RadarTarget::describe(TypeBuilder<RadarTarget>& b) {
    GW_FIELD(b, markerSprite);
    GW_FIELD(b, markerColor);
}

void RadarDisplay::describe(TypeBuilder<RadarDisplay>& b) {
    GW_FIELD(b, center);
    GW_FIELD(b, centerTag);
    GW_FIELD(b, fallbackTag);
    GW_FIELD(b, range).range(0, 1e5);
    GW_FIELD(b, markerSize).range(0, 1000);
    GW_FIELD(b, rotateWithCenter);
    GW_FIELD(b, face);
}

}  // namespace engine
