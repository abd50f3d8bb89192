/*
 * Plays effect clips and looping music through two audio sources, and sets loudness through named
 * parameters on one mixer. Muting lowers mixer levels, while the music switch uses the music
 * source's own mute flag, so the two work independently. A level result mutes the mixer, plays its
 * clips and starts a delayed unmute, which a later mute cancels through the shared mutes_ counter.
 */
#include "audio_env/sounds_manager.hpp"

#include "engine/audio/audio_mixer.hpp"
#include "engine/core/registration.hpp"
#include "state/user_prefs.hpp"

namespace {
constexpr float kMutedDb = -60.0f;
}

// Gives all four mixer parameters the same level in decibels; without a mixer it does nothing.
void SoundsManager::setAll(float db) {
    engine::AudioMixer* m = MasterVol.get(runtime());
    if (!m) return;
    m->setFloat("SfxVol", db);
    m->setFloat("MusicVol", db);
    m->setFloat("CarVol", db);
    m->setFloat("VfxVol", db);
}

void SoundsManager::start() {
    if (data) setAll(data->_data.MusicVolume);
}

void SoundsManager::MuteSound() {
    // Counted before the mixer check, so a pending unmute is cancelled even when no mixer is
    // found.
    ++mutes_;
    engine::AudioMixer* m = MasterVol.get(runtime());
    if (!m) return;
    // SfxVol keeps its level here, unlike in setAll and UnMuteSound.
    m->setFloat("MusicVol", kMutedDb);
    m->setFloat("CarVol", kMutedDb);
    m->setFloat("VfxVol", kMutedDb);
}

void SoundsManager::UnMuteSound() {
    engine::AudioMixer* m = MasterVol.get(runtime());
    if (!m || !data) return;
    // One stored level, MusicVolume, is restored to all four parameters.
    float db = data->_data.MusicVolume;
    m->setFloat("MusicVol", db);
    m->setFloat("SfxVol", db);
    m->setFloat("CarVol", db);
    m->setFloat("VfxVol", db);
}

void SoundsManager::oneShot(engine::AudioClipRef& clip) {
    if (EffectSource && !clip.empty()) EffectSource->PlayOneShot(clip);
}

void SoundsManager::Tap() { oneShot(TapSound); }
void SoundsManager::Coin() { oneShot(CoinCollect); }
void SoundsManager::Hit() { oneShot(HitSound); }

void SoundsManager::Swipe() {
    runtime().log().info("swipe");
    oneShot(SwipeSound);
}

// Takes the mutes_ value left by the caller's own mute. If that was 5 and another mute makes it 6
// within the two seconds, the values differ and the later mute stays in force.
engine::Routine SoundsManager::unmuteAfterDelay(unsigned mutedAt) {
    co_await engine::seconds(2.0);
    // Sound switched off meanwhile, or muted again since (a load, another result): stay quiet.
    if (!UserPrefs::isSound || mutes_ != mutedAt) co_return;
    UnMuteSound();
}

void SoundsManager::Level_Complete() {
    // Must come before startRoutine below, which passes the count this call has just raised; the
    // old count would never match and the sound would stay muted.
    MuteSound();
    oneShot(Blast);
    oneShot(LevelComplete);
    startRoutine(unmuteAfterDelay(mutes_));
}

void SoundsManager::Level_Fail() {
    MuteSound();
    oneShot(LevelFail);
    startRoutine(unmuteAfterDelay(mutes_));
}

void SoundsManager::playMusic(engine::AudioClipRef& clip) {
    if (!MainMusicSource || clip.empty()) return;
    engine::AudioSource& s = *MainMusicSource;
    // Set before the early return, so asking for the clip already playing still applies the
    // current music switch.
    s.mute = !UserPrefs::isMusic;
    // Clips are compared by name; a stopped source starts again even with the same clip.
    if (s.isPlaying() && s.clip.name == clip.name) return;  // already on: don't restart it
    s.clip = clip;
    s.loop = true;
    s.Play();
}

void SoundsManager::MuteMusic() {
    if (MainMusicSource) MainMusicSource->mute = true;
}

void SoundsManager::UnMuteMusic() {
    if (MainMusicSource) MainMusicSource->mute = false;
}

void SoundsManager::muteMusicExceptEffectSource() { MuteMusic(); }
void SoundsManager::PlayMenuBGSound() { playMusic(MenuMusic); }
void SoundsManager::PlayGamePlaySound() { playMusic(GameplayMusic); }
void SoundsManager::PlaySound(const std::string&) { dontPlaySound(); }

void playintro::PlayMusic() {
    if (auto* s = getComponent<engine::AudioSource>()) s->Play();
}

void SoundsManager::describe(engine::TypeBuilder<SoundsManager>& b) {
    GW_FIELD(b, MenuMusic);
    GW_FIELD(b, GameplayMusic);
    GW_FIELD(b, GameplayTenseMusic);
    GW_FIELD(b, CutsceneClip);
    GW_FIELD(b, TapSound);
    GW_FIELD(b, SwipeSound);
    GW_FIELD(b, CoinCollect);
    GW_FIELD(b, HitSound);
    GW_FIELD(b, Blast);
    GW_FIELD(b, LevelComplete);
    GW_FIELD(b, LevelFail);
    GW_FIELD(b, MainMusicSource);
    GW_FIELD(b, EffectSource);
    GW_FIELD(b, MasterVol);
    GW_FIELD(b, data);
    b.op("MuteSound", &SoundsManager::MuteSound);
    b.op("UnMuteSound", &SoundsManager::UnMuteSound);
    b.op("Tap", &SoundsManager::Tap);
    b.op("Coin", &SoundsManager::Coin);
    b.op("Hit", &SoundsManager::Hit);
    b.op("Swipe", &SoundsManager::Swipe);
    b.op("Level_Complete", &SoundsManager::Level_Complete);
    b.op("Level_Fail", &SoundsManager::Level_Fail);
    b.op("MuteMusic", &SoundsManager::MuteMusic);
    b.op("UnMuteMusic", &SoundsManager::UnMuteMusic);
    b.op("muteMusicExceptEffectSource", &SoundsManager::muteMusicExceptEffectSource);
    b.op("PlayMenuBGSound", &SoundsManager::PlayMenuBGSound);
    b.op("PlayGamePlaySound", &SoundsManager::PlayGamePlaySound);
    b.op("PlaySound", &SoundsManager::PlaySound);
}

void playintro::describe(engine::TypeBuilder<playintro>& b) { b.op("PlayMusic", &playintro::PlayMusic); }
