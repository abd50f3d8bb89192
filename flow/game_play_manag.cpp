/*
 * Runs one level from its start to a win or a loss, with its clock and its reward. start() clears
 * the shared References flags and calls LevelStart(); StartGameplay() marks the level as started
 * and sets off the clock. The clock's routine counts seconds and calls LevelFail() at the limit of
 * a challenge. LevelFail() and LevelComplete() shut each other out through levelfail and levelend,
 * which also stop the clock. After a win the progress is saved at once, while the reward is left
 * to LevelCompleteDelay() five seconds later.
 */
#include "flow/game_play_manag.hpp"

#include <charconv>
#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/core/text.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "engine/services/analytics.hpp"
#include "flow/flow_hooks.hpp"
#include "flow/game_manager.hpp"
#include "flow/player_levels.hpp"
#include "flow/references.hpp"
#include "flow/tutorial_manager.hpp"
#include "state/coins.hpp"
#include "state/constants.hpp"
#include "state/game_menus.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"

bool GamePlayManag::challenge() const {
    // Without a GameManager the level is not a challenge, so it has no time limit.
    return GameManager::Instance &&
           GameManager::Instance->_currentGameMode == GameManager::GameMode::ChallangeMode;
}

// A level of the player's own counts after the fifteen, as the level list shows it.
int GamePlayManag::levelIndex() const {
    // With 15 catalogue levels, numbered 0 to 14, a chosen() of 0 gives index 15.
    if (PlayerLevels::playing()) return Constants::levelsPerEpisode + PlayerLevels::chosen();
    return Variables::selectedLevel;
}

float GamePlayManag::timeLeft() const {
    if (!References::Instance) return 0;
    // Whole seconds used are taken from the limit: with 120 allowed and a timmer of 45.5, 75 are
    // left.
    return References::Instance->currentLevel.levelTime - std::floor(timmer);
}

void GamePlayManag::start() {
    if (GameManager::Instance && Data) GameManager::Instance->GameQuality(Data->_data.quality);
    if (const auto& banner = FlowServices::get().showBanner) banner("GamePlay");
    AudioSetup();
    if (GameMenus* menus = GameMenus::current()) menus->setTopBar(false);
    SetControls();
    // These flags are static and outlive the scene, so what the last level left in them must go
    // before LevelStart() reads levelbroken.
    References::levelstart = false;
    References::levelend = false;
    References::levelfail = false;
    References::levelbroken = false;
    runtime().log().info("Call level start");
    LevelStart();
}

void GamePlayManag::AudioSetup() {
    const FlowServices& s = FlowServices::get();
    if (UserPrefs::isSound) FlowServices::call(s.UnMuteSound);
    if (UserPrefs::isMusic) FlowServices::call(s.UnMuteMusic);
}

void GamePlayManag::SetControls() {
    auto* input = runtime().system<engine::Input>();
    if (!input || !Data) return;
    auto& settings = input->vehicleSettings();
    switch (static_cast<int>(Data->_data.controls)) {
        case 0:
            settings.mobileInputMode = engine::MobileInputMode::SteeringWheel;
            break;
        case 1:
            settings.mobileInputMode = engine::MobileInputMode::TouchButtons;
            break;
        case 2:
            settings.mobileInputMode = engine::MobileInputMode::Tilt;
            break;
        default:  // a value outside the table keeps the mode as it is
            runtime().log().warning("Stored controls value " +
                                    std::to_string(static_cast<int>(Data->_data.controls)) +
                                    " is not a control scheme; the controls stay as they are");
            break;
    }
}

void GamePlayManag::LevelStart() {
    if (References::Instance) References::Instance->Pause(false);
    if (References::Instance && References::Instance->TutorialUI)
        if (auto* tm = References::Instance->TutorialUI->getComponent<TutorialManager>())
            tm->LoadTutorialOrGame();
    // Tested after LoadTutorialOrGame(), so a failure noted during that call also holds back the
    // sound, the trace event and the analytics.
    if (References::levelbroken) return;  // its content could not be built: it never starts
    FlowServices::call(FlowServices::get().PlayGamePlaySound);
    if (runtime().trace().enabled())
        runtime().trace().event(
            "level_started",
            {{"level", levelIndex()},
             {"mode", GameManager::modeName(GameManager::Instance ? GameManager::Instance->_currentGameMode
                                                                  : GameManager::GameMode::None)},
             {"machine", References::Player ? References::Player->name() : std::string()},
             {"difficulty", Data && Data->_data.difficultyLevel == DifficultyLevel::Hard ? "Hard" : "Easy"},
             {"file", PlayerLevels::playing() ? PlayerLevels::playing()->file : std::string()}});
    GAProgress("Start");
}

