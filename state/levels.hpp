#include "engine/core/registry.hpp"
#pragma once
// One level of a catalogue: what to spawn, what to tell the player, how many tasks and how long. The
// templates it names are checked to exist when the catalogue loads.
#include <string>
#include <vector>

#include "engine/core/codec.hpp"

struct Levels {
    static void describe(engine::RecordBuilder<Levels>& b);
    int Number = 0;
    std::vector<engine::TemplatePath> EnvPrefabs;
    std::vector<std::string> GamePlayInstruction;
    std::vector<engine::TemplatePath> LevelPrefabPath;
    std::vector<engine::TemplatePath> VehicalPrefabs;
    int TruckLoadNumber = 0;
    int TaskAmount = 0;
    int TotalTask = 0;
    float levelTime = 0;
};
