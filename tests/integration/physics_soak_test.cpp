// Every level's machine, and the tow truck with each trailer, driven for a minute of seeded random
// throttle, reverse, steering and handle input on its level with the clocks stopped: nothing is thrown
// faster than a machine can go, off the map, onto its roof on flat ground, or into NaN.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "flow/game_manager.hpp"
#include "flow/game_play_manag.hpp"
#include "flow/references.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/trailer_system.hpp"
#include "machinery/ui_input_controls.hpp"
#include "openworld/mission_controller.hpp"
#include "openworld/open_world_manager.hpp"
#include "state/variables.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::KeyCode;
using engine::Vec3;

constexpr double kDt = 1.0 / 60.0;
// 60 seconds of 60 frames each, 3600 steps in a run.
constexpr int kFrames = 60 * 60;
// At 60 frames a second this allows about 0.42 m of movement in one frame; a larger jump counts as
// being thrown.
constexpr float kMaxSpeed = 25;  // m/s

struct SoakRun {
    std::string name;
    GameManager::GameMode mode;
    int level;
    int pad;  // open world: the mission whose trailer goes on; 0 for none
};

// Gives 15 levels, the open world without a trailer and its six missions, 22 runs in all. The
// names become test names, so they must be unique and hold only letters, digits and underscores.
std::vector<SoakRun> runs() {
    std::vector<SoakRun> all;
    for (int level = 0; level < 15; ++level)
        all.push_back({"level" + std::string(level < 10 ? "0" : "") + std::to_string(level),
                       GameManager::GameMode::ChallangeMode, level, 0});
    all.push_back({"open_world", GameManager::GameMode::OpenWorld, 0, 0});
    for (int pad = 1; pad <= 6; ++pad)
        all.push_back({"open_world_mission" + std::to_string(pad), GameManager::GameMode::OpenWorld, 0, pad});
    return all;
}

// Infinity is refused as well as NaN.
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Walks up the parents from the object itself, so the root counts as inside itself and a collider
// on a child part counts as part of its machine.
bool inside(const engine::SceneObject& o, const engine::SceneObject& root) {
    for (const engine::SceneObject* p = &o; p;
         p = p->transform().parent() ? &p->transform().parent()->object() : nullptr)
        if (p == &root) return true;
    return false;
}

// What one watched object did over the run.
struct Watch {
    std::string what;
    engine::Ref<engine::SceneObject> object;
    // Only means something once seen is true; until then there is no earlier position to measure a
    // speed from.
    Vec3 last{0.0f};
    bool seen = false;
    float fastest = 0;
    std::vector<std::string> faults;
    void fault(int frame, const std::string& text) {
        // A machine that has gone wrong tends to fail on every later frame, so only the first five
        // faults are kept. The time is cut to five characters: frame 90 reads "1.500".
        if (faults.size() < 5)
            faults.push_back(what + " at " + std::to_string(frame * kDt).substr(0, 5) + " s: " + text);
    }
};

class PhysicsSoak : public ::testing::TestWithParam<SoakRun> {
  protected:
    testing_support::TestWorld w;
    // The bounds start inside out so that the first corner sets both. These are seen from above: x
    // is the world's x and y is the world's z.
    engine::Vec2 mapLo{1e9f}, mapHi{-1e9f};
    float groundLow = 1e9f;
    engine::TemplatePath missionTrailer;
    engine::Ref<GamePlayManag> levelRun;
    engine::Ref<OpenWorldManager> missions;

    // The level's and the mission's clocks stand still: the run is about the physics, not the time.
    void holdClocks() {
        // Either pointer may be null, depending on what the loaded scene holds.
        if (levelRun) levelRun->timmer = 0;
        if (missions) missions->CurrentTimmer = 0;
    }

