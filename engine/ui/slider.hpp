#pragma once
// A slider: a value in [minValue, maxValue] set by pressing and dragging along its rectangle. It keeps its
// fill rectangle's and handle's anchors at the value and runs onValueChanged (with the value) on change.
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/button.hpp"

namespace engine {

class LayoutRect;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
  public:
    static void describe(TypeBuilder<Slider>& b);
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<LayoutRect> fillRect;
    Ref<LayoutRect> handleRect;
    EventList onValueChanged;

    float value() const { return value_; }
    void setValue(float v);  // clamps (and rounds), runs onValueChanged if it changed
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float n) { setValue(minValue + (maxValue - minValue) * clamp01(n)); }

    void start() override { updateVisuals(); }
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;

    // The "value" field of content sets this.
    float initialValue = 0;
    void awake() override { setValueWithoutNotify(initialValue); }

  private:
    float constrain(float v) const;
    void fromPointer(Vec2 screen);
    void updateVisuals();
    float value_ = 0;
};

}  // namespace engine
