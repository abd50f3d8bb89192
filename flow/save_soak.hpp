#pragma once
// A stand-in player who earns a coin of each balance every frame and saves both stores at once; the
// crash-test harness runs it (scene "SaveSoak") and kills it mid-save. It loads the stores as start-up
// does, so a damaged file left by a kill goes through the same recovery first.
#include "engine/core/runtime.hpp"

class SaveSoak : public engine::Component {
  public:
    void awake() override;
    void update() override;
};
