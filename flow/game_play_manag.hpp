#pragma once
// The level run: prepares the level, runs the instruction step, the one-second level clock, and ends the
// level once, completed (unlock, reward, result popup) or failed (fail popup).
#include <string>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "state/data_base.hpp"

class GamePlayManag : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<GamePlayManag>& b);
    DataBase* Data = nullptr;
    float timmer = 0;
    float Task = 0;
    float TotalRewardcoins = 0;
    float LevelCoin = 0;
    float MissionTime = 0;
    float Reward = 0;
    float Bonus = 0;

    void start() override;

    void LevelStart();
    void StartGameplay();
    void LevelComplete();
    void LevelFail();
    void StopTheCar();

    // Bound by name for the delayed call 5 s after completion.
    void LevelCompleteDelay();
    // Seconds left on the level clock.
    float timeLeft() const;
    bool clockRunning() const { return clockRunning_; }

  private:
    std::string progressName_;  // the progression event's name, its room kept between events
    void AudioSetup();
    void SetControls();
    void Timmer_Start();
    engine::Routine Timmer();
    void LevelFailCheck();
    void LevelSave();
    void SaveReward();
    void GAProgress(std::string_view status);
    bool challenge() const;
    int levelIndex() const;

    bool clockRunning_ = false;
};
