#pragma once
// Owns the mixer, the clip library and the output, and advances every enabled AudioSource in the audio
// phase at the end of each frame, by real (unscaled) time.
//
// Mixing runs on the main thread in audio(): with the SDL output it renders just enough frames to keep
// the device's ring at the latency target (positions run that far ahead of what is heard); with the null
// output it advances every source by exactly the frames real time covers, without summing samples.
// Steady-state frames allocate nothing: the scratch buffer and source list are reserved up front.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_output.hpp"
#include "engine/audio/clip_library.hpp"
#include "engine/core/system.hpp"

namespace engine {

class AudioSource;

struct AudioOptions {
    enum class Backend { Null, Sdl };
    // Sdl falls back to Null (with a debug log line) when no device opens.
    Backend backend = Backend::Null;
    // Folder of the generated clips; empty: findClipsDir().
    std::string clipsDir;
    int sampleRate = 48000;
    // Frames kept queued ahead of the device (about 43 ms at 48 kHz).
    int latencyFrames = 2048;
    // Open the SDL device in the second frame's audio phase, after the first frame is shown, instead of at
    // once: looking for a device can take a tenth of a second, which the first picture should not wait for.
    // The sources play from the start; until then the null output keeps their time.
    bool openAfterFirstFrame = false;
};

class AudioSystem : public System {
  public:
    static constexpr int kChunkFrames = 4096;

    explicit AudioSystem(Runtime& rt, AudioOptions options = {});
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioMixer& mixer() { return mixer_; }
    ClipLibrary& clips() { return clips_; }
    // "null" or "sdl".
    const char* backendName() const { return output_->name(); }
    int sampleRate() const { return output_->sampleRate(); }
    size_t sourceCount() const { return sources_.size(); }

    // Renders `frames` stereo frames of every source into `out` (overwritten, clamped to -1..1) and
    // advances them by as much; for the output, and for tests that check what is heard.
    void mix(float* out, int frames);

    void audio(Runtime&, float unscaledDt) override;
    void componentDestroyed(Component& c) override;

    // Called by AudioSource when it becomes active and enabled, and when it stops being so.
    void attach(AudioSource& s);
    void detach(AudioSource& s);

  private:
    void renderSources(float* out, int frames);
    // The SDL output in place of the null one, or the null one kept (with a debug line) when none opens.
    void openSdl();

    Runtime& rt_;
    AudioMixer mixer_;
    ClipLibrary clips_;
    std::unique_ptr<AudioOutput> output_;
    std::vector<AudioSource*> sources_;
    std::vector<float> scratch_;
    AudioOptions options_;
    int framesBeforeOpen_ = -1;  // frames left before the deferred SDL open; -1: none pending
};

}  // namespace engine
