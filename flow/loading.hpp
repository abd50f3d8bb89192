#pragma once
// The loading screen: a random picture each time it is shown, and the load's progress as a percentage.
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

class Loading : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<Loading>& b);
    engine::Ref<engine::Image> fillbar;
    engine::Ref<engine::Text> Percentage;
    std::vector<engine::Ref<engine::SceneObject>> loadingImages;

    void onEnable() override;
    void update() override;
};
