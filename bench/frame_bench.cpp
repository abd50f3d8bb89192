// Frame cost harness: the game booted headless (null renderer, null audio) into a scene, then 10,000
// steady-state frames timed one by one, with heap allocations counted by a hook.
//
//   build/default/bin/gw_bench_frame [SceneName | LevelNN ...]
//
// A scene is loaded by name (MenuScene is reached through the start-up chain); LevelNN (Level00, Level5,
// Level12 ...) plays level NN from the menu, its vehicle driving in circles. "LevelNN+work" also puts the
// vehicle on the level's soft ground (a terrain with a deformer, when the level has one) so its wheels
// leave ruts, breaks the level's breakable targets and shatters a crate beside the vehicle every 3 s.
// "bot:NAME" plays a level as its bot does (assets/scripts/bots/NAME.json, from a fresh copy of its
// seed), through the menus and the real inputs, and plays it again from the start until the timed frames
// are counted: only the level's frames are timed, from a second after it starts until it ends. The run
// is refused when a play counts no task (unless it is a play whose goal is not a task: the bot's own
// checks all pass and its machine drives in the level), when the driven machine jumps further in a frame than
// it can drive (but where the game itself puts it down at rest: a checkpoint reset), or when a play ends
// without the bot finishing (a failed step, a failed level). "menu:NAME" boots to the menus and shows the
// menu NAME as the menu manager does (MainMenu, LevelSelection, ModeSelection ..., or Shop over them; an
// unknown name lists the known ones), then times it once its opening effects are over. Default: MenuScene,
// GamePlayScene with no level, PhysicsTest, Showcase, Level00 and Level01.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/boot.hpp"
#include "app/game_setup.hpp"
#include "app/recorder.hpp"
#include "app/script.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "engine/platform/stores.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/ui/ui_system.hpp"
#include "flow/game_manager.hpp"
#include "flow/references.hpp"
#include "machinery/ball_hit.hpp"
#include "machinery/destructible_object.hpp"
#include "machinery/terrain_deformer.hpp"
#include "openworld/open_world_manager.hpp"
#include "state/variables.hpp"
#include "ui/ui_manager.hpp"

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
    // The recording every windowed run keeps, saved as often as the game saves it and more.
    app::Recorder recording(1);
    const std::vector<std::string> recordingFiles = {data + "/last_run.json"};
    auto* stores = rt.system<engine::Stores>();
    recording.warm(stores->writer, recordingFiles);
    input->setObserver(&recording);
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
        recording.endFrame(1.0 / 60.0);
        if (i % 600 == 599) recording.save(stores->writer, recordingFiles, rt.log());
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

