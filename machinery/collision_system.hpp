#pragma once
// What the vehicle's body does when it hits things: an explosive ("Fire") blows up once per vehicle and
// fails the level two seconds later; a wall ("walls") with a hit effect shows it.
#include "engine/core/codec.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/runtime.hpp"

class CollisionSystem : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<CollisionSystem>& b);
    engine::TemplatePath ExplosionEffect;

    void onCollisionEnter(const engine::Collision& c) override;
    void LevelFailOnHit();

    bool blasted() const { return blast; }
    engine::SceneObject* blown() const { return obj.get(); }

  private:
    engine::Routine destroyLater(engine::Ref<engine::SceneObject> target);
    engine::Ref<engine::SceneObject> obj;
    bool blast = false;
};

// A wall that shows its hit effect (its first child) when the vehicle runs into it.
class walleffectPlayerhit : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<walleffectPlayerhit>& b);
    void hit();
};
