// The open world on the real map: the start, the pads' offers and texts, a delivery paid and saved at
// once, the clock running out, cargo on the ground, the route preview, coins, and the standalone clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "camera/offroad_camera_controller.hpp"
#include "engine/anim/tween.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/platform/key_value_store.hpp"
#include "engine/render/camera.hpp"
#include "flow/game_manager.hpp"
#include "flow/references.hpp"
#include "machinery/trailer_movement.hpp"
#include "machinery/trailer_system.hpp"
#include "machinery/ui_input_controls.hpp"
#include "openworld/coin_controller.hpp"
#include "openworld/mission_controller.hpp"
#include "openworld/mission_system_manager.hpp"
#include "openworld/open_world_manager.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "tests/support/test_world.hpp"
#include "ui/ui_manager.hpp"

namespace {

// Ends in a slash so that widget names can be appended directly. The HUD object itself needs the
// path without it, which is why ui() treats the empty name apart.
constexpr const char* kHud = "GameManager/HUD/";

struct OpenWorld : ::testing::Test {
    testing_support::TestWorld w;
    // Mode and level are chosen before the load because scene 4 serves both the open world and the
    // challenge levels. A fatal failure in here keeps the test body from running, so tests can
    // rely on a player and a manager being present.
    void SetUp() override {
        ASSERT_TRUE(w.bootToMenuScene());
        ASSERT_TRUE(GameManager::Instance && UIManager::instance);
        GameManager::Instance->_currentGameMode = GameManager::GameMode::OpenWorld;
        Variables::selectedLevel = 0;
        ASSERT_TRUE(w.rt().loadScene(4));
        w.frames(2);
        ASSERT_TRUE(References::Player);
        ASSERT_TRUE(owm());
    }
    // Waits out the instruction card: play begins.
    void play() {
        // Needed again after each scene load, since a new level shows its own card. A failed
        // assertion here leaves only this helper, not the test that called it.
        w.run(5.3);
        ASSERT_TRUE(References::levelstart);
    }
    // Looked up on each call instead of being kept, because some tests reload the scene and a
    // stored pointer would refer to the manager of the level that was left.
    OpenWorldManager* owm() { return w.rt().findObjectOfType<OpenWorldManager>(); }
    engine::SceneObject* truck() { return References::Player.get(); }
    engine::RigidBody* body() { return truck()->getComponent<engine::RigidBody>(); }
    // A HUD widget by name; the HUD itself for "".
    engine::SceneObject* ui(const std::string& name) {
        return w.rt().find(name.empty() ? std::string("GameManager/HUD") : std::string(kHud) + name);
    }
    bool shown(const std::string& name) {
        // Being active in the hierarchy is what counts, so a widget that is itself on but sits
        // under a hidden HUD is not shown. A widget that does not exist counts as not shown too.
        engine::SceneObject* o = ui(name);
        return o && o->activeInHierarchy();
    }
    std::string text(const std::string& path) {
        engine::SceneObject* o = w.rt().find(std::string(kHud) + path);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        // The marker makes a missing widget or a missing text component fail the comparison with a
        // readable message instead of a null access.
        return t ? t->text : "<none>";
    }
    // Returns null when no pad carries the mission. The tests use this as the sign that a finished
    // mission has taken its pad away, so they fetch the pad anew and do not hold on to it.
    MissionController* pad(int id) {
        std::vector<MissionController*> all;
        w.rt().findObjectsOfType(all);
        for (MissionController* m : all)
            if (m->ThisMission.MissionID == id) return m;
        return nullptr;
    }
    // Puts the truck (and what it tows) at a place and lets the physics see it there.
    void moveTo(engine::Vec3 p, float yaw = 0) {
        truck()->transform().setPositionAndRotation(p + engine::Vec3(0, 0.6f, 0),
                                                    engine::fromEuler({0, yaw, 0}));
        // Speed from before the move would carry the truck out of the trigger again, so it is
        // cleared. The frames that follow let the trigger report the entry or the exit before the
        // caller looks at the HUD.
        body()->setVelocity({0, 0, 0});
        w.frames(3);
    }
    void onPad(int id) {
        MissionController* m = pad(id);
        ASSERT_TRUE(m);
        // The truck takes the pad's own heading, so a trailer hitched on accepting has the room
        // the pad is laid out for.
        moveTo(m->transform().position(), m->transform().eulerAngles().y);
    }
    void away() { moveTo({0, 0, -45}); }
    int trailers() {
        std::vector<TrailerMovement*> all;
        w.rt().findObjectsOfType(all);
        return static_cast<int>(all.size());
    }
    // Counts what the trace has captured so far, so numbers add up over a test until clearCapture
    // is called. An unchanged count later on proves that nothing fired again.
    size_t events(const char* name) { return w.rt().trace().named(name).size(); }
};

TEST_F(OpenWorld, TheVehicleStartsOnAStartPointFrozenUntilPlayBegins) {
    engine::SceneObject* starts = w.rt().find("OpenWorldArea/StartPoints");
    ASSERT_TRUE(starts);
    ASSERT_EQ(starts->transform().childCount(), 4);
    bool onOne = false;
    // Any of the four points will do, because the test does not know which one is picked. Half a
    // metre of tolerance is allowed around each.
    for (int i = 0; i < 4; ++i)
        onOne |= glm::length(starts->childObject(i)->transform().position() -
                             truck()->transform().position()) < 0.5f;
    EXPECT_TRUE(onOne);
    EXPECT_TRUE(body()->isKinematic());
    EXPECT_TRUE(owm()->startFrozen());
    play();
    w.step();
    EXPECT_FALSE(body()->isKinematic());
    EXPECT_TRUE(shown(""));
    // The hours are padded but minutes and seconds are not, so zero reads 00:0:0 and not 00:00:00.
    EXPECT_EQ(text("TimerBox/Timer"), "00:0:0");
}

// The ground a trigger box covers, seen from above.
struct Footprint {
    std::string name;
    engine::Vec2 lo{1e9f}, hi{-1e9f};
};
Footprint footprintOf(engine::SceneObject& o) {
    Footprint f{o.name()};
    auto* box = o.getComponent<engine::BoxCollider>();
    // An object without a box returns with its bounds still inverted, lo at 1e9 and hi at -1e9.
    // The test below recognises that by lo not being less than hi.
    if (!box) return f;
    // The three low bits of i choose the side on each axis: 5 is binary 101, giving plus x, minus
    // y, plus z. Taking all eight corners through the transform keeps the bounds right for a
    // turned box.
    for (int i = 0; i < 8; ++i) {
        engine::Vec3 corner =
            box->center() + 0.5f * box->size() * engine::Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        engine::Vec3 p = o.transform().transformPoint(corner);
        // The second component of the footprint holds world z, so the y in the gap formula below
        // means depth on the map and not height.
        f.lo = glm::min(f.lo, engine::Vec2(p.x, p.z));
        f.hi = glm::max(f.hi, engine::Vec2(p.x, p.z));
    }
    return f;
}

TEST_F(OpenWorld, EveryPadAndDropAreaStandsClearOfTheOthers) {
    // A truck with its trailer standing in one must not reach into another.
    constexpr float kGap = 6;
    std::vector<MissionController*> pads;
    w.rt().findObjectsOfType(pads);
    // Each of the six pads adds its own area and its drop area, so twelve areas are compared, each
    // pair once.
    ASSERT_EQ(pads.size(), 6u);
    std::vector<Footprint> areas;
    for (MissionController* m : pads) {
        areas.push_back(footprintOf(m->object()));
        ASSERT_TRUE(m->ThisMission.EndPoint);
        areas.push_back(footprintOf(*m->ThisMission.EndPoint));
    }
    for (const Footprint& a : areas) ASSERT_LT(a.lo.x, a.hi.x) << a.name << " has no trigger box";
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = i + 1; j < areas.size(); ++j) {
            const Footprint &a = areas[i], &b = areas[j];
            // The largest of four signed distances, negative when the areas overlap on both axes.
            // With a spanning x 0 to 10, b spanning 14 to 20 and their depths overlapping, the
            // result is 4, which is under the gap of 6 and fails. Being far enough apart on one
            // axis is sufficient.
            float gap = std::max({b.lo.x - a.hi.x, a.lo.x - b.hi.x, b.lo.y - a.hi.y, a.lo.y - b.hi.y});
            EXPECT_GE(gap, kGap) << a.name << " and " << b.name;
        }
}

