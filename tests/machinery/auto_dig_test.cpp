// The excavator's automatic cycle in its level. At Easy the pick clip takes the open bucket into the pile
// and hands the arm to the cycle, which scoops the load and lifts it, then gives the handles back; at Hard
// nothing arms it, so a player's own dig is never taken from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/anim/animation_controller.hpp"
#include "engine/input/input.hpp"
#include "flow/game_manager.hpp"
#include "machinery/escavator_auto.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/ui_input_controls.hpp"
#include "machinery/vehicle_action.hpp"
#include "state/data_base.hpp"
#include "state/variables.hpp"
#include "tests/support/test_world.hpp"

namespace {

constexpr int kExcavatorLevel = 9;

struct ExcavatorLevel {
    testing_support::TestWorld w;
    HeavyVehicalControls* hvc = nullptr;
    UIInputControls* panel = nullptr;
    int easyLayer = -1;

    // Plays the excavator's level at `difficulty` and turns the arm to the pile, as its bots do.
    void start(DifficultyLevel difficulty) {
        ASSERT_TRUE(w.bootToMenuScene());
        DataBase::shared()._data.difficultyLevel = difficulty;
        GameManager::Instance->_currentGameMode = GameManager::GameMode::ChallangeMode;
        Variables::selectedLevel = kExcavatorLevel;
        ASSERT_TRUE(w.rt().loadScene(4));
        w.run(6);
        hvc = w.rt().findObjectOfType<HeavyVehicalControls>();
        ASSERT_TRUE(hvc && hvc->VAction && hvc->Anim);
        ASSERT_TRUE(hvc->getComponent<EscavatorAuto>());
        panel = UIInputControls::armPanel(w.rt());
        ASSERT_TRUE(panel);
        easyLayer = hvc->Anim->layerIndex("Easy");
        ASSERT_GE(easyLayer, 0);
        // Swung to face the first pile (50 steps of the swing), and over its zone.
        w.input().feedKey(engine::KeyCode::Q, true);
        w.frames(50);
        w.input().feedKey(engine::KeyCode::Q, false);
        ASSERT_TRUE(w.stepUntil([&] { return hvc->CanPlayAction; }, 1));
    }
    engine::Vec3 bucketOnMachine() const {
        return hvc->transform().inverseTransformPoint(hvc->VAction->transform().position());
    }
};

TEST(ExcavatorAutoInLevel, AtEasyTheCycleDigsAfterThePickClip) {
    ExcavatorLevel t;
    t.start(DifficultyLevel::Easy);
    if (::testing::Test::HasFatalFailure()) return;
    HeavyVehicalControls* hvc = t.hvc;
    EXPECT_FALSE(hvc->armed());
    EXPECT_TRUE(hvc->CraneControl);
    ASSERT_TRUE(t.panel->pickButton->activeInHierarchy());
    ASSERT_TRUE(t.w.click("GameplayCanvas/DrivingControls/MachineControls/Easy/Pick"));

    bool cycled = false, inPileOpen = false, closedInCycle = false;
    float worstJump = 0;
    engine::Vec3 last = t.bucketOnMachine();
    const bool carried = t.w.stepUntil(
        [&] {
            if (!hvc->CraneControl) {
                // The cycle has the arm only once the pick clip has handed it over at its end.
                EXPECT_TRUE(hvc->Anim->isInState(t.easyLayer, "Dig") ||
                            (hvc->Anim->isInState(t.easyLayer, "Pick") &&
                             hvc->Anim->normalisedTime(t.easyLayer) > 0.98f));
                if (!cycled) inPileOpen = hvc->VAction->onDirt && hvc->VAction->MouthOpen;
                cycled = true;
                if (!hvc->VAction->MouthOpen) closedInCycle = true;
            }
            const engine::Vec3 now = t.bucketOnMachine();
            worstJump = std::max(worstJump, glm::distance(now, last));
            last = now;
            return hvc->Anim->isInState(t.easyLayer, "Carry");
        },
        12);
    ASSERT_TRUE(carried);
    EXPECT_TRUE(cycled);
    EXPECT_TRUE(inPileOpen);         // it took over with the open bucket in the pile
    EXPECT_TRUE(closedInCycle);      // and curled it shut there
    EXPECT_TRUE(hvc->CraneControl);  // the handles are given back
    EXPECT_FALSE(hvc->armed());      // it fired once
    // The hand-overs between the clips and the cycle move the bucket smoothly: no frame jumps it.
    EXPECT_LT(worstJump, 0.3f);
    // Swung out of the pile, the closed bucket carries its load.
    t.w.input().feedKey(engine::KeyCode::E, true);
    EXPECT_TRUE(t.w.stepUntil([&] { return hvc->VAction->isLoaded; }, 2));
    t.w.input().feedKey(engine::KeyCode::E, false);
    EXPECT_TRUE(hvc->Anim->isInState(t.easyLayer, "Carry"));
}

TEST(ExcavatorAutoInLevel, AtHardTheHandlesStayThePlayers) {
    ExcavatorLevel t;
    t.start(DifficultyLevel::Hard);
    if (::testing::Test::HasFatalFailure()) return;
    HeavyVehicalControls* hvc = t.hvc;
    UIInputControls* ui = t.panel;
    ASSERT_TRUE(ui->HardControls->activeInHierarchy());
    bool faced = false, taken = false;
    auto hold = [&](void (UIInputControls::*button)(bool), double seconds) {
        (ui->*button)(true);
        t.w.stepUntil(
            [&] {
                faced = faced || hvc->VAction->MouthOpen;
                taken = taken || !hvc->CraneControl || hvc->armed();
                return false;
            },
            seconds);
        (ui->*button)(false);
        t.w.frames(2);
    };
    // Open the bucket and lower the boom into the pile, as a player digs.
    const float bucket = hvc->Handle3Range, boom = hvc->Handle1Range;
    hold(&UIInputControls::Handle3_Down_Button, 3);
    hold(&UIInputControls::Handle1_Down_Button, 3);
    EXPECT_LT(hvc->Handle3Range, bucket - 0.2f);
    EXPECT_LT(hvc->Handle1Range, boom - 0.1f);
    EXPECT_TRUE(faced);  // the open bucket faced the ground: an armed cycle would have fired here
    // Curl and lift: the arm goes where the handles take it, and only there.
    const float open = hvc->Handle3Range;
    hold(&UIInputControls::Handle3_Up_Button, 2);
    EXPECT_GT(hvc->Handle3Range, open + 0.2f);
    EXPECT_FALSE(taken);
    EXPECT_TRUE(hvc->Anim->isInState(t.easyLayer, "Idle"));
}

}  // namespace
