/*
 * Names the component's one field, Alljeeps, to the engine's type builder.
 */
#include "ui/alljeepsforselection.hpp"

#include "engine/core/registration.hpp"

void alljeepsforselection::describe(engine::TypeBuilder<alljeepsforselection>& b) { GW_FIELD(b, Alljeeps); }
