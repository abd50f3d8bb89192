/*
 * Keeps the names as compile-time C strings, so code that looks for a tag spells it in one place.
 * Comparing two of these pointers with == compares addresses, so compare the text, for example
 * through std::string_view.
 */
#pragma once
// Tag and object names, compared exactly.

class Tags {
  public:
    // The text differs from the constant's name here, and in Ground, Walls and Mud by its case.
    static constexpr const char* player = "Vehicle";
    static constexpr const char* mainCamera = "MainCamera";
    static constexpr const char* CutSceneCamera = "CutSceneCamera";
    static constexpr const char* checkpoint = "checkpoint";
    static constexpr const char* Ground = "ground";
    static constexpr const char* Walls = "walls";
    static constexpr const char* Mud = "mud";
    static constexpr const char* cameraPoint = "cameraPoint";
    static constexpr const char* Fire = "Fire";
    static constexpr const char* LevelExit = "LevelExit";
    static constexpr const char* Enjoying = "Enjoying";
    static constexpr const char* LevelSettings = "LevelSettings";
    static constexpr const char* LockedLevelScriptCoinVideo = "LockedLevelScriptCoinVideo";
    static constexpr const char* LevelManager = "LevelManager";
    static constexpr const char* TutorialManager = "TutorialManager";
};
