/*
 * Runs delayed component calls and coroutines against the engine's clocks. Delayed calls sit in
 * one list that runInvocations scans for due entries. Routines occupy pooled slots: startRoutine
 * takes one and runs it to its first wait, runRoutines resumes it when the wait is over, and
 * reclaimRoutines destroys the coroutine and returns the slot. Cancelling and stopping only set
 * flags, so both can be asked for from inside a running call or routine; removal comes later.
 */
#include "engine/core/scheduler.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"

namespace engine {

Scheduler::Scheduler(Runtime& rt, Time& time, Log& log) : rt_(rt), time_(time), log_(log) {
    slotPool_.reserve(kKeptRoutines * 2);
    freeSlots_.reserve(kKeptRoutines * 2);
    routines_.reserve(kKeptRoutines * 2);
    invocations_.reserve(kKeptInvocations);
    // The pool holds slots by pointer, so a slot keeps its address when slotPool_ grows, and
    // freeSlots_, routines_ and the coroutines can point at it.
    for (size_t i = 0; i < kKeptRoutines; ++i) {
        slotPool_.push_back(std::make_unique<RoutineSlot>());
        freeSlots_.push_back(slotPool_.back().get());
    }
}

// Dropping a coroutine handle does not free its frame, so each one left is destroyed by hand.
Scheduler::~Scheduler() {
    // Free without notifications: the owner chose not to shut down.
    for (auto* s : routines_)
        if (s->root) s->root.destroy();
    routines_.clear();
}

// ---------------------------------------------------------------- delayed calls

bool Scheduler::invoke(Component& c, std::string_view op, double delay, double rate) {
    // The operation is looked up once, here, so a wrong name is reported when scheduling and not
    // when the call falls due.
    const OpInfo* info = c.type_ ? c.type_->op(op, ArgKind::None) : nullptr;
    if (!info) {
        log_.warning("Trying to invoke " + std::string(c.typeName()) + "." + std::string(op) +
                     " but it does not exist or takes an argument");
        return false;
    }
    // A negative delay counts as 0, and a rate of 0 or less means a single call. At time 10, delay
    // 2 and rate 0.5 fall due at 12, 12.5, 13 and so on.
    invocations_.push_back({Ref<Component>(&c), info, time_.time() + std::max(0.0, delay), rate});
    return true;
}

// An empty op matches every call of the component. Entries are only marked, since runInvocations
// may be walking the list by index.
void Scheduler::cancelInvoke(const Component& c, std::string_view op) {
    for (auto& inv : invocations_)
        if (inv.target.get() == &c && (op.empty() || inv.op->name == op)) inv.cancelled = true;
}

bool Scheduler::isInvoking(const Component& c, std::string_view op) const {
    for (auto& inv : invocations_)
        if (!inv.cancelled && inv.target.get() == &c && (op.empty() || inv.op->name == op)) return true;
    return false;
}

void Scheduler::runInvocations() {
    if (invocations_.empty()) return;
    // Calls added during the pass lie beyond n and wait for the next one.
    const size_t n = invocations_.size();
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        Invocation& inv = invocations_[i];
        Component* c = inv.target.get();
        if (!c || c->dead_) {
            inv.cancelled = true;
            any = true;
            continue;
        }
        if (inv.cancelled) {
            any = true;
            continue;
        }
        // The tolerance absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, which
        // must still meet a due time of 1.
        if (time_.time() + 1e-9 < inv.due) continue;
        const OpInfo* op = inv.op;
        // Counted from the due time and not from now, so late frames cause no drift. After a long
        // frame the missed calls are caught up one per pass. The entry is updated before the call
        // because the call may move the list.
        if (inv.rate > 0)
            inv.due += inv.rate;
        else {
            inv.cancelled = true;
            any = true;
        }
        op->call(*c, Value{});
        // The call may have added invocations; `inv` may no longer be valid.
    }
    if (any) std::erase_if(invocations_, [](const Invocation& i) { return i.cancelled; });
}

// ---------------------------------------------------------------- routines

