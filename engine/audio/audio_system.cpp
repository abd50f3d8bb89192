#include "engine/audio/audio_system.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

AudioSystem::AudioSystem(Runtime& rt, AudioOptions o) : rt_(rt), clips_(findClipsDir(o.clipsDir), &rt.log()) {
    if (o.backend == AudioOptions::Backend::Sdl) {
        std::string why, chatter;
        output_ = openSdlOutput(o.sampleRate, o.latencyFrames, why, &chatter);
        for (size_t at = 0; at < chatter.size();) {
            size_t end = chatter.find('\n', at);
            if (end == std::string::npos) end = chatter.size();
            if (end > at) rt.log().debug("audio: " + chatter.substr(at, end - at));
            at = end + 1;
        }
        if (!output_) rt.log().debugf("audio: no SDL output ({}); using the null backend", why);
    }
    if (!output_) output_ = makeNullOutput(o.sampleRate);
    rt.log().debugf("audio: {} output at {} Hz, clips from {}", output_->name(), output_->sampleRate(),
                    clips_.dir());
    sources_.reserve(256);
    // Every shipped clip is read now, so a sound's first play mid-level reads no file.
    clips_.preload();
    scratch_.resize(2 * kChunkFrames);
}

AudioSystem::~AudioSystem() {
    // Close the device before the sources it reads from can go.
    output_.reset();
    for (auto* s : sources_) s->system_ = nullptr;
}

void AudioSystem::attach(AudioSource& s) {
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
    const int rate = output_->sampleRate();
    for (auto* s : sources_) {
        int g = AudioMixer::findGroup(s->outputGroup);
        s->render(out, frames, rate, mixer_.groupGain(g < 0 ? AudioMixer::Master : g));
    }
}

void AudioSystem::mix(float* out, int frames) {
    std::fill(out, out + 2 * static_cast<ptrdiff_t>(frames), 0.0f);
    renderSources(out, frames);
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioSystem::audio(Runtime&, float unscaledDt) {
    int wanted = output_->framesWanted(unscaledDt);
    const bool samples = output_->takesSamples();
    while (wanted > 0) {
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
