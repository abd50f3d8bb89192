/*
 * Counts, logs and traces the entries into a trigger, optionally for one tag only.
 */
#include "engine/physics/trigger_reporter.hpp"

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/collider.hpp"

namespace engine {

void TriggerReporter::onTriggerEnter(Collider& other) {
    // With no tag set everything passes; a collider that fails the filter is neither counted nor
    // logged.
    if (!onlyTag.empty() && !other.compareTag(onlyTag)) return;
    ++entries_;
    Runtime& rt = runtime();
    rt.log().infof("Trigger {} entered by {} ({})", name(), other.name(), other.tag());
    rt.trace().event("trigger_entered", {{"trigger", name()}, {"other", other.name()}, {"tag", other.tag()}});
}

void TriggerReporter::describe(TypeBuilder<TriggerReporter>& b) { GW_FIELD(b, onlyTag); }

}  // namespace engine
