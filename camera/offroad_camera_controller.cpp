#include "camera/offroad_camera_controller.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "camera/follow_player.hpp"
#include "camera/follow_upper_body.hpp"
#include "camera/work_framing.hpp"
#include "camera/work_target.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/text.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "flow/game_manager.hpp"
#include "flow/level_manager.hpp"
#include "flow/references.hpp"

namespace {
// Bits of reported_, one per missing thing. kPoint1 << 4 is 32 and kHolder1 << 4 is 2048, so the
// shifted bits stay clear of 64 and 4096.
enum Missing : unsigned {
    kTarget = 1,
    kPoint1 = 2,  // Point1 .. Point5 take bits 1 .. 5
    kCameraPoint = 64,
    kHolder1 = 128,  // holders of Point1 .. Point5: bits 7 .. 11
    kFollowPoint = 4096,
};
const char* const kPointNames[] = {"Point1", "Point2", "Point3", "Point4", "Point5"};
}  // namespace

// Logs a given bit only once, since callers such as lateUpdate() would otherwise repeat the same
// error every frame.
void OffroadCameraController::reportMissing(unsigned bit, const std::string& what) {
    if (reported_ & bit) return;
    reported_ |= bit;
    runtime().log().error("OffroadCameraController on '" + object().name() + "': " + what);
}

void OffroadCameraController::awake() {
    const engine::ScreenInfo screen = runtime().system<engine::RenderSystem>()
                                          ? runtime().system<engine::RenderSystem>()->screen()
                                          : engine::ScreenInfo{};
    area = {static_cast<float>(screen.width) / 2, 0, static_cast<float>(screen.width),
            static_cast<float>(screen.height)};
    if (Point1) {
        engine::Transform& p = Point1->transform();
        transform().setPositionAndRotation(p.position(), p.rotation());
    }
}

void OffroadCameraController::start() {
    // Keeps the last orbit pose that was not pulled in; zoomifHitWall() casts its ray from here.
    LastPosition = runtime().createObject("LastPosition");
    LevelManager* lm = runtime().findObjectOfType<LevelManager>();
    if (lm && lm->FollowPlayer) {
        lm->FollowPlayer->setActive(true);
    } else {
        reportMissing(kFollowPoint,
                      "the level manager's follow point (LevelManager.FollowPlayer) is missing");
    }
    if (auto* fp = runtime().findObjectOfType<FollowPlayer>()) fp->offset = OriginalOffset;
    player = References::Player.get();
    SetRotatePoint();
    if (LastPosition)
        LastPosition->transform().setPositionAndRotation(transform().position(), transform().rotation());
}

void OffroadCameraController::SetRotatePoint() {
    LevelManager* lm = runtime().findObjectOfType<LevelManager>();
    float own = lm ? lm->transform().localEulerAngles().y : 0;
    runtime().log().info("Current Roation of Y for x : " + engine::formatGeneral(own));
    // The orbit starts from the follow point's yaw; the level manager's own yaw is only logged.
    if (lm && lm->FollowPlayer) rotX = lm->FollowPlayer->transform().localEulerAngles().y;
}

void OffroadCameraController::lateUpdate() {
    // CameraShake holds this flag while it rolls the camera; writing a pose here would undo the
    // roll.
    if (isShaking) return;
    // Runs before the view is placed so that DoFreeCam() uses this frame's swipe.
    if (canRotate) MobileCamera();
    // A vehicle spawned after this camera started is picked up when it appears.
    if (!player && References::Player) player = References::Player.get();
    switch (camType) {
        case CamType::Free:
        case CamType::Rotating:
            if (Target)
                DoFreeCam(false);
            else
                reportMissing(kTarget, "Target (the orbit centre) is not set; the free view does nothing");
            break;
        case CamType::Point1:
        case CamType::Point2:
        case CamType::Point3:
        case CamType::Point4:
        case CamType::Point5: {
            // Point3, for instance, gives i = 2, its entry in the array, and the report bit 2 << 2
            // = 8. This relies on the Point enumerators being consecutive.
            const int i = static_cast<int>(camType) - static_cast<int>(CamType::Point1);
            const engine::Ref<engine::SceneObject>* points[] = {&Point1, &Point2, &Point3, &Point4, &Point5};
            if (engine::SceneObject* p = points[i]->get())
                DoPointCam(*p);
            else
                reportMissing(kPoint1 << i,
                              std::string(kPointNames[i]) + " is not set; its view does nothing");
            break;
        }
    }
}

