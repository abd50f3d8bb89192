/*
 * Runs a one-second clock as a routine, shows the seconds left through the UI manager, and ends
 * the run when the limit is reached. Completing and failing share one reset and differ in nothing
 * else here.
 */
#include "openworld/mission_system_manager.hpp"

#include <cmath>

#include "engine/core/registration.hpp"
#include "ui/ui_manager.hpp"

void MissionSystemManager::MissionStart() {
    isMissionStart = true;
    isMissionEnd = false;
    startRoutine(MissionTimmer(++clockRun_));
}

engine::Routine MissionSystemManager::MissionTimmer(int run) {
    if (!isMissionStart) co_return;
    // Only the clock of the latest start ticks: a restart must not leave an older one counting too.
    while (run == clockRun_ && !isMissionEnd) {
        // With missionTimmer 3 and a count from 0, the passes show 2, 1 and 0, and the fourth
        // pass, three seconds after the first, fails the mission.
        if (CurrentTimmer >= static_cast<float>(missionTimmer)) {
            MissionFail();
            co_return;
        }
        CurrentTimmer += 1;
        if (UIManager::instance)
            UIManager::instance->TimerUpdate(
                std::to_string(missionTimmer - static_cast<int>(std::floor(CurrentTimmer))));
        co_await engine::seconds(1);
    }
}

void MissionSystemManager::end() {
    isMissionStart = false;
    isMissionEnd = true;
    CurrentTimmer = 0;
    // Makes a clock that is still asleep in its one-second wait find a newer run number and stop.
    ++clockRun_;
    if (UIManager::instance) UIManager::instance->TimerUpdate("0");
}

void MissionSystemManager::MissionComplete() { end(); }

void MissionSystemManager::MissionFail() { end(); }

void MissionSystemManager::describe(engine::TypeBuilder<MissionSystemManager>& b) {
    GW_FIELD(b, CurrentTimmer);
    GW_FIELD(b, currentSessionCoinEarned);
    GW_FIELD(b, missionTimmer).range(0, 86400);
    b.op("MissionStart", &MissionSystemManager::MissionStart);
    b.op("MissionComplete", &MissionSystemManager::MissionComplete);
    b.op("MissionFail", &MissionSystemManager::MissionFail);
}
