/*
 * Hands the engine's registry the mission enumeration and the open-world classes, each under a
 * string equal to its C++ name. It keeps no state, so everything registered lands in the registry
 * passed in.
 */
#include "openworld/registration.hpp"

#include "engine/core/registration.hpp"
#include "openworld/coin_controller.hpp"
#include "openworld/coin_move.hpp"
#include "openworld/mission_complete_drop_area.hpp"
#include "openworld/mission_controller.hpp"
#include "openworld/mission_pad.hpp"
#include "openworld/mission_system_manager.hpp"
#include "openworld/open_wold_class.hpp"
#include "openworld/open_world_manager.hpp"

void registerOpenWorldComponents(engine::Registry& reg) {
    // Pairs each name with its number, so "metel" gives 2; the spelling and the number must change
    // together.
    reg.enumeration<missionType>(
        "missionType", {{"wood", 0}, {"bricks", 1}, {"metel", 2}, {"water", 3}, {"oil", 4}, {"sand", 5}});
    reg.add<OpenWoldClass>("OpenWoldClass");
    reg.add<OpenWorldManager>("OpenWorldManager");
    reg.add<MissionController>("MissionController");
    reg.add<MissionCompleteDropArea>("MissionCompleteDropArea");
    reg.add<MissionPad>("MissionPad");
    reg.add<MissionSystemManager>("MissionSystemManager");
    reg.add<CoinController>("CoinController");
    reg.add<CoinMove>("CoinMove");
}
