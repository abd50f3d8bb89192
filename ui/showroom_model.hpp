#pragma once
// A showroom stand: shows the machine template under it without its physics, so it stays on its stand.
#include <string>

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class ShowroomModel : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<ShowroomModel>& b);
    engine::TemplatePath Prefab;
    void awake() override;
    engine::SceneObject* model() const { return model_.get(); }
    // Builds `prefab` under `parent` as a stand model does: kinematic, not driven, not the player's.
    static engine::SceneObject* place(engine::Runtime& rt, const std::string& prefab,
                                      engine::Transform& parent);

  private:
    engine::Ref<engine::SceneObject> model_;
};
