/*
 * Small independent components for screens and scenery: a blinking image, buttons that act by
 * name, and a layer that shifts with the camera. A button click plays the tap sound, then its name
 * decides whether to show a rewarded ad or try a coin unlock. What an unlock pays for is not held
 * by the button but read from shared state in Variables, which must be set before the click. The
 * describe functions register fields and operations under their names.
 */
#include "ui/ui_widgets.hpp"

#include "ads/rewarded_ads_controller.hpp"
#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"
#include "engine/render/camera.hpp"
#include "state/user_prefs.hpp"
#include "state/variables.hpp"
#include "ui/level_selection_menu.hpp"
#include "ui/reward_wheel.hpp"

// ---- ImageFader ----

void ImageFader::start() { startRoutine(blink()); }

// Moves the alpha from its current value to the target over about one second of frame time, so a
// fade never starts with a jump. The clamp makes the last step land exactly on the target even
// when t passes 1.
engine::Routine ImageFader::fade(float to) {
    float from = img ? img->color.a : to;
    for (float t = 0; t < 1.0f;) {
        t += runtime().time().delta();
        if (img) img->color.a = from + (to - from) * engine::clamp01(t);
        co_await engine::nextFrame();
    }
}

engine::Routine ImageFader::blink() {
    for (;;) {
        // Each fade runs beside the wait that follows it.
        startRoutine(fade(1));
        co_await engine::seconds(1);
        startRoutine(fade(0));
        co_await engine::seconds(1);
    }
}

void ImageFader::describe(engine::TypeBuilder<ImageFader>& b) { GW_FIELD(b, img); }

// ---- OnClickEvents ----

void OnClickEvents::awake() { button = engine::Ref<engine::Button>(getComponent<engine::Button>()); }

void OnClickEvents::CustomClickUp() {
    if (SoundsManager* s = SoundsManager::Instance()) s->Tap();
    if (buttonName == "CoinsWatchVideo") {
        Variables::_rewardedAdType = Variables::RewardedType::COINS;
        if (RewardedAdsController::Instance) RewardedAdsController::Instance->ShowRewarded();
    } else if (buttonName == "WatchVideo") {
        // Unlike "CoinsWatchVideo", this leaves the rewarded ad type as it was last set.
        if (RewardedAdsController::Instance) RewardedAdsController::Instance->ShowRewarded();
    } else if (buttonName == "CoinsUnlock") {
        // Having exactly the required amount is enough.
        if (UserPrefs::totalCoins >= Variables::currentRequiredCoins) OnCoinsUnlock();
    }
    // "shopToGameplay", "TapToStart", "shop" and other names only tap.
}

// Passes the unlock to the screen that Variables::_coinsType names; if that screen is not found,
// the error is logged and nothing is granted.
void OnClickEvents::OnCoinsUnlock() {
    switch (Variables::_coinsType) {
        case Variables::CoinsType::LEVEL_UNLOCK:
            if (auto* m = runtime().findObjectOfType<LevelSelectionMenu>())
                m->LevelUnlockReward();
            else
                runtime().log().error("OnClickEvents: no LevelSelectionMenu for a coin unlock");
            break;
        case Variables::CoinsType::REWARD_WHEEL:
            if (auto* wheel = runtime().findObjectOfType<RewardWheel>())
                wheel->Reward();
            else
                runtime().log().error("OnClickEvents: no RewardWheel for a coin unlock");
            break;
    }
}

void OnClickEvents::describe(engine::TypeBuilder<OnClickEvents>& b) {
    GW_FIELD(b, buttonName);
    b.op("CustomClickUp", &OnClickEvents::CustomClickUp);
    b.op("OnCoinsUnlock", &OnClickEvents::OnCoinsUnlock);
}

// ---- OnLifecycleEvents ----

void OnLifecycleEvents::describe(engine::TypeBuilder<OnLifecycleEvents>& b) {
    GW_FIELD(b, Enable);
    GW_FIELD(b, Disable);
    GW_FIELD(b, OnStart);
    GW_FIELD(b, OnAwake);
}

// ---- Parallax ----

void Parallax::start() {
    // A camera that is already assigned wins over the tagged one. With neither, update does
    // nothing.
    if (cam) return;
    if (engine::SceneObject* o = runtime().findWithTag("MainCamera"))
        cam = engine::Ref<engine::Transform>(&o->transform());
}

void Parallax::update() {
    if (!cam) return;
    engine::Vec3 c = cam->position();
    float dt = runtime().time().delta();
    if (distanceX != 0) {
        engine::Vec3 own = transform().position();
        // The layer moves against the camera when distanceX is positive: with 0.5, a camera going
        // from 10 to 12 puts the target 1 to the left. Only the fraction smoothingX * dt of that
        // is covered this frame.
        float target = distanceX * (previousCamPos.x - c.x) + own.x;
        transform().setPosition(engine::lerp(own, engine::Vec3(target, own.y, own.z), smoothingX * dt));
    }
    if (distanceY != 0) {
        // Read again so that the vertical step keeps the horizontal one just applied.
        engine::Vec3 own = transform().position();
        float target = distanceY * (previousCamPos.y - c.y) + own.y;
        transform().setPosition(engine::lerp(own, engine::Vec3(own.x, target, own.z), smoothingY * dt));
    }
    // Stored last, because both axes need the camera position of the previous frame.
    previousCamPos = c;
}

void Parallax::describe(engine::TypeBuilder<Parallax>& b) {
    GW_FIELD(b, cam);
    GW_FIELD(b, distanceX);
    GW_FIELD(b, distanceY);
    GW_FIELD(b, smoothingX);
    GW_FIELD(b, smoothingY);
}

// ---- TargetOverUi ----

void TargetOverUi::update() {
    if (engine::Camera* c = engine::Camera::main(runtime()))
        (void)c->worldToScreenPoint(transform().position());
}
