#pragma once
// The main menu's machine: the one of the last level played, standing in the yard behind the buttons,
// in the paint the player chose for it in the garage.
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class MenuMachine : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<MenuMachine>& b);
    // One machine template a level, by level index; a level past the end shows the first.
    std::vector<engine::TemplatePath> Prefabs;

    void awake() override;
    engine::SceneObject* model() const { return model_.get(); }
    // The level whose machine is shown.
    int level() const { return level_; }

  private:
    engine::Ref<engine::SceneObject> model_;
    int level_ = 0;
};
