// Every level bot plays its level in-process at a 1280x720 view, once in each view the HUD's camera button
// cycles (pressed as the level starts, as often as it takes to reach the view). Once a second the camera must
// show the work: the driven machine takes at most half the screen, the camera is inside no collider, and the
// line from the camera to the machine's working end meets only the machine, its target, the material it
// works and what the working end is in or on, be it a collider or a surface that is only drawn; nothing but
// the machine and its target covers more than 30 % of the screen, nor, standing between the camera and the
// machine, more than 35 % of the view's height down its middle. In the free and follow views the task's
// current target, within 40 m of the machine, shows too. At most 5 % of a run's samples may fail each mark,
// and each run prints its worst sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/script.hpp"
#include "camera/offroad_camera_controller.hpp"
#include "camera/work_target.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "flow/references.hpp"
#include "machinery/construction_loading_item.hpp"
#include "machinery/construction_unloading_item.hpp"
#include "machinery/destructible_object.hpp"
#include "machinery/dirt_or_mud_pickup.hpp"
#include "machinery/floor_clear.hpp"
#include "machinery/task_triggers.hpp"
#include "machinery/trailer_movement.hpp"
#include "state/constants.hpp"
#include "tests/support/bot_list.hpp"
#include "tests/support/test_world.hpp"
#include "ui/ui_manager.hpp"

