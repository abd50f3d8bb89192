#pragma once
// The environment's sky manager. For now it carries only the environment's trailer, which a reset
// hitches afresh; the day and night looks come later.
#include "engine/core/codec.hpp"
#include "engine/core/registry.hpp"

class SkyBoxManager : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<SkyBoxManager>& b);
    engine::TemplatePath Trailler;
};