// A menu shown from the menu scene, as the menu manager shows it, timed once its opening effects are over.
double measureMenu(const std::string& menu, int timed) {
    engine::Registry reg;
    app::registerAll(reg);
    engine::Runtime rt(reg, app::findAssets(""));
    auto* input = rt.addSystem(std::make_unique<engine::Input>());
    const std::string data = "/tmp/gw-frame-bench";
    app::attachGame(rt, {data, "", false, "", true, ""});
    auto* render =
        rt.addSystem(std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullBackend>()));
    render->setScreenSize(1280, 720);
    // The recording every windowed run keeps, saved as often as the game saves it and more.
    app::Recorder recording(1);
    const std::vector<std::string> recordingFiles = {data + "/last_run.json"};
    auto* stores = rt.system<engine::Stores>();
    recording.warm(stores->writer, recordingFiles);
    input->setObserver(&recording);
    rt.addSystem(std::make_unique<engine::SceneRenderer>(*render));
    rt.addSystem(std::make_unique<engine::UiSystem>(*render));
    if (!rt.loadBuildList() || !rt.loadScene(std::string("Intro"))) return -1;
    for (int i = 0; i < 600 && rt.activeScene().name != "MenuScene"; ++i) rt.frame(1.0 / 60.0);
    for (int i = 0; i < 180; ++i) rt.frame(1.0 / 60.0);  // the start-up menus settle
    // A menu the menu manager switches to, or one it shows over the menus (the shop).
    UIManager* ui = UIManager::instance.get();
    if (!ui) return -1;
    const UIManager::AllMenus* known = nullptr;
    bool over = false;
    for (const auto* list : {&ui->allMenus, &ui->specialMenus})
        for (const auto& m : *list)
            if (m.name == menu && m.menu && !known) {
                known = &m;
                over = list == &ui->specialMenus;
            }
    if (!known) {
        std::printf("menu:%s: no such menu; the menu scene has:", menu.c_str());
        for (const auto* list : {&ui->allMenus, &ui->specialMenus})
            for (const auto& m : *list) std::printf(" %s", m.name.c_str());
        std::printf("\n");
        return -1;
    }
    if (over)
        ui->SpecialMenus(menu);
    else
        ui->SwitchMenu(menu);
    for (int i = 0; i < 300; ++i) rt.frame(1.0 / 60.0);
    if (!known->menu || !known->menu->activeInHierarchy()) {
        std::printf("menu:%s: the menu is not shown\n", menu.c_str());
        return -1;
    }
    std::vector<double> ms;
    ms.reserve(timed);
    const bool sites = alloc_hook::sitesWanted();
    if (sites) alloc_hook::recordSites(true);
    const uint64_t before = gAllocations.load();
    for (int i = 0; i < timed; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        rt.frame(1.0 / 60.0);
        recording.endFrame(1.0 / 60.0);
        if (i % 600 == 599) recording.save(stores->writer, recordingFiles, rt.log());
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const uint64_t allocs = gAllocations.load() - before;
    if (sites) {
        alloc_hook::recordSites(false);
        alloc_hook::printSites(("menu:" + menu).c_str(), timed);
    }
    std::sort(ms.begin(), ms.end());
    const engine::FrameStats& st = render->stats();
    std::printf(
        "menu:%-14s frame median %.4f ms  p99 %.4f ms  max %.4f ms  allocations/frame %.4f (%llu)  draw "
        "calls "
        "%d  triangles %d\n",
        menu.c_str(), ms[timed / 2], ms[timed * 99 / 100], ms.back(), static_cast<double>(allocs) / timed,
        static_cast<unsigned long long>(allocs), st.drawCalls, st.triangles);
    rt.shutdown();
    reg.resetStatics();
    return static_cast<double>(allocs) / timed;
}

// One play of a bot from boot to the end of its script, adding its level's frames to `ms` and what they
// allocated to `allocs`. Returns an empty string, or why the play does not count.
struct BotFigures {
    std::vector<double> ms;
    uint64_t allocs = 0;
    long long drawCalls = 0, triangles = 0, awake = 0;
    int maxDrawCalls = 0;
    int tasks = 0;
    double driven = 0;
    int plays = 0;
};

// The bot's steps, which are the harness and not the game: what they allocate is counted apart.
struct CountedRunner : app::ScriptRunner {
    uint64_t allocs = 0;
    void input(engine::Runtime& rt) override {
        const bool recording = alloc_hook::gRecording.exchange(false);
        const uint64_t a = gAllocations.load();
        ScriptRunner::input(rt);
        allocs += gAllocations.load() - a;
        alloc_hook::gRecording.store(recording);
    }
};

// How far the machine of a play that counts no task must drive in its level frames for the play to count.
constexpr double kMinDriven = 5.0;

