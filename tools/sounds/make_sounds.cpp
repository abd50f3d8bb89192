// Synthesises the game's sound clips as 16-bit WAV files: make_sounds OUTDIR.
// Everything is computed from fixed seeds, so two builds write identical files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// xorshift64*: the same numbers on every platform, unlike the standard distributions.
class Noise {
  public:
    explicit Noise(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double next() {  // -1..1
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return static_cast<double>((s_ * 0x2545F4914F6CDD1Dull) >> 11) / 4503599627370496.0 - 1.0;
    }

  private:
    uint64_t s_;
};

// One-pole low-pass; `cutoff` in Hz may change per sample.
struct LowPass {
    double y = 0;
    double operator()(double x, double cutoff) {
        double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
        y += a * (x - y);
        return y;
    }
};

struct Clip {
    int channels = 1;
    std::vector<double> s;  // interleaved
    size_t frames() const { return s.size() / static_cast<size_t>(channels); }
};

Clip mono(double seconds, const std::function<double(double t, size_t i)>& f) {
    Clip c;
    size_t n = static_cast<size_t>(std::lround(seconds * kRate));
    c.s.resize(n);
    for (size_t i = 0; i < n; ++i) c.s[i] = f(static_cast<double>(i) / kRate, i);
    return c;
}

void normalise(Clip& c, double peak) {
    double m = 0;
    for (double v : c.s) m = std::max(m, std::abs(v));
    if (m > 0)
        for (double& v : c.s) v *= peak / m;
}

// Short fades at both ends so one-off sounds start and stop without a click.
void fadeEnds(Clip& c, double seconds) {
    size_t n = std::min(c.frames() / 2, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i)
        for (int ch = 0; ch < c.channels; ++ch) {
            double g = static_cast<double>(i) / static_cast<double>(n);
            c.s[i * c.channels + ch] *= g;
            c.s[(c.frames() - 1 - i) * c.channels + ch] *= g;
        }
}

double env(double t, double attack, double decay) {
    return (t < attack ? t / attack : 1.0) * std::exp(-std::max(0.0, t - attack) / decay);
}

double midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A soft tone: a sine with two quieter harmonics.
double bell(double f, double t) {
    return std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * 2 * f * t) +
           0.1 * std::sin(2 * kPi * 3 * f * t);
}

// A periodic noise of `n` frames, low-passed around the loop twice so its end meets its start.
std::vector<double> loopNoise(size_t n, double cutoff, uint64_t seed) {
    Noise rnd(seed);
    std::vector<double> raw(n), out(n);
    for (auto& v : raw) v = rnd.next();
    LowPass lp;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) out[i] = lp(raw[i], cutoff);
    return out;
}

Clip tap() {
    Noise rnd(1);
    Clip c = mono(0.04, [&](double t, size_t) {
        return (std::sin(2 * kPi * 1900 * t) + 0.4 * rnd.next()) * std::exp(-t / 0.006);
    });
    normalise(c, 0.7);
    fadeEnds(c, 0.001);
    return c;
}

Clip swipe() {
    Noise rnd(2);
    LowPass lo, hi;
    const double len = 0.28;
    Clip c = mono(len, [&](double t, size_t) {
        double u = t / len;
        double cutoff = 600 + 5000 * std::sin(kPi * u);  // the whoosh brightens, then dulls
        double x = rnd.next();
        double band = lo(x, cutoff) - hi(x, cutoff * 0.25);
        return band * std::sin(kPi * u);
    });
    normalise(c, 0.6);
    fadeEnds(c, 0.005);
    return c;
}

Clip coin() {
    // Two rising notes, B5 then E6, each ringing out.
    Clip c = mono(0.6, [&](double t, size_t) {
        double a = t < 0.12 ? bell(midi(83), t) * env(t, 0.003, 0.025) : 0.0;
        double u = t - 0.08;
        double b = u > 0 ? bell(midi(88), u) * env(u, 0.003, 0.18) : 0.0;
        return a + b;
    });
    normalise(c, 0.7);
    fadeEnds(c, 0.003);
    return c;
}

Clip hit() {
    Noise rnd(3);
    LowPass lp;
    Clip c = mono(0.3, [&](double t, size_t) {
        double thump = std::sin(2 * kPi * (70 * t - 60 * t * t)) * env(t, 0.002, 0.07);
        double crack = lp(rnd.next(), 1200) * env(t, 0.001, 0.03);
        return thump + 1.5 * crack;
    });
    normalise(c, 0.8);
    fadeEnds(c, 0.002);
    return c;
}

