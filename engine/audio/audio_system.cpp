/*
 * Drives audio once a frame: audio() asks the output how many frames it wants, then renders the
 * attached sources in chunks, either mixing into the scratch buffer and writing it out or only
 * moving positions on. The constructor installs an output before anything else uses it, and
 * openSdl may later swap in another. Sources are held as plain pointers, so they detach when
 * disabled or destroyed.
 */
#include "engine/audio/audio_system.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

// clips_ is declared before options_, so the folder is read from `o` before `o` is moved from.
AudioSystem::AudioSystem(Runtime& rt, AudioOptions o)
    : rt_(rt), clips_(findClipsDir(o.clipsDir), &rt.log()), options_(std::move(o)) {
    const bool sdl = options_.backend == AudioOptions::Backend::Sdl;
    if (sdl && !options_.openAfterFirstFrame) openSdl();
    // Fills in when SDL was not asked for, failed to open or is deferred; the other methods use
    // output_ without a null check.
    if (!output_) output_ = makeNullOutput(options_.sampleRate);
    if (sdl && options_.openAfterFirstFrame) framesBeforeOpen_ = 1;
    rt.log().debugf("audio: {} output at {} Hz, clips from {}", output_->name(), output_->sampleRate(),
                    clips_.dir());
    sources_.reserve(256);
    // Every shipped clip is read now, so a sound's first play mid-level reads no file.
    clips_.preload();
    scratch_.resize(2 * kChunkFrames);
}

void AudioSystem::openSdl() {
    std::string why, chatter;
    auto out = openSdlOutput(options_.sampleRate, options_.latencyFrames, why, &chatter);
    // Logs the captured text line by line, skipping blank lines and accepting a last line without
    // a newline.
    for (size_t at = 0; at < chatter.size();) {
        size_t end = chatter.find('\n', at);
        if (end == std::string::npos) end = chatter.size();
        if (end > at) rt_.log().debug("audio: " + chatter.substr(at, end - at));
        at = end + 1;
    }
    if (!out) {
        rt_.log().debugf("audio: no SDL output ({}); using the null backend", why);
        return;
    }
    output_ = std::move(out);
}

AudioSystem::~AudioSystem() {
    // Close the device before the sources it reads from can go.
    output_.reset();
    // A source that outlives the system must not call detach on it later.
    for (auto* s : sources_) s->system_ = nullptr;
}

void AudioSystem::attach(AudioSource& s) {
    // A source listed twice would be rendered twice per chunk, at double speed.
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
}

void AudioSystem::detach(AudioSource& s) {
    auto it = std::find(sources_.begin(), sources_.end(), &s);
    if (it != sources_.end()) sources_.erase(it);
}

void AudioSystem::componentDestroyed(Component& c) {
    if (auto* s = dynamic_cast<AudioSource*>(&c)) {
        detach(*s);
        s->system_ = nullptr;
    }
}

void AudioSystem::renderSources(float* out, int frames) {
    // Read on each call, because a swapped-in output may run at another rate.
    const int rate = output_->sampleRate();
    for (auto* s : sources_) {
        int g = AudioMixer::findGroup(s->outputGroup);
        s->render(out, frames, rate, mixer_.groupGain(g < 0 ? AudioMixer::Master : g));
    }
}

void AudioSystem::mix(float* out, int frames) {
    // Sources add to the buffer, so it has to start at zero.
    std::fill(out, out + 2 * static_cast<ptrdiff_t>(frames), 0.0f);
    renderSources(out, frames);
    // Clamping follows the full sum: two sources at 0.7 reach 1.4 and come out as 1.0.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioSystem::audio(Runtime&, float unscaledDt) {
    // A deferred open starts at 1: the first call lowers it to 0, and the second finds 0, opens
    // the device and leaves -1, which disables this branch.
    if (framesBeforeOpen_ >= 0 && framesBeforeOpen_-- == 0) {
        openSdl();
        rt_.log().debugf("audio: {} output at {} Hz after the first frame", output_->name(),
                         output_->sampleRate());
    }
    int wanted = output_->framesWanted(unscaledDt);
    const bool samples = output_->takesSamples();
    while (wanted > 0) {
        // The scratch buffer holds one chunk, so 10000 frames go out as 4096, 4096 and 1808.
        const int n = std::min(wanted, kChunkFrames);
        if (samples) {
            mix(scratch_.data(), n);
            output_->write(scratch_.data(), n);
        } else {
            renderSources(nullptr, n);
        }
        wanted -= n;
    }
}

}  // namespace engine
