/*
 * Remembers the pose of the last checkpoint touched and puts the vehicle back there, or lifts it
 * on the spot in the open world. start() stores the first pose, trigger notifications from
 * checkpoints replace it, and loadLastCheckpoint() uses it. Both kinds of reset end in a delayed
 * call made by name. The spawner creates the chosen vehicle and makes it References::Player.
 */
#include "flow/checkpoint_system.hpp"

#include "engine/core/registration.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "flow/flow_hooks.hpp"
#include "flow/game_manager.hpp"
#include "flow/references.hpp"

namespace {
bool openWorld() {
    return GameManager::Instance &&
           GameManager::Instance->_currentGameMode == GameManager::GameMode::OpenWorld;
}
}  // namespace

void CheckpointSystem::start() { LastCheckpoint = {transform().position(), transform().rotation()}; }

void CheckpointSystem::onTriggerEnter(engine::Collider& other) {
    if (other.compareTag("checkpoint"))
        LastCheckpoint = {other.transform().position(), other.transform().rotation()};
}

// A moved vehicle starts from rest: velocity kept across a teleport would fling it on.
void CheckpointSystem::still() {
    if (auto* body = getComponent<engine::RigidBody>()) {
        body->setVelocity({0, 0, 0});
        body->setAngularVelocity({0, 0, 0});
    }
}

void CheckpointSystem::loadLastCheckpoint() {
    // Whoever reads the trace sees that the machine's jump is a reset.
    if (runtime().trace().enabled())
        runtime().trace().event("checkpoint_reset", {{"object", object().name()}});
    if (!openWorld()) {
        // The hook is told before the move, so that the trailer can be let go before the vehicle
        // jumps.
        if (auto* hitch = getComponent<CheckpointResetHook>()) hitch->checkpointResetStarting();
        transform().setPositionAndRotation(LastCheckpoint.position, LastCheckpoint.rotation);
        still();
        invoke("AddTrailerAfterReset", 1);
        return;
    }
    if (reset) return;  // a lift is already under way
    transform().setPosition(transform().position() + engine::Vec3(0, 2, 0));
    still();
    // Holds off further lifts until ResetNow runs two seconds later; without it, repeated calls
    // would each add another 2 units of height.
    reset = true;
    invoke("ResetNow", 2);
}

void CheckpointSystem::AddTrailerAfterReset() {
    if (auto* hitch = getComponent<CheckpointResetHook>()) hitch->checkpointResetDone();
}

void SpawnPlayer::_SpawnPlayer() {
    // The range tests come first because the last one reads the list. An empty list fails already
    // at index 0.
    if (currentV < 0 || currentV >= static_cast<int>(Vehical.size()) ||
        !Vehical[static_cast<size_t>(currentV)]) {
        runtime().log().error(object().name() + ": no vehicle " + std::to_string(currentV) + " of " +
                              std::to_string(Vehical.size()) + " to spawn");
        return;
    }
    const engine::SceneObject& v = *Vehical[static_cast<size_t>(currentV)];
    // If nothing could be created, References::Player keeps its earlier value.
    if (engine::SceneObject* o = runtime().instantiate(v, v.transform().position(), v.transform().rotation()))
        References::Player = o;
}

void CheckpointSystem::Pose::describe(engine::RecordBuilder<Pose>& b) {
    GW_FIELD(b, position);
    GW_FIELD(b, rotation);
}

void CheckpointSystem::describe(engine::TypeBuilder<CheckpointSystem>& b) {
    GW_FIELD(b, LastCheckpoint);
    b.op("loadLastCheckpoint", &CheckpointSystem::loadLastCheckpoint);
    // This name and "ResetNow" are the ones loadLastCheckpoint passes to invoke; change them
    // together.
    b.op("AddTrailerAfterReset", &CheckpointSystem::AddTrailerAfterReset);
    b.op("ResetNow", &CheckpointSystem::ResetNow);
}

void SpawnPlayer::describe(engine::TypeBuilder<SpawnPlayer>& b) {
    GW_FIELD(b, Vehical);
    GW_FIELD(b, ActiveVehicle);
    GW_FIELD(b, Controller);
    GW_FIELD(b, currentV);
    b.op("_SpawnPlayer", &SpawnPlayer::_SpawnPlayer);
}
