#pragma once
// PCM sound data held as interleaved float samples in -1..1, mono or stereo, at the clip's own rate
// (sources resample to the output rate when they play).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
  public:
    AudioClip() = default;
    // `samples` interleaved, channels 1 or 2; any positive rate (44100 and 48000 are what we ship).
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    static AudioClip fromInt16(std::string name, int sampleRate, int channels, std::span<const int16_t> pcm);

    const std::string& name() const { return name_; }
    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    // Sample frames (one sample per channel each).
    int64_t frames() const { return frames_; }
    double length() const { return rate_ > 0 ? static_cast<double>(frames_) / rate_ : 0.0; }
    const std::vector<float>& samples() const { return samples_; }
    // Channel `ch` of frame `f` (a mono clip answers its one channel for both).
    float sample(int64_t f, int ch) const {
        return samples_[static_cast<size_t>(f * channels_ + (channels_ == 2 ? ch : 0))];
    }
    bool empty() const { return frames_ == 0; }

  private:
    std::string name_;
    int rate_ = 0;
    int channels_ = 1;
    int64_t frames_ = 0;
    std::vector<float> samples_;
};

// Reads a RIFF/WAVE file: 16-bit integer or 32-bit float PCM, mono or stereo. On failure returns null
// and sets `why`.
std::shared_ptr<const AudioClip> loadWav(const std::string& path, std::string name, std::string& why);
std::shared_ptr<const AudioClip> decodeWav(std::span<const uint8_t> bytes, std::string name,
                                           std::string& why);

}  // namespace engine