namespace {

namespace fs = std::filesystem;

using testing_support::botDir;
using testing_support::levelBots;

// The working end of each machine class, by its path under the machine's root.
struct WorkingEnd {
    const char* machine;
    const char* path;
};
constexpr WorkingEnd kWorkingEnds[] = {
    {"Excavator", "UperBody/Boom/Stick/Bucket"},
    {"Loader", "LiftArms/Bucket"},
    {"BigTruck", "LiftArms/Bucket"},
    {"Forklift", "Mast/Forks"},
    {"Bulldozer", "BladeArms/Blade"},
    {"DumpTruck", "Bed"},
    {"MixerTruck", "Chute"},
    {"TowTruck", "TowHitch"},
    {"Crane", "Turret/Boom/Tele1/Tele2/Tip/HookPivot/HookBlock"},
};

bool under(const engine::SceneObject& o, const engine::SceneObject& root) {
    for (const engine::SceneObject* p = &o; p; p = p->parentObject())
        if (p == &root) return true;
    return false;
}

// A pile, a fill area, a task volume, a cargo load, a trailer, a wreck: what a machine works on or towards.
bool isWorkItself(const engine::SceneObject& o) {
    return o.compareTag("mud") || o.compareTag("pickupitem") || o.compareTag("MUD") ||
           o.compareTag("destroy") || o.getComponent<DirtOrMudPickup>() ||
           o.getComponent<ConstructionLoadingItem>() || o.getComponent<ConstructionUnloadingItem>() ||
           o.getComponent<FloorClear>() || o.getComponent<TaskCompleteTrigger>() ||
           o.getComponent<ReachPoint>() || o.getComponent<TrailerMovement>() ||
           o.getComponent<DestructibleObject>() || o.getComponent<ShatterPiece>();
}

bool holdsWork(const engine::SceneObject& o) {
    if (isWorkItself(o)) return true;
    for (int i = 0; i < static_cast<int>(o.transform().childCount()); ++i)
        if (holdsWork(*o.childObject(i))) return true;
    return false;
}

// Part of the work: the hit object is, or hangs under, a piece of work (the cargo on a trailer); or it
// belongs to a piece of the level, below the level's root (which holds everything), that holds work, such
// as the hopper a target volume sits in.
bool isWork(const engine::SceneObject& o) {
    for (const engine::SceneObject* p = &o; p; p = p->parentObject())
        if (isWorkItself(*p) || (p->parentObject() && holdsWork(*p))) return true;
    return false;
}

// The screen share of the machine's parts as drawn: each mesh's box, posed, projected; 1 when a part
// reaches behind the camera's near plane.
float screenShare(engine::SceneObject& machine, const engine::Camera& cam, float w, float h) {
    std::vector<engine::MeshFilter*> parts;
    machine.getComponentsInChildren<engine::MeshFilter>(parts);
    engine::Vec2 lo{1e9f}, hi{-1e9f};
    for (engine::MeshFilter* f : parts) {
        if (!f->object().getComponent<engine::MeshRenderer>() || !f->sharedMesh()) continue;
        const engine::Bounds& b = f->sharedMesh()->bounds();
        const engine::Mat4& m = f->transform().localToWorld();
        for (int c = 0; c < 8; ++c) {
            engine::Vec3 local{(c & 1) ? b.max.x : b.min.x, (c & 2) ? b.max.y : b.min.y,
                               (c & 4) ? b.max.z : b.min.z};
            engine::Vec3 s = cam.worldToScreenPoint(engine::Vec3(m * engine::Vec4(local, 1)));
            if (s.z <= cam.nearClipPlane) return 1;
            lo = glm::min(lo, engine::Vec2(s));
            hi = glm::max(hi, engine::Vec2(s));
        }
    }
    lo = glm::clamp(lo, engine::Vec2(0), engine::Vec2(w, h));
    hi = glm::clamp(hi, engine::Vec2(0), engine::Vec2(w, h));
    return std::max(0.0f, hi.x - lo.x) * std::max(0.0f, hi.y - lo.y) / (w * h);
}

// Where along the segment from `a` to `b` (0 to 1) it enters the box of the filter's mesh as posed, or -1.
float entersBox(engine::MeshFilter& f, engine::Vec3 a, engine::Vec3 b) {
    const engine::Mat4 toMesh = glm::inverse(f.transform().localToWorld());
    const engine::Vec3 p = engine::Vec3(toMesh * engine::Vec4(a, 1));
    const engine::Vec3 q = engine::Vec3(toMesh * engine::Vec4(b, 1));
    const engine::Bounds& box = f.sharedMesh()->bounds();
    float enter = 0, leave = 1;
    for (int i = 0; i < 3; ++i) {
        const float d = q[i] - p[i];
        if (std::abs(d) < 1e-9f) {
            if (p[i] < box.min[i] || p[i] > box.max[i]) return -1;
            continue;
        }
        const float t0 = (box.min[i] - p[i]) / d, t1 = (box.max[i] - p[i]) / d;
        enter = std::max(enter, std::min(t0, t1));
        leave = std::min(leave, std::max(t0, t1));
    }
    return enter <= leave ? enter : -1;
}

// Whether `p` is within `reach` of the filter's mesh box as posed.
bool insideGrown(engine::MeshFilter& f, engine::Vec3 p, float reach) {
    const engine::Mat4& m = f.transform().localToWorld();
    const engine::Bounds& box = f.sharedMesh()->bounds();
    const engine::Vec3 l = engine::Vec3(glm::inverse(m) * engine::Vec4(p, 1));
    const engine::Vec3 inBox = glm::clamp(l, box.min, box.max);
    return glm::length(engine::Vec3(m * engine::Vec4(inBox, 1)) - p) <= reach;
}

std::string pathOf(const engine::SceneObject& o) {
    std::string p = o.name();
    for (const engine::SceneObject* q = o.parentObject(); q; q = q->parentObject()) p = q->name() + "/" + p;
    return p;
}

// The most of the view's height one thing between the camera and the machine may take down the middle.
constexpr float kBand = 0.35f;

struct Sample {
    double time = 0;
    float share = 0;
    std::string inside;   // the collider the camera is in, if any
    std::string blocker;  // what hides the working end, if anything
    float crowd = 0;      // the largest screen share of any one other thing
    std::string crowder;  // that thing
    float band = 0;       // the largest share of the view's height down its middle any one other thing takes
    std::string bander;
    bool targetNear = false, targetShown = false;
    std::string target;
    bool failed() const {
        return share > 0.5f || !inside.empty() || !blocker.empty() || crowd > 0.3f || band > kBand;
    }
    bool targetMissed() const { return targetNear && !targetShown; }
    std::string describe() const {
        char buf[96];
        std::snprintf(buf, sizeof buf, "t=%.0f s: machine %.0f %% of the screen", time, share * 100);
        std::string s = buf;
        if (!inside.empty()) s += ", camera inside " + inside;
        if (!blocker.empty()) s += ", working end hidden by " + blocker;
        if (crowd > 0.3f) {
            std::snprintf(buf, sizeof buf, ", %.0f %% of the screen covered by ", crowd * 100);
            s += buf + crowder;
        }
        if (band > kBand) {
            std::snprintf(buf, sizeof buf, ", %.0f %% of the view's height down its middle taken by ",
                          band * 100);
            s += buf + bander;
        }
        if (targetMissed()) s += ", target " + target + " out of view";
        return s;
    }
};

// The piece of the scene an object belongs to: its ancestor just below a root of the world (a level's
// bay, a trailer's container, the loading bay's canopy), or the root itself.
const engine::SceneObject& pieceOf(const engine::SceneObject& o) {
    const engine::SceneObject* p = &o;
    while (p->parentObject() && p->parentObject()->parentObject()) p = p->parentObject();
    return *p;
}

bool isMaterial(const engine::SceneObject& o) {
    for (const engine::SceneObject* p = &o; p; p = p->parentObject())
        if (p->compareTag("mud") || p->compareTag("pickupitem") || p->compareTag("MUD")) return true;
    return false;
}

// How much of the screen each piece covers, by a grid of rays through it that stop at the first drawn
// box, over the whole screen and, of what stands between the camera and the machine, down its middle (a
// container on a trailer in front of the truck, a canopy's edge): the largest share of a piece that is
// neither the machine, the target's piece, the material nor the ground the machine works on: a box no higher
// than the middle of the machine, or a flat one (less high than half its width) that is not over the
// machine's head (a floor, an apron, a road, the top of an embankment).
void crowding(engine::Runtime& rt, const engine::Camera& cam, engine::SceneObject& machine,
              const engine::SceneObject* target, const engine::Bounds& machineBox, float w, float h,
              Sample& s) {
    struct Box {
        engine::Mat4 toMesh;
        engine::Bounds box;
        const engine::SceneObject* piece;  // null: does not count, but hides what is behind it
    };
    std::vector<engine::MeshRenderer*> renderers;
    rt.findObjectsOfType<engine::MeshRenderer>(renderers);
    const engine::Vec3 eye = cam.transform().position();
    const engine::SceneObject* targetPiece = target ? &pieceOf(*target) : nullptr;
    std::vector<Box> boxes;
    for (engine::MeshRenderer* r : renderers) {
        auto* f = r->object().getComponent<engine::MeshFilter>();
        if (!r->enabled() || !f || !f->sharedMesh()) continue;
        const engine::Mat4& m = f->transform().localToWorld();
        const engine::Bounds& b = f->sharedMesh()->bounds();
        engine::Vec3 lo{1e9f}, hi{-1e9f};
        for (int c = 0; c < 8; ++c) {
            const engine::Vec3 corner =
                engine::Vec3(m * engine::Vec4((c & 1) ? b.max.x : b.min.x, (c & 2) ? b.max.y : b.min.y,
                                              (c & 4) ? b.max.z : b.min.z, 1));
            lo = glm::min(lo, corner);
            hi = glm::max(hi, corner);
        }
        const engine::Vec3 gap = glm::max(glm::max(lo - eye, eye - hi), engine::Vec3(0));
        if (glm::length(gap) > 80) continue;
        const engine::SceneObject& o = r->object();
        const engine::SceneObject& piece = pieceOf(o);
        const engine::Vec3 size = hi - lo;
        const bool ground = hi.y <= machineBox.center().y ||
                            (lo.y <= machineBox.max.y && size.y < 0.5f * std::min(size.x, size.z));
        const bool counts = !under(o, machine) && &piece != targetPiece && !isMaterial(o) && !ground;
        boxes.push_back({glm::inverse(m), b, counts ? &piece : nullptr});
    }
    constexpr int kCols = 32, kRows = 18;
    // Down the middle, what counts is what stands between the camera and the machine.
    const float inFront = glm::length(machineBox.center() - eye);
    std::vector<std::pair<const engine::SceneObject*, int>> count, middle;
    auto add = [](std::vector<std::pair<const engine::SceneObject*, int>>& to,
                  const engine::SceneObject* piece) {
        auto it = std::find_if(to.begin(), to.end(), [&](auto& c) { return c.first == piece; });
        if (it == to.end())
            to.push_back({piece, 1});
        else
            ++it->second;
    };
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            const engine::Ray ray =
                cam.screenPointToRay({(static_cast<float>(col) + 0.5f) * w / static_cast<float>(kCols),
                                      (static_cast<float>(row) + 0.5f) * h / static_cast<float>(kRows)});
            float nearest = 1e9f;
            const engine::SceneObject* hit = nullptr;
            for (const Box& b : boxes) {
                const engine::Vec3 p = engine::Vec3(b.toMesh * engine::Vec4(ray.origin, 1));
                const engine::Vec3 d = engine::Vec3(b.toMesh * engine::Vec4(ray.direction, 0));
                float enter = 0, leave = 1e9f;
                for (int i = 0; i < 3 && enter <= leave; ++i) {
                    if (std::abs(d[i]) < 1e-9f) {
                        if (p[i] < b.box.min[i] || p[i] > b.box.max[i]) enter = 2e9f;
                        continue;
                    }
                    const float t0 = (b.box.min[i] - p[i]) / d[i], t1 = (b.box.max[i] - p[i]) / d[i];
                    enter = std::max(enter, std::min(t0, t1));
                    leave = std::min(leave, std::max(t0, t1));
                }
                // The parameter is in the ray's own units whatever the box's scale: the same point.
                if (enter <= leave && enter < nearest) {
                    nearest = enter;
                    hit = b.piece;
                }
            }
            if (!hit) continue;
            add(count, hit);
            if ((col == kCols / 2 - 1 || col == kCols / 2) && glm::length(ray.point(nearest) - eye) < inFront)
                add(middle, hit);
        }
    for (auto& [piece, n] : count) {
        const float share = static_cast<float>(n) / (kCols * kRows);
        if (share > s.crowd) {
            s.crowd = share;
            s.crowder = pathOf(*piece);
        }
    }
    for (auto& [piece, n] : middle) {
        const float share = static_cast<float>(n) / (2 * kRows);
        if (share > s.band) {
            s.band = share;
            s.bander = pathOf(*piece);
        }
    }
}

