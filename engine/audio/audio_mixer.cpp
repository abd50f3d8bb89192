/*
 * Keeps one decibel level per group and turns it into linear gain on request. Parameter names lead
 * to a group through a small table, and setFloat() stores through setGroupDb(), so both share one
 * clamp. groupGain() multiplies the group's gain by Master's.
 */
#include "engine/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Indexed by AudioMixer::Group, so the names must stay in enumerator order.
constexpr std::array<std::string_view, AudioMixer::GroupCount> kGroupNames = {"Master", "Music", "Sfx", "Car",
                                                                              "Vfx"};
struct Param {
    std::string_view name;
    int group;
};
constexpr std::array<Param, 4> kParams = {{{"MusicVol", AudioMixer::Music},
                                           {"SfxVol", AudioMixer::Sfx},
                                           {"CarVol", AudioMixer::Car},
                                           {"VfxVol", AudioMixer::Vfx}}};

int paramGroup(std::string_view name) {
    for (auto& p : kParams)
        if (p.name == name) return p.group;
    return -1;
}
}  // namespace

float decibelsToGain(float dB) {
    if (dB <= AudioMixer::kSilentDb) return 0.0f;
    // Amplitude, not power: -20 dB gives 0.1 and +20 dB gives 10.
    return std::pow(10.0f, dB / 20.0f);
}

int AudioMixer::findGroup(std::string_view name) {
    for (size_t i = 0; i < kGroupNames.size(); ++i)
        if (kGroupNames[i] == name) return static_cast<int>(i);
    return -1;
}

std::string_view AudioMixer::groupName(int group) {
    return group >= 0 && group < GroupCount ? kGroupNames[static_cast<size_t>(group)] : std::string_view{};
}

bool AudioMixer::setFloat(std::string_view parameter, float dB) {
    int g = paramGroup(parameter);
    if (g < 0 || std::isnan(dB)) return false;
    setGroupDb(g, dB);
    return true;
}

bool AudioMixer::getFloat(std::string_view parameter, float& dB) const {
    int g = paramGroup(parameter);
    if (g < 0) return false;
    dB = db_[static_cast<size_t>(g)];
    return true;
}

void AudioMixer::setGroupDb(int group, float dB) {
    if (group < 0 || group >= GroupCount || std::isnan(dB)) return;
    // NaN is turned away above because clamp would pass it through and the gain would become NaN
    // too.
    db_[static_cast<size_t>(group)] = std::clamp(dB, kSilentDb, kMaxDb);
}

float AudioMixer::groupGain(int group) const {
    // An unknown group index is treated as Master, so it gets Master's gain alone.
    if (group < 0 || group >= GroupCount) group = Master;
    float g = decibelsToGain(db_[Master]);
    // Skipped for Master so that its gain is not squared. With Master and Music both at -20 dB,
    // Music's gain is 0.1 * 0.1 = 0.01.
    if (group != Master) g *= decibelsToGain(db_[static_cast<size_t>(group)]);
    return g;
}

}  // namespace engine