// Sorts a one-finger drag into one of four directions, measured from where the finger went down
// rather than from the last frame. swipeInput keeps its value until another direction is
// recognised, so a finger held still after a swipe goes on turning the orbit.
void OffroadCameraController::MobileCamera() {
    const engine::Input* in = runtime().system<engine::Input>();
    if (!in || in->touchCount() != 1 || in->touches().size() != 1) return;
    const engine::Touch& t = in->getTouch(0);
    if (t.phase == engine::TouchPhase::Began) _firstPressPos = t.position;
    if (t.phase != engine::TouchPhase::Moved) return;
    _secondPressPos = t.position;
    _currentSwipe = _secondPressPos - _firstPressPos;
    if (glm::length(_currentSwipe) < MinSwipeLength) {
        SwipeDirection = Swipe1::None;
        return;
    }
    _currentSwipe = glm::normalize(_currentSwipe);
    using D = GetCardinalDirections;
    // For unit axes 0.5 is the cosine of 60 degrees, so neighbouring directions overlap and the
    // order of the tests decides: with Up as (0, 1), a swipe along (0.8, 0.6) matches both Up and
    // Right and counts as Up.
    if (glm::dot(_currentSwipe, D::Up) > 0.5f) {
        SwipeDirection = Swipe1::Up;
        swipeInput = {0, 0.5f};
    } else if (glm::dot(_currentSwipe, D::Down) > 0.5f) {
        SwipeDirection = Swipe1::Down;
        swipeInput = {0, -0.5f};
    } else if (glm::dot(_currentSwipe, D::Left) > 0.5f) {
        SwipeDirection = Swipe1::Left;
        swipeInput = {-1, 0};
    } else if (glm::dot(_currentSwipe, D::Right) > 0.5f) {
        SwipeDirection = Swipe1::Right;
        swipeInput = {1, 0};
    }
}

float OffroadCameraController::clampDistance(float d) const {
    return std::clamp(d, MinDistance, std::max(MinDistance, MaxDistance));
}

// DistanceCam is the wanted distance, DistanceCam1 the one in use. At factor 3 and dt 0.02 the
// second covers 6% of the gap: from 10 towards 20 it moves to 10.6. A positive scrollValue brings
// the camera closer.
void OffroadCameraController::updateDistance(float factor) {
    DistanceCam = clampDistance(DistanceCam - scrollValue);
    DistanceCam1 = engine::lerp(DistanceCam1, DistanceCam, factor * runtime().time().delta());
}

