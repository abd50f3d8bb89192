#include "openworld/coin_controller.hpp"

#include <algorithm>

#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"
#include "engine/physics/collider.hpp"
#include "openworld/open_world_manager.hpp"
#include "state/collider_tags.hpp"

void CoinController::onTriggerEnter(engine::Collider& other) {
    // Every collider of the vehicle that reaches the coin in the same step reports it; one coin is paid.
    if (canAnimate || !colliderTagged(other, "Player")) return;
    if (auto* box = getComponent<engine::BoxCollider>()) runtime().destroy(box);
    if (auto* owm = runtime().findObjectOfType<OpenWorldManager>())
        owm->AddCoin(1);
    else
        runtime().log().error(object().name() + ": no OpenWorldManager to pay the coin into");
    if (SoundsManager* s = SoundsManager::Instance()) s->Coin();
    canAnimate = true;
    startRoutine(destroyLater());
}

engine::Routine CoinController::destroyLater() {
    co_await engine::seconds(3);
    runtime().destroy(&object());
}

void CoinController::update() {
    if (!canAnimate) return;
    float t = std::min(1.0f, 10 * static_cast<float>(runtime().time().delta()));
    engine::Transform& tr = transform();
    tr.setPosition(engine::lerp(tr.position(), tr.position() + engine::Vec3(0, 1, 0), t));
    engine::Vec3 s = tr.localScale();
    engine::Vec3 to{s.x - 2, s.y - 2, 1};
    engine::Vec3 next = engine::lerp(s, to, t);
    // It shrinks to nothing and stays there: a negative scale would turn the coin inside out.
    tr.setLocalScale({std::max(0.0f, next.x), std::max(0.0f, next.y), next.z});
}

void CoinController::describe(engine::TypeBuilder<CoinController>&) {}
