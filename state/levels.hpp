#include "engine/core/registry.hpp"
#pragma once
// One level of a catalogue: what to spawn, what to tell the player, how many tasks and how long.
#include <string>
#include <vector>

struct Levels {
    static void describe(engine::RecordBuilder<Levels>& b);
    int Number = 0;
    std::vector<std::string> EnvPrefabs;
    std::vector<std::string> GamePlayInstruction;
    std::vector<std::string> LevelPrefabPath;
    std::vector<std::string> VehicalPrefabs;
    int TruckLoadNumber = 0;
    int TaskAmount = 0;
    int TotalTask = 0;
    float levelTime = 0;
};
