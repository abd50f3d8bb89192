#pragma once
// Where mixed sound goes. The null output takes nothing and asks for exactly as many frames as real time
// passed; the SDL output keeps its ring filled to the latency target.
#include <memory>
#include <string>

namespace engine {

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual const char* name() const = 0;
    virtual int sampleRate() const = 0;
    // Frames to mix now, `dt` seconds of real time after the previous call.
    virtual int framesWanted(double dt) = 0;
    // False when samples are not wanted at all: the mixer then only advances its sources.
    virtual bool takesSamples() const = 0;
    virtual void write(const float* /*stereo*/, int /*frames*/) {}
};

std::unique_ptr<AudioOutput> makeNullOutput(int sampleRate);
// Opens the default device at about `sampleRate` (the device may choose another), buffering
// `latencyFrames` ahead. Null with `why` set when there is no device or SDL audio fails. What the sound
// libraries print meanwhile is kept off the console and handed back in `chatter` when given.
std::unique_ptr<AudioOutput> openSdlOutput(int sampleRate, int latencyFrames, std::string& why,
                                           std::string* chatter = nullptr);

}  // namespace engine
