/*
 * Turns cargo types into text and registers the mission record's fields with the limits allowed
 * for reward and time.
 */
#include "openworld/open_wold_class.hpp"

#include "engine/core/registration.hpp"

// The switch has no default, so a compiler can warn when a new cargo type lacks a name. The names
// are literals, so the returned pointer stays valid and must not be freed.
const char* missionTypeName(missionType t) {
    switch (t) {
        case missionType::wood:
            return "wood";
        case missionType::bricks:
            return "bricks";
        case missionType::metel:
            return "metel";
        case missionType::water:
            return "water";
        case missionType::oil:
            return "oil";
        case missionType::sand:
            return "sand";
    }
    return "wood";  // a value from outside the list reads as the first cargo
}

void OpenWoldClass::describe(engine::RecordBuilder<OpenWoldClass>& b) {
    GW_FIELD(b, MissionID);
    GW_FIELD(b, Type);
    GW_FIELD(b, InitPoint);
    GW_FIELD(b, EndPoint);
    GW_FIELD(b, InstructionWindow);
    GW_FIELD(b, Instruction);
    GW_FIELD(b, CamPoints);
    GW_FIELD(b, Trailer);
    GW_FIELD(b, CoinIncrement).range(0, 1e6);
    GW_FIELD(b, MissionTime).range(0, 86400);
    GW_FIELD(b, Hurdels);
}
