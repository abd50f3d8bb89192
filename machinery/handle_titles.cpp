/*
 * Registers the three titles as content fields; there is no other behaviour.
 */
#include "machinery/handle_titles.hpp"

#include "engine/core/registration.hpp"

void HandleTitles::describe(engine::TypeBuilder<HandleTitles>& b) {
    GW_FIELD(b, Handle1);
    GW_FIELD(b, Handle2);
    GW_FIELD(b, Handle3);
}
