#include "state/levels.hpp"
#include "engine/core/registration.hpp"

void Levels::describe(engine::RecordBuilder<Levels>& b) {
    GW_FIELD(b, Number);
    GW_FIELD(b, EnvPrefabs);
    GW_FIELD(b, GamePlayInstruction);
    GW_FIELD(b, LevelPrefabPath);
    GW_FIELD(b, VehicalPrefabs);
    GW_FIELD(b, TruckLoadNumber);
    GW_FIELD(b, TaskAmount);
    GW_FIELD(b, TotalTask);
    GW_FIELD(b, levelTime);
}