// `menus`: the bot plays no level (the shop, the daily reward, the mode screens): the frames timed are
// those of the scene it is in, from a second after the scene is shown.
std::string playBot(const std::string& bot, int timed, BotFigures& f, bool menus = false) {
    namespace fs = std::filesystem;
    const fs::path assets = app::findAssets("");
    const fs::path script = assets / "scripts/bots" / (bot + ".json");
    const fs::path seed = assets / "scripts/bots" / (bot + ".data");
    // A folder of this process's own, so that benches run side by side do not play over one another's saves.
    const fs::path data = fs::temp_directory_path() / ("gw-frame-bench-bot-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::create_directories(data);
    struct RemoveAtEnd {
        fs::path dir;
        ~RemoveAtEnd() {
            std::error_code e;
            fs::remove_all(dir, e);
        }
    } removeAtEnd{data};
    if (fs::is_directory(seed))
        for (const auto& e : fs::directory_iterator(seed))
            fs::copy_file(e.path(), data / e.path().filename());

    engine::Registry reg;
    app::registerAll(reg);
    engine::Runtime rt(reg, assets.string());
    rt.random().reseed(1);
    auto runner = std::make_unique<CountedRunner>();
    std::string err;
    if (!runner->load(script.string(), err)) return err;
    runner->attach(rt);
    CountedRunner* steps = rt.addSystem(std::move(runner));
    auto* input = rt.addSystem(std::make_unique<engine::Input>());
    app::attachGame(rt, {data.string(), "", false, "", true, ""});
    auto* render =
        rt.addSystem(std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullBackend>()));
    render->setScreenSize(1280, 720);
    // The recording every windowed run keeps, saved as often as the game saves it and more.
    app::Recorder recording(1);
    const std::vector<std::string> recordingFiles = {(data / "last_run.json").string()};
    auto* stores = rt.system<engine::Stores>();
    recording.warm(stores->writer, recordingFiles);
    input->setObserver(&recording);
    rt.addSystem(std::make_unique<engine::SceneRenderer>(*render));
    rt.addSystem(std::make_unique<engine::UiSystem>(*render));
    // Progress is read off the game's own state between frames, not off the trace: with nothing
    // listening the game builds no trace events, as in a player's game.
    int tasks = 0;
    int lastDone = 0;
    bool mission = false;  // an open-world mission under way
    if (!rt.loadBuildList() || !rt.loadScene(0)) return "the game did not boot";

    std::string why;
    const double drivenBefore = f.driven;
    const size_t timedBefore = f.ms.size();
    int levelFrames = 0;
    int sceneFrames = 0;
    std::string lastScene;
    bool jumped = false;
    engine::Vec3 last(0.0f);
    const engine::SceneObject* lastPlayer = nullptr;
    // A bot's run is minutes of game time; a play that goes on past an hour is stuck.
    for (int frame = 0; frame < 60 * 3600 && !steps->finished() && !steps->failed() && !rt.quitRequested();
         ++frame) {
        const bool playing =
            ((References::levelstart && !References::levelend && !References::levelfail) || mission) &&
            References::Player;
        const bool timedFrame = (menus ? !playing && sceneFrames >= 60 : playing && levelFrames >= 60) &&
                                static_cast<int>(f.ms.size()) < timed;
        const uint64_t before = gAllocations.load();
        const uint64_t harnessBefore = steps->allocs;
        if (alloc_hook::sitesWanted()) alloc_hook::gRecording.store(timedFrame);
        auto t0 = std::chrono::steady_clock::now();
        rt.frame(1.0 / 60.0);
        recording.endFrame(1.0 / 60.0);
        if (frame % 600 == 599) recording.save(stores->writer, recordingFiles, rt.log());
        const double frameMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // A task counted shows as one fewer left; a mission as its end without a failure.
        if (References::Instance) {
            const Levels& level = References::Instance->currentLevel;
            const int done = level.TotalTask - level.TaskAmount;
            if (done > lastDone) tasks += done - lastDone;
            lastDone = done;
        }
        const OpenWorldManager* world = rt.findObjectOfType<OpenWorldManager>();
        const bool missionNow = world && world->isMissionStart;
        if (mission && !missionNow && world && world->isMissionEnd && !References::levelfail) ++tasks;
        mission = missionNow;
        // The frame that switches to another scene loads it: it is no frame of either scene.
        bool switched = false;
        if (menus) {
            const std::string& scene = rt.activeScene().name;
            if (scene != lastScene) {
                switched = !lastScene.empty();
                lastScene = scene;
                sceneFrames = 0;
            } else {
                ++sceneFrames;
            }
        }
        if (alloc_hook::sitesWanted()) alloc_hook::frameDone(!switched);
        if (menus && timedFrame && !switched) {
            f.ms.push_back(frameMs);
            f.allocs += gAllocations.load() - before - (steps->allocs - harnessBefore);
            alloc_hook::gRecording.store(false);
            const engine::FrameStats& st = render->stats();
            f.drawCalls += st.drawCalls;
            f.triangles += st.triangles;
            f.maxDrawCalls = std::max(f.maxDrawCalls, st.drawCalls);
            continue;
        }
        if (!playing || menus) {
            levelFrames = 0;
            lastPlayer = nullptr;
            continue;
        }
        engine::SceneObject* player = References::Player.get();
        const engine::Vec3 now = player ? player->transform().position() : last;
        // 25 m/s is more than any machine drives; a metre and a half in a frame is a jump. A level that
        // hands the player another machine is no jump.
        const bool same = player == lastPlayer;
        // The game's own moves (a checkpoint reset, the open world's lift) leave the machine at rest.
        const auto* body = player ? player->getComponent<engine::RigidBody>() : nullptr;
        const bool placedAtRest = body && glm::length(body->velocity()) < 0.5f;
        if (levelFrames > 0 && same && glm::length(now - last) > 1.5f && !placedAtRest) jumped = true;
        if (levelFrames > 0 && same) f.driven += glm::length(now - last);
        last = now;
        lastPlayer = player;
        ++levelFrames;
        if (!timedFrame) continue;
        f.ms.push_back(frameMs);
        f.allocs += gAllocations.load() - before - (steps->allocs - harnessBefore);
        alloc_hook::gRecording.store(false);
        const engine::FrameStats& st = render->stats();
        f.drawCalls += st.drawCalls;
        f.triangles += st.triangles;
        f.maxDrawCalls = std::max(f.maxDrawCalls, st.drawCalls);
        f.awake += awakeBodies(rt);
    }
    if (steps->failed())
        why = steps->failure();
    else if (!steps->finished() && !rt.quitRequested())
        why = "the bot did not finish";
    else if (menus && rt.objectCount() == 0)
        why = "the bot's scene was empty";
    else if (menus && f.ms.size() == timedBefore)
        why = "no frame of the bot's scenes was timed";
    else if (menus)
        why.clear();  // a bot that plays no level: its own checks all passed
    else if (tasks == 0 && f.ms.size() == timedBefore)
        why = "the bot counted no task and no level frame was timed";
    else if (tasks == 0 && f.driven - drivenBefore < kMinDriven)
        // A play whose goal is not a task (a mission run out on purpose, a drop, the shop's daily
        // reward) counts when the bot's own checks all passed and the machine really drove.
        why = "the bot counted no task and its machine did not drive";
    else if (jumped)
        why = "the machine was moved further in a frame than it drives";
    f.tasks += tasks;
    ++f.plays;
    rt.shutdown();
    reg.resetStatics();
    fs::remove_all(data, ec);
    return why;
}

