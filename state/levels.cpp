/*
 * Describes a level record to the engine's codec field by field, giving the numbers a range and
 * leaving the text and template lists unbounded.
 */
#include "state/levels.hpp"
#include "engine/core/registration.hpp"

void Levels::describe(engine::RecordBuilder<Levels>& b) {
    GW_FIELD(b, Number).range(0, 10000);
    GW_FIELD(b, EnvPrefabs);
    GW_FIELD(b, GamePlayInstruction);
    GW_FIELD(b, LevelPrefabPath);
    GW_FIELD(b, VehicalPrefabs);
    GW_FIELD(b, TruckLoadNumber).range(0, 100);
    GW_FIELD(b, TaskAmount).range(0, 10000);
    GW_FIELD(b, TotalTask).range(0, 10000);
    GW_FIELD(b, levelTime).range(0, 86400);
}