void OffroadCameraController::DoFreeCam(bool /*Rotating*/) {
    const engine::Input* in = runtime().system<engine::Input>();
    if (canRotate && in) {
        bool turned = false;
        if (in->getMouseButton(1)) {
            rotX += in->getAxis("Mouse X") * MouseSpeed;
            rotY -= in->getAxis("Mouse Y") * MouseSpeed;
            turned = true;
        } else if (in->touchCount() == 1) {
            rotX += swipeInput.x * MouseSpeed;
            rotY -= swipeInput.y * MouseSpeed;
            turned = true;
        }
        if (turned && !isrotating) {
            isrotating = true;
            startRoutine(RotatingNow());
        }
    }
    rotY = std::clamp(rotY, 0.0f, 70.0f);
    // A slewing machine turns the orbit with its upper body, all the way round and whatever the player
    // presses meanwhile (working the arm is a touch too); the player's own turns stay on top of it.
    const FollowUpperBody* slew = player ? player->getComponent<FollowUpperBody>() : nullptr;
    const bool followsSlew = slew && slew->UpperBody;
    followsSlew_ = followsSlew;
    if (followsSlew) {
        const float yaw = slew->UpperBody->transform().eulerAngles().y;
        if (slewBody_.get() != slew->UpperBody.get()) {
            slewBody_ = slew->UpperBody;
            slewYaw_ = yaw;
        }
        rotX += std::remainder(yaw - slewYaw_, 360.0f);  // the short way round
        slewYaw_ = yaw;
    } else if (player && !isrotating && !maxRotation) {
        const float y = player->transform().localEulerAngles().y;
        if (y > rotX + 90 || y < rotX - 90) maxRotation = true;
    }
    if (maxRotation && player && !followsSlew) {
        rotX = player->transform().localEulerAngles().y;
        if (std::abs(player->transform().localEulerAngles().y - rotX) < 0.1f) maxRotation = false;
    }
    updateDistance(3);
    const float dt = runtime().time().delta();
    engine::Transform& cam = transform();
    // The orbit turns from where it was, not from the rise the framing put on top of it; a camera that
    // someone else turned since (a point view, a fly-over) is taken as it stands.
    if (!orbitValid_ || engine::angleBetween(cam.rotation(), placedRot_) > 0.01f) {
        orbitRot_ = cam.rotation();
        lift_ = swing_ = 0;
    }
    const engine::Quat rot = engine::slerp(orbitRot_, engine::fromEuler({rotY, rotX, 0}), 2 * dt);
    orbitRot_ = rot;
    cam.setRotation(rot);
    float d = MinDistance;
    if (!zoomifHitWall()) {
        if (LastPosition) LastPosition->transform().setPositionAndRotation(cam.position(), rot);
        d = DistanceCam1;
    }
    placeFree(rot, d);
    orbitValid_ = true;
    requestDetach();
}

namespace {
// The machine takes at most this share of the view's half-width and half-height (0.62² ≈ 38 % of it).
constexpr float kFill = 0.62f;
// How far the camera keeps from whatever it must not enter.
constexpr float kClearance = 0.5f;
constexpr float kMaxPitch = 80;
// What lies within this of the working end's box is what that end works in or on, not in the way.
constexpr float kNearTheEnd = 1.5f;
// The view turns (at most kAimRate degrees a second) until the target lies within this many degrees of
// its middle, as seen from the pivot.
constexpr float kAimCone = 20;
constexpr float kAimRate = 90;
// The target is framed within this share of the view's half-width and half-height.
constexpr float kTargetFill = 0.85f;
// No single thing the camera looks past (a canopy, a container, a wall) may cover more than this share
// of the screen.
constexpr float kClutter = 0.22f;
// A view crowded past this is left at once, not glided out of.
constexpr float kCrowdedCut = 0.3f;
// How far round the pivot the surfaces that may stand in the view are gathered.
constexpr float kBoxReach = 48;
// Moves tried, in order, when the view is blocked or hides the working end: a rise round the pivot
// (degrees of pitch) and, where rising alone does not clear it, a swing to either side (degrees of yaw).
struct Move {
    float lift, swing;
};
constexpr Move kMoves[] = {{0, 0},    {10, 0},    {20, 0},   {30, 0},    {45, 0},   {60, 0},
                           {0, 25},   {0, -25},   {20, 25},  {20, -25},  {0, 50},   {0, -50},
                           {30, 50},  {30, -50},  {0, 80},   {0, -80},   {45, 80},  {45, -80},
                           {60, 50},  {60, -50},  {30, 120}, {30, -120}, {45, 180}, {-10, 0},
                           {-10, 50}, {-10, -50}, {-10, 90}, {-10, -90}, {-10, 180}};

bool isMaterial(const engine::SceneObject& o) {
    for (const engine::SceneObject* p = &o; p; p = p->parentObject())
        if (p->compareTag("mud") || p->compareTag("pickupitem") || p->compareTag("MUD")) return true;
    return false;
}
}  // namespace

