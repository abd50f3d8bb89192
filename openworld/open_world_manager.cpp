/*
 * Runs one delivery mission at a time in the open world, from placing and freezing the vehicle at
 * level start to paying the reward. A pad first fills SelectedMission and ActiveMissionController;
 * MissionStart() then hitches the trailer, shows the drop area and starts the clock routine. The
 * mission ends through MissionComplete() or MissionFail(), and both hand over to endMission() for
 * the shared clean-up. isMissionStart guards against double starts and double endings, while
 * clockRun_ tells a live clock from a stale one.
 */
#include "openworld/open_world_manager.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/registration.hpp"
#include "engine/core/text.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/services/analytics.hpp"
#include "flow/checkpoint_system.hpp"
#include "flow/references.hpp"
#include "machinery/trailer_system.hpp"
#include "openworld/mission_complete_drop_area.hpp"
#include "openworld/mission_controller.hpp"
#include "state/coins.hpp"
#include "state/user_prefs.hpp"
#include "ui/ui_manager.hpp"

engine::SceneObject* OpenWorldManager::vehicle(engine::Runtime& rt) { return References::drivenVehicle(rt); }

// The freeze is a plain switch, not a count: one call with false releases the vehicle however many
// callers froze it. The result is false when there is no vehicle or no body on it or above it, and
// then nothing has changed.
bool OpenWorldManager::freezeVehicle(engine::Runtime& rt, bool frozen) {
    engine::SceneObject* v = vehicle(rt);
    if (!v) return false;
    auto* body = v->getComponent<engine::RigidBody>();
    if (!body) body = v->getComponentInParent<engine::RigidBody>();
    if (!body) return false;
    body->setKinematic(frozen);
    return true;
}

// Mission 3 with sand gives "OpenWorld Mission : 3Mission Type : sand". Analytics events carry
// this text, so a new wording would separate later events from earlier ones.
std::string OpenWorldManager::missionName(const OpenWoldClass& m) {
    return "OpenWorld Mission : " + std::to_string(m.MissionID) + "Mission Type : " + missionTypeName(m.Type);
}

namespace {
// The vehicle's own hitch wins; otherwise the scene is searched for one. Without a vehicle the
// result is null even if the scene has a hitch, so callers must check it.
TrailerSystem* hitchOf(engine::Runtime& rt) {
    engine::SceneObject* v = OpenWorldManager::vehicle(rt);
    if (!v) return nullptr;
    if (auto* h = v->getComponent<TrailerSystem>()) return h;
    return rt.findObjectOfType<TrailerSystem>();
}

void progression(engine::Runtime& rt, std::string_view status, const OpenWoldClass& m) {
    if (auto* a = rt.system<engine::Analytics>())
        a->progressionEvent(status, OpenWorldManager::missionName(m));
}

// Extra fields must form a JSON object, because setting a key on an array throws. The id and type
// are written last and replace fields of the same name.
void trace(engine::Runtime& rt, const char* event, const OpenWoldClass& m,
           nlohmann::json fields = nlohmann::json::object()) {
    if (!rt.trace().enabled()) return;
    fields["id"] = m.MissionID;
    fields["type"] = missionTypeName(m.Type);
    rt.trace().event(event, std::move(fields));
}
}  // namespace

void OpenWorldManager::awake() {
    if (!CoinearnedEffect.empty()) runtime().keepInstances(CoinearnedEffect.path, 1);
}

void OpenWorldManager::start() {
    SpPlayer = runtime().findObjectOfType<SpawnPlayer>();
    childCount = SpawnPointsParent ? SpawnPointsParent->transform().childCount() : 0;
    engine::SceneObject* player = References::Player.get();
    if (childCount <= 0)
        runtime().log().error(object().name() +
                              ": OpenWorldManager has no start points under SpawnPointsParent; the vehicle "
                              "stays where it was spawned");
    else if (!player)
        runtime().log().error(object().name() + ": OpenWorldManager has no vehicle to place");
    else {
        // The upper bound is excluded, so four start points give an index from 0 to 3. The check
        // above keeps an empty range from getting here.
        int pick = runtime().random().intExclusive(0, childCount);
        engine::SceneObject* at = SpawnPointsParent->childObject(pick);
        runtime().log().debug(object().name() + ": the vehicle starts at " + at->name());
        engine::Transform& point = at->transform();
        player->transform().setPositionAndRotation(point.position(), point.rotation());
        // The checkpoint reset starts from the start point, not from where the level spawned it.
        if (auto* cp = player->getComponent<CheckpointSystem>())
            cp->LastCheckpoint = {point.position(), point.rotation()};
    }
    LoadCountDownCam();
    // Remembers whether a body was really frozen, so update() has nothing to release when there
    // was none.
    startFreeze_ = freezeVehicle(runtime(), true);
    if (UIManager::instance) {
        UIManager::instance->TimerUpdate("0");
        // Hiding the menus took down the instruction card, whose count-down begins play: show it again
        // so that play begins (and the start freeze ends) as in any level.
        if (!References::levelstart) UIManager::instance->SwitchMenu("Instruction");
    }
    currentSessionCoinEarned = 0;
}