TEST_F(OpenWorld, EachPadOffersItsMissionAndLaterLeavesWithoutAccepting) {
    play();
    // The expected texts are compared letter for letter with what the HUD shows, including their
    // spelling and the spacing around the colons.
    struct Case {
        int id;
        const char* description;
        const char* amountAndTime;
    } cases[] = {
        {1, "In this mission you have to deliver these wood", "Time : 20\nReward :300 Coins"},
        {2, "In this mission you have to deliver these bricks", "Time : 20\nReward :350 Coins"},
        {3, "In this mission you have to deliver these metel", "Time : 18\nReward :400 Coins"},
        {4, "In this mission you have to deliver these water", "Time : 18\nReward :450 Coins"},
        {5, "In this mission you have to deliver these oil", "Time : 18\nReward :500 Coins"},
        {6, "In this mission you have to deliver these sand", "Time : 18\nReward :550 Coins"},
    };
    // All six run in one world, one after the other, so an offer that was not fully cleared would
    // show up as a wrong text or a held truck at the next pad.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        onPad(c.id);
        ASSERT_TRUE(shown("MissionDetail"));
        EXPECT_TRUE(shown("MissionCheck"));
        EXPECT_EQ(text("MissionDetail/Description"), c.description);
        EXPECT_EQ(text("MissionDetail/AmountAndTime"), c.amountAndTime);
        EXPECT_EQ(owm()->ActiveMissionController.get(), pad(c.id));
        EXPECT_TRUE(body()->isKinematic());  // held still while the offer is read
        // Turning the offer down closes the panel and frees the truck at once, but the preview
        // button and the active pad are checked only after the truck has driven away, since
        // leaving is what clears them.
        ASSERT_TRUE(w.click(std::string(kHud) + "MissionDetail/Later"));
        EXPECT_FALSE(shown("MissionDetail"));
        EXPECT_FALSE(body()->isKinematic());
        EXPECT_FALSE(owm()->isMissionStart);
        away();
        EXPECT_FALSE(shown("MissionCheck"));
        EXPECT_FALSE(owm()->ActiveMissionController);  // leaving clears the offer
    }
    EXPECT_EQ(events("mission_started"), 0u);
}

