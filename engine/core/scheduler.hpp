#pragma once
// Delayed calls and timed routines of one runtime. The runtime owns it and drives it from the frame;
// components reach it through their own invoke/startRoutine methods.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class Component;
class Log;
class Runtime;
class Time;
struct OpInfo;

class Scheduler {
  public:
    Scheduler(Runtime& rt, Time& time, Log& log);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // ---- routines ----
    RoutineId startRoutine(Component& owner, Routine r);
    void stopRoutine(Component& owner, RoutineId id);
    void stopAllRoutines(const Component& owner);
    void resumeRoutine(RoutineSlot& s);
    size_t activeRoutineCount() const;
    // Resumes the routines whose wait is over: the fixed-step ones, or the frame ones.
    void runRoutines(bool fixedPhase);
    // Frees the slots of finished and stopped routines.
    void reclaimRoutines();

    // ---- delayed calls ----
    bool invoke(Component& c, std::string_view op, double delay, double rate);
    void cancelInvoke(const Component& c, std::string_view op);
    bool isInvoking(const Component& c, std::string_view op) const;
    void runInvocations();

    // Routine slots and delayed calls kept ahead, so a level's usual number of them never allocates.
    static constexpr size_t kKeptRoutines = 128;
    static constexpr size_t kKeptInvocations = 128;

  private:
    struct Invocation {
        Ref<Component> target;
        const OpInfo* op;
        double due;
        double rate;
        bool cancelled = false;
    };

    Runtime& rt_;
    Time& time_;
    Log& log_;
    std::vector<Invocation> invocations_;
    std::vector<std::unique_ptr<RoutineSlot>> slotPool_;
    std::vector<RoutineSlot*> freeSlots_;
    std::vector<RoutineSlot*> routines_;
    bool routinesDirty_ = false;
    uint32_t nextRoutineId_ = 1;
};

}  // namespace engine
