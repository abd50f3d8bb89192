/*
 * Plays mixed stereo through an SDL audio device, with a ring between the two threads: the main
 * thread asks framesWanted and writes, while SDL's audio thread reads in callback. open sets the
 * rate and creates the ring, so it must succeed before the other calls; openSdlOutput hands out an
 * output only then. Text printed to stderr during the opening is collected and passed to the
 * caller.
 */
#include <SDL2/SDL.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/audio/audio_output.hpp"
#include "engine/audio/audio_ring.hpp"

namespace engine {

namespace {

class SdlOutput : public AudioOutput {
  public:
    // Closing the device ends the callbacks before the ring they read is destroyed with the
    // members. The two checks let this clean up after an open that failed halfway.
    ~SdlOutput() override {
        if (device_) SDL_CloseAudioDevice(device_);
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open(int rate, int latencyFrames, std::string& why) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
            return false;
        }
        initialised_ = true;
        SDL_AudioSpec want{}, have{};
        want.freq = rate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        // The device period in frames, about 10.7 ms at 48 kHz.
        want.samples = 512;
        want.callback = &SdlOutput::callback;
        want.userdata = this;
        // The frequency alone may differ from the request; SDL converts the rest, so the callback
        // can count on stereo floats.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (!device_) {
            why = SDL_GetError();
            return false;
        }
        rate_ = have.freq;
        // Aim a little past what one device period takes, so a late frame does not starve the callback.
        target_ = std::max(latencyFrames, 2 * static_cast<int>(have.samples));
        // The device starts paused, so the ring exists before the first callback. A latency of
        // 2048 with periods of 512 gives a target of 2048 and a ring of 4096, more than
        // framesWanted ever asks for.
        ring_ = std::make_unique<AudioRing>(static_cast<size_t>(target_) * 2);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    const char* name() const override { return "sdl"; }
    int sampleRate() const override { return rate_; }
    int framesWanted(double) override {
        // The callback may read more right after this, so the count can be slightly high; the next
        // call makes up the difference. With 1500 queued and a target of 2048, 548 are wanted.
        const int queued = static_cast<int>(ring_->size());
        return queued < target_ ? target_ - queued : 0;
    }
    bool takesSamples() const override { return true; }
    void write(const float* stereo, int frames) override {
        ring_->write(stereo, static_cast<size_t>(frames));
    }

  private:
    static void callback(void* self, Uint8* stream, int len) {
        auto* out = reinterpret_cast<float*>(stream);
        // SDL gives the length in bytes, and a stereo frame takes 8: 4096 bytes are 512 frames.
        const size_t frames = static_cast<size_t>(len) / (2 * sizeof(float));
        size_t got = static_cast<SdlOutput*>(self)->ring_->read(out, frames);
        // An underrun plays silence rather than stale samples.
        if (got < frames) std::memset(out + 2 * got, 0, (frames - got) * 2 * sizeof(float));
    }

    SDL_AudioDeviceID device_ = 0;
    bool initialised_ = false;
    int rate_ = 0;
    int target_ = 0;
    std::unique_ptr<AudioRing> ring_;
};

// Sound libraries print to stderr while they look for a device (ALSA does so on every machine without a
// sound card). Holds stderr in a temporary file for its lifetime and hands over what was written.
class StderrCapture {
  public:
    // Flushing first sends text already buffered to the real stderr. If the temporary file or
    // either descriptor call fails, saved_ ends at -1 and stderr stays where it was.
    StderrCapture() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = file_ ? dup(STDERR_FILENO) : -1;
        if (saved_ >= 0 && dup2(fileno(file_), STDERR_FILENO) < 0) {
            close(saved_);
            saved_ = -1;
        }
    }
    ~StderrCapture() { finish(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Puts stderr back before reading the file. Both members are reset, so the destructor's second
    // call finds nothing to do.
    std::string finish() {
        std::string text;
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
            std::rewind(file_);
            char buf[4096];
            size_t n;
            // Stops collecting once 65536 bytes are held, which bounds what a noisy library can
            // add to the log.
            while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0 && text.size() < 65536)
                text.append(buf, n);
        }
        if (file_) std::fclose(file_);
        file_ = nullptr;
        return text;
    }

  private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<AudioOutput> openSdlOutput(int sampleRate, int latencyFrames, std::string& why,
                                           std::string* chatter) {
    StderrCapture capture;
    auto out = std::make_unique<SdlOutput>();
    // A failed output is destroyed here, while stderr is still captured, so messages from its
    // shutdown are collected as well.
    if (!out->open(sampleRate, latencyFrames, why)) out.reset();
    std::string text = capture.finish();
    if (chatter) *chatter = std::move(text);
    return out;
}

}  // namespace engine
