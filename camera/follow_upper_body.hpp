#pragma once
// On a machine whose work hangs off a slewing upper body (a crane's boom and hook): the free camera stays
// behind that body as it slews, not behind the chassis, so what it carries stays in view.
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class FollowUpperBody : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<FollowUpperBody>& b);
    engine::Ref<engine::SceneObject> UpperBody;
};
