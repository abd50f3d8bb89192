#pragma once
// What a level's task points the driven machine at: a pile or pallet to take, a bay, hopper, bed or fill
// area to deliver to, a gate or drop area to reach. The task pieces say where they stand; the gameplay
// camera keeps the current one in view with the machine.
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {
class Component;
class MeshFilter;
class Runtime;
}  // namespace engine

// A piece of a level's task, on the component that counts it.
class WorkTarget {
  public:
    enum class Step {
        Done,     // counted; the task no longer points here
        Take,     // a load to take: a pile, a pallet
        Deliver,  // where a load goes: a bay, a hopper, a bed, a fill area
        Reach,    // where the machine itself goes: a gate, a drop area, a floor to level
        Carried,  // a load the machine carries now
    };
    virtual Step workStep() const = 0;

    virtual ~WorkTarget() = default;
};

// The machine's tool, telling whether it holds a load (a full bucket, a pallet on the forks).
class WorkLoad {
  public:
    virtual bool holdsLoad() const = 0;

    virtual ~WorkLoad() = default;
};

namespace work_framing {

// Targets farther than this from the machine are not framed with it.
constexpr float kTargetReach = 40;

// Picks the current target each frame from the level's task pieces, which it looks up again twice a
// second (a spawned level or mission shows within half a second), so a frame costs a walk over the few
// task pieces and the machine's tools only.
class TargetFinder {
  public:
    // The current target for `machine`: with a load held or carried, the nearest place still to deliver
    // to; without one, the nearest load still to take (when the machine has a tool to take it), else the
    // nearest place still to deliver to or reach. Null when the task points nowhere within kTargetReach.
    engine::SceneObject* current(engine::Runtime& rt, engine::SceneObject& machine);
    // Where on the target the camera looks: the middle of what it draws, else its trigger, else its
    // origin.
    engine::Vec3 pointOf(engine::SceneObject& target);
    void forget() { pieces_.clear(), tools_.clear(), lookedAt_ = -1, machine_ = {}; }

  private:
    struct Piece {
        engine::Ref<engine::Component> component;
        WorkTarget* target = nullptr;
    };
    struct Tool {
        engine::Ref<engine::Component> component;
        WorkLoad* load = nullptr;
    };
    std::vector<Piece> pieces_;
    std::vector<Tool> tools_;
    std::vector<WorkTarget*> found_;
    std::vector<WorkLoad*> foundTools_;
    std::vector<engine::MeshFilter*> parts_;
    double lookedAt_ = -1;
    engine::Ref<engine::SceneObject> machine_;
};

}  // namespace work_framing
