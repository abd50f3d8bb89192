#pragma once
// The gameplay scene's context: the level being played, what was spawned for it, the on-screen control
// groups and the three level flags. One per gameplay scene, reached through Instance.
#include <string>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "state/levels.hpp"

class References : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<References>& b);
    static inline engine::Ref<References> Instance;
    static inline engine::Ref<engine::SceneObject> Player;
    static inline engine::Ref<engine::SceneObject> Env;
    static inline engine::Ref<engine::SceneObject> CurrentLevelData;
    engine::Ref<engine::SceneObject> _UIController;
    engine::Ref<engine::SceneObject> TutorialUI;
    engine::Ref<engine::SceneObject> IndecatorUI;
    engine::Ref<engine::SceneObject> ActionKeysController;
    Levels currentLevel;
    static inline bool levelstart = false;
    static inline bool levelfail = false;
    static inline bool levelend = false;
    // Some of the level's content could not be built: the level never starts.
    static inline bool levelbroken = false;

    void awake() override { Instance = this; }

    void ShowInstraction();
    void TaskComplete();
    void ClearEveryThing();
    void Pause(bool val);

    // The driven machine: the one the level spawned, else one a scene places itself: the object
    // tagged "Vehicle", else the machine holding the first object tagged "Player". Every machine's
    // root carries "Player", the tag its body collider is known by, and an object has one tag: so a
    // spawned machine is found through Player, not by a tag.
    static engine::SceneObject* drivenVehicle(engine::Runtime& rt);

    // "done / total", as the HUD counter shows it.
    std::string taskText() const;
    static void resetStatics();
};
