#pragma once
// The excavator's or loader's scripted digging gesture: takes the handles from the player, sweeps the
// arm layers to their targets in small timed steps over 1.8 s, and gives the handles back.
#include "engine/anim/animation_controller.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

class HeavyVehicalControls;

class EscavatorAuto : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<EscavatorAuto>& b);
    engine::Ref<engine::AnimationController> Anim;
    float Handle1_Open = 0, Handle2_Open = 0, Handle3_Open = 0;
    float Handle1_Close = 0, Handle2_Close = 0, Handle3_Close = 0;
    engine::Ref<HeavyVehicalControls> HVC;

    void OpenAction();
    void CloseAction();
    void HandClose();
    void ToClose();
    void NowUnload();

    void start() override;

  private:
    void End(int layer, float value);
    float stored(int layer) const;
    // The two routine kinds: `action` steps every 0.01 s and writes its end value back; `actionStart`
    // steps every 0.02 s and does not.
    engine::Routine action(int layer, float target, bool positive, float defaultvalue);
    engine::Routine actionStart(int layer, float target, bool positive, float defaultvalue);
    engine::Routine sweep(int layer, float target, bool positive, float defaultvalue, float interval,
                          bool writeBack);
    void run(bool writeBack, int layer, float target, bool positive);
    bool ready();
};