// The HUD outlives the level: an offer on screen when the level is left (restarted, or quit to the menus
// and played again) goes with its pad, and the next level shows none until a pad offers one.
TEST_F(OpenWorld, AnOfferOnScreenWhenTheLevelIsLeftGoesWithItsPad) {
    // Scene 4 loads the level again directly, while scene 2 takes the way through the menus first.
    // Both ways must drop the offer.
    for (int leaveTo : {4, 2}) {
        SCOPED_TRACE(leaveTo == 4 ? "restarted" : "through the menus");
        play();
        onPad(1);
        ASSERT_TRUE(shown("MissionDetail"));
        ASSERT_TRUE(w.rt().loadScene(leaveTo));
        w.frames(2);
        if (leaveTo != 4) {
            ASSERT_TRUE(w.rt().loadScene(4));
            w.frames(2);
        }
        play();
        EXPECT_FALSE(shown("MissionDetail"));
        EXPECT_FALSE(shown("MissionCheck"));
        EXPECT_FALSE(owm()->ActiveMissionController);
        onPad(1);  // and a pad offers its mission as before
        EXPECT_TRUE(shown("MissionDetail"));
        ASSERT_TRUE(w.click(std::string(kHud) + "MissionDetail/Accept"));
        EXPECT_TRUE(owm()->isMissionStart);
        // Ends the round with a mission running, so leaving mid-mission is covered as well, and
        // the next round starts on a freshly loaded level.
        ASSERT_TRUE(w.rt().loadScene(4));
        w.frames(2);
    }
    // Reads the whole log, so an error raised while a level with an open offer or a running
    // mission is torn down fails the test even if the HUD looks right.
    for (auto& l : w.logs().lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
}

TEST_F(OpenWorld, ADeliveryInTimePaysItsRewardSavesAtOnceAndTheMissionIsGone) {
    play();
    // Rewards are checked as a difference from this balance, so the test does not depend on what
    // the profile starts with.
    const int before = UserPrefs::totalCoins;
    onPad(1);
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionDetail/Accept"));
    EXPECT_TRUE(owm()->isMissionStart);
    EXPECT_FALSE(shown("MissionDetail"));
    EXPECT_FALSE(body()->isKinematic());  // the hitch's hold ends with the panel
    EXPECT_EQ(trailers(), 1);
    EXPECT_TRUE(w.rt().find("CargoTrailer_wood/Cargo/Load"));
    // The text is one below the mission's time from the first moment: 20 seconds shows 19 before a
    // single frame has run.
    EXPECT_EQ(text("TimerBox/Timer"), "00:0:19");
    engine::SceneObject* drop = w.rt().find("OpenWorldArea/DropAreas/Drop1");
    ASSERT_TRUE(drop);
    EXPECT_EQ(events("mission_started"), 1u);

    // Leaving the pad keeps the running mission; another mission's drop area offers no claim.
    away();
    EXPECT_TRUE(owm()->isMissionStart);
    EXPECT_EQ(owm()->ActiveMissionController.get(), pad(1));
    engine::SceneObject* other = pad(3)->ThisMission.EndPoint.get();
    ASSERT_TRUE(other);
    // Switched on by hand so that its trigger can be entered while mission 1 runs. It is switched
    // off again before the real delivery, leaving the scene as it was.
    other->setActive(true);
    moveTo(other->transform().position(), 90);
    EXPECT_FALSE(shown("MissionClaim"));
    other->setActive(false);

    moveTo(drop->transform().position());
    ASSERT_TRUE(shown("MissionClaim"));
    // Emptied just before the claim, so the single balance change and the saved file found below
    // can only come from the claim.
    w.rt().trace().clearCapture();
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionClaim"));
    engine::SceneObject* burst = w.rt().find("CoinBurst");
    ASSERT_TRUE(burst);  // the pay-out effect, over the vehicle
    EXPECT_NEAR(burst->transform().position().y, truck()->transform().position().y + 2, 0.1f);
    EXPECT_EQ(UserPrefs::totalCoins, before + 300);
    EXPECT_EQ(owm()->currentSessionCoinEarned, 300);
    // A second store opened on the profile file reads what reached the disk, not the balance in
    // memory. The default of -1 tells a missing key apart from a balance of zero.
    engine::KeyValueStore saved(w.dataDir() + "/profile.kvs");
    EXPECT_EQ(saved.getInt("totalCoins", -1), before + 300);
    auto changed = w.rt().trace().named("coins_changed");
    // One record for the whole 300 is expected, so paying out in several smaller steps would fail
    // here even with the right final balance.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]["balance"], "totalCoins");
    EXPECT_EQ(changed[0]["new"], before + 300);
    EXPECT_EQ(events("mission_completed"), 1u);
    EXPECT_FALSE(w.rt().trace().named("file_saved").empty());
    EXPECT_TRUE(shown("MissionPassed"));
    EXPECT_FALSE(shown("MissionClaim"));
    EXPECT_EQ(text("TimerBox/Timer"), "00:0:0");
    // Pad and trailer are looked for only after a step, which leaves room for removals that take
    // effect at the end of a frame.
    w.step();
    EXPECT_FALSE(pad(1));  // done for this visit
    EXPECT_EQ(trailers(), 0);
    EXPECT_FALSE(drop->activeSelf());

    // Nothing more to claim: a second completion or a failure pays and shows nothing.
    owm()->MissionComplete();
    owm()->MissionFail();
    EXPECT_EQ(UserPrefs::totalCoins, before + 300);
    EXPECT_EQ(events("mission_completed"), 1u);
    EXPECT_EQ(events("mission_failed"), 0u);
}

TEST_F(OpenWorld, TheClockCountsDownFailsAtZeroAndTakesTheClaimAway) {
    play();
    const int before = UserPrefs::totalCoins;
    onPad(3);
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionDetail/Accept"));
    // This mission allows 18 seconds, shown as 17 at the start.
    EXPECT_EQ(text("TimerBox/Timer"), "00:0:17");
    engine::SceneObject* drop = pad(3)->ThisMission.EndPoint.get();
    ASSERT_TRUE(drop);
    moveTo(drop->transform().position(), 90);
    ASSERT_TRUE(shown("MissionClaim"));  // in the drop area, but the player never claims
    // Seventeen ticks bring the text from 17 to 0 with the mission still running, because the text
    // is one below the time left. The further second carries the clock past its eighteenth tick,
    // and only then does the mission fail.
    w.run(17.4);
    EXPECT_EQ(text("TimerBox/Timer"), "00:0:0");
    EXPECT_TRUE(owm()->isMissionStart);
    w.run(1.0);
    EXPECT_FALSE(owm()->isMissionStart);
    EXPECT_EQ(events("mission_failed"), 1u);
    EXPECT_TRUE(shown("MissionFailed"));
    // The truck has not left the drop area, so the claim has to be withdrawn by the failure itself
    // and not by a trigger exit.
    EXPECT_FALSE(shown("MissionClaim"));
    EXPECT_EQ(UserPrefs::totalCoins, before);
    EXPECT_EQ(owm()->clockRuns(), 0);
    w.step();
    EXPECT_FALSE(pad(3));
    EXPECT_EQ(trailers(), 0);
}

TEST_F(OpenWorld, CargoOnTheGroundFailsTheMissionOnceAndTheNextMissionHasOneClock) {
    play();
    onPad(2);
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionDetail/Accept"));
    engine::SceneObject* load = w.rt().find("CargoTrailer_bricks/Cargo/Load");
    ASSERT_TRUE(load);
    // The load slides off: it lies on the ground and touches it step after step.
    load->transform().setParent(nullptr, true);
    // Placed six metres to the side and above the ground, so that it touches the ground and not
    // the truck. The contact lasts for many steps, yet exactly one failure may be recorded.
    load->transform().setPosition(truck()->transform().position() + engine::Vec3(6, 1.5f, 0));
    w.run(1.5);
    EXPECT_EQ(events("mission_failed"), 1u);
    EXPECT_FALSE(owm()->isMissionStart);
    EXPECT_TRUE(shown("MissionFailed"));
    // The load was detached from the trailer, so it does not go with it and has to be removed by
    // hand before the next mission.
    w.rt().destroy(load);
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionFailed/OK"));
    EXPECT_FALSE(shown("MissionFailed"));

    // The next mission starts within the old clock's second: only its own clock ticks.
    onPad(5);
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionDetail/Accept"));
    // Three ticks take the 18-second mission from 17 to 14, and the extra 0.05 puts the reading
    // just after the third. A leftover clock ticking alongside would show a lower number.
    w.run(3.05);
    EXPECT_EQ(text("TimerBox/Timer"), "00:0:14");
    EXPECT_EQ(owm()->clockRuns(), 1);
    EXPECT_EQ(events("mission_failed"), 1u);
}

TEST_F(OpenWorld, ThePreviewFliesTheCameraOverTheDropAreaAndGivesEverythingBack) {
    play();
    onPad(4);
    engine::Camera* cam = engine::Camera::main(w.rt());
    ASSERT_TRUE(cam);
    auto* rig = cam->getComponent<OffroadCameraController>();
    auto* tween = cam->getComponent<engine::Tween>();
    // The rig normally steers the camera and the tween flies it, so exactly one of them should
    // have hold of it. The checks on enabled() below follow that handover in both directions.
    ASSERT_TRUE(rig && tween);
    engine::SceneObject* drop = pad(4)->ThisMission.EndPoint.get();
    engine::SceneObject* end = w.rt().find("OpenWorldArea/MissionPads/Pad4_water/CamEnd");
    ASSERT_TRUE(drop && end);
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionCheck"));
    EXPECT_FALSE(rig->enabled());
    // The drop area is switched on for the flight although the mission has not been accepted, and
    // it must go off again afterwards as long as no mission is using it.
    EXPECT_TRUE(drop->activeSelf());
    EXPECT_FALSE(shown(""));  // every menu hidden, the HUD too
    engine::SceneObject* controls = References::Instance->_UIController.get();
    ASSERT_TRUE(controls);
    EXPECT_FALSE(controls->activeSelf());
    // At 5.6 seconds the camera is at the end point but nothing has been given back yet. One
    // second later everything has, so the 7 seconds used for later flights cover a whole one.
    w.run(5.6);
    EXPECT_LT(glm::length(cam->transform().position() - end->transform().position()), 0.5f);
    w.run(1.0);
    EXPECT_TRUE(rig->enabled());
    EXPECT_FALSE(tween->enabled());
    EXPECT_FALSE(drop->activeSelf());
    EXPECT_TRUE(shown(""));
    EXPECT_TRUE(shown("MissionDetail"));  // the offer is still there
    EXPECT_TRUE(controls->activeSelf());

    // A preview after accepting leaves the drop area of the running mission in place.
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionDetail/Accept"));
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionCheck"));
    w.run(7);
    EXPECT_TRUE(owm()->isMissionStart);
    // Unlike after the first flight, the area must stay on here, since the running mission needs
    // it for the delivery.
    EXPECT_TRUE(drop->activeSelf());

    // A mission that ends mid-flight takes its pad and the flight with it: everything comes back at once.
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionCheck"));
    // Two seconds is well inside the flight. The pad is then destroyed by the failure, so the
    // camera, tween and controls have to be restored without waiting for the flight to finish.
    w.run(2);
    EXPECT_FALSE(rig->enabled());
    owm()->MissionFail();
    w.frames(2);
    EXPECT_FALSE(pad(4));
    EXPECT_TRUE(rig->enabled());
    EXPECT_FALSE(tween->enabled());
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_TRUE(shown(""));
}

TEST_F(OpenWorld, AnOfferTurnedDownLetsTheTruckDriveOnAcrossThePad) {
    play();
    MissionController* m = pad(1);
    ASSERT_TRUE(m);
    const float padZ = m->transform().position().z;
    // Thirteen metres short of the pad's centre and facing along positive z, so holding W drives
    // the truck onto it with its front entering first.
    moveTo({-60, 0, padZ - 13});
    w.key(engine::KeyCode::W, true);
    // Stops as soon as the offer appears. The limit of 300 steps keeps a truck that never reaches
    // the pad from looping for ever, and the assertion after it reports that case.
    for (int i = 0; i < 300 && !shown("MissionDetail"); ++i) w.step();
    w.key(engine::KeyCode::W, false);
    ASSERT_TRUE(shown("MissionDetail"));
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionDetail/Later"));
    // The rest of the truck rolls onto the pad: no second offer holds it there.
    w.key(engine::KeyCode::W, true);
    w.run(5);
    w.key(engine::KeyCode::W, false);
    EXPECT_FALSE(shown("MissionDetail"));
    EXPECT_FALSE(body()->isKinematic());
    // Eight metres past the centre shows that the truck really crossed. The last two checks then
    // show that leaving the pad cleared what turning the offer down had left.
    EXPECT_GT(truck()->transform().position().z, padZ + 8);
    EXPECT_FALSE(shown("MissionCheck"));
    EXPECT_FALSE(owm()->ActiveMissionController);
}

TEST_F(OpenWorld, ThePreviewLeavesNothingToPressAndGivesTheButtonsBack) {
    play();
    UIManager* ui = UIManager::instance.get();
    ASSERT_TRUE(ui->Back_Button && ui->StoreButton);
    ui->StoreButton->setActive(true);  // as the level list leaves it
    onPad(1);
    ASSERT_TRUE(body()->isKinematic());
    const engine::Vec3 at = truck()->transform().position();
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionCheck"));
    EXPECT_FALSE(ui->Back_Button->activeInHierarchy());
    EXPECT_FALSE(ui->StoreButton->activeInHierarchy());
    // A click returns false when the button cannot be pressed, so this tests the input path as
    // well as the visibility checked above.
    EXPECT_FALSE(w.click("GameManager/BackButton"));
    EXPECT_FALSE(w.click("GameManager/StoreButton"));
    // Driving keys do nothing while the camera flies: the truck is held on its pad.
    EXPECT_TRUE(body()->isKinematic());
    w.key(engine::KeyCode::W, true);
    w.run(3);
    w.key(engine::KeyCode::W, false);
    // A small tolerance instead of equality, since the point is that three seconds of W do not
    // drive the truck away.
    EXPECT_LT(glm::length(truck()->transform().position() - at), 0.2f);
    EXPECT_EQ(owm()->ActiveMissionController.get(), pad(1));
    // With the three seconds above this makes seven, which is past the end of the flight.
    w.run(4);
    ASSERT_FALSE(pad(1)->previewing());
    // The buttons return to the state they had before the flight, not simply to visible: the store
    // button was on and comes back, the back button was off and stays off.
    EXPECT_TRUE(ui->StoreButton->activeInHierarchy());
    EXPECT_FALSE(ui->Back_Button->activeInHierarchy());  // the HUD has none
    EXPECT_TRUE(shown("MissionDetail"));
    EXPECT_TRUE(body()->isKinematic());  // the offer holds it again

    // After accepting, a flight holds the truck only while it lasts.
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionDetail/Accept"));
    EXPECT_FALSE(body()->isKinematic());
    ASSERT_TRUE(w.click(std::string(kHud) + "MissionCheck"));
    // Accepting had released the truck, so the hold seen here comes from the flight alone and must
    // end with it. After the earlier flight the open offer kept the truck held.
    EXPECT_TRUE(body()->isKinematic());
    w.run(7);
    EXPECT_FALSE(body()->isKinematic());
}

TEST_F(OpenWorld, FreeRoamShowsNoTaskCounterAndAChallengeLevelShowsItAgain) {
    play();
    w.step();
    ASSERT_TRUE(UIManager::instance->Tasks);
    // The counter text sits inside a box, and it is the box that is hidden or shown. Its pointer
    // is used again after the scene change below, which works because the HUD outlives the level.
    engine::SceneObject* box = UIManager::instance->Tasks->object().parentObject();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->name(), "TaskBox");
    EXPECT_TRUE(shown("TimerBox"));
    EXPECT_FALSE(box->activeInHierarchy());
    // Nor the arm panel's empty progress bar: it shows once a level's work fills it.
    UIInputControls* arm = UIInputControls::armPanel(w.rt());
    ASSERT_TRUE(arm && arm->TaskBar);
    EXPECT_FALSE(arm->TaskBar->activeInHierarchy());
    // The same scene index is loaded again and only mode and level differ, so the counter has to
    // be switched back on by the mode and not by the scene.
    GameManager::Instance->_currentGameMode = GameManager::GameMode::ChallangeMode;
    Variables::selectedLevel = 0;
    ASSERT_TRUE(w.rt().loadScene(4));
    w.step();
    w.run(5.3);
    ASSERT_TRUE(References::levelstart);
    // A level without tasks would make the text check below meaningless, so this is required
    // first.
    ASSERT_TRUE(References::Instance->currentLevel.TotalTask > 0);
    EXPECT_TRUE(box->activeInHierarchy());
    EXPECT_EQ(text("TaskBox/Tasks"), "0 / " + std::to_string(References::Instance->currentLevel.TotalTask));
}

