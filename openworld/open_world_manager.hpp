#pragma once
// One per open-world map: places the vehicle on a start point, runs the offered mission (trailer, guide
// arrow, clock, drop area), pays its reward into the profile's coins and ends it as completed or failed.
#include "engine/core/codec.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "openworld/open_wold_class.hpp"

class MissionController;
class SpawnPlayer;

class OpenWorldManager : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<OpenWorldManager>& b);
    engine::Ref<MissionController> ActiveMissionController;
    float CurrentTimmer = 0;
    bool isMissionStart = false;
    bool isMissionEnd = false;
    int currentSessionCoinEarned = 0;
    bool JeepAlive = false;
    OpenWoldClass SelectedMission;
    engine::Ref<engine::SceneObject> SpawnPointsParent;
    engine::TemplatePath CoinearnedEffect;

    void awake() override;
    void start() override;
    void update() override;

    void MissionStart();
    void MissionComplete();
    // The route preview of the mission on offer (the HUD's view button).
    void ActiveMissionView();
    void MissionFail();
    void AddCoin(int value);
    void CoinEarned(int value);
    void LoadCountDownCam();

    // The vehicle the missions freeze and hitch: the object tagged "Vehicle", else the spawned player.
    static engine::SceneObject* vehicle(engine::Runtime& rt);
    // Freezes (kinematic) or frees the vehicle's body; false when there is none.
    static bool freezeVehicle(engine::Runtime& rt, bool frozen);
    // "OpenWorld Mission : 3Mission Type : wood", as analytics and the log read it.
    static std::string missionName(const OpenWoldClass& m);

    bool startFrozen() const { return startFreeze_; }
    int clockRuns() const { return clockRuns_; }

  private:
    engine::Routine MissionTimmer(int run);
    // What completing and failing share once the mission's own part is done.
    void endMission(bool complete);

    engine::Ref<SpawnPlayer> SpPlayer;
    int childCount = 0;
    // Each start and end of a mission bumps this; a clock whose run is no longer current stops.
    int clockRun_ = 0;
    int clockRuns_ = 0;  // clocks currently ticking
    bool startFreeze_ = false;
};