void OffroadCameraController::setPose(engine::Vec3 position, engine::Quat rotation) {
    transform().setPositionAndRotation(position, rotation);
    placedRot_ = rotation;
}

bool OffroadCameraController::framing(Framing& f, engine::Vec3 pivot, bool withTarget) {
    if (!player || !engine::physics::of(*this)) return false;
    if (!work_framing::worldBounds(*player, framingScratch_, f.box)) return false;
    f.machineBox = f.box;
    f.workObject = work_framing::workingEnd(*player);
    if (!f.workObject || !work_framing::worldBounds(*f.workObject, framingScratch_, f.workBox))
        f.workBox = f.box;
    f.work = f.workBox.center();
    f.target = withTarget ? targets_.current(runtime(), *player) : nullptr;
    if (f.target) f.targetAt = targets_.pointOf(*f.target);
    boxes_.update(runtime());
    boxes_.near(pivot, kBoxReach, player.get(), nullptr, near_);
    // The drawn-only surfaces, less the material the machine works (a pile's mesh is not in the way) and
    // those the working end is in or on (the lorry's bed the forks set a load on); and what may crowd
    // the view, less the target, the material and the ground the machine stands on.
    drawn_.clear();
    crowd_.clear();
    for (const work_framing::SceneBoxes::Entry* e : near_) {
        const engine::SceneObject& o = *e->box.object;
        if (isMaterial(o)) continue;
        const bool towedPart = Towed && work_framing::isUnder(o, *Towed);
        if (!e->collider && !towedPart && !work_framing::contains(e->box, f.work, kNearTheEnd))
            drawn_.push_back(e);
        if (f.target && work_framing::isUnder(o, *f.target)) continue;
        // The ground the machine works on spreads under the whole view: a box no higher than the middle of
        // the machine, or a flat one that is not over its head (a floor, an apron, a road, the top of an
        // embankment).
        const engine::Vec3 size = e->world.size();
        if (e->world.max.y <= f.machineBox.center().y ||
            (e->world.min.y <= f.machineBox.max.y && size.y < 0.5f * std::min(size.x, size.z)))
            continue;
        crowd_.push_back(e);
    }
    return true;
}

float OffroadCameraController::clearDistance(engine::Vec3 from, engine::Vec3 dir, float maxDistance) {
    engine::PhysicsSystem* phys = engine::physics::of(*this);
    if (!phys || maxDistance <= 0) return maxDistance;
    hits_.clear();
    phys->raycastAll(from, dir, hits_, maxDistance);
    for (const engine::RaycastHit& h : hits_) {
        if (!h.collider) continue;
        if (player && work_framing::isUnder(h.object(), *player)) continue;
        return h.distance;
    }
    return maxDistance;
}

bool OffroadCameraController::sightClear(engine::Vec3 from, const Framing& f, bool machineBlocks) {
    engine::PhysicsSystem* phys = engine::physics::of(*this);
    const engine::Vec3 d = f.work - from;
    const float len = glm::length(d);
    if (!phys || len < 1) return true;
    hits_.clear();
    phys->raycastAll(from, d / len, hits_, len - 0.5f);
    for (const engine::RaycastHit& h : hits_) {
        if (!h.collider) continue;
        const engine::SceneObject& o = h.object();
        if (f.workObject && work_framing::isUnder(o, *f.workObject)) continue;
        if (!machineBlocks && player && work_framing::isUnder(o, *player)) continue;
        if (Towed && work_framing::isUnder(o, *Towed)) continue;
        if (isMaterial(o)) continue;
        return false;
    }
    // Physics rays pass through what is only drawn; the eye does not. What the line meets within reach of
    // the working end is what that end works at, and does not hide it.
    for (const work_framing::SceneBoxes::Entry* e : drawn_) {
        if (!work_framing::segmentMeets(e->world, from, f.work)) continue;
        const work_framing::DrawnBox& b = e->box;
        const float t = work_framing::segmentEnters(b, from, f.work);
        if (t < 0) continue;
        const engine::Vec3 p = from + d * t;
        const engine::Vec3 gap = glm::max(glm::max(f.workBox.min - p, p - f.workBox.max), engine::Vec3(0));
        if (glm::length(gap) > kNearTheEnd) return false;
    }
    return true;
}

