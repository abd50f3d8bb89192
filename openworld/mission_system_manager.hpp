#pragma once
// A mission clock on its own, for content that times something without the open-world manager.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class MissionSystemManager : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<MissionSystemManager>& b);
    float CurrentTimmer = 0;
    int currentSessionCoinEarned = 0;
    int missionTimmer = 0;

    void MissionStart();
    void MissionComplete();
    void MissionFail();

    bool running() const { return isMissionStart; }

  private:
    engine::Routine MissionTimmer(int run);
    void end();
    bool isMissionStart = false;
    bool isMissionEnd = false;
    int clockRun_ = 0;
};
