#pragma once
// Which showroom list a level's machine belongs to, and the model the player last saw unlocked in each
// list: the level's own machine takes that model's paint and ratings instead of the plain ones.
#include <array>
#include <string>

// The garage's model lists, one per machine type.
enum class VehicleList : int { FolkLifter, Truck, BigTruck, Crane, BullDozer, DumpTruck, Excavator, Mixer };
inline constexpr int vehicleListCount = 8;

// The list a level index uses; -1 outside the fifteen challenge levels.
int vehicleListForLevel(int level);

// What a player calls the machine of a list ("forklift", "wheel loader"); empty for an unknown list.
const char* machineNameOfList(int list);

struct VehicleChoice {
    bool chosen = false;
    int model = 0;      // index in the list
    std::string paint;  // material whose colour the body takes; empty keeps the template's
    std::string body;   // the template's body material that gets painted
    int topSpeed = 50, acceleration = 50, handling = 50;  // ratings 0..100
};

class VehicleChoices {
  public:
    static inline std::array<VehicleChoice, vehicleListCount> byList{};
    static const VehicleChoice* forLevel(int level);
    static void resetStatics() { byList = {}; }
};
