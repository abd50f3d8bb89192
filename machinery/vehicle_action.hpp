#pragma once
// The bucket (or a cargo machine's tool): what it carries, whether its mouth faces the ground, and the
// pour that counts one task step a second after it happens.
#include <vector>

#include "camera/work_target.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/material.hpp"

class HeavyVehicalControls;

class VehicleAction : public engine::Component, public WorkLoad {
  public:
    struct VehicalData {
        static void describe(engine::RecordBuilder<VehicalData>& b);
        engine::Ref<engine::SceneObject> ChangeMaterialObject;
        engine::MaterialRef Original;
        engine::MaterialRef Red;
        engine::MaterialRef Green;
    };
    struct Dirt {
        static void describe(engine::RecordBuilder<Dirt>& b);
        engine::Ref<engine::SceneObject> LoadedDirt;  // the pour effect of the load's material
        int DirtAmount = 0;
    };
    enum class particals : int { Gravel = 0, Stones = 1, Sand = 2 };

    static void describe(engine::TypeBuilder<VehicleAction>& b);
    VehicalData _ActionObject;
    engine::Ref<engine::SceneObject> LoadingPosition;
    bool MouthOpen = false;
    float MouthOpenDistanceCheck = 5;
    bool isLoaded = false;
    engine::Ref<engine::SceneObject> Dummydirt;
    engine::Ref<engine::SceneObject> DropPoint;
    particals currentPartical = particals::Gravel;
    std::vector<engine::Ref<engine::SceneObject>> ParticalsPrefab;  // pour effects by material
    std::vector<engine::Ref<engine::SceneObject>> Particalsin;      // fill effects by material
    std::vector<engine::Ref<engine::SceneObject>> DropPiles;        // piles lending their material
    engine::Ref<engine::SceneObject> DropAt;
    bool onDirt = false;
    Dirt CurrentDirt;
    engine::Ref<HeavyVehicalControls> HVC;

    void loaded(int dirttype);
    void Unload();
    void update() override;  // the ground probe

    bool holdsLoad() const override { return isLoaded; }
    int dirtNumber() const { return dirtNumber_; }
    bool groundmudload() const { return groundmudload_; }

  private:
    void CollectMud();
    void Effect(int n);
    engine::Routine afterPour();
    engine::Routine hideEffects();
    bool probe(engine::RaycastHit& out, float length);

    int dirtNumber_ = 0;
    engine::Ref<engine::SceneObject> dummy;
    engine::RaycastHit hit;
    bool groundmudload_ = false;
};
