#pragma once
// Registers the UI component types: Canvas, LayoutRect, Image, Text, Button, Slider, ScrollView,
// VerticalLayoutGroup, HorizontalLayoutGroup, GridLayoutGroup, SafeArea, TouchPad, HoldButton,
// SteeringWheel and VehicleTouchControls.
namespace engine {
class Registry;
namespace ui {
void registerComponents(Registry& reg);
}
}  // namespace engine
