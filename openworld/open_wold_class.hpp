#pragma once
// A delivery mission as a pad offers it: the cargo, where it goes, the preview flight, the trailer, the
// time limit and the reward.
#include <string>
#include <vector>

#include "engine/core/codec.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

enum class missionType : int { wood = 0, bricks = 1, metel = 2, water = 3, oil = 4, sand = 5 };

// The cargo's name as the player reads it ("wood").
const char* missionTypeName(missionType t);

struct OpenWoldClass {
    static void describe(engine::RecordBuilder<OpenWoldClass>& b);
    int MissionID = 0;
    missionType Type = missionType::wood;
    engine::Ref<engine::SceneObject> InitPoint;
    engine::Ref<engine::SceneObject> EndPoint;
    engine::TemplatePath InstructionWindow;
    std::string Instruction;
    std::vector<engine::Ref<engine::Transform>> CamPoints;
    engine::TemplatePath Trailer;
    int CoinIncrement = 0;
    float MissionTime = 0;
    engine::Ref<engine::SceneObject> Hurdels;
};
