/*
 * Chooses which task piece the driven machine should head for and the point on it to look at.
 * TargetFinder::current refreshes its lists of pieces and tools now and then, but reads their
 * steps, loads and positions on each call, so a change of step shows at once. It keeps the nearest
 * piece per step and then picks by whether a load is held. pointOf is separate and reads only the
 * target it is given.
 */
#include "camera/work_target.hpp"

#include <algorithm>
#include <iterator>

#include "engine/core/runtime.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"

namespace work_framing {

namespace {
// How often the list of task pieces and tools is looked up again, in seconds of game time.
constexpr double kLookAgain = 0.5;
}  // namespace

engine::SceneObject* TargetFinder::current(engine::Runtime& rt, engine::SceneObject& machine) {
    const double now = rt.time().time();
    // Besides the interval, a clock that went back and a change of machine force a look-up, since
    // the tools belong to one machine.
    if (lookedAt_ < 0 || now < lookedAt_ || now - lookedAt_ >= kLookAgain || machine_.get() != &machine) {
        lookedAt_ = now;
        machine_ = &machine;
        found_.clear();
        rt.findObjectsOfType<WorkTarget>(found_);
        pieces_.clear();
        // WorkTarget is not a Component itself, so the cast finds the component behind it. The Ref
        // to that component tells whether the raw `target` pointer may still be used, and has to
        // be tested first.
        for (WorkTarget* t : found_)
            if (auto* c = dynamic_cast<engine::Component*>(t)) pieces_.push_back({c, t});
        foundTools_.clear();
        machine.getComponentsInChildren<WorkLoad>(foundTools_);
        tools_.clear();
        for (WorkLoad* l : foundTools_)
            if (auto* c = dynamic_cast<engine::Component*>(l)) tools_.push_back({c, l});
    }
    bool loaded = false;
    for (const Tool& t : tools_)
        if (t.component && t.component->isActiveAndEnabled() && t.load->holdsLoad()) loaded = true;
    for (const Piece& p : pieces_)
        if (p.component && p.component->object().activeInHierarchy() &&
            p.target->workStep() == WorkTarget::Step::Carried)
            loaded = true;

    const engine::Vec3 at = machine.transform().position();
    // The nearest piece at each step, within reach.
    engine::SceneObject* best[5] = {};
    // One slot per WorkTarget::Step, indexed by its number, so a new step needs larger arrays.
    // Filling with the reach makes the `<` below the range test too: a piece exactly 40 away is
    // not taken.
    float bestDistance[5];
    std::fill(std::begin(bestDistance), std::end(bestDistance), kTargetReach);
    for (const Piece& p : pieces_) {
        if (!p.component || !p.component->object().activeInHierarchy()) continue;
        const int step = static_cast<int>(p.target->workStep());
        engine::SceneObject& o = p.component->object();
        const float d = glm::length(o.transform().position() - at);
        if (d < bestDistance[step]) {
            bestDistance[step] = d;
            best[step] = &o;
        }
    }
    using S = WorkTarget::Step;
    auto of = [&](S s) { return best[static_cast<int>(s)]; };
    // With a load, a nearer place to reach does not beat a place to deliver to, and further loads
    // to take are ignored.
    if (loaded) return of(S::Deliver) ? of(S::Deliver) : of(S::Reach);
    // A machine without a tool that takes loads (a dump truck, a mixer) takes none from piles.
    if (!tools_.empty() && of(S::Take)) return of(S::Take);
    engine::SceneObject* deliver = of(S::Deliver);
    engine::SceneObject* reach = of(S::Reach);
    // Without a load the nearer of the two wins, and a tie goes to the delivery.
    if (deliver && reach)
        return bestDistance[static_cast<int>(S::Deliver)] <= bestDistance[static_cast<int>(S::Reach)]
                   ? deliver
                   : reach;
    return deliver ? deliver : reach;
}

engine::Vec3 TargetFinder::pointOf(engine::SceneObject& target) {
    engine::Bounds box;
    bool any = false;
    // Adds a local box to the world box by its eight corners, so a turned or scaled part is still
    // fully enclosed.
    auto grow = [&](const engine::Bounds& local, const engine::Mat4& m) {
        for (int c = 0; c < 8; ++c) {
            const engine::Vec3 p{(c & 1) ? local.max.x : local.min.x, (c & 2) ? local.max.y : local.min.y,
                                 (c & 4) ? local.max.z : local.min.z};
            const engine::Vec3 w = engine::Vec3(m * engine::Vec4(p, 1));
            if (!any) box.min = box.max = w;
            any = true;
            box.min = glm::min(box.min, w);
            box.max = glm::max(box.max, w);
        }
    };
    parts_.clear();
    target.getComponentsInChildren<engine::MeshFilter>(parts_);
    for (engine::MeshFilter* f : parts_) {
        auto* r = f->object().getComponent<engine::MeshRenderer>();
        if (r && r->enabled() && f->sharedMesh())
            grow(f->sharedMesh()->bounds(), f->transform().localToWorld());
    }
    if (any) return box.center();
    if (auto* b = target.getComponent<engine::BoxCollider>()) {
        // The collider gives a centre and full size, so half the size on each side makes its min
        // and max corners.
        grow({b->center() - b->size() * 0.5f, b->center() + b->size() * 0.5f},
             target.transform().localToWorld());
        return box.center();
    }
    return target.transform().position();
}

}  // namespace work_framing