Clip blast() {
    Noise rnd(4);
    LowPass lp, rumble;
    Clip c = mono(1.8, [&](double t, size_t) {
        double x = rnd.next();
        double cutoff = 200 + 4000 * std::exp(-t / 0.15);  // bright crack falling into a rumble
        double body = lp(x, cutoff) * env(t, 0.004, 0.45);
        double low = rumble(x, 80) * 4.0 * env(t, 0.01, 0.8);
        return body + low + 0.6 * std::sin(2 * kPi * 45 * t) * env(t, 0.005, 0.3);
    });
    normalise(c, 0.85);
    fadeEnds(c, 0.003);
    return c;
}

Clip levelComplete() {
    // C major arpeggio C5 E5 G5 C6, the last note held.
    const double notes[] = {72, 76, 79, 84};
    Clip c = mono(1.6, [&](double t, size_t) {
        double v = 0;
        for (int k = 0; k < 4; ++k) {
            double u = t - 0.14 * k;
            if (u > 0) v += bell(midi(notes[k]), u) * env(u, 0.005, k == 3 ? 0.5 : 0.25);
        }
        return v;
    });
    normalise(c, 0.7);
    fadeEnds(c, 0.01);
    return c;
}

Clip levelFail() {
    // A tone falling an octave, with a slow wobble, fading as it goes.
    const double len = 1.3;
    double phase = 0;
    Clip c = mono(len, [&](double t, size_t) {
        double f = 440 * std::pow(0.5, t / len) * (1 + 0.01 * std::sin(2 * kPi * 5 * t));
        phase += 2 * kPi * f / kRate;
        double tri = (2 / kPi) * std::asin(std::sin(phase));
        return (0.7 * tri + 0.3 * std::sin(phase)) * env(t, 0.02, 0.6);
    });
    normalise(c, 0.6);
    fadeEnds(c, 0.01);
    return c;
}

// A diesel idle: harmonics of 50 Hz pulsed at the 25 Hz firing rate, with a little noise. Two seconds
// hold whole periods of everything, so the loop is seamless.
Clip engineLoop() {
    const double len = 2.0;
    auto noise = loopNoise(static_cast<size_t>(len * kRate), 400, 5);
    Clip c = mono(len, [&](double t, size_t i) {
        double f = 50;
        double v = std::sin(2 * kPi * f * t) + 0.6 * std::sin(2 * kPi * 2 * f * t + 0.5) +
                   0.35 * std::sin(2 * kPi * 3 * f * t + 1.1) + 0.2 * std::sin(2 * kPi * 4 * f * t + 2.0);
        double pulse = 0.75 + 0.25 * std::sin(2 * kPi * 25 * t);
        return v * pulse + 1.2 * noise[i];
    });
    normalise(c, 0.7);
    return c;
}

Clip engineStart() {
    Noise rnd(6);
    LowPass lp;
    double phase = 0;
    const double len = 1.5;
    Clip c = mono(len, [&](double t, size_t) {
        // Starter motor cranking for half a second, then the engine catches and runs up to idle.
        double crank = t < 0.6 ? (0.5 + 0.5 * std::sin(2 * kPi * 9 * t)) * lp(rnd.next(), 900) * 2.5 : 0.0;
        double run = std::clamp((t - 0.45) / 0.3, 0.0, 1.0);
        double f =
            20 + 40 * std::clamp((t - 0.45) / 0.5, 0.0, 1.0) - 10 * std::clamp((t - 0.95) / 0.4, 0.0, 1.0);
        phase += 2 * kPi * f / kRate;
        double eng = std::sin(phase) + 0.6 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase);
        return crank + run * eng;
    });
    normalise(c, 0.7);
    fadeEnds(c, 0.01);
    return c;
}

Clip engineStop() {
    double phase = 0;
    const double len = 1.2;
    Clip c = mono(len, [&](double t, size_t) {
        double f = 50 * std::exp(-t / 0.5) + 8;
        phase += 2 * kPi * f / kRate;
        double eng = std::sin(phase) + 0.6 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase);
        return eng * std::exp(-t / 0.35);
    });
    normalise(c, 0.7);
    fadeEnds(c, 0.01);
    return c;
}

Clip leverClick() {
    Noise rnd(7);
    Clip c = mono(0.05, [&](double t, size_t) {
        return (std::sin(2 * kPi * 2500 * t) + 0.7 * std::sin(2 * kPi * 4100 * t)) * std::exp(-t / 0.008) +
               rnd.next() * std::exp(-t / 0.002);
    });
    normalise(c, 0.6);
    fadeEnds(c, 0.0005);
    return c;
}

