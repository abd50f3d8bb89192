#include "machinery/trailer_system.hpp"

#include <cmath>

#include "audio_env/sky_box_manager.hpp"
#include "camera/offroad_camera_controller.hpp"
#include "engine/core/registration.hpp"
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
    // The trailer a checkpoint reset hitches again is built now, not during the reset.
    if (LevelHasTrailer)
        if (auto* sky = runtime().findObjectOfType<SkyBoxManager>(); sky && !sky->Trailler.empty())
            runtime().keepInstances(sky->Trailler.path, 1);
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
    TraillerAdded = true;
    if (!openWorld() && !LevelHasTrailer) LevelHasTrailer = true;
}

void TrailerSystem::update() {
    if (!trailerobj) {
        TraillerAdded = false;  // destroyed by someone else: free the hitch for the next one
        return;
    }
    if (!ConnectionPoint) return;
    engine::Transform& t = trailerobj->transform();
    t.setPosition(ConnectionPoint->transform().position());
    // Stored angles, 0..360, compared without wrapping: 359 against 1 is 358 apart and keeps turning.
    const float trailerYaw = t.eulerAngles().y;
    const engine::Quat vehicle = transform().rotation();
    if (std::abs(trailerYaw - engine::toEuler(vehicle).y) <= kYawSlack) return;
    const engine::Quat q =
        engine::slerp(t.rotation(), vehicle, static_cast<float>(runtime().time().delta()) * kTurnRate);
    const engine::Vec3 e = engine::toEuler(q);
    t.setEulerAngles({0, e.y, e.z});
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
