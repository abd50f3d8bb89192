#pragma once
// The one persistent sound manager: effect one-shots, the four mixer levels, and the music source.
#include <string>

#include "engine/audio/audio_refs.hpp"
#include "engine/audio/audio_source.hpp"
#include "state/data_base.hpp"
#include "state/singelton_base.hpp"

class SoundsManager : public SingeltonBase<SoundsManager> {
  public:
    static void describe(engine::TypeBuilder<SoundsManager>& b);
    engine::AudioClipRef MenuMusic, GameplayMusic, GameplayTenseMusic, CutsceneClip;
    engine::AudioClipRef TapSound, SwipeSound, CoinCollect, HitSound, Blast, LevelComplete, LevelFail;
    engine::Ref<engine::AudioSource> MainMusicSource;
    engine::Ref<engine::AudioSource> EffectSource;
    engine::AudioMixerRef MasterVol;
    DataBase* data = nullptr;

    void start() override;

    void MuteSound();
    void UnMuteSound();
    void Tap();
    void Coin();
    void Hit();
    void Swipe();
    void Level_Complete();
    void Level_Fail();
    // Music: the menu and gameplay loops on the music source, muted by the profile's music switch.
    void MuteMusic();
    void UnMuteMusic();
    void muteMusicExceptEffectSource();
    void PlayMenuBGSound();
    void PlayGamePlaySound();
    void PlaySound(const std::string& sound_name);

  private:
    void dontPlaySound() {}
    void setAll(float db);
    void oneShot(engine::AudioClipRef& clip);
    void playMusic(engine::AudioClipRef& clip);
    engine::Routine unmuteAfterDelay(unsigned mutedAt);

    unsigned mutes_ = 0;  // counts MuteSound calls, so a later mute cancels a pending unmute
};

// Plays the audio source on its own object (bound, for instance, to an intro animation event).
class playintro : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<playintro>& b);
    void PlayMusic();
};