RoutineId Scheduler::startRoutine(Component& owner, Routine r) {
    if (!r.valid()) return {};
    // An inactive or dead owner is refused with a warning and an empty id.
    if (owner.dead_ || !owner.object_->activeInHierarchy()) {
        log_.warning("Coroutine couldn't be started because the the game object '" + owner.name() +
                     "' is inactive!");
        return {};
    }
    RoutineSlot* s;
    if (!freeSlots_.empty()) {
        s = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slotPool_.push_back(std::make_unique<RoutineSlot>());
        s = slotPool_.back().get();
    }
    *s = RoutineSlot{};
    s->runtime = &rt_;
    s->owner = &owner;
    s->ownerSerial = owner.serial_;
    s->root = r.release();
    s->root.promise().slot = s;
    s->leaf = s->root;
    s->id = nextRoutineId_++;
    // After the counter wraps, 0 is skipped and not given to a routine.
    if (nextRoutineId_ == 0) nextRoutineId_ = 1;
    s->inUse = true;
    // Listed before its first run, so the routine can already be stopped from within that run.
    routines_.push_back(s);
    RoutineId id{s->id};
    // Runs at once up to its first wait.
    resumeRoutine(*s);
    return id;
}

void Scheduler::resumeRoutine(RoutineSlot& s) {
    // Cleared first so that the coroutine can set its next wait while it runs. The running flag
    // keeps reclaimRoutines from destroying a frame that is still executing.
    s.wait = WaitKind::None;
    s.running = true;
    s.leaf.resume();
    s.running = false;
    if (s.finished) routinesDirty_ = true;
}

// The owner must match as well as the id, so a component cannot stop another's routine.
void Scheduler::stopRoutine(Component& owner, RoutineId id) {
    for (RoutineSlot* s : routines_)
        if (s->owner == &owner && s->id == id.value && !s->finished) {
            s->stopRequested = true;
            routinesDirty_ = true;
        }
}

void Scheduler::stopAllRoutines(const Component& owner) {
    for (RoutineSlot* s : routines_)
        if (s->owner == &owner && !s->finished) {
            s->stopRequested = true;
            routinesDirty_ = true;
        }
}

size_t Scheduler::activeRoutineCount() const {
    size_t n = 0;
    for (RoutineSlot* s : routines_) n += !s->finished && !s->stopRequested;
    return n;
}

void Scheduler::runRoutines(bool fixedPhase) {
    // The loop relies on routines_ not shrinking, so reclaimRoutines must not be called from
    // inside a routine.
    const size_t n = routines_.size();  // routines started during the pass wait for a later frame
    const uint64_t frame = time_.frameCount();
    for (size_t i = 0; i < n; ++i) {
        RoutineSlot& s = *routines_[i];
        if (s.finished || s.stopRequested) continue;
        bool ready = false;
        if (fixedPhase) {
            // Here waitFrame is measured against the fixed-step count, below against the frame
            // count. The strict comparison makes even a wait of zero seconds last until a later
            // frame.
            ready = s.wait == WaitKind::FixedStep && s.waitFrame < time_.fixedStepCount();
        } else {
            switch (s.wait) {
                case WaitKind::Seconds:
                    ready = s.waitFrame < frame && time_.time() - s.waitStart + 1e-9 >= s.waitLength;
                    break;
                case WaitKind::RealSeconds:
                    ready = s.waitFrame < frame && time_.realTime() - s.waitStart + 1e-9 >= s.waitLength;
                    break;
                case WaitKind::NextFrame:
                    ready = s.waitFrame < frame;
                    break;
                default:
                    break;
            }
        }
        if (ready) resumeRoutine(s);
    }
    if (routinesDirty_ && !fixedPhase) reclaimRoutines();
}

void Scheduler::reclaimRoutines() {
    if (!routinesDirty_) return;
    routinesDirty_ = false;
    std::erase_if(routines_, [this](RoutineSlot* s) {
        if (s->running || !(s->finished || s->stopRequested)) return false;
        // Only the coroutine goes; the slot's memory stays in slotPool_ for the next startRoutine.
        if (s->root) s->root.destroy();
        s->root = {};
        s->leaf = {};
        s->inUse = false;
        freeSlots_.push_back(s);
        return true;
    });
}

}  // namespace engine
