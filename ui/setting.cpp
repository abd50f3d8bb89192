/*
 * Drives three separate panels. The first flips the sound and music flags in UserPrefs, saves them
 * at once and mutes or unmutes through SoundsManager. The second keeps its choices in Data->_data:
 * a change handler moves the stored value one step, then calls the matching Set method, which
 * shows it and, for quality and controls, hands it on to the game. Showing that panel runs the Set
 * methods alone, so the stored choices are applied without stepping them. The third adds steps to
 * the touch pad's sensitivities and prints the sums.
 */
#include "ui/setting.hpp"

#include <fmt/format.h>

#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/text.hpp"
#include "engine/input/input.hpp"
#include "flow/game_manager.hpp"
#include "state/user_prefs.hpp"

// ---- Setting ----

void Setting::showState() {
    // Each toggle's "State" child says whether its sound is on.
    auto show = [](engine::Ref<engine::SceneObject>& button, bool on) {
        // An unset button, a missing "State" child or a child without Text is skipped, so one
        // absent label does not stop the other from being filled.
        engine::SceneObject* st = button ? button->findChild("State") : nullptr;
        if (auto* t = st ? st->getComponent<engine::Text>() : nullptr) t->setText(on ? "On" : "Off");
    };
    show(Sound, UserPrefs::isSound);
    show(Music, UserPrefs::isMusic);
}

void Setting::onEnable() {
    // The labels come from the stored flags, so they are filled in before the manager is looked up
    // and are right even when there is none.
    showState();
    SoundsManager* s = SoundsManager::Instance();
    if (!s) return;
    // The music flag is applied last, so it decides what is heard.
    if (UserPrefs::isSound)
        s->UnMuteSound();
    else
        s->MuteSound();
    if (UserPrefs::isMusic)
        s->UnMuteSound();
    else
        s->MuteSound();
}

// ID must be exactly "Sound" or "Music". Any other text still gets the tap sound, but no flag is
// changed or saved.
void Setting::OnButtonPress(const std::string& ID) {
    SoundsManager* s = SoundsManager::Instance();
    if (s) s->Tap();
    bool* flag = ID == "Sound" ? &UserPrefs::isSound : ID == "Music" ? &UserPrefs::isMusic : nullptr;
    if (!flag) return;
    *flag = !*flag;
    // Saving and relabelling come before the check for a manager, so the choice is kept even when
    // there is nothing to mute.
    UserPrefs::Save();
    showState();
    if (!s) return;
    if (*flag)
        s->UnMuteSound();
    else
        s->MuteSound();
}

void Setting::describe(engine::TypeBuilder<Setting>& b) {
    GW_FIELD(b, Sound);
    GW_FIELD(b, Music);
    b.op("OnButtonPress", &Setting::OnButtonPress);
}

// ---- qualityandcontrolset ----

void qualityandcontrolset::onEnable() {
    SetQuality();
    SetControls();
    SetSoundAndMusic();
    setDifficultyLevel();
}

void qualityandcontrolset::SetQuality() {
    if (!Data) return;
    static const char* names[] = {"Low", "Med", "High"};
    int q = static_cast<int>(Data->_data.quality);
    // This check also guards the names index below. A stored 3, for example, is logged, and both
    // the label and the game's quality keep what they had.
    if (q < 0 || q > 2) {
        runtime().log().warning("Stored quality " + std::to_string(q) +
                                " is not a quality level; it is left as it is");
        return;
    }
    if (LowMedHig) LowMedHig->setText(names[q]);
    if (GameManager::Instance) GameManager::Instance->GameQuality(Data->_data.quality);
}

void qualityandcontrolset::ChangeQuality() {
    if (SoundsManager* s = SoundsManager::Instance()) s->Tap();
    if (!Data) return;
    int q = static_cast<int>(Data->_data.quality);
    // A value outside 0 to 2 is not stepped. SetQuality only logs it, so the stored number
    // survives the tap.
    if (q < 0 || q > 2) return SetQuality();
    // Steps Low, Med, High and round again: 0 gives 1, 1 gives 2, and 2 gives 3 % 3 = 0.
    Data->_data.quality = static_cast<Quality>((q + 1) % 3);
    SetQuality();
}

void qualityandcontrolset::SetControls() {
    if (!Data) return;
    int c = static_cast<int>(Data->_data.controls);
    // Child 0 shows the buttons, child 1 the steering wheel, child 2 the tilt picture.
    int picture;
    // These three have no starting values. Each case that goes on sets all of them, and default
    // returns, so a new case must set all three too.
    engine::MobileInputMode mode;
    const char* name;
    switch (c) {
        case 0:
            picture = 1, mode = engine::MobileInputMode::SteeringWheel, name = "Steering";
            break;
        case 1:
            picture = 0, mode = engine::MobileInputMode::TouchButtons, name = "Buttons";
            break;
        case 2:
            picture = 2, mode = engine::MobileInputMode::Tilt, name = "Gyro";
            break;
        default:
            runtime().log().warning("Stored controls value " + std::to_string(c) +
                                    " is not a control scheme; the controls stay as they are");
            return;
    }
    if (Controls) {
        // Leaves one of the first three children active. For stored value 0 the picture is 1, so
        // child 1 is turned on and children 0 and 2 off; a fourth child would be left alone.
        const auto& kids = Controls->children();
        for (size_t k = 0; k < kids.size() && k < 3; ++k)
            kids[k]->object().setActive(static_cast<int>(k) == picture);
    }
    if (auto* in = runtime().system<engine::Input>()) in->vehicleSettings().mobileInputMode = mode;
    runtime().log().info(std::string("Current Controls ") + name);
}