    // An ASSERT in here ends only this method, so the caller has to check for a fatal failure
    // before it uses the scene.
    void open(const SoakRun& r) {
        ASSERT_TRUE(w.bootToMenuScene());
        // Mode and level are chosen after the menu has booted and before the play scene is loaded,
        // so that the scene starts with them.
        GameManager::Instance->_currentGameMode = r.mode;
        Variables::selectedLevel = r.level;
        ASSERT_TRUE(w.rt().loadScene("GamePlayScene"));
        ASSERT_TRUE(w.stepUntil([] { return References::levelstart; }, 15));
        ASSERT_TRUE(References::Player);
        if (r.pad) {
            std::vector<MissionController*> pads;
            w.rt().findObjectsOfType(pads);
            MissionController* m = nullptr;
            for (MissionController* p : pads)
                if (p->ThisMission.MissionID == r.pad) m = p;
            ASSERT_TRUE(m) << "no mission " << r.pad;
            missionTrailer = m->ThisMission.Trailer;
            engine::Transform& t = References::Player->transform();
            // The machine is set down 0.6 above the pad, turned the way the pad faces, and its
            // velocity is cleared so that it doesn't carry old motion off it. The frames that
            // follow give the offer time to come up before Accept is clicked.
            t.setPositionAndRotation(m->transform().position() + Vec3(0, 0.6f, 0), m->transform().rotation());
            References::Player->getComponent<engine::RigidBody>()->setVelocity({0, 0, 0});
            w.frames(3);
            ASSERT_TRUE(w.click("GameManager/HUD/MissionDetail/Accept"));
            w.frames(2);
            auto* hitch = References::Player->getComponent<TrailerSystem>();
            ASSERT_TRUE(hitch && hitch->trailer()) << "the mission hitched no trailer";
        }
        levelRun = w.rt().findObjectOfType<GamePlayManag>();
        missions = w.rt().findObjectOfType<OpenWorldManager>();
        holdClocks();
        w.frames(1);
        // The map: the ground colliders' extent seen from above.
        std::vector<engine::Collider*> colliders;
        w.rt().findObjectsOfType(colliders);
        for (engine::Collider* c : colliders) {
            // Triggers, switched-off objects and anything not tagged as ground would stretch the
            // map beyond what can be driven on.
            if (c->isTrigger() || c->object().tag() != "ground" || !c->object().activeInHierarchy()) continue;
            auto* box = dynamic_cast<engine::BoxCollider*>(c);
            if (!box) continue;
            // The three bits of i pick the side on each axis: i = 5 gives (1, -1, 1). All eight
            // corners are transformed because a turned or tilted box can have its extremes at any
            // of them.
            for (int i = 0; i < 8; ++i) {
                Vec3 corner =
                    box->center() + 0.5f * box->size() * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
                Vec3 p = c->transform().transformPoint(corner);
                mapLo = glm::min(mapLo, engine::Vec2(p.x, p.z));
                mapHi = glm::max(mapHi, engine::Vec2(p.x, p.z));
                groundLow = std::min(groundLow, p.y);
            }
        }
        // With no ground box found, the bounds are still inside out and this fails, instead of
        // every position being reported as off the map.
        ASSERT_LT(mapLo.x, mapHi.x) << "the level has no ground";
    }

    // Flat ground under a point, the machine and what it tows left out.
    bool flatGroundUnder(Vec3 p, const std::vector<engine::SceneObject*>& skip) {
        auto* physics = w.rt().system<engine::PhysicsSystem>();
        std::vector<engine::RaycastHit> hits;
        // The ray starts 6 above the point, so it begins over a machine lying on its roof, and
        // ends 14 below it.
        physics->raycastAll(p + Vec3(0, 6, 0), {0, -1, 0}, hits, 20);
        for (const engine::RaycastHit& h : hits) {
            bool own = false;
            // The ray passes through the machine first, and its own colliders must not be taken
            // for ground.
            for (engine::SceneObject* s : skip) own |= inside(h.object(), *s);
            if (own) continue;
            // A normal with y above 0.97 leans less than about 14 degrees. The first foreign hit
            // decides, so a roof resting on a slope or an obstacle is not counted as flat ground.
            return h.normal.y > 0.97f;
        }
        return false;
    }

    void check(Watch& o, int frame, const std::vector<engine::SceneObject*>& skip) {
        if (!o.object) return;
        engine::Transform& t = o.object->transform();
        Vec3 p = t.position();
        Vec3 up = t.up();
        // Has to come first and return: comparisons with NaN are false, so the speed and map
        // checks below would pass unnoticed, and a NaN stored as the last position would spoil the
        // next frame's speed.
        if (!finite(p) || !finite(up)) {
            o.fault(frame, "position or rotation is NaN");
            return;
        }
        if (auto* rb = o.object->getComponent<engine::RigidBody>(); rb && !rb->isKinematic()) {
            if (!finite(rb->velocity()) || !finite(rb->angularVelocity())) o.fault(frame, "velocity is NaN");
        }
        if (o.seen) {
            // Measured from the positions and not from the body's velocity, so a sudden shift by
            // the solver counts too: 0.5 m in one frame is 30 m/s.
            float speed = glm::length(p - o.last) / static_cast<float>(kDt);
            o.fastest = std::max(o.fastest, speed);
            if (speed > kMaxSpeed) o.fault(frame, "moves at " + std::to_string(speed) + " m/s");
        }
        o.last = p;
        o.seen = true;
        // The y of the map bounds is compared with the world's z. In height, the limits are 2
        // below the lowest ground corner and 60 above zero.
        if (p.x < mapLo.x || p.x > mapHi.x || p.z < mapLo.y || p.z > mapHi.y || p.y < groundLow - 2 ||
            p.y > 60) {
            std::ostringstream s;
            s << "left the map at (" << p.x << ", " << p.y << ", " << p.z << ")";
            o.fault(frame, s.str());
        }
        // An up.y below 0 means tipped over by more than 90 degrees. The ray is cast only then,
        // which spares it on ordinary frames.
        if (up.y < 0 && flatGroundUnder(p, skip)) o.fault(frame, "upside down on flat ground");
    }
};

