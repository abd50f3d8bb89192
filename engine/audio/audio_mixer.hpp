#pragma once
// Mixer groups and their exposed decibel parameters. Every group but "Master" feeds "Master"; a source's
// gain is its volume times the gain of its group times the gain of "Master".
//
//   group   parameter
//   Master  (none)
//   Music   "MusicVol"
//   Sfx     "SfxVol"
//   Car     "CarVol"
//   Vfx     "VfxVol"
//
// Parameters are decibels clamped to -80..+20, 0 by default; -80 dB is silence.
#include <array>
#include <string_view>

namespace engine {

// 10^(dB/20); 0 at or below -80 dB.
float decibelsToGain(float dB);

class AudioMixer {
  public:
    enum Group : int { Master, Music, Sfx, Car, Vfx, GroupCount };
    static constexpr float kSilentDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    // Group index by name, or -1.
    static int findGroup(std::string_view name);
    static std::string_view groupName(int group);

    // False (and no change) for a name that is not an exposed parameter.
    bool setFloat(std::string_view parameter, float dB);
    bool getFloat(std::string_view parameter, float& dB) const;

    // The group's own attenuation in dB (Master has no parameter but can be set here).
    void setGroupDb(int group, float dB);
    float groupDb(int group) const { return db_[static_cast<size_t>(group)]; }
    // Linear gain of a group including Master.
    float groupGain(int group) const;

  private:
    std::array<float, GroupCount> db_{};
};

}  // namespace engine
