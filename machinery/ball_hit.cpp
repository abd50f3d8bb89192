#include "machinery/ball_hit.hpp"

#include <string>

#include "engine/core/registration.hpp"
#include "engine/core/text.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/renderer.hpp"
#include "flow/references.hpp"
#include "machinery/destructible_object.hpp"
#include "machinery/ui_input_controls.hpp"
#include "state/collider_tags.hpp"

// The pieces the broken version (the first child) will shatter into are made as the level loads.
void BallHit::awake() {
    if (transform().childCount() > 0)
        ShatterPiece::keep(runtime(), ShatterPiece::piecesFor(transform().child(0)->object()));
}

void BallHit::onCollisionEnter(const engine::Collision& c) {
    if (destroyed || !c.collider || !colliderTagged(*c.collider, "destroy")) return;
    engine::RigidBody* body = c.rigidbody ? c.rigidbody : c.collider->attachedRigidbody();
    if (!body) {
        runtime().log().error("BallHit on " + name() + ": the wrecker " + c.collider->name() +
                              " has no rigid body to read its hit power from");
        return;
    }
    // The wrecker's speed as it struck, before the step's contact stopped it: read after the step,
    // a heavy wrecker halted by the wall would show almost none.
    const float power = glm::length(c.relativeVelocity);
    runtime().log().info("Hit Power : " + engine::formatGeneral(static_cast<double>(power)));
    if (power <= 3.0f) return;
    breakNow();
}

void BallHit::breakNow() {
    destroyed = true;
    // Only the target's own colliders go; the broken pieces below carry their own.
    std::vector<engine::Collider*> own;
    object().getComponents(own);
    for (engine::Collider* col : own) col->setEnabled(false);
    if (transform().childCount() > 0)
        transform().child(0)->object().setActive(true);
    else
        runtime().log().error("BallHit on " + name() + ": no broken version (first child) to show");
    if (auto* r = getComponent<engine::MeshRenderer>()) r->setEnabled(false);

    References* refs = References::Instance.get();
    if (refs) {
        const Levels& lv = refs->currentLevel;
        // The bar shows the share done before this hit; a level without tasks has nothing to share.
        const float share = lv.TotalTask > 0 ? static_cast<float>(lv.TotalTask - lv.TaskAmount) /
                                                   static_cast<float>(lv.TotalTask)
                                             : 0.0f;
        UIInputControls* ui =
            refs->_UIController ? refs->_UIController->getComponent<UIInputControls>() : nullptr;
        if (!ui) ui = runtime().findObjectOfType<UIInputControls>(true);
        if (ui)
            ui->FillTask(share);
        else
            runtime().log().error("BallHit on " + name() + ": no UIInputControls to show the task bar");
        refs->TaskComplete();
    } else {
        runtime().log().error("BallHit on " + name() + ": no References to count the break");
    }
    invoke("DestoryAfter", 3.0);
}

void BallHit::DestoryAfter() { runtime().destroy(&object()); }

void BallHit::describe(engine::TypeBuilder<BallHit>& b) { b.op("DestoryAfter", &BallHit::DestoryAfter); }