bool OffroadCameraController::spotFree(engine::Vec3 at) {
    engine::PhysicsSystem* phys = engine::physics::of(*this);
    if (!phys) return true;
    overlaps_.clear();
    phys->overlapSphere(at, kClearance, overlaps_, false);
    return overlaps_.empty();
}

void OffroadCameraController::placeFree(engine::Quat orbit, float d) {
    // A slewing machine's orbit turns with its upper body, which the player swings to the work: the view
    // is not turned away from it.
    placeAround(Target->transform().position() + HitOffset, orbit, orbit * engine::Vec3(0, 0, -d), true,
                !followsSlew_);
}

void OffroadCameraController::placePoint(engine::SceneObject& point) {
    engine::Transform& p = point.transform();
    const engine::Vec3 pivot = Target ? Target->transform().position() + HitOffset : p.position();
    // The follow view travels with the machine as the free one does, and keeps the target in view too.
    placeAround(pivot, p.rotation(), p.position() - pivot, false, camType == CamType::Point3);
}

void OffroadCameraController::placeAround(engine::Vec3 pivot, engine::Quat rot, engine::Vec3 offset,
                                          bool overTheMachine, bool withTarget) {
    auto* camera = getComponent<engine::Camera>();
    Framing f;
    if (!camera || !framing(f, pivot, withTarget)) {
        setPose(pivot + offset, rot);
        return;
    }
    const float tanHalf = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
    const float aspect = camera->aspect();
    const float dt = runtime().time().delta();
    // Turn the view round the pivot, a little at a time, until the target lies near its middle.
    float wantAim = 0;
    if (f.target) {
        const engine::Vec3 ahead = rot * engine::Vec3(0, 0, 1), to = f.targetAt - pivot;
        if (glm::length(engine::Vec2(to.x, to.z)) > 1 &&
            glm::length(engine::Vec2(ahead.x, ahead.z)) > 1e-3f) {
            float delta = glm::degrees(std::atan2(to.x, to.z) - std::atan2(ahead.x, ahead.z));
            delta = std::remainder(delta, 360.0f);
            // Right behind, keep turning the way the view already turns.
            if (std::abs(delta) > 160 && aim_ * delta < 0) delta += delta < 0 ? 360 : -360;
            if (delta > kAimCone) wantAim = delta - kAimCone;
            if (delta < -kAimCone) wantAim = delta + kAimCone;
        }
    }
    aim_ = withTarget ? engine::moveTowards(aim_, wantAim, kAimRate * dt) : 0;
    if (aim_ != 0) {
        const engine::Quat turn = engine::fromEuler({0, aim_, 0});
        rot = turn * rot;
        offset = turn * offset;
    }
    const float pitch = std::remainder(engine::toEuler(rot).x, 360.0f);
    // The pose moved round the pivot, then stood back until the whole machine fits.
    struct Pose {
        engine::Vec3 at;
        engine::Quat rot;
    };
    auto posed = [&](float lift, float swing) {
        const engine::Quat r = engine::fromEuler({0, swing, 0}) * rot * engine::fromEuler({lift, 0, 0});
        const engine::Quat turn = r * glm::inverse(rot);
        const engine::Vec3 at = pivot + turn * offset;
        float back = work_framing::fitDistance(at, r, f.box, tanHalf, aspect, kFill);
        // The target is framed too, when standing back a little more does it.
        if (f.target) {
            const float forTarget =
                work_framing::fitDistance(at, r, {f.targetAt, f.targetAt}, tanHalf, aspect, kTargetFill);
            if (forTarget < back + 6) back = std::max(back, forTarget);
        }
        back = std::min(back, 40.0f);
        return Pose{at - (r * engine::Vec3(0, 0, 1)) * back, r};
    };
    // Whether the target shows from the pose, and whether anything there would crowd the view.
    auto targetShows = [&](const Pose& p) {
        if (!f.target) return true;
        const engine::Vec3 rel = glm::inverse(p.rot) * (f.targetAt - p.at);
        if (rel.z < camera->nearClipPlane) return false;
        return std::abs(rel.x) <= rel.z * tanHalf * aspect * 0.95f &&
               std::abs(rel.y) <= rel.z * tanHalf * 0.95f;
    };
    // The largest share of the screen one of the surfaces round the pivot covers from the pose. A box seen
    // across less than about a quarter of the view's height covers far less than any limit that matters:
    // only those nearer than four times their size are measured.
    // Down the middle of the view, a surface nearer than the machine must not take much of its height
    // either (a container on a trailer in front of its truck, a canopy's edge).
    auto crowding = [&](const Pose& p) {
        float most = 0;
        const float machineAt = glm::length(f.machineBox.center() - p.at);
        for (const work_framing::SceneBoxes::Entry* e : crowd_) {
            const engine::Vec3 gap =
                glm::max(glm::max(e->world.min - p.at, p.at - e->world.max), engine::Vec3(0));
            const float reach = 2 * glm::length(e->world.size());
            if (glm::dot(gap, gap) > reach * reach) continue;
            float band = 0;
            most = std::max(most, work_framing::screenShare(e->corners, p.at, p.rot, tanHalf, aspect,
                                                            camera->nearClipPlane, &band));
            if (band > most && glm::length(gap) < machineAt) most = band;
        }
        return most;
    };
    auto boomClear = [&](const Pose& p) {
        const engine::Vec3 boom = p.at - pivot;
        const float len = glm::length(boom);
        return len < 1e-3f || clearDistance(pivot, boom / len, len + kClearance) >= len + kClearance - 1e-3f;
    };
    // The first rise from which the whole machine shows with nothing in the way of the camera or of the
    // working end: in the orbit, first one that sees the working end over the machine's own body (a cab,
    // a mast), then one that sees it past everything else; failing that, the first move of all that
    // keeps the camera's way clear, which may swing it round; failing that, none.
    // Among those, one that also shows the target and leaves nothing crowding the view comes first, then
    // one that shows the target.
    const Move* boomOnly = nullptr;
    const Move* best[2][3] = {};     // by pass: sees the working end; and the target; and is not crowded
    float leastCrowded[2] = {2, 2};  // of the second kind, the one least crowded
    for (int pass = overTheMachine ? 0 : 1; pass < 2 && !best[0][2] && !best[1][2]; ++pass)
        for (const Move& m : kMoves) {
            if (m.lift > 0 && pitch + m.lift > kMaxPitch) continue;
            const Pose p = posed(m.lift, m.swing);
            if (!boomClear(p)) continue;
            if (!boomOnly) boomOnly = &m;
            if (m.swing != 0 || !sightClear(p.at, f, pass == 0)) continue;
            if (!best[pass][0]) best[pass][0] = &m;
            if (!targetShows(p)) continue;
            const float crowd = crowding(p);
            if (crowd < leastCrowded[pass]) {
                leastCrowded[pass] = crowd;
                best[pass][1] = &m;
            }
            if (crowd > kClutter) continue;
            best[pass][2] = &m;
            break;
        }
    const Move* want = nullptr;
    for (int tier = 2; tier >= 0 && !want; --tier)
        for (int pass = 0; pass < 2 && !want; ++pass) want = best[pass][tier];
    if (!want) want = boomOnly ? boomOnly : &kMoves[0];
    // Glide towards the move while the view on the way stays open; when it is shut (something in the way
    // of the camera or of the working end), cut straight to the move.
    Pose p = posed(lift_, swing_);
    if (!boomClear(p) || !sightClear(p.at, f, false) || (want != &kMoves[0] && crowding(p) > kCrowdedCut)) {
        lift_ = want->lift;
        swing_ = want->swing;
    } else {
        lift_ = engine::moveTowards(lift_, want->lift, 60.0f * dt);
        swing_ = engine::moveTowards(swing_, want->swing, 60.0f * dt);
    }
    p = posed(lift_, swing_);
    // Whatever still stands between the pivot and the camera pulls it in; unless that would put it inside
    // the machine (under a hopper the machine works into), and the spot beyond is free: then it stays
    // there, looking past what is in the way.
    const engine::Vec3 boom = p.at - pivot;
    const float len = glm::length(boom);
    if (len > 1e-3f) {
        const float clear = clearDistance(pivot, boom / len, len + kClearance);
        if (clear < len + kClearance) {
            const engine::Vec3 in = pivot + boom / len * std::max(0.3f, clear - kClearance);
            const engine::Vec3 lo = f.box.min - engine::Vec3(kClearance),
                               hi = f.box.max + engine::Vec3(kClearance);
            const bool inMachine = glm::all(glm::greaterThan(in, lo)) && glm::all(glm::lessThan(in, hi));
            if (!inMachine || !spotFree(p.at)) p.at = in;
        }
    }
    setPose(p.at, p.rot);
}

