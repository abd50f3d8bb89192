/*
 * Plays clips by stepping a fractional position through their samples and adding the result to a
 * shared stereo buffer. Enabling a source attaches it to the AudioSystem, which then calls render
 * for each chunk; Play and PlayOneShot only set up voices that the next render picks up. Each
 * voice shares ownership of its clip, and an active voice has one set, which render relies on
 * without checking.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

// The voices, system_ and the paused state keep their defaults, so a clone is silent and
// unattached until its own onEnable runs.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      mute(o.mute),
      playOnAwake(o.playOnAwake),
      outputGroup(o.outputGroup) {}

ClipLibrary* AudioSource::library() const { return system_ ? &system_->clips() : nullptr; }

void AudioSource::Play() {
    const AudioClip* c = clip.resolve(library());
    if (!c) {
        if (system_) runtime().log().debugf("AudioSource on '{}': Play with no clip", name());
        return;
    }
    // The voice takes its own share, so assigning another `clip` later does not disturb what is
    // playing.
    main_.clip = clip.clip;
    main_.pos = 0;
    main_.active = true;
    paused_ = false;
    if (!warnedGroup_ && AudioMixer::findGroup(outputGroup) < 0) {
        warnedGroup_ = true;
        runtime().log().warningf("AudioSource on '{}': unknown mixer group '{}', playing to Master", name(),
                                 outputGroup);
    }
}

void AudioSource::Stop() {
    main_.active = false;
    main_.pos = 0;
    paused_ = false;
    for (auto& v : oneShots_) v.active = false;
}

void AudioSource::Pause() {
    // Only an active main voice can be paused; one-shots play on regardless.
    if (main_.active) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(AudioClipRef c, float volumeScale) {
    if (!c.resolve(library())) return;
    Voice* slot = nullptr;
    for (auto& v : oneShots_)
        if (!v.active) {
            slot = &v;
            break;
        }
    // `order` grows with each start, so the smallest value marks the voice started first.
    if (!slot)
        slot = &*std::min_element(oneShots_.begin(), oneShots_.end(),
                                  [](const Voice& a, const Voice& b) { return a.order < b.order; });
    slot->clip = std::move(c.clip);
    slot->pos = 0;
    // A negative scale becomes 0: the voice is silent but still holds its slot until the clip's
    // length has passed.
    slot->scale = std::max(0.0f, volumeScale);
    slot->active = true;
    slot->order = nextOrder_++;
}

bool AudioSource::isPlaying() const { return (main_.active && !paused_) || activeOneShots() > 0; }

int AudioSource::activeOneShots() const {
    int n = 0;
    for (auto& v : oneShots_) n += v.active;
    return n;
}

double AudioSource::time() const {
    if (!main_.active || !main_.clip) return 0.0;
    return main_.pos / main_.clip->sampleRate();
}

void AudioSource::setTime(double seconds) {
    if (!main_.clip) return;
    // Seconds become clip frames: 0.5 s at 44100 Hz is 22050. A position clamped to the very end
    // makes the next render wrap a looping voice or finish a one-off.
    main_.pos =
        std::clamp(seconds * main_.clip->sampleRate(), 0.0, static_cast<double>(main_.clip->frames()));
}

void AudioSource::onEnable() {
    // The system must be set before Play, which needs its library to resolve a clip by name.
    system_ = runtime().system<AudioSystem>();
    if (system_) system_->attach(*this);
    if (playOnAwake) Play();
}

void AudioSource::onDisable() {
    Stop();
    if (system_) system_->detach(*this);
    system_ = nullptr;
}

void AudioSource::onDestroy() {
    // After onDisable system_ is already null, so this does nothing then.
    if (system_) system_->detach(*this);
    system_ = nullptr;
}

void AudioSource::render(float* out, int frames, int outRate, float groupGain) {
    const float gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * groupGain;
    // The step passed on below is clip frames per output frame: a 44100 Hz clip at pitch 1 into
    // 48000 Hz output advances 0.91875 frames each time.
    const double p = std::clamp(static_cast<double>(pitch), 0.0, 3.0);
    if (main_.active && !paused_)
        renderVoice(main_, loop, gain, p * main_.clip->sampleRate() / outRate, out, frames);
    for (auto& v : oneShots_)
        if (v.active) renderVoice(v, false, gain * v.scale, p * v.clip->sampleRate() / outRate, out, frames);
}

// Resamples by linear interpolation between neighbouring frames. The fractional position is saved
// in the voice, so the next chunk continues where this one ended.
void AudioSource::renderVoice(Voice& v, bool loop, float gain, double step, float* out, int frames) {
    const AudioClip& c = *v.clip;
    const int64_t n = c.frames();
    const double len = static_cast<double>(n);
    if (n == 0) {
        v.active = false;
        return;
    }
    double pos = v.pos;
    // With no buffer or no gain the samples are skipped and the position jumps ahead in one go, so
    // a muted voice keeps time.
    if (out && gain > 0.0f) {
        const float* s = c.samples().data();
        const int ch = c.channels();
        for (int i = 0; i < frames; ++i) {
            if (pos >= len) {
                if (!loop) break;
                // fmod keeps the overshoot, so the loop stays in step: position 101.5 in a
                // 100-frame clip becomes 1.5.
                pos = std::fmod(pos, len);
            }
            const int64_t i0 = static_cast<int64_t>(pos);
            const float t = static_cast<float>(pos - static_cast<double>(i0));
            // Past the last frame a loop reads its first frame; a one-off fades to zero.
            const int64_t i1 = i0 + 1 < n ? i0 + 1 : (loop ? 0 : -1);
            // ch - 1 is 0 for mono, so both sides read the same sample, and 1 for stereo.
            const float l0 = s[i0 * ch], r0 = s[i0 * ch + ch - 1];
            const float l1 = i1 >= 0 ? s[i1 * ch] : 0.0f, r1 = i1 >= 0 ? s[i1 * ch + ch - 1] : 0.0f;
            out[2 * i] += gain * (l0 + (l1 - l0) * t);
            out[2 * i + 1] += gain * (r0 + (r1 - r0) * t);
            pos += step;
        }
    } else {
        pos += step * frames;
    }
    // Covers the last step of the loop as well as the jump, which may pass the end several times
    // over.
    if (pos >= len) {
        if (loop)
            pos = std::fmod(pos, len);
        else
            v.active = false;
    }
    v.pos = pos;
}

void AudioSource::describe(TypeBuilder<AudioSource>& b) {
    GW_FIELD(b, clip);
    GW_FIELD(b, volume).range(0, 1);
    GW_FIELD(b, pitch).range(0, 3);
    GW_FIELD(b, loop);
    GW_FIELD(b, mute);
    GW_FIELD(b, playOnAwake);
    GW_FIELD(b, outputGroup);
    b.op("Play", &AudioSource::Play);
    b.op("Stop", &AudioSource::Stop);
    b.op("Pause", &AudioSource::Pause);
    b.op("UnPause", &AudioSource::UnPause);
    // Bound to the variant taking a string, so the operation is called with a clip name.
    b.op("PlayOneShot", &AudioSource::PlayOneShotNamed);
}

}  // namespace engine
