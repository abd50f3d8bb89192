#include "machinery/trailer_system.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio_env/sky_box_manager.hpp"
#include "camera/offroad_camera_controller.hpp"
#include "engine/core/registration.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "flow/game_manager.hpp"
#include "machinery/player_arrow_script.hpp"

namespace {
constexpr float kHitchedMinDistance = 13;
constexpr float kFreeMinDistance = 8;
constexpr float kYawSlack = 3;     // degrees the trailer may trail the vehicle before it turns
constexpr float kTurnRate = 0.7f;  // share of the gap closed per second
}  // namespace

bool TrailerSystem::openWorld() const {
    return GameManager::Instance &&
           GameManager::Instance->_currentGameMode == GameManager::GameMode::OpenWorld;
}

void TrailerSystem::setCameraMinDistance(float d) {
    if (auto* rig = runtime().findObjectOfType<OffroadCameraController>()) rig->MinDistance = d;
}

void TrailerSystem::start() {
    if (!currentTrailer.empty()) AddTrailer(currentTrailer);
}

void TrailerSystem::AddTrailer(const engine::TemplatePath& Trailer) {
    if (TraillerAdded) return;  // one trailer at a time
    if (!ConnectionPoint) {
        runtime().log().error(object().name() + ": TrailerSystem has no ConnectionPoint; no trailer hitched");
        return;
    }
    engine::Transform& hitch = ConnectionPoint->transform();
    engine::SceneObject* t =
        Trailer.empty() ? nullptr : runtime().instantiate(Trailer.path, hitch.position(), hitch.rotation());
    if (!t) {
        runtime().log().error(object().name() + ": trailer '" + Trailer.path +
                              "' could not be made; no trailer hitched");
        return;
    }
    setCameraMinDistance(kHitchedMinDistance);
    // The open world holds the vehicle still while a mission's trailer goes on and its panel lets it go
    // again. A challenge level has no such panel, so there the vehicle stays free to drive.
    if (openWorld())
        if (auto* body = getComponent<engine::RigidBody>()) body->setKinematic(true);
    trailerobj = t;
    // The camera looks past the trailer at the hitch (the reference empties when the trailer goes).
    if (auto* rig = runtime().findObjectOfType<OffroadCameraController>()) rig->Towed = t;
    TraillerAdded = true;
    keepClearOfTrailer();
    if (!openWorld() && !LevelHasTrailer) LevelHasTrailer = true;
}

float TrailerSystem::foldAngle() const {
    if (!trailerobj) return 0;
    auto heading = [](const engine::Transform& t) {
        engine::Vec3 f = t.forward();
        return glm::degrees(std::atan2(f.x, f.z));
    };
    return engine::deltaAngle(heading(transform()), heading(trailerobj->transform()));
}

void TrailerSystem::update() {
    if (!trailerobj) {
        TraillerAdded = false;  // destroyed by someone else: free the hitch for the next one
        return;
    }
    if (!ConnectionPoint) return;
    engine::Transform& t = trailerobj->transform();
    t.setPosition(ConnectionPoint->transform().position());
    const engine::Quat vehicle = transform().rotation();
    const engine::Quat from = t.rotation();
    // Stored angles, 0..360, compared without wrapping: 359 against 1 is 358 apart and keeps turning.
    const float trailerYaw = t.eulerAngles().y;
    const float fold = std::abs(foldAngle());
    const bool slack = std::abs(trailerYaw - engine::toEuler(vehicle).y) <= kYawSlack;
    if (slack && fold <= kJackknifeAngle) return;
    // The damped turn; folded past the limit, at least as far as brings it back to the limit.
    const float gap = engine::angleBetween(from, vehicle);
    float share = slack ? 0.0f : static_cast<float>(runtime().time().delta()) * kTurnRate;
    if (fold > kJackknifeAngle && gap > 0) share = std::max(share, (fold - kJackknifeAngle) / gap);
    engine::Quat q = engine::slerp(from, vehicle, share);
    // However long the frame and however far the vehicle swung, the trailer turns only so far in it.
    q = engine::rotateTowards(from, q, kMaxTurnPerFrame);
    const engine::Vec3 e = engine::toEuler(q);
    t.setEulerAngles({0, e.y, e.z});
}

