#include "state/vehicle_choice.hpp"

int vehicleListForLevel(int level) {
    using L = VehicleList;
    static constexpr std::array<L, 15> table{L::FolkLifter, L::Truck,     L::FolkLifter, L::Truck,
                                             L::FolkLifter, L::BigTruck,  L::Crane,      L::BullDozer,
                                             L::DumpTruck,  L::Excavator, L::DumpTruck,  L::DumpTruck,
                                             L::Mixer,      L::Mixer,     L::BigTruck};
    if (level < 0 || level >= static_cast<int>(table.size())) return -1;
    return static_cast<int>(table[static_cast<size_t>(level)]);
}

const VehicleChoice* VehicleChoices::forLevel(int level) {
    int list = vehicleListForLevel(level);
    if (list < 0) return nullptr;
    const VehicleChoice& c = byList[static_cast<size_t>(list)];
    return c.chosen ? &c : nullptr;
}
