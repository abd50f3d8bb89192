#include "machinery/register_this.hpp"

#include "engine/core/registration.hpp"
#include "flow/references.hpp"

void RegisterThis::awake() {
    // Without a level context nothing would ever show the keys again, so they stay as they are.
    if (!References::Instance) {
        runtime().log().errorf("RegisterThis on {}: no level context to show it with the controls", name());
        return;
    }
    object().setActive(false);
    References::Instance->ActionKeysController = &object();
}

void RegisterThis::describe(engine::TypeBuilder<RegisterThis>&) {}