// The most draw calls a timed frame of the last bot run made.
int gMaxDrawCalls = 0;

double measureBot(const std::string& bot, int timed) {
    BotFigures f;
    gMaxDrawCalls = 0;
    f.ms.reserve(timed);
    // Asked for (GW_ALLOC_SITES=1), the timed frames' allocations are traced to where they come from.
    if (alloc_hook::sitesWanted()) {
        alloc_hook::recordSites(true);
        alloc_hook::recordSites(false);
    }
    // A bot that finishes without ever playing a level is timed in the scenes it plays.
    bool menus = false;
    while (static_cast<int>(f.ms.size()) < timed) {
        const size_t had = f.ms.size();
        std::string why = playBot(bot, timed, f, menus);
        if (!menus && f.plays == 1 && f.ms.empty() && f.driven == 0 &&
            why == "the bot counted no task and no level frame was timed") {
            menus = true;
            f = BotFigures{};
            f.ms.reserve(timed);
            continue;
        }
        if (!why.empty() || f.ms.size() == had) {
            std::printf("bot:%s: refused (play %d): %s\n", bot.c_str(), f.plays,
                        why.empty() ? "no level frames were timed" : why.c_str());
            return -1;
        }
    }
    if (alloc_hook::sitesWanted()) alloc_hook::printSites(("bot:" + bot).c_str(), f.ms.size());
    const size_t count = f.ms.size();
    const double n = static_cast<double>(count);
    std::sort(f.ms.begin(), f.ms.end());
    std::printf(
        "bot:%-10s plays %d  frame median %.4f ms  p99 %.4f ms  max %.4f ms  allocations/frame %.4f (%llu; "
        "other threads over the whole run: %llu)  draw calls %.0f (max %d)  triangles %.0f  awake bodies "
        "%.1f  "
        "tasks %d  driven %.0f m\n",
        bot.c_str(), f.plays, f.ms[count / 2], f.ms[count * 99 / 100], f.ms.back(),
        static_cast<double>(f.allocs) / n, static_cast<unsigned long long>(f.allocs),
        static_cast<unsigned long long>(alloc_hook::gOtherThreads.exchange(0)),
        static_cast<double>(f.drawCalls) / n, f.maxDrawCalls, static_cast<double>(f.triangles) / n,
        static_cast<double>(f.awake) / n, f.tasks, f.driven);
    gMaxDrawCalls = f.maxDrawCalls;
    return static_cast<double>(f.allocs) / n;
}

}  // namespace