void GamePlayManag::StartGameplay() {
    if (References::levelbroken) return;
    References::levelstart = true;
    Timmer_Start();
}

void GamePlayManag::Timmer_Start() {
    if (!References::levelstart || References::levelfail || References::levelend) return;
    // One clock only: a second start (after a cut-scene, say) must not make it run twice as fast.
    if (clockRunning_) return;
    if (GameMenus* menus = GameMenus::current(); References::Instance && menus) {
        menus->TaskUpdate(References::Instance->taskText());
        menus->ShowTaskCounter(References::Instance->currentLevel.TotalTask > 0);
    }
    // Set before the routine starts, because Timmer() clears it when it ends; the other way round,
    // a routine that ended at once would leave the flag set and block later starts.
    clockRunning_ = true;
    startRoutine(Timmer());
}

engine::Routine GamePlayManag::Timmer() {
    if (!References::levelstart) {
        clockRunning_ = false;
        co_return;
    }
    // With a limit of 3 and timmer at 0, the count goes to 1, 2 and 3 with a second's wait after
    // each, a challenge shows 2, 1 and 0, and the check fails the level after three full seconds.
    while (!(References::levelfail || References::levelend)) {
        timmer += 1;
        if (GameMenus* menus = GameMenus::current(); challenge() && menus)
            menus->TimerUpdate(engine::formatGeneral(timeLeft()));
        co_await engine::seconds(1);
        LevelFailCheck();
    }
    clockRunning_ = false;
}

void GamePlayManag::LevelFailCheck() {
    // The open world has no time limit of its own: its missions keep their own clocks.
    if (!challenge() || !References::Instance) return;
    if (timmer >= References::Instance->currentLevel.levelTime) LevelFail();
}

void GamePlayManag::LevelFail() {
    if (References::levelfail || References::levelend) return;  // a level ends once
    if (References::Instance) References::Instance->Pause(true);
    References::levelfail = true;
    if (GameMenus* menus = GameMenus::current()) menus->SwitchMenu("LevelFail");
    StopTheCar();
    if (runtime().trace().enabled()) runtime().trace().event("level_failed", {{"level", levelIndex()}});
}

void GamePlayManag::StopTheCar() {
    if (!References::Player) return;
    // Takes away the player's control only; nothing in this class gives it back.
    if (auto* vc = References::Player->getComponent<engine::VehicleController>()) vc->canControl = false;
}

void GamePlayManag::LevelComplete() {
    if (References::levelfail || References::levelend) return;  // a level ends once
    if (References::Instance) References::Instance->Pause(true);
    // Set before the steps below: from here on a LevelFail() or a second LevelComplete() returns
    // at its first line.
    References::levelend = true;
    StopTheCar();
    if (runtime().trace().enabled() && References::Instance)
        runtime().trace().event("level_completed",
                                {{"level", levelIndex()},
                                 {"time_limit", References::Instance->currentLevel.levelTime},
                                 {"time_left", timeLeft()}});
    // Saved now and not with the reward, so leaving the scene before the five seconds are over
    // does not lose the unlocked level.
    LevelSave();
    if (GameMenus* menus = GameMenus::current()) menus->SwitchMenu("");
    if (References::Instance && References::Instance->_UIController)
        References::Instance->_UIController->setActive(false);
    if (GameMenus* menus = GameMenus::current()) menus->ShowTaskCompletePopup();
    invoke("LevelCompleteDelay", 5);
    GAProgress("Complete");
}

void GamePlayManag::LevelSave() {
    // A level of the player's own unlocks nothing: it keeps its best time in its own file.
    if (PlayerLevels::playing()) {
        PlayerLevels::recordFinish(runtime(), timeLeft());
        return;
    }
    if (!challenge() || !Data) return;
    int& unlocked = Data->_data.UnlockLevels;
    // The last step is from 13 to 14; a higher value is left as it is.
    if (unlocked > 13) return;
    // Only the newest open level opens the next: finishing 4 with 4 unlocked gives 5, while
    // playing 2 again changes nothing.
    if (unlocked == Variables::selectedLevel) {
        unlocked = Variables::selectedLevel + 1;
        Data->SaveDataToJson();
    }
}

