#include "engine/core/registration.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/hold_button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine::ui {

void registerComponents(Registry& reg) {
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
    reg.enumeration<SliderDirection>(
        "SliderDirection", {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});

    reg.type<Canvas>("Canvas")
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("sortOrder", &Canvas::sortOrder);
    reg.type<LayoutRect>("LayoutRect")
        .field("anchorMin", &LayoutRect::anchorMin)
        .field("anchorMax", &LayoutRect::anchorMax)
        .field("pivot", &LayoutRect::pivot)
        .field("anchoredPosition", &LayoutRect::anchoredPosition)
        .field("sizeDelta", &LayoutRect::sizeDelta);
    reg.type<Image>("Image")
        .field("color", &Image::color)
        .field("raycastTarget", &Image::raycastTarget)
        .field("sprite", &Image::sprite)
        .field("cornerRadius", &Image::cornerRadius)
        .field("imageType", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillAmount", &Image::fillAmount)
        .field("fillClockwise", &Image::fillClockwise)
        .op("SetFillAmount", &Image::setFillAmount);
    reg.type<Text>("Text")
        .field("text", &Text::text)
        .field("color", &Text::color)
        .field("raycastTarget", &Text::raycastTarget)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("wrap", &Text::wrap)
        .field("lineSpacing", &Text::lineSpacing)
        .op("SetText", &Text::setText);
    reg.type<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("pressedTint", &Button::pressedTint)
        .field("disabledTint", &Button::disabledTint)
        .field("onClick", &Button::onClick)
        .op("SetInteractable", &Button::setInteractable)
        .op("Press", &Button::press);
    reg.type<HoldButton>("HoldButton")
        .field("interactable", &HoldButton::interactable)
        .field("pressedTint", &HoldButton::pressedTint)
        .field("disabledTint", &HoldButton::disabledTint)
        .field("onPress", &HoldButton::onPress)
        .field("onRelease", &HoldButton::onRelease)
        .op("SetInteractable", &HoldButton::setInteractable)
        .op("Release", &HoldButton::release);
    reg.type<SteeringWheel>("SteeringWheel")
        .field("interactable", &SteeringWheel::interactable)
        .field("pressedTint", &SteeringWheel::pressedTint)
        .field("maxAngle", &SteeringWheel::maxAngle)
        .field("returnSpeed", &SteeringWheel::returnSpeed)
        .field("onValueChanged", &SteeringWheel::onValueChanged)
        .op("SetInteractable", &SteeringWheel::setInteractable);
    reg.type<Slider>("Slider")
        .field("interactable", &Slider::interactable)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::initialValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("direction", &Slider::direction)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("SetValue", &Slider::setValue)
        .op("SetInteractable", &Slider::setInteractable);
    reg.type<ScrollView>("ScrollView")
        .field("content", &ScrollView::content)
        .field("viewport", &ScrollView::viewport)
        .field("horizontal", &ScrollView::horizontal)
        .field("vertical", &ScrollView::vertical)
        .field("scrollSensitivity", &ScrollView::scrollSensitivity);
    reg.type<VerticalLayoutGroup>("VerticalLayoutGroup")
        .field("padding", &VerticalLayoutGroup::padding)
        .field("spacing", &VerticalLayoutGroup::spacing)
        .field("fitContent", &VerticalLayoutGroup::fitContent)
        .field("controlChildWidth", &VerticalLayoutGroup::controlChildWidth);
    reg.type<HorizontalLayoutGroup>("HorizontalLayoutGroup")
        .field("padding", &HorizontalLayoutGroup::padding)
        .field("spacing", &HorizontalLayoutGroup::spacing)
        .field("fitContent", &HorizontalLayoutGroup::fitContent)
        .field("controlChildHeight", &HorizontalLayoutGroup::controlChildHeight);
    reg.type<GridLayoutGroup>("GridLayoutGroup")
        .field("padding", &GridLayoutGroup::padding)
        .field("cellSize", &GridLayoutGroup::cellSize)
        .field("spacing", &GridLayoutGroup::spacing)
        .field("columns", &GridLayoutGroup::columns)
        .field("fitContent", &GridLayoutGroup::fitContent);
    reg.type<SafeArea>("SafeArea");
}

}  // namespace engine::ui
