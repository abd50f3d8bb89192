// Frame cost harness: the game booted headless (null renderer, null audio) into a scene, then 10,000
// steady-state frames timed one by one, with heap allocations counted by a hook.
//
//   build/default/bin/gw_bench_frame [SceneName | LevelNN ...]
//
// A scene is loaded by name (MenuScene is reached through the start-up chain); LevelNN (Level00, Level5,
// Level12 ...) plays level NN from the menu, its vehicle driving in circles. "LevelNN+work" also puts the
// vehicle on the level's soft ground (a terrain with a deformer, when the level has one) so its wheels
// leave ruts, breaks the level's breakable targets and shatters a crate beside the vehicle every 3 s.
// Default: MenuScene, GamePlayScene with no level, PhysicsTest, Showcase, Level00 and Level01.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/boot.hpp"
#include "app/game_setup.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/ui/ui_system.hpp"
#include "flow/game_manager.hpp"
#include "flow/references.hpp"
#include "machinery/ball_hit.hpp"
#include "machinery/destructible_object.hpp"
#include "machinery/terrain_deformer.hpp"
#include "state/variables.hpp"

#include "bench/alloc_hook.hpp"

namespace {

// "LevelNN" names level NN; -1 for any other name.
int levelNumber(const std::string& name) {
    if (name.size() < 6 || name.compare(0, 5, "Level") != 0 || name.size() > 8) return -1;
    int n = 0;
    for (size_t i = 5; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

int awakeBodies(const engine::Runtime& rt) {
    std::vector<engine::RigidBody*> bodies;
    rt.findObjectsOfType(bodies);
    return static_cast<int>(std::count_if(bodies.begin(), bodies.end(),
                                          [](const engine::RigidBody* b) { return !b->isSleeping(); }));
}

// From the menu into a level as the player gets there, past the instructions, then the gas held with
// the wheel turned so the vehicle circles and its bodies never fall asleep.
bool startLevel(engine::Runtime& rt, engine::Input& input, int number) {
    if (!GameManager::Instance) return false;
    GameManager::Instance->_currentGameMode = GameManager::GameMode::ChallangeMode;
    Variables::selectedLevel = number;
    if (!rt.loadScene(std::string("GamePlayScene"))) return false;
    for (int i = 0; i < 6 * 60; ++i) rt.frame(1.0 / 60.0);
    if (!References::levelstart || !References::Player || !References::Env || !References::CurrentLevelData)
        return false;
    // Far past the frames timed here: the clock must not end the level mid-run.
    References::Instance->currentLevel.levelTime = 1e6f;
    auto* vc = References::Player->getComponent<engine::VehicleController>();
    if (!vc) return false;
    // The keys drive through the driving axes under the game's controls (keyboard on desktop).
    input.feedKey(engine::KeyCode::W, true);
    input.feedKey(engine::KeyCode::A, true);
    return true;
}

// Work for "+work": every breakable target hit hard, and the vehicle sent straight across the level's
// soft ground (a terrain with a deformer) in a new lane each time it has crossed, so its wheels keep
// pressing fresh ruts.
void startWork(engine::Runtime& rt, engine::Input& input) {
    engine::SceneObject* player = References::Player.get();
    if (!player) return;
    input.feedKey(engine::KeyCode::A, false);
    std::vector<BallHit*> targets;
    rt.findObjectsOfType(targets);
    std::vector<engine::Collider*> colliders;
    player->getComponentsInChildren(colliders);
    for (BallHit* b : targets) {
        engine::Collision c;
        for (engine::Collider* col : colliders)
            if (col->compareTag("destroy")) c.collider = col;
        if (!c.collider) break;
        c.rigidbody = player->getComponent<engine::RigidBody>();
        c.relativeVelocity = engine::Vec3(0, 0, 6);
        b->onCollisionEnter(c);
    }
}

// Back to the soft ground's near edge, in lane `lane`, when the vehicle is past its far edge or stuck.
void nextLane(engine::Runtime& rt, int& lane, double& since) {
    engine::SceneObject* player = References::Player.get();
    auto* deformer = rt.findObjectOfType<TerrainDeformer>();
    engine::Terrain* t = deformer ? deformer->getComponent<engine::Terrain>() : nullptr;
    if (!player || !t) return;
    const engine::Vec3 base = t->transform().position();
    since += 1.0 / 60.0;
    if (player->transform().position().z < base.z + t->size.z && since < 8) return;
    const float x = base.x + 2 + static_cast<float>(lane++ % 8) * (t->size.x - 4) / 7;
    player->transform().setPositionAndRotation({x, base.y + 1.2f, base.z - 6}, engine::Quat(1, 0, 0, 0));
    if (auto* body = player->getComponent<engine::RigidBody>()) {
        body->setVelocity(engine::Vec3(0.0f));
        body->setAngularVelocity(engine::Vec3(0.0f));
    }
    since = 0;
}

// A crate beside the vehicle that shatters on its first frame, every 3 s (--shatter-every S): with pieces
// living 5 to 10 s, about three crates' pieces are in the air or on the ground at any time. The crates
// stand hidden in the level from the start, as a level's breakables do, and one is shown each time.
int gShatterFrames = 180;
std::vector<engine::Ref<engine::SceneObject>> gCrates;
void placeCrates(engine::Runtime& rt, int count) {
    gCrates.clear();
    for (int i = 0; i < count; ++i) {
        engine::SceneObject* o = rt.createObject("Crate");
        o->setActive(false);
        auto* f = o->addComponent<engine::MeshFilter>();
        f->primitive = "box";
        f->sharedMesh();  // built as the level loads, not when the crate is first drawn
        o->addComponent<engine::MeshRenderer>()->materialRef.path = "site/pallet_wood";
        o->addComponent<DestructibleObject>();
        gCrates.emplace_back(o);
    }
}
void dropCrate() {
    engine::SceneObject* player = References::Player.get();
    if (!player || gCrates.empty()) return;
    engine::SceneObject* o = gCrates.back().get();
    gCrates.pop_back();
    if (!o) return;
    o->transform().setPosition(player->transform().position() + player->transform().right() * 4.0f +
                               engine::Vec3(0, 1, 0));
    o->setActive(true);
}

// Returns the timed frames' allocations per frame, or a negative number when the scene did not run.
double measure(std::string scene, int timed) {
    const bool work = scene.size() > 5 && scene.compare(scene.size() - 5, 5, "+work") == 0;
    const std::string shown = scene;
    if (work) scene.resize(scene.size() - 5);
    const uint64_t atStart = gAllocations.load();
    engine::Registry reg;
    app::registerAll(reg);
    engine::Runtime rt(reg, app::findAssets(""));
    auto* input = rt.addSystem(std::make_unique<engine::Input>());
    std::string data = "/tmp/gw-frame-bench";
    app::attachGame(rt, {data, "", false, "", true, ""});
    auto* render =
        rt.addSystem(std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullBackend>()));
    render->setScreenSize(1280, 720);
    rt.addSystem(std::make_unique<engine::SceneRenderer>(*render));
    rt.addSystem(std::make_unique<engine::UiSystem>(*render));
    if (!rt.loadBuildList()) return -1;
    const int number = levelNumber(scene);
    const bool level = number >= 0;
    const std::string target = level ? std::string("MenuScene") : scene;
    bool viaStartup = target == "MenuScene";
    if (!rt.loadScene(viaStartup ? std::string("Intro") : target)) return -1;
    for (int i = 0; i < 600 && rt.activeScene().name != target; ++i) rt.frame(1.0 / 60.0);
    if (level && !startLevel(rt, *input, number)) {
        std::printf("%s: the level did not start\n", scene.c_str());
        return -1;
    }
    // Settle: pools and lists reach their size. With work, long enough for the first pieces to have
    // gone and been taken again (pieces live up to 10 s).
    const int settle = work ? 15 * 60 : 300;
    if (work) {
        startWork(rt, *input);
        placeCrates(rt, (settle + timed) / gShatterFrames + 1);
    }
    int lane = 0;
    double sinceLane = 1e9;
    for (int i = 0; i < settle; ++i) {
        if (work && i % gShatterFrames == 0) dropCrate();
        if (work) nextLane(rt, lane, sinceLane);
        rt.frame(1.0 / 60.0);
    }

    const uint64_t bootAllocations = gAllocations.load() - atStart;  // also shows the hook is counting
    std::vector<double> ms;
    ms.reserve(timed);
    // The vehicle's path over the timed frames, read between them: shows it really drove.
    engine::SceneObject* player = level ? References::Player.get() : nullptr;
    engine::Vec3 last = player ? player->transform().position() : engine::Vec3(0.0f);
    double driven = 0;
    // Asked for, the timed frames' allocations are traced to where they come from.
    const bool sites = alloc_hook::sitesWanted();
    if (sites) alloc_hook::recordSites(true);
    uint64_t before = gAllocations.load();
    for (int i = 0; i < timed; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        if (work && i % gShatterFrames == 0) dropCrate();
        if (work) nextLane(rt, lane, sinceLane);
        rt.frame(1.0 / 60.0);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (player) {
            engine::Vec3 now = player->transform().position();
            driven += glm::length(now - last);
            last = now;
        }
    }
    uint64_t allocs = gAllocations.load() - before;
    if (sites) {
        alloc_hook::recordSites(false);
        alloc_hook::printSites(scene.c_str(), timed);
    }
    std::sort(ms.begin(), ms.end());
    const std::string name = level ? shown + " (driving)" : shown;
    std::printf(
        "%-14s objects %4zu  frame median %.4f ms  p99 %.4f ms  max %.4f ms  allocations/frame %.4f (boot: "
        "%llu)",
        name.c_str(), rt.objectCount(), ms[timed / 2], ms[timed * 99 / 100], ms.back(),
        static_cast<double>(allocs) / timed, static_cast<unsigned long long>(bootAllocations));
    if (level) {
        auto* physics = rt.system<engine::PhysicsSystem>();
        std::printf("  bodies %d awake %d  driven %.0f m  level %s", physics ? physics->bodyCount() : -1,
                    awakeBodies(rt), driven,
                    References::levelfail  ? "failed"
                    : References::levelend ? "ended"
                                           : "still running");
    }
    std::printf("\n");
    gCrates.clear();
    rt.shutdown();
    reg.resetStatics();
    return static_cast<double>(allocs) / timed;
}

}  // namespace

int main(int argc, char** argv) {
    if (!alloc_hook::selfTest()) {
        std::fprintf(stderr, "the allocation hook misses an allocator entry point\n");
        return 1;
    }
    // --frames N times N frames a scene (10000 by default); --max-allocs-per-frame X makes the run fail
    // when a scene allocates more than X times a frame on average, or does not run: CI's guard on the
    // allocation-free frame. --shatter-every S sets how often "+work" shatters a crate (3 s).
    std::vector<std::string> scenes;
    int frames = 10000;
    double maxAllocs = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--frames" || a == "--max-allocs-per-frame" || a == "--shatter-every") && i + 1 < argc) {
            const double v = std::atof(argv[++i]);
            if (a == "--frames")
                frames = std::max(100, static_cast<int>(v));
            else if (a == "--shatter-every")
                gShatterFrames = std::max(1, static_cast<int>(v * 60));
            else
                maxAllocs = v;
        } else {
            scenes.push_back(a);
        }
    }
    if (scenes.empty())
        scenes = {"MenuScene", "GamePlayScene", "PhysicsTest", "Showcase", "Level00", "Level01"};
    int over = 0;
    for (auto& s : scenes) {
        const double perFrame = measure(s, frames);
        if (maxAllocs >= 0 && (perFrame < 0 || perFrame > maxAllocs)) {
            std::fprintf(stderr, "%s: %s\n", s.c_str(),
                         perFrame < 0 ? "did not run" : "allocates over the frame budget");
            ++over;
        }
    }
    return over ? 1 : 0;
}