void TrailerSystem::fixedUpdate() {
    auto* body = getComponent<engine::RigidBody>();
    if (!trailerobj || !body || body->isKinematic()) {
        folded_ = false;
        return;
    }
    // Folded as far as it goes: reversing on would swing the trailer into the vehicle, so the hitch
    // brakes the reverse (and the swing that folds it further) to a stop, never harder than kMaxPush.
    // The trailer is held at the limit, so the pair counts as folded until the trailer has come halfway
    // back; driving forward is never braked and straightens it.
    const float fold = foldAngle();
    if (std::abs(fold) >= kJackknifeAngle - 0.5f)
        folded_ = true;
    else if (std::abs(fold) < 0.5f * kJackknifeAngle)
        folded_ = false;
    if (!folded_) return;
    const float dt = runtime().time().fixedDelta();
    engine::Vec3 v = body->velocity();
    const engine::Vec3 forward = transform().forward();
    const float along = glm::dot(v, forward);
    if (along >= 0) return;
    v -= forward * std::max(along, -kMaxPush * dt);
    body->setVelocity(v);
    // The fold grows while the vehicle's heading turns away from the trailer's.
    engine::Vec3 spin = body->angularVelocity();
    if (spin.y * fold < 0) {
        spin.y = engine::moveTowards(spin.y, 0, kMaxSpinDown * dt);
        body->setAngularVelocity(spin);
    }
}

void TrailerSystem::keepClearOfTrailer() {
    auto* body = getComponent<engine::RigidBody>();
    auto* physics = engine::physics::of(*this);
    if (!body || !physics || !trailerobj) return;
    std::vector<engine::RigidBody*> parts;
    trailerobj->getComponentsInChildren(parts, true);  // every cargo variant, shown or not
    for (engine::RigidBody* part : parts) physics->ignoreCollision(*body, *part);
}

void TrailerSystem::RemoveTrailer() {
    if (openWorld() || !TraillerAdded) return;
    setCameraMinDistance(kFreeMinDistance);
    if (trailerobj) runtime().destroy(trailerobj.get());
    trailerobj.reset();
    TraillerAdded = false;
}

void TrailerSystem::RemoveTrailerOpenWorld() {
    if (!TraillerAdded) return;
    if (trailerobj) runtime().destroy(trailerobj.get());
    trailerobj.reset();
    TraillerAdded = false;
}

void TrailerSystem::setArrowPoint(engine::SceneObject* direction) {
    if (!Arrow) {
        runtime().log().error(object().name() + ": TrailerSystem has no Arrow to point");
        return;
    }
    Arrow->setActive(true);
    if (auto* a = Arrow->getComponent<PlayerArrowScript>()) a->Target = direction;
}

void TrailerSystem::HideArrow() {
    if (Arrow) Arrow->setActive(false);
}

void TrailerSystem::describe(engine::TypeBuilder<TrailerSystem>& b) {
    GW_FIELD(b, ConnectionPoint);
    GW_FIELD(b, Arrow);
    GW_FIELD(b, LevelHasTrailer);
    GW_FIELD(b, currentTrailer);
    b.op("AddTrailer", &TrailerSystem::AddTrailerByPath);
    b.op("RemoveTrailer", &TrailerSystem::RemoveTrailer);
    b.op("RemoveTrailerOpenWorld", &TrailerSystem::RemoveTrailerOpenWorld);
    b.op("setArrowPoint", &TrailerSystem::setArrowPoint);
    b.op("HideArrow", &TrailerSystem::HideArrow);
}

void TrailerSystem::checkpointResetStarting() {
    if (LevelHasTrailer) RemoveTrailer();
}

void TrailerSystem::checkpointResetDone() {
    if (!LevelHasTrailer) return;
    auto* sky = runtime().findObjectOfType<SkyBoxManager>();
    if (!sky || sky->Trailler.empty()) {
        runtime().log().error(object().name() +
                              ": no SkyBoxManager with a Trailler to hitch after the reset");
        return;
    }
    AddTrailer(sky->Trailler);
}
