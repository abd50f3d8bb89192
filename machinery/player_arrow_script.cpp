/*
 * Turns its object towards a linked scene object's current position on each update.
 */
#include "machinery/player_arrow_script.hpp"

#include "engine/core/registration.hpp"

void PlayerArrowScript::update() {
    if (Target) transform().lookAt(Target->transform().position());
}

void PlayerArrowScript::describe(engine::TypeBuilder<PlayerArrowScript>& b) { GW_FIELD(b, Target); }