// Works in two states, kept in isforward. While clear, a 3 unit ray runs forward from
// LastPosition, and a wall on it pulls the camera in. While pulled in, a ray runs backward from
// the camera, and only a hit on something other than a wall lets it out again.
bool OffroadCameraController::zoomifHitWall() {
    constexpr float kReach = 3;
    if (!isforward) {
        if (!LastPosition) return false;
        engine::Transform& from = LastPosition->transform();
        if (engine::physics::raycast(*this, from.position(), from.forward(), rayhit, kReach) &&
            rayhit.collider && rayhit.object().compareTag("walls")) {
            isforward = true;
            return true;
        }
        return false;
    }
    engine::Transform& cam = transform();
    if (engine::physics::raycast(*this, cam.position(), -cam.forward(), rayhit, kReach) && rayhit.collider) {
        if (rayhit.object().compareTag("walls")) return true;
        isforward = false;
        return false;
    }
    // Nothing behind the camera: it stays pulled in until a ray finds something that is not a wall.
    return true;
}

void OffroadCameraController::DoPointCam(engine::SceneObject& point) {
    updateDistance(7);
    orbitValid_ = false;
    placePoint(point);
}

void OffroadCameraController::setPoint(CamType t) {
    requestDetach();
    once = false;
    camType = t;
}