TEST_F(OpenWorld, ACoinPaysOnceHoweverManyCollidersReachItAndShrinksToNothing) {
    play();
    engine::SceneObject* coin = w.rt().find("OpenWorldArea/Coins/Coin2");
    ASSERT_TRUE(coin);
    const int before = UserPrefs::totalCoins;
    // The truck's cab and body both land in the coin in the same step (its neighbours may be taken too).
    moveTo(coin->transform().position() - engine::Vec3(0, 1.2f, 1.8f));
    std::vector<CoinController*> coins;
    w.rt().findObjectsOfType(coins);
    // Neighbouring coins may be picked up in the same move, so the expected balance is built from
    // the coins that say they were taken. With two taken it must rise by exactly 2, and a coin
    // paid once per collider would exceed that.
    int taken = 0;
    for (CoinController* c : coins) taken += c->taken() ? 1 : 0;
    auto* c = coin->getComponent<CoinController>();
    ASSERT_TRUE(c && c->taken());
    EXPECT_EQ(UserPrefs::totalCoins, before + taken);
    engine::KeyValueStore saved(w.dataDir() + "/profile.kvs");
    EXPECT_EQ(saved.getInt("totalCoins", -1), before + taken);
    // Checked on each step and not only at the end, because a shrink that overshoots would turn
    // the scale negative for a moment and the coin inside out.
    for (int i = 0; i < 60; ++i) {
        w.step();
        engine::Vec3 s = coin->transform().localScale();
        ASSERT_GE(s.x, 0.0f);
        ASSERT_GE(s.y, 0.0f);
    }
    EXPECT_EQ(coin->transform().localScale().x, 0.0f);
    // The coin object goes some time after it has shrunk. The balance is read once more to show
    // that nothing was paid while it was still there.
    w.run(3);
    EXPECT_FALSE(w.rt().find("OpenWorldArea/Coins/Coin2"));
    EXPECT_EQ(UserPrefs::totalCoins, before + taken);
}