struct ViewRun {
    std::string bot;
    int view;  // the camera button's index: 0 FreeCam, 1 Left View, 2 Side View, 3 Follow, 4 Top
};

std::vector<ViewRun> runs() {
    std::vector<ViewRun> all;
    // The level bots that play with the keys and the HUD's buttons; the gamepad bots play the same levels
    // with the pad, which the input tests hold.
    for (const std::string& bot : levelBots())
        if (bot.find("_gamepad") == std::string::npos)
            for (int view = 0; view < 5; ++view) all.push_back({bot, view});
    return all;
}

class CameraViews : public ::testing::TestWithParam<ViewRun> {};

TEST_P(CameraViews, ShowTheMachineAndItsWorkingEnd) {
    const ViewRun& run = GetParam();
    const fs::path bot = botDir() / (run.bot + ".json");
    testing_support::TestWorld w;
    fs::path seed = bot;
    seed.replace_extension(".data");
    if (fs::is_directory(seed))
        for (auto& f : fs::directory_iterator(seed))
            fs::copy_file(f.path(), fs::path(w.dataDir()) / f.path().filename());
    w.attachGame();
    w.rt().random().reseed(1);  // as the bots run: --seed 1 --fixed-dt 0.0166667
    auto script = std::make_unique<app::ScriptRunner>();
    std::string err;
    ASSERT_TRUE(script->load(bot.string(), err)) << err;
    script->attach(w.rt());
    // The program runs the script ahead of input in each frame; here it runs just before each frame.
    app::ScriptRunner* runner = script.get();
    ASSERT_TRUE(w.rt().loadBuildList() && w.rt().loadScene(1));
    const engine::ScreenInfo screen = w.rt().system<engine::RenderSystem>()->screen();
    ASSERT_EQ(screen.width, 1280);
    ASSERT_EQ(screen.height, 720);
    const float sw = static_cast<float>(screen.width), sh = static_cast<float>(screen.height);

    auto traced = [&](const char* event) {
        for (auto& e : w.rt().trace().captured())
            if (e["event"] == event) return true;
        return false;
    };
    const char* labels[] = {"FreeCam", "Left View", "Side View", "Follow", "Top"};
    std::vector<Sample> samples;
    std::vector<engine::MeshRenderer*> drawnParts;
    // The free and the follow views keep the task's current target in view.
    const bool framesTarget = run.view == 0 || run.view == 3;
    work_framing::TargetFinder targets;
    double startedAt = -1;
    const double dt = 0.0166667;
    while (!runner->finished() && !runner->failed() && w.rt().time().unscaledTime() < 300) {
        runner->input(w.rt());
        w.step(dt);
        if (startedAt < 0) {
            if (!traced("level_started")) continue;
            startedAt = w.rt().time().unscaledTime();
            ASSERT_TRUE(UIManager::instance);
            for (int i = 0; i < run.view; ++i) UIManager::instance->ChangeCameButton();
            ASSERT_EQ(Constants::cameraIndex, run.view);
        }
        if (traced("level_completed") || traced("level_failed")) break;
        const double t = w.rt().time().unscaledTime() - startedAt;
        if (t < static_cast<double>(samples.size() + 1)) continue;
        engine::SceneObject* machine = References::Player.get();
        engine::Camera* cam = engine::Camera::main(w.rt());
        // A first-time player's tour of the first level has the view until play starts: what it shows is
        // held to the same marks.
        if (!cam)
            if (engine::SceneObject* tour = w.rt().findWithTag("CutSceneCamera"))
                if (auto* c = tour->getComponent<engine::Camera>(); c && c->enabled()) cam = c;
        ASSERT_TRUE(machine && cam);
        Sample s;
        s.time = t;
        s.share = screenShare(*machine, *cam, sw, sh);
        auto* phys = w.rt().system<engine::PhysicsSystem>();
        const engine::Vec3 eye = cam->transform().position();
        std::vector<engine::Collider*> in;
        phys->overlapSphere(eye, 0.05f, in, false);
        if (!in.empty()) s.inside = pathOf(in.front()->object());
        const WorkingEnd* we = nullptr;
        for (const WorkingEnd& e : kWorkingEnds)
            if (machine->name() == e.machine) we = &e;
        ASSERT_TRUE(we) << "no working end known for " << pathOf(*machine);
        engine::SceneObject* end = machine->findChild(we->path);
        ASSERT_TRUE(end) << machine->name() << "/" << we->path;
        std::vector<engine::MeshFilter*> parts;
        end->getComponentsInChildren<engine::MeshFilter>(parts);
        engine::Vec3 lo{1e9f}, hi{-1e9f};
        for (engine::MeshFilter* f : parts) {
            if (!f->sharedMesh()) continue;
            const engine::Bounds& b = f->sharedMesh()->bounds();
            for (int c = 0; c < 8; ++c) {
                engine::Vec3 local{(c & 1) ? b.max.x : b.min.x, (c & 2) ? b.max.y : b.min.y,
                                   (c & 4) ? b.max.z : b.min.z};
                engine::Vec3 p = engine::Vec3(f->transform().localToWorld() * engine::Vec4(local, 1));
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
        const engine::Vec3 target = parts.empty() ? end->transform().position() : (lo + hi) * 0.5f;
        const engine::Vec3 ray = target - eye;
        const float len = glm::length(ray);
        std::vector<engine::RaycastHit> hits;
        if (len > 0.5f) phys->raycastAll(eye, ray / len, hits, len - 0.25f);
        // What the working end is in or on (the ground a bucket digs, the bed forks set a load on) is what it
        // works: a hit within reach of the working end's box does not hide it.
        auto atTheEnd = [&](engine::Vec3 p) {
            const engine::Vec3 gap = glm::max(glm::max(lo - p, p - hi), engine::Vec3(0));
            return !parts.empty() && glm::length(gap) <= 1.5f;
        };
        for (const engine::RaycastHit& hit : hits)
            if (hit.collider && !under(hit.object(), *machine) && !isWork(hit.object()) &&
                !atTheEnd(hit.point)) {
                s.blocker = pathOf(hit.object());
                break;
            }
        // The eye also stops at what is only drawn (a canopy, a shelf board), which the physics ray passes.
        if (s.blocker.empty() && len > 0.5f) {
            drawnParts.clear();
            w.rt().findObjectsOfType<engine::MeshRenderer>(drawnParts);
            for (engine::MeshRenderer* r : drawnParts) {
                engine::SceneObject& o = r->object();
                auto* f = o.getComponent<engine::MeshFilter>();
                if (!r->enabled() || !f || !f->sharedMesh() || o.getComponent<engine::Collider>() ||
                    under(o, *machine) || isWork(o))
                    continue;
                const float at = entersBox(*f, eye, target);
                if (at >= 0 && !atTheEnd(eye + ray * at) && !insideGrown(*f, target, 1.5f)) {
                    s.blocker = "drawn " + pathOf(o);
                    break;
                }
            }
        }
        engine::SceneObject* current = targets.current(w.rt(), *machine);
        if (current) {
            const engine::Vec3 at = targets.pointOf(*current);
            s.target = pathOf(*current);
            s.targetNear = framesTarget && glm::length(at - machine->transform().position()) <= 40;
            const engine::Vec3 p = cam->worldToScreenPoint(at);
            s.targetShown = p.z > cam->nearClipPlane && p.x >= 0 && p.x <= sw && p.y >= 0 && p.y <= sh;
        }
        std::vector<engine::MeshFilter*> machineParts;
        engine::Bounds machineBox;
        ASSERT_TRUE(work_framing::worldBounds(*machine, machineParts, machineBox));
        crowding(w.rt(), *cam, *machine, current, machineBox, sw, sh, s);
        samples.push_back(s);
    }
    ASSERT_FALSE(runner->failed()) << runner->failure();
    ASSERT_GE(startedAt, 0) << "the level never started";
    ASSERT_TRUE(traced("level_completed")) << "the bot did not finish its level";
    ASSERT_GE(samples.size(), 10u) << "too short a run to judge";

    int failed = 0, near = 0, missed = 0;
    const Sample* worst = &samples.front();
    for (const Sample& s : samples) {
        failed += s.failed();
        near += s.targetNear;
        missed += s.targetMissed();
        if (s.failed() || s.targetMissed()) std::printf("  failed: %s\n", s.describe().c_str());
        auto badness = [](const Sample& x) {
            return x.share + (x.inside.empty() ? 0 : 1) + (x.blocker.empty() ? 0 : 1) +
                   (x.crowd > 0.3f ? x.crowd : 0) + (x.band > kBand ? x.band : 0) +
                   (x.targetMissed() ? 1 : 0);
        };
        if (badness(s) > badness(*worst)) worst = &s;
    }
    std::printf("%s, %s: %d of %zu samples failed, target out of view in %d of %d; worst: %s\n",
                run.bot.c_str(), labels[run.view], failed, samples.size(), missed, near,
                worst->describe().c_str());
    EXPECT_LE(failed * 20, static_cast<int>(samples.size())) << "worst: " << worst->describe();
    EXPECT_LE(missed * 20, near) << "worst: " << worst->describe();
}

INSTANTIATE_TEST_SUITE_P(Levels, CameraViews, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<ViewRun>& i) {
                             return i.param.bot + "_view" + std::to_string(i.param.view);
                         });

}  // namespace