void OpenWorldManager::update() {
    // The start freeze lasts until play begins; nothing else would let the vehicle go.
    if (startFreeze_ && References::levelstart) {
        // Cleared so that the release happens once; otherwise every later update would undo the
        // freeze of a route preview.
        startFreeze_ = false;
        freezeVehicle(runtime(), false);
    }
}

void OpenWorldManager::LoadCountDownCam() {
    if (UIManager::instance) UIManager::instance->SwitchMenu("");
}

void OpenWorldManager::MissionStart() {
    if (isMissionStart) {
        runtime().log().warning(object().name() + ": a mission is already running; " +
                                missionName(SelectedMission) + " is not started");
        return;
    }
    if (!ActiveMissionController) {
        runtime().log().error(object().name() + ": no mission pad is active; no mission started");
        return;
    }
    if (TrailerSystem* hitch = hitchOf(runtime())) {
        hitch->AddTrailer(SelectedMission.Trailer);
        hitch->setArrowPoint(SelectedMission.EndPoint.get());
    } else {
        runtime().log().error(object().name() +
                              ": the vehicle has no TrailerSystem; the mission runs without "
                              "its trailer");
    }
    // Must be set before the clock starts, as MissionTimmer() returns at once without it. A
    // missing hitch does not prevent the start.
    isMissionStart = true;
    isMissionEnd = false;
    CurrentTimmer = 0;
    startRoutine(MissionTimmer(++clockRun_));
    if (SelectedMission.EndPoint) SelectedMission.EndPoint->setActive(true);
    progression(runtime(), "Start", SelectedMission);
    trace(runtime(), "mission_started", SelectedMission);
}

engine::Routine OpenWorldManager::MissionTimmer(int run) {
    if (!isMissionStart) co_return;
    ++clockRuns_;
    // A clock belongs to one mission: once that mission ends (or another starts), it stops.
    while (run == clockRun_ && !isMissionEnd) {
        // With a MissionTime of 90 the first pass has 90 left and shows 89, the ninetieth shows 0,
        // and the next pass, 90 seconds after the first, fails the mission. A time of 0 fails on
        // the first pass.
        float left = SelectedMission.MissionTime - std::floor(CurrentTimmer);
        if (left <= 0) {
            // isMissionStart stays set here, since MissionFail() does nothing without it. The
            // count of live clocks is lowered on this path too, because co_return skips the line
            // after the loop.
            isMissionEnd = true;
            --clockRuns_;
            MissionFail();
            co_return;
        }
        CurrentTimmer += 1;
        if (UIManager::instance)
            UIManager::instance->TimerUpdate(
                engine::formatGeneral(SelectedMission.MissionTime - std::floor(CurrentTimmer)));
        co_await engine::seconds(1);
    }
    --clockRuns_;
}