int main(int argc, char** argv) {
    // The game's thread is the one timed; the save writer's and the background work's allocations are
    // counted apart (and printed beside a bot's figures).
    alloc_hook::countOnlyThisThread();
    if (!alloc_hook::selfTest()) {
        std::fprintf(stderr, "the allocation hook misses an allocator entry point\n");
        return 1;
    }
    // --frames N times N frames a scene (10000 by default); --max-allocs-per-frame X makes the run fail
    // when a scene allocates more than X times a frame on average, or does not run: CI's guard on the
    // allocation-free frame. --max-draw-calls N fails it when a bot's frame makes more than N draw
    // calls. --shatter-every S sets how often "+work" shatters a crate (3 s).
    std::vector<std::string> scenes;
    int frames = 10000;
    double maxAllocs = -1;
    int maxDrawCalls = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--frames" || a == "--max-allocs-per-frame" || a == "--shatter-every" ||
             a == "--max-draw-calls") &&
            i + 1 < argc) {
            const double v = std::atof(argv[++i]);
            if (a == "--frames")
                frames = std::max(100, static_cast<int>(v));
            else if (a == "--shatter-every")
                gShatterFrames = std::max(1, static_cast<int>(v * 60));
            else if (a == "--max-draw-calls")
                maxDrawCalls = static_cast<int>(v);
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
        const double perFrame = s.rfind("bot:", 0) == 0    ? measureBot(s.substr(4), frames)
                                : s.rfind("menu:", 0) == 0 ? measureMenu(s.substr(5), frames)
                                                           : measure(s, frames);
        // A scene that did not run, or a bot play that was refused, fails the run whatever else is asked.
        if (perFrame < 0 || (maxAllocs >= 0 && perFrame > maxAllocs)) {
            std::fprintf(stderr, "%s: %s\n", s.c_str(),
                         perFrame < 0 ? "did not run" : "allocates over the frame budget");
            ++over;
        } else if (maxDrawCalls >= 0 && s.rfind("bot:", 0) == 0 && gMaxDrawCalls > maxDrawCalls) {
            std::fprintf(stderr, "%s: %d draw calls in a frame, over %d\n", s.c_str(), gMaxDrawCalls,
                         maxDrawCalls);
            ++over;
        }
    }
    return over ? 1 : 0;
}