// A hydraulic pump whine: 300 Hz with harmonics, a 6 Hz flutter and hiss; one second of whole periods.
Clip leverLoop() {
    const double len = 1.0;
    auto hiss = loopNoise(static_cast<size_t>(len * kRate), 3000, 8);
    Clip c = mono(len, [&](double t, size_t i) {
        double w = std::sin(2 * kPi * 300 * t) + 0.5 * std::sin(2 * kPi * 600 * t) +
                   0.2 * std::sin(2 * kPi * 900 * t);
        return w * (0.8 + 0.2 * std::sin(2 * kPi * 6 * t)) + 0.8 * hiss[i];
    });
    normalise(c, 0.5);
    return c;
}

Clip mud() {
    Noise rnd(9);
    LowPass lp;
    double phase = 0;
    const double len = 0.6;
    Clip c = mono(len, [&](double t, size_t) {
        // A low, wet gulp sliding down with a bubbly flutter.
        double f = 220 * std::exp(-t / 0.25) + 60;
        phase += 2 * kPi * f / kRate;
        double gulp = std::sin(phase) * (0.6 + 0.4 * std::sin(2 * kPi * 18 * t));
        double slosh = lp(rnd.next(), 500) * 3.0;
        return (gulp + slosh) * env(t, 0.02, 0.18);
    });
    normalise(c, 0.7);
    fadeEnds(c, 0.005);
    return c;
}

// A stereo music loop from a chord progression. Each chord swells and fades inside its own bar, so the
// loop joins silently; the right channel is detuned slightly for width.
Clip music(const std::vector<std::vector<double>>& chords, double barSeconds, double pulseHz, uint64_t seed) {
    const double len = barSeconds * static_cast<double>(chords.size());
    const size_t n = static_cast<size_t>(std::lround(len * kRate));
    Noise rnd(seed);
    Clip c;
    c.channels = 2;
    c.s.resize(n * 2);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        size_t bar = std::min(chords.size() - 1, static_cast<size_t>(t / barSeconds));
        double u = t - static_cast<double>(bar) * barSeconds;
        double swell = std::min(1.0, u / 0.25) * std::min(1.0, (barSeconds - u) / 0.4);
        double pulse = pulseHz > 0 ? 0.65 + 0.35 * std::exp(-std::fmod(u, 1.0 / pulseHz) / 0.08) : 1.0;
        double l = 0, r = 0;
        for (double note : chords[bar]) {
            double f = midi(note);
            l += std::sin(2 * kPi * f * t) + 0.25 * std::sin(2 * kPi * 2 * f * t);
            r += std::sin(2 * kPi * f * 1.002 * t) + 0.25 * std::sin(2 * kPi * 2 * f * 1.002 * t);
        }
        double bass = std::sin(2 * kPi * midi(chords[bar][0] - 12) * t);
        double tick = 0;
        if (pulseHz > 0) tick = rnd.next() * std::exp(-std::fmod(u, 0.5 / pulseHz) / 0.01) * 0.3;
        c.s[2 * i] = swell * (pulse * l * 0.3 + 0.5 * bass + tick);
        c.s[2 * i + 1] = swell * (pulse * r * 0.3 + 0.5 * bass + tick);
    }
    normalise(c, 0.6);
    return c;
}

bool writeWav(const std::filesystem::path& path, const Clip& c) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) out.put(static_cast<char>((v >> (8 * k)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(c.s.size() * 2);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(c.channels));
    u32(kRate);
    u32(static_cast<uint32_t>(kRate * c.channels * 2));
    u16(static_cast<uint16_t>(c.channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (double v : c.s) {
        long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        u16(static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds OUTDIR\n");
        return 2;
    }
    std::filesystem::path dir(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    // C major I-V-vi-IV, slow pads; A minor i-VI-III-VII with a beat.
    const std::vector<std::vector<double>> menu = {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}};
    const std::vector<std::vector<double>> game = {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}};

    const std::vector<std::pair<const char*, std::function<Clip()>>> clips = {
        {"tap", tap},
        {"swipe", swipe},
        {"coin", coin},
        {"hit", hit},
        {"blast", blast},
        {"level_complete", levelComplete},
        {"level_fail", levelFail},
        {"engine_loop", engineLoop},
        {"engine_start", engineStart},
        {"engine_stop", engineStop},
        {"lever_click", leverClick},
        {"lever_loop", leverLoop},
        {"mud", mud},
        {"music_menu", [&] { return music(menu, 3.0, 0, 10); }},
        {"music_gameplay", [&] { return music(game, 4.0, 2.0, 11); }},
    };
    for (auto& [name, make] : clips) {
        auto path = dir / (std::string(name) + ".wav");
        if (!writeWav(path, make())) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