void OpenWorldManager::MissionComplete() {
    // Only a running mission can be claimed: a stray press (or a second one) pays nothing.
    if (!isMissionStart) return;
    // Taken before CurrentTimmer is reset below, as the trace reports it: a limit of 90 with the
    // timer at 31 leaves 59.
    const float left = SelectedMission.MissionTime - std::floor(CurrentTimmer);
    if (TrailerSystem* hitch = hitchOf(runtime())) hitch->HideArrow();
    isMissionStart = false;
    isMissionEnd = true;
    CurrentTimmer = 0;
    // isMissionEnd alone would not stop a sleeping clock for good: a mission started within that
    // second sets it back to false, and the old clock would tick beside the new one. The changed
    // run number rules that out.
    ++clockRun_;
    if (!CoinearnedEffect.empty())
        if (engine::SceneObject* v = vehicle(runtime()))
            if (engine::SceneObject* fx =
                    runtime().instantiate(CoinearnedEffect, v->transform().position() + engine::Vec3(0, 2, 0),
                                          engine::Quat(1, 0, 0, 0)))
                runtime().destroy(fx, 3);  // a one-shot burst: gone once its particles are
    if (UIManager::instance) UIManager::instance->ShowMissionCompleteOrFail(true);
    trace(runtime(), "mission_completed", SelectedMission,
          {{"time_limit", SelectedMission.MissionTime}, {"time_left", left}});
    AddCoin(SelectedMission.CoinIncrement);
    endMission(true);
}

void OpenWorldManager::MissionFail() {
    // A trailer's cargo touches the ground on every step it lies there: only the first touch of a running
    // mission fails it.
    if (!isMissionStart) return;
    if (TrailerSystem* hitch = hitchOf(runtime())) hitch->HideArrow();
    isMissionStart = false;
    isMissionEnd = true;
    CurrentTimmer = 0;
    ++clockRun_;
    if (UIManager::instance) UIManager::instance->ShowMissionCompleteOrFail(false);
    trace(runtime(), "mission_failed", SelectedMission);
    endMission(false);
}

// Expects isMissionStart to be cleared already: a pad destroyed during its preview reads it to
// decide whether to hide the drop area. The flag passed in only chooses the analytics status.
void OpenWorldManager::endMission(bool complete) {
    if (UIManager::instance) {
        UIManager::instance->TimerUpdate("0");
        // A claim offered in the drop area goes with the mission that offered it.
        UIManager::instance->MissionCompleteButton(false);
    }
    if (TrailerSystem* hitch = hitchOf(runtime())) hitch->RemoveTrailerOpenWorld();
    // The drop area shows only while its mission runs.
    if (SelectedMission.EndPoint) SelectedMission.EndPoint->setActive(false);
    // The pad goes after a failure as well as a success, so it makes no second offer.
    // SelectedMission is a copy of the pad's data, which is why the event below can still use it.
    if (ActiveMissionController) runtime().destroy(&ActiveMissionController->object());
    progression(runtime(), complete ? "Complete" : "Fail", SelectedMission);
    ActiveMissionController.reset();
}

// The sum is made in long long, so a large reward cannot overflow int before the limit is applied.
void OpenWorldManager::AddCoin(int value) {
    // The visit's count stops at the largest balance, as the balance does.
    currentSessionCoinEarned = static_cast<int>(
        std::min<long long>(static_cast<long long>(currentSessionCoinEarned) + value, kMaxCoins));
    CoinBalances::change(CoinBalance::totalCoins, value);
}

// Changes the balance but not currentSessionCoinEarned, unlike AddCoin().
void OpenWorldManager::CoinEarned(int value) { CoinBalances::change(CoinBalance::totalCoins, value); }

// The preview runs on the pad that made the current offer; with no offer open, the call does
// nothing.
void OpenWorldManager::ActiveMissionView() {
    if (ActiveMissionController) ActiveMissionController->MissionView();
}

void OpenWorldManager::describe(engine::TypeBuilder<OpenWorldManager>& b) {
    GW_FIELD(b, ActiveMissionController);
    GW_FIELD(b, CurrentTimmer);
    GW_FIELD(b, isMissionStart);
    GW_FIELD(b, isMissionEnd);
    GW_FIELD(b, currentSessionCoinEarned);
    GW_FIELD(b, JeepAlive);
    GW_FIELD(b, SelectedMission);
    GW_FIELD(b, SpawnPointsParent);
    GW_FIELD(b, CoinearnedEffect);
    b.op("MissionStart", &OpenWorldManager::MissionStart);
    b.op("MissionComplete", &OpenWorldManager::MissionComplete);
    b.op("ActiveMissionView", &OpenWorldManager::ActiveMissionView);
    b.op("MissionFail", &OpenWorldManager::MissionFail);
    b.op("AddCoin", &OpenWorldManager::AddCoin);
    b.op("CoinEarned", &OpenWorldManager::CoinEarned);
    b.op("LoadCountDownCam", &OpenWorldManager::LoadCountDownCam);
}