void OffroadCameraController::SetPoint5Camera() {
    const bool open =
        GameManager::Instance && GameManager::Instance->_currentGameMode == GameManager::GameMode::OpenWorld;
    setPoint(open ? CamType::Point5 : CamType::Point4);
}

// Each call moves the deadline but at most one routine runs. Requests at 0 and 0.5 seconds give a
// step every frame from about 1.0 to 1.5.
void OffroadCameraController::requestDetach() {
    detachUntil_ = runtime().time().time() + 1.0;
    if (detachRunning_) return;
    detachRunning_ = true;
    startRoutine(Detach());
}

engine::Routine OffroadCameraController::Detach() {
    co_await engine::seconds(1);
    // Each request is due a second after it was made; while they keep coming, one step a frame serves
    // them all (the step only re-parents what is not yet in place).
    for (;;) {
        detachNow();
        // The small margin absorbs rounding in the added times, which could otherwise cost one
        // more frame.
        if (runtime().time().time() + 1e-9 >= detachUntil_) break;
        co_await engine::nextFrame();
    }
    detachRunning_ = false;
}

void OffroadCameraController::onDisable() {
    // Routines go with the object's activation, not the component's: only then is none left running,
    // and a rotation window cut short must not stay open for good (it would stop the swing forever).
    orbitValid_ = false;
    if (object().activeInHierarchy()) return;
    detachRunning_ = false;
    isrotating = false;
}

