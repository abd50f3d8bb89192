/*
 * A touch by the tagged collider starts a blend shape that rises with frame time up to a limit.
 * onTriggerEnter only sets `des`; update does the work while `des` is set and `done` is not.
 * Nothing clears `done`, so a later touch moves nothing.
 */
#include "machinery/dirt_movement_on_bulldozer.hpp"

#include "engine/core/registration.hpp"
#include "engine/core/time.hpp"
#include "state/collider_tags.hpp"

void DirtMovementOnBulldozer::awake() {
    if (!Skin) Skin = getComponent<engine::SkinnedMeshRenderer>();
}

void DirtMovementOnBulldozer::onTriggerEnter(engine::Collider& other) {
    if (colliderTagged(other, "cleanner")) des = true;
}

void DirtMovementOnBulldozer::update() {
    if (!des || done) return;
    // The index must be below the mesh's shape count: with `flat` set, a mesh holding a single
    // shape fails the check below and the mound ends as done.
    const int shape = flat ? 1 : 0;
    engine::MeshFilter* filter = Skin ? Skin->getComponent<engine::MeshFilter>() : nullptr;
    engine::MeshPtr mesh = filter ? filter->sharedMesh() : nullptr;
    if (!mesh || shape >= mesh->blendShapeCount()) {
        // Nothing to drive: say so once and stop, rather than writing a weight no shape reads.
        runtime().log().error("DirtMovementOnBulldozer on " + name() + ": no blend shape " +
                              std::to_string(shape) + " on its mesh");
        des = false;
        done = true;
        return;
    }
    auto* weights = Skin->getComponent<engine::BlendShapeWeights>();
    if (!weights) weights = Skin->object().addComponent<engine::BlendShapeWeights>();
    weights->setWeight(shape, t);
    t += runtime().time().delta() * speed;
    if (t >= maxDown) {
        t = maxDown;
        des = false;
        done = true;
    }
}

void DirtMovementOnBulldozer::describe(engine::TypeBuilder<DirtMovementOnBulldozer>& b) {
    GW_FIELD(b, flat);
    GW_FIELD(b, Skin);
    GW_FIELD(b, speed);
    GW_FIELD(b, maxDown);
}
