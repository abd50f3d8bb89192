/*
 * Converts elapsed time into whole frames without a device, and declines samples so that sources
 * advance without being mixed.
 */
#include <cmath>

#include "engine/audio/audio_output.hpp"

namespace engine {

namespace {

class NullOutput : public AudioOutput {
  public:
    explicit NullOutput(int rate) : rate_(rate) {}
    const char* name() const override { return "null"; }
    int sampleRate() const override { return rate_; }
    int framesWanted(double dt) override {
        // The fraction carries over, so positions track real time exactly over many frames.
        carry_ += dt > 0 ? dt * rate_ : 0.0;
        // At 4.8 frames per call the results run 4, 5, 5. The small addend rescues a sum that
        // rounding left just below a whole number, which can make the remainder slightly negative.
        double whole = std::floor(carry_ + 1e-9);
        carry_ -= whole;
        if (carry_ < 0) carry_ = 0;
        return static_cast<int>(whole);
    }
    bool takesSamples() const override { return false; }

  private:
    int rate_;
    double carry_ = 0;
};

}  // namespace

std::unique_ptr<AudioOutput> makeNullOutput(int sampleRate) {
    return std::make_unique<NullOutput>(sampleRate);
}

}  // namespace engine