void qualityandcontrolset::changeContorls() {
    if (SoundsManager* s = SoundsManager::Instance()) s->Tap();
    if (!Data) return;
    // The cycle is Steering, Gyro, Buttons, then Steering again. It goes by enumerator name, so it
    // does not depend on their numeric order.
    switch (Data->_data.controls) {
        case GameControls::Steering:
            Data->_data.controls = GameControls::Gyro;
            break;
        case GameControls::Gyro:
            Data->_data.controls = GameControls::Buttons;
            break;
        case GameControls::Buttons:
            Data->_data.controls = GameControls::Steering;
            break;
        default:
            break;  // an unknown stored value stays; SetControls says so
    }
    SetControls();
}

// Maps a stored volume of -60 to 0 onto a slider position of 0 to 1: -60 gives 0, -15 gives 45 /
// 60 = 0.75, and 0 gives 1. Data must be set, which both callers check first.
float qualityandcontrolset::placeSlider() {
    float position = (Data->_data.MusicVolume + 60.0f) / 60.0f;
    if (MusicSlider) MusicSlider->setValueWithoutNotify(position);
    return position;
}

void qualityandcontrolset::start() {
    // On the first opening the slider wakes after this panel is enabled and takes its content value.
    if (Data) placeSlider();
}

void qualityandcontrolset::SetSoundAndMusic() {
    if (!Data) return;
    // The logged number is the slider position, not the stored volume: a stored -30 is logged as
    // 0.5. The call also places the slider, so it is needed even if the log line goes.
    runtime().log().info("Music voulume" + engine::formatGeneral(placeSlider()));
}

void qualityandcontrolset::setDifficultyLevel() {
    if (!Data || !difficultyLevel) return;
    switch (Data->_data.difficultyLevel) {
        case DifficultyLevel::Hard:
            difficultyLevel->setText("Hard");
            break;
        case DifficultyLevel::Easy:
            difficultyLevel->setText("Easy");
            break;
        // Any other stored value leaves the label with the text it already had.
        default:
            break;
    }
}

void qualityandcontrolset::ChangeDifficulty() {
    if (!Data) return;
    // Swaps Hard and Easy. Any other value stays as stored, and the call below then leaves the
    // label alone as well.
    switch (Data->_data.difficultyLevel) {
        case DifficultyLevel::Hard:
            Data->_data.difficultyLevel = DifficultyLevel::Easy;
            break;
        case DifficultyLevel::Easy:
            Data->_data.difficultyLevel = DifficultyLevel::Hard;
            break;
        default:
            break;
    }
    setDifficultyLevel();
}

void qualityandcontrolset::describe(engine::TypeBuilder<qualityandcontrolset>& b) {
    GW_FIELD(b, LowMedHig);
    GW_FIELD(b, Controls);
    GW_FIELD(b, MusicSlider);
    GW_FIELD(b, difficultyLevel);
    GW_FIELD(b, Data);
    // The quoted names are registered separately from the methods, so renaming a method does not
    // change the name it is registered under.
    b.op("SetQuality", &qualityandcontrolset::SetQuality);
    b.op("SetControls", &qualityandcontrolset::SetControls);
    b.op("SetSoundAndMusic", &qualityandcontrolset::SetSoundAndMusic);
    b.op("setDifficultyLevel", &qualityandcontrolset::setDifficultyLevel);
    b.op("ChangeQuality", &qualityandcontrolset::ChangeQuality);
    b.op("changeContorls", &qualityandcontrolset::changeContorls);
    b.op("ChangeDifficulty", &qualityandcontrolset::ChangeDifficulty);
}

// ---- UIController ----

void UIController::start() {
    // Adding zero keeps the pad's own sensitivity and only writes the label, so the panel opens
    // with the current figures.
    SetXSensitivity(0);
    SetYSensitivity(0);
}

// The argument is a step, not the new setting: at 1.5, a call with 0.25 gives 1.75 and the label
// "Sensitivity X:1.75". A negative step lowers it.
void UIController::SetXSensitivity(float value) {
    if (!_touchPad) return;
    _touchPad->horizontalSensitivity += value;
    if (XText) XText->setText(fmt::format("Sensitivity X:{:.2f}", _touchPad->horizontalSensitivity));
}

void UIController::SetYSensitivity(float value) {
    if (!_touchPad) return;
    _touchPad->verticalSensitivity += value;
    if (YText) YText->setText(fmt::format("Sensitivity Y:{:.2f}", _touchPad->verticalSensitivity));
}

void UIController::describe(engine::TypeBuilder<UIController>& b) {
    GW_FIELD(b, XText);
    GW_FIELD(b, YText);
    GW_FIELD(b, _touchPad);
    b.op("SetXSensitivity", &UIController::SetXSensitivity);
    b.op("SetYSensitivity", &UIController::SetYSensitivity);
}
