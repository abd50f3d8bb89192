#pragma once
// Plays clips into a mixer group. One main voice (Play/Stop/Pause, loops when `loop` is set) and up to
// kMaxOneShots overlapping one-shot voices that each play to their end. Pitch resamples: pitch 2 plays a
// clip in half its length. Positions advance in real (unscaled) time by what the AudioSystem mixes, muted
// or not; disabling the source or deactivating its object stops everything.
#include <array>
#include <memory>
#include <string>

#include "engine/audio/audio_refs.hpp"
#include "engine/core/component.hpp"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
  public:
    static void describe(TypeBuilder<AudioSource>& b);
    static constexpr int kMaxOneShots = 8;

    // ---- editor-set ----
    AudioClipRef clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // 0..3; 0 holds the position
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;             // plays each time the source becomes active and enabled
    std::string outputGroup = "Master";  // a mixer group name (audio_mixer.hpp)

    AudioSource() = default;
    // A clone takes the settings, not the playback.
    AudioSource(const AudioSource& o);

    // Starts `clip` from the beginning (restarts it when already playing).
    void Play();
    // Stops the main voice and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Overlaps with whatever plays; uses this source's volume, pitch, mute and group. When every slot is
    // busy the one-shot that has played longest gives way.
    void PlayOneShot(AudioClipRef c, float volumeScale = 1.0f);
    void PlayOneShotNamed(const std::string& clipName) { PlayOneShot(AudioClipRef(clipName)); }

    // The main voice plays (not paused) or any one-shot does.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    int activeOneShots() const;
    // Seconds into the main voice's clip; 0 when stopped.
    double time() const;
    void setTime(double seconds);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class AudioSystem;
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double pos = 0;  // in frames of the clip
        float scale = 1;
        bool active = false;
        uint64_t order = 0;
    };
    ClipLibrary* library() const;
    // Advances every voice by `frames` output frames, adding into `out` (stereo) unless it is null.
    void render(float* out, int frames, int outRate, float groupGain);
    static void renderVoice(Voice& v, bool loop, float gain, double step, float* out, int frames);

    AudioSystem* system_ = nullptr;
    Voice main_;
    std::array<Voice, kMaxOneShots> oneShots_{};
    uint64_t nextOrder_ = 1;
    bool paused_ = false;
    bool warnedGroup_ = false;
};

}  // namespace engine