TEST_P(PhysicsSoak, RandomDrivingAndHandlesThrowNothing) {
    const SoakRun& r = GetParam();
    open(r);
    if (HasFatalFailure()) return;
    Watch machine;
    machine.what = "machine " + References::Player->name();
    machine.object = References::Player.get();
    auto* hitch = References::Player->getComponent<TrailerSystem>();
    Watch trailer;
    if (hitch && hitch->trailer()) {
        trailer.what = "trailer " + hitch->trailer()->name();
        trailer.object = hitch->trailer();
    }
    UIInputControls* panel = UIInputControls::armPanel(w.rt());

    // Each run has its own repeatable sequence. Pads stay below 16, so level and pad never mix,
    // and the open world's 1000 lies above the highest level value, 14 x 16 = 224; mission 3 adds
    // 1003.
    engine::Random rnd(0x5eed0000u +
                       static_cast<uint64_t>(r.level * 16 + r.pad +
                                             (r.mode == GameManager::GameMode::OpenWorld ? 1000 : 0)));
    const KeyCode drive[] = {KeyCode::W, KeyCode::S};
    const KeyCode steer[] = {KeyCode::A, KeyCode::D};
    // The arm panel's hold buttons, as the HUD presses and releases them.
    auto press = [&](int button, bool down) {
        // Negative numbers mean no button, so the caller can pass its held value without checking
        // it, also before the first press.
        if (!panel || button < 0) return;
        switch (button) {
            case 0:
                panel->Handle1_Up_Button(down);
                break;
            case 1:
                panel->Handle1_Down_Button(down);
                break;
            case 2:
                panel->Handle2_Up_Button(down);
                break;
            case 3:
                panel->Handle2_Down_Button(down);
                break;
            case 4:
                panel->Handle3_Up_Button(down);
                break;
            case 5:
                panel->Handle3_Down_Button(down);
                break;
            case 6:
                panel->Handle4_Up_Button(down);
                break;
            case 7:
                panel->Handle4_Down_Button(down);
                break;
            case 8:
                panel->Slew_Left_Button(down);
                break;
            default:
                panel->Slew_Right_Button(down);
                break;
        }
    };
    int held = -1;  // the handle button held now
    int rehitched = 0;
    auto* arm = References::Player->getComponentInChildren<HeavyVehicalControls>();
    const float armStart[3] = {arm ? arm->Handle1Range : 0, arm ? arm->Handle2Range : 0,
                               arm ? arm->Handle3Range : 0};
    float armMoved = 0;
    // Noted before the driving starts, since the trailer can be taken away and put back during the
    // run.
    const bool towing = hitch && hitch->trailer();
    int nextChange = 0;
    for (int f = 0; f < kFrames; ++f) {
        if (f == nextChange) {
            // A new hand every quarter to one and a half seconds: throttle or reverse or coast, a steer,
            // now and then the handbrake, and one handle held or none.
            for (KeyCode k : {KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D, KeyCode::Space})
                w.key(k, false);
            // 0 and 2 drive forward, 1 and 3 reverse, and 4 coasts: two in five, two in five and
            // one in five.
            int d = rnd.intInclusive(0, 4);
            if (d < 4) w.key(drive[d % 2], true);
            int s = rnd.intInclusive(0, 2);
            if (s < 2) w.key(steer[s], true);
            if (rnd.intInclusive(0, 9) == 0) w.key(KeyCode::Space, true);
            // The old button is released before the new one is drawn; otherwise it would stay
            // pressed with nothing left to release it.
            press(held, false);
            // Three of the thirteen values are negative and hold nothing; the other ten are one
            // button each.
            held = rnd.intInclusive(-3, 9);
            press(held, true);
            nextChange = f + rnd.intInclusive(15, 90);
        }
        w.step(kDt);
        holdClocks();
        // Cargo knocked off by a wall or a container fails the mission and takes the trailer away; the
        // same trailer goes on again so that it is driven for the whole minute.
        if (hitch && !missionTrailer.empty() && !hitch->trailer()) {
            hitch->AddTrailer(missionTrailer);
            // The machine's body is made dynamic again so that it can be driven on with the new
            // trailer.
            References::Player->getComponent<engine::RigidBody>()->setKinematic(false);
            ASSERT_TRUE(hitch->trailer());
            trailer.object = hitch->trailer();
            // The new trailer starts somewhere else than the old one ended. Without this, the
            // distance between them would be taken for one frame's movement and reported as a
            // throw.
            trailer.seen = false;
            ++rehitched;
        }
        // Built anew each frame because the trailer may have just been replaced.
        std::vector<engine::SceneObject*> skip{References::Player.get()};
        if (trailer.object) skip.push_back(trailer.object.get());
        // The largest distance from the start is kept, since random presses can bring a handle
        // back to where it began by the end.
        if (arm)
            armMoved = std::max({armMoved, std::abs(arm->Handle1Range - armStart[0]),
                                 std::abs(arm->Handle2Range - armStart[1]),
                                 std::abs(arm->Handle3Range - armStart[2])});
        check(machine, f, skip);
        check(trailer, f, skip);
    }
    for (const Watch* o : {&machine, &trailer}) {
        for (const std::string& fault : o->faults) ADD_FAILURE() << r.name << ": " << fault;
        if (o->object) std::printf("%s: %s fastest %.1f m/s\n", r.name.c_str(), o->what.c_str(), o->fastest);
    }
    if (rehitched) std::printf("%s: the trailer went on again %d times\n", r.name.c_str(), rehitched);
    // The handle presses reach an arm: some handle of a machine that has one moved.
    if (arm && arm->vehicalNumberOfHandels > 0) {
        EXPECT_GT(armMoved, 0.05f) << "the handle buttons moved no arm";
    }
    EXPECT_TRUE(machine.object) << "the machine is gone";
    if (towing) {
        EXPECT_TRUE(hitch->trailer()) << "the run ends without its trailer";
    }
    // An error logged at any point fails the run, even if the machine and trailer behaved.
    for (auto& l : w.logs().lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
}

// Lets GoogleTest show the run's name in its messages instead of the raw bytes of the struct.
void PrintTo(const SoakRun& r, std::ostream* os) { *os << r.name; }

// Whichever way a machine runs from the middle, a wall stops it before the ground ends.
TEST(MapEdge, AWallStandsBeforeTheGroundEndsEveryWay) {
    testing_support::TestWorld w;
    ASSERT_TRUE(w.bootToMenuScene());
    ASSERT_TRUE(w.rt().loadScene("GamePlayScene"));
    w.frames(2);
    engine::SceneObject* ground = w.rt().find("Ground");
    ASSERT_TRUE(ground);
    auto* box = ground->getComponent<engine::BoxCollider>();
    ASSERT_TRUE(box);
    const Vec3 half = 0.5f * box->size();
    auto* physics = w.rt().system<engine::PhysicsSystem>();
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        // 16 steps of 22.5 degrees make the full circle, with 0 along z.
        const float a = glm::radians(22.5f * static_cast<float>(i));
        const Vec3 dir(std::sin(a), 0, std::cos(a));
        // Where the ray leaves the ground's top, seen in the ground's frame.
        const Vec3 from = ground->transform().transformPoint(box->center()) + Vec3(0, 0.6f, 0);
        // The distance at which the ray crosses the side of the ground along each axis; the nearer
        // one is the edge. With half sizes of 100 and 50 and a heading of 45 degrees, that is
        // about 141 and 71, so 71. A direction almost parallel to a side never reaches it, hence
        // the huge value instead of a division by zero.
        const float tx = std::abs(dir.x) > 1e-6f ? half.x / std::abs(dir.x) : 1e9f;
        const float tz = std::abs(dir.z) > 1e-6f ? half.z / std::abs(dir.z) : 1e9f;
        const float toEdge = std::min(tx, tz);
        std::vector<engine::RaycastHit> hits;
        // The ray runs 5 past the edge, but a hit counts only up to the edge itself, so a wall
        // standing beyond the ground doesn't pass.
        physics->raycastAll(from, dir, hits, toEdge + 5);
        bool walled = false;
        for (const engine::RaycastHit& h : hits)
            walled |= h.distance <= toEdge && h.object().name() != "Ground";
        EXPECT_TRUE(walled) << "open towards " << dir.x << ", " << dir.z;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMachine, PhysicsSoak, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<SoakRun>& i) { return i.param.name; });

}  // namespace
