/*
 * Enters the machinery components in the engine's registry, each C++ class paired with a text
 * name, along with the enumerations some of them use and one reset hook. It is a single straight
 * pass with no conditions, and it keeps no state of its own. The headers above supply the classes,
 * and several of them supply more than one.
 */
#include "machinery/registration.hpp"

#include "engine/core/registration.hpp"
#include "machinery/auto_animate.hpp"
#include "machinery/auto_load.hpp"
#include "machinery/ball_hit.hpp"
#include "machinery/bulldozer_action.hpp"
#include "machinery/cargo_strap.hpp"
#include "machinery/collision_system.hpp"
#include "machinery/construction_loading_item.hpp"
#include "machinery/construction_unloading_item.hpp"
#include "machinery/destructible_object.hpp"
#include "machinery/dirt_movement_on_bulldozer.hpp"
#include "machinery/dirt_or_mud_pickup.hpp"
#include "machinery/dump_truck.hpp"
#include "machinery/easy_control_action_trigger.hpp"
#include "machinery/escavator_auto.hpp"
#include "machinery/event_trigger_controller.hpp"
#include "machinery/floor_clear.hpp"
#include "machinery/handle_titles.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/heavy_vehical_partical_system.hpp"
#include "machinery/impact_deformable.hpp"
#include "machinery/jeep_sound_system.hpp"
#include "machinery/mesh_deformer.hpp"
#include "machinery/player_arrow_script.hpp"
#include "machinery/register_this.hpp"
#include "machinery/task_triggers.hpp"
#include "machinery/terrain_deformer.hpp"
#include "machinery/trailer_movement.hpp"
#include "machinery/trailer_system.hpp"
#include "machinery/ui_input_controls.hpp"
#include "machinery/vehical_sound_system.hpp"
#include "machinery/vehicle_action.hpp"
#include "machinery/vehicle_effects.hpp"
#include "machinery/wheel_defomer.hpp"

// A new component needs both its header above and its own line here, even when it shares a header
// with another: mesh_deformer.hpp declares two classes and each is added separately. The names are
// plain literals, so renaming a class in C++ leaves its registered name as it was until the text
// is changed too.
void registerMachineryComponents(engine::Registry& reg) {
    // The numbers are written out by hand and must match the values in the C++ enum: Excavator is
    // 1 in both places. Reordering or inserting a value there does not update this table.
    reg.enumeration<vehicalType>("vehicalType", {{"ForkLifter", 0}, {"Excavator", 1}, {"Loader", 2}});
    // An enumeration nested in a class is registered under the class name, a dot and its own name.
    // Its full type is needed here, which the forward declaration of VehicleAction in
    // heavy_vehical_controls.hpp cannot give.
    reg.enumeration<VehicleAction::particals>("VehicleAction.particals",
                                              {{"Gravel", 0}, {"Stones", 1}, {"Sand", 2}});
    reg.add<TriggerEvent>("TriggerEvent");
    reg.add<TaskCompleteTrigger>("TaskCompleteTrigger");
    reg.add<ReachPoint>("ReachPoint");
    reg.add<VehicalSoundSystem>("VehicalSoundSystem");
    reg.add<VehicleAction>("VehicleAction");
    reg.add<HeavyVehicalControls>("HeavyVehicalControls");
    reg.add<UIInputControls>("UIInputControls");
    reg.add<HandleTitles>("HandleTitles");
    reg.add<EscavatorAuto>("EscavatorAuto");
    reg.add<ConstructionLoadingItem>("ConstructionLoadingItem");
    reg.add<ConstructionUnloadingItem>("ConstructionUnloadingItem");
    reg.add<DumpTruck>("DumpTruck");
    reg.add<AutoLoad>("AutoLoad");
    reg.add<FloorClear>("FloorClear");
    reg.add<ImpactDeformable>("ImpactDeformable");
    reg.add<DirtMovementOnBulldozer>("DirtMovementOnBulldozer");
    reg.add<DirtOrMudPickup>("DirtOrMudPickup");
    reg.add<BulldozerAction>("BulldozerAction");
    reg.add<EasyControlActionTrigger>("EasyControlActionTrigger");
    // Registered ahead of ParticleSize, the class it is nested in, as the two enumerations at the
    // top come ahead of their classes.
    reg.enumeration<ParticleSize::ParticleSizeState>("ParticleSize.ParticleSizeState",
                                                     {{"SIZE1", 0}, {"SIZE2", 1}});
    reg.add<HeavyVehicalParticalSystem>("HeavyVehicalParticalSystem");
    reg.add<JeepSoundSystem>("JeepSoundSystem");
    reg.add<ParticleSize>("ParticleSize");
    reg.add<drageffect>("drageffect");
    reg.add<destroyafter>("destroyafter");
    reg.add<BeltAnimationRotationOnly>("BeltAnimationRotationOnly");
    reg.add<TrailerSystem>("TrailerSystem");
    reg.add<TrailerMovement>("TrailerMovement");
    reg.add<trailerObjectHitGround>("trailerObjectHitGround");
    reg.add<CargoStrap>("CargoStrap");
    reg.add<PlayerArrowScript>("PlayerArrowScript");
    reg.add<EventTriggerController>("EventTriggerController");
    reg.add<EventTriggerParticalSystem>("EventTriggerParticalSystem");
    reg.add<AutoAnimate>("AutoAnimate");
    reg.add<CollisionSystem>("CollisionSystem");
    reg.add<walleffectPlayerhit>("walleffectPlayerhit");
    reg.add<RegisterThis>("RegisterThis");
    reg.add<BallHit>("BallHit");
    reg.add<DestructibleObject>("DestructibleObject");
    reg.add<ShatterPiece>("ShatterPiece");
    // The function is handed over here, not called. It belongs to the class and not to one piece,
    // so it is registered once beside the component.
    reg.addResetHook(ShatterPiece::resetStatics);
    reg.add<TerrainDeformer>("TerrainDeformer");
    reg.add<WheelDefomer>("WheelDefomer");
    reg.add<MeshDeformer>("MeshDeformer");
    reg.add<MeshDeformerInput>("MeshDeformerInput");
}
