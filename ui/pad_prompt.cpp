/*
 * Polls the input system every frame and on enable, touching the badge only when its visibility
 * has to change.
 */
#include "ui/pad_prompt.hpp"

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"

void PadPrompt::update() {
    auto* in = runtime().system<engine::Input>();
    const bool show = in && in->padsConnected() > 0 && in->padInUse();
    if (Badge && Badge->activeSelf() != show) Badge->setActive(show);
}

void PadPrompt::describe(engine::TypeBuilder<PadPrompt>& b) { GW_FIELD(b, Badge); }