// Uses a bare world instead of the fixture, since the real map has both start points and a
// vehicle. Each case leaves out exactly one of the two and expects the matching error.
TEST(OpenWorldStart, NoStartPointsOrNoVehicleIsSkippedWithAnError) {
    struct Case {
        bool points;
        bool vehicle;
        const char* error;
    } cases[] = {{false, true, "no start points"}, {true, false, "no vehicle to place"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        testing_support::TestWorld w;
        w.attachGame();
        engine::SceneObject* parent = w.rt().createObject("Starts");
        if (c.points) w.rt().createObject("A")->transform().setParent(&parent->transform(), false);
        engine::SceneObject* v = nullptr;
        if (c.vehicle) {
            v = w.rt().createObject("Truck");
            References::Player = v;
        }
        auto* m = w.rt().createObject("World")->addComponent<OpenWorldManager>();
        // Assigned before the first step, so the manager has the parent when it looks for the
        // start points.
        m->SpawnPointsParent = parent;
        w.step();
        EXPECT_TRUE(w.logs().contains(c.error));
        if (v) {
            // The truck was created at the origin and must still be there, so the skipped
            // placement has not moved it.
            EXPECT_EQ(v->transform().position(), engine::Vec3(0.0f));
        }
        // The player reference is static and outlives this world, so it is cleared to keep the
        // second case from finding the first case's truck.
        References::Player.reset();
    }
}

TEST(MissionClock, ARestartLeavesOneClockAndTheEndShowsZero) {
    testing_support::TestWorld w;
    w.attachGame();
    auto* clock = w.rt().createObject("Clock")->addComponent<MissionSystemManager>();
    clock->missionTimmer = 5;
    clock->MissionStart();
    // Two ticks have passed after 2.5 seconds, taking 5 to 3. Stopping here, halfway between
    // ticks, leaves the old clock with a tick due half a second later.
    w.run(2.5);
    EXPECT_EQ(clock->CurrentTimmer, 3);
    clock->MissionComplete();
    EXPECT_EQ(clock->CurrentTimmer, 0);
    clock->MissionStart();  // within the old clock's second
    // Two ticks of the new clock give 3 again. Had the old one gone on, its ticks at about 0.5 and
    // 1.5 seconds would have lowered the value further.
    w.run(2.2);
    EXPECT_EQ(clock->CurrentTimmer, 3);  // one tick a second, not two
    // Brings the restarted clock to 5.2 seconds, just past its fifth and last tick, so it stops by
    // itself without a call to end it.
    w.run(3);
    EXPECT_FALSE(clock->running());  // ran out
    EXPECT_EQ(clock->CurrentTimmer, 0);
}

}  // namespace
