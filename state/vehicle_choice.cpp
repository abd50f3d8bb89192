/*
 * Turns a level index into a list number, and that number into a machine name or the player's
 * recorded model choice.
 */
#include "state/vehicle_choice.hpp"

int vehicleListForLevel(int level) {
    using L = VehicleList;
    // Indexed from zero: level 5 gives BigTruck, which is list 2, and machineNameOfList(2) gives
    // "wheel loader".
    static constexpr std::array<L, 15> table{L::FolkLifter, L::Truck,     L::FolkLifter, L::Truck,
                                             L::FolkLifter, L::BigTruck,  L::Crane,      L::BullDozer,
                                             L::DumpTruck,  L::Excavator, L::DumpTruck,  L::DumpTruck,
                                             L::Mixer,      L::Mixer,     L::BigTruck};
    if (level < 0 || level >= static_cast<int>(table.size())) return -1;
    return static_cast<int>(table[static_cast<size_t>(level)]);
}

const char* machineNameOfList(int list) {
    // In the order of VehicleList.
    static constexpr std::array<const char*, vehicleListCount> names{
        "forklift",  "tow truck",  "wheel loader", "truck crane",
        "bulldozer", "dump truck", "excavator",    "mixer truck"};
    if (list < 0 || list >= vehicleListCount) return "";
    return names[static_cast<size_t>(list)];
}

// Null when the level has no list or nothing was chosen in it yet. Otherwise the pointer leads
// into byList itself, so later changes and resetStatics show through it.
const VehicleChoice* VehicleChoices::forLevel(int level) {
    int list = vehicleListForLevel(level);
    if (list < 0) return nullptr;
    const VehicleChoice& c = byList[static_cast<size_t>(list)];
    return c.chosen ? &c : nullptr;
}