void GamePlayManag::LevelCompleteDelay() {
    // The menu is switched first, then SaveReward() sends it the figures, and levelRewardReady()
    // follows once that is done.
    if (GameMenus* menus = GameMenus::current()) menus->SwitchMenu("LevelComplete");
    SaveReward();
    if (GameMenus* menus = GameMenus::current()) menus->levelRewardReady();
}

void GamePlayManag::SaveReward() {
    if (PlayerLevels::playing()) {
        // It pays nothing: the popup shows the time and no coins, and there is no reward to double.
        LevelCoin = Reward = Bonus = TotalRewardcoins = 0;
        MissionTime = timeLeft();
        if (GameMenus* menus = GameMenus::current()) menus->levelRewardStats(0, MissionTime, 0, 0, 0);
        return;
    }
    int index = Variables::selectedLevel;
    int last = static_cast<int>(Constants::Mission_Reward.size()) - 1;
    // Past the end of the table the last reward is paid, below 0 the first; the table needs at
    // least one entry.
    if (index < 0 || index > last) index = index < 0 ? 0 : last;
    LevelCoin = static_cast<float>(Constants::Mission_Reward[static_cast<size_t>(index)]);
    MissionTime = timeLeft();
    // Both ends are included. With 500 for the level, 60 here and 200 as Bonus, the total is 760;
    // the time left is shown but does not count towards it.
    Reward = static_cast<float>(runtime().random().intInclusive(50, 79));
    Bonus = static_cast<float>(runtime().random().intInclusive(100, 299));
    TotalRewardcoins = LevelCoin + Reward + Bonus;
    if (GameMenus* menus = GameMenus::current())
        menus->levelRewardStats(LevelCoin, MissionTime, Reward, TotalRewardcoins, Bonus);
    // Without a settings record the popup still gets its figures, but no balance changes.
    if (!Data) return;
    // Read before the change so that the counter is given the real difference between the two
    // balances, not the amount asked for.
    const int before = CoinBalances::get(CoinBalance::Coins);
    CoinBalances::change(CoinBalance::Coins, static_cast<long long>(std::floor(TotalRewardcoins)));
    // The result popup shows the top bar, already showing the balance before the reward: it counts up.
    if (GameMenus* menus = GameMenus::current())
        menus->countCoins(CoinBalances::get(CoinBalance::Coins) - before, true);
}

void GamePlayManag::GAProgress(std::string_view status) {
    auto* a = runtime().system<engine::Analytics>();
    if (!a) return;
    // Built in a buffer kept from the level's start, so the level's end reports without allocating.
    char number[12];
    // Twelve characters hold any 32-bit int, sign included, so the result's error code is not
    // looked at. to_chars writes no ending zero, so the length comes from end. A selectedLevel of
    // 4 is reported as "Level 5".
    const auto end = std::to_chars(number, number + sizeof number, Variables::selectedLevel + 1).ptr;
    progressName_.assign("Level ");
    progressName_.append(number, static_cast<size_t>(end - number));
    progressName_.append(" Mode ");
    progressName_.append(GameManager::modeName(GameManager::Instance ? GameManager::Instance->_currentGameMode
                                                                     : GameManager::GameMode::None));
    a->progressionEvent(status, progressName_);
}

void GamePlayManag::describe(engine::TypeBuilder<GamePlayManag>& b) {
    GW_FIELD(b, Data);
    GW_FIELD(b, timmer);
    GW_FIELD(b, Task);
    GW_FIELD(b, TotalRewardcoins);
    GW_FIELD(b, LevelCoin);
    GW_FIELD(b, MissionTime);
    GW_FIELD(b, Reward);
    GW_FIELD(b, Bonus);
    b.op("LevelStart", &GamePlayManag::LevelStart);
    b.op("StartGameplay", &GamePlayManag::StartGameplay);
    b.op("LevelComplete", &GamePlayManag::LevelComplete);
    b.op("LevelFail", &GamePlayManag::LevelFail);
    b.op("StopTheCar", &GamePlayManag::StopTheCar);
    // LevelComplete() passes this name to invoke, so a rename has to change both.
    b.op("LevelCompleteDelay", &GamePlayManag::LevelCompleteDelay);
}
