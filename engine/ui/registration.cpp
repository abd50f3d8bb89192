/*
 * Enters the UI's enumerations and component types in the registry under string names. The
 * enumerations go in first, so the ones that Image and Slider use for their fields are already
 * there when those components are added.
 */
#include "engine/ui/registration.hpp"

#include "engine/core/registration.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/hold_button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/touch_pad.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/vehicle_touch_controls.hpp"

namespace engine::ui {

void registerComponents(Registry& reg) {
    // Each number has to equal the enumerator's value in the C++ declaration. ImageType and
    // FillMethod count up from 0 in the order they are written, so inserting an entry in the
    // middle shifts the later ones and this table must shift with them.
    reg.enumeration<ImageType>("ImageType", {{"Simple", 0}, {"Filled", 1}});
    reg.enumeration<FillMethod>("FillMethod", {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
    reg.enumeration<TextAnchor>("TextAnchor", {{"UpperLeft", 0},
                                               {"UpperCenter", 1},
                                               {"UpperRight", 2},
                                               {"MiddleLeft", 3},
                                               {"MiddleCenter", 4},
                                               {"MiddleRight", 5},
                                               {"LowerLeft", 6},
                                               {"LowerCenter", 7},
                                               {"LowerRight", 8}});
    // Follows the declaration order in slider.hpp, where LeftToRight is 0 and TopToBottom is 3.
    reg.enumeration<SliderDirection>(
        "SliderDirection", {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
    // The input layer's driving settings, which the on-screen driving controls follow.
    reg.enumeration<ControllerType>("ControllerType", {{"Keyboard", 0}, {"Mobile", 1}});
    reg.enumeration<MobileInputMode>("MobileInputMode",
                                     {{"TouchButtons", 0}, {"Tilt", 1}, {"SteeringWheel", 2}});

    reg.add<Canvas>("Canvas");
    reg.add<LayoutRect>("LayoutRect");
    reg.add<Image>("Image");
    reg.add<Text>("Text");
    reg.add<Button>("Button");
    reg.add<Slider>("Slider");
    reg.add<ScrollView>("ScrollView");
    // The concrete groups are added one by one. Their base LayoutGroup is not, as its fit and
    // arrange are pure virtual and it cannot be created.
    reg.add<VerticalLayoutGroup>("VerticalLayoutGroup");
    reg.add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    reg.add<TouchPad>("TouchPad");
    reg.add<GridLayoutGroup>("GridLayoutGroup");
    // Has no fields of its own to describe; its result is written into the LayoutRect passed to
    // apply.
    reg.add<SafeArea>("SafeArea");
    reg.add<HoldButton>("HoldButton");
    reg.add<SteeringWheel>("SteeringWheel");
    reg.add<VehicleTouchControls>("VehicleTouchControls");
}

}  // namespace engine::ui