// Takes the camera off its parent and moves the viewpoints' holders, not the viewpoints
// themselves, under the cameraPoint object. The camera is detached even when that object is
// absent.
void OffroadCameraController::detachNow() {
    transform().setParent(nullptr, true);
    engine::SceneObject* cp = runtime().findWithTag("cameraPoint");
    if (!cp) {
        reportMissing(kCameraPoint, "no object tagged \"cameraPoint\" to hold the viewpoints");
        return;
    }
    const engine::Ref<engine::SceneObject>* points[] = {&Point1, &Point2, &Point3, &Point4, &Point5};
    for (int i = 0; i < 5; ++i) {
        engine::SceneObject* p = points[i]->get();
        if (!p) {
            reportMissing(kPoint1 << i, std::string(kPointNames[i]) + " is not set; its view does nothing");
            continue;
        }
        engine::SceneObject* holder = p->parentObject();
        if (holder == cp) continue;
        if (!holder) {
            reportMissing(kHolder1 << i, std::string(kPointNames[i]) + " '" + p->name() + "' has no holder");
            continue;
        }
        holder->transform().setParent(&cp->transform(), true);
    }
}

engine::Routine OffroadCameraController::RotatingNow() {
    if (!isrotating) co_return;
    co_await engine::seconds(8);
    isrotating = false;
}

void OffroadCameraController::describe(engine::TypeBuilder<OffroadCameraController>& b) {
    GW_FIELD(b, isShaking);
    GW_FIELD(b, camType);
    GW_FIELD(b, Target);
    GW_FIELD(b, Point1);
    GW_FIELD(b, Point2);
    GW_FIELD(b, Point3);
    GW_FIELD(b, Point4);
    GW_FIELD(b, Point5);
    GW_FIELD(b, DistanceCam);
    GW_FIELD(b, rotX);
    GW_FIELD(b, rotY);
    GW_FIELD(b, MouseSpeed);
    GW_FIELD(b, MouseScrollSpeed);
    GW_FIELD(b, MinDistance);
    GW_FIELD(b, MaxDistance);
    GW_FIELD(b, RotatingSpeed);
    GW_FIELD(b, canRotate);
    GW_FIELD(b, HitOffset);
    GW_FIELD(b, OriginalOffset);
    GW_FIELD(b, smoothSpeed);
    GW_FIELD(b, MinSwipeLength);
    GW_FIELD(b, smooth);
    GW_FIELD(b, CamOcclusion)
        .range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());  // a mask: any bits
    b.op("SetFreeCamera", &OffroadCameraController::SetFreeCamera);
    b.op("SetRotatingCamera", &OffroadCameraController::SetRotatingCamera);
    b.op("SetPoint1Camera", &OffroadCameraController::SetPoint1Camera);
    b.op("SetPoint2Camera", &OffroadCameraController::SetPoint2Camera);
    b.op("SetPoint3Camera", &OffroadCameraController::SetPoint3Camera);
    b.op("SetPoint4Camera", &OffroadCameraController::SetPoint4Camera);
    b.op("SetPoint5Camera", &OffroadCameraController::SetPoint5Camera);
    b.op("ZoomIn", &OffroadCameraController::ZoomIn);
    b.op("ZoomOut", &OffroadCameraController::ZoomOut);
    b.op("ZoomStop", &OffroadCameraController::ZoomStop);
    b.op("FixRotateTo", &OffroadCameraController::FixRotateTo);
}
