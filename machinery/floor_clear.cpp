/*
 * Counts pushes down from TotalClearValue, shows the progress as a share of the count stored on
 * enabling, and finally reports to the LevelManager. Pushes count only while canUpdate and
 * CanClear are both set; closing the floor clears CanClear, so later pushes return at once.
 */
#include "machinery/floor_clear.hpp"

#include "engine/core/registration.hpp"
#include "flow/level_manager.hpp"
#include "machinery/ui_input_controls.hpp"

void FloorClear::onEnable() { DefauultValue = TotalClearValue; }

// Starting from 4, the first push leaves 3 and shows (4 - 3) / 4 = 0.25, the fourth shows 1, and
// the fifth closes the floor.
void FloorClear::DescreaseFloorValue() {
    if (!CanClear || !canUpdate) return;
    if (TotalClearValue > 0) {
        TotalClearValue -= 1;
        // A floor enabled with nothing to clear would divide by zero; its bar is simply full.
        fillTaskBar(DefauultValue > 0 ? (DefauultValue - TotalClearValue) / DefauultValue : 1.0f);
        return;
    }
    isCleared = true;
    CanClear = false;
    TaskComplete();
}

void FloorClear::fillTaskBar(float share) {
    if (UIInputControls* ui = UIInputControls::armPanel(runtime()))
        ui->FillTask(share);
    else
        runtime().log().error("FloorClear on " + name() + ": no UIInputControls to show the task bar");
}

void FloorClear::TaskComplete() {
    // This is also a registered operation, so a call before the floor is closed must count
    // nothing.
    if (!isCleared) return;
    if (auto* lm = runtime().findObjectOfType<LevelManager>())
        lm->TaskComplete();
    else
        runtime().log().error("FloorClear on " + name() + ": no LevelManager to count the cleared floor");
}

void FloorClear::describe(engine::TypeBuilder<FloorClear>& b) {
    GW_FIELD(b, canUpdate);
    GW_FIELD(b, CanClear);
    GW_FIELD(b, TotalClearValue);
    GW_FIELD(b, fillbar);
    b.op("DescreaseFloorValue", &FloorClear::DescreaseFloorValue);
    b.op("TaskComplete", &FloorClear::TaskComplete);
}
