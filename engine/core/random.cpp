#include "engine/core/random.hpp"

#include <utility>

namespace engine {

namespace {

uint64_t splitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::reseed(uint64_t seed) {
    // SplitMix64 never yields four zero words in a row, so the state is never the all-zero trap.
    for (uint64_t& w : s_) w = splitMix64(seed);
}

uint64_t Random::next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::intInclusive(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;  // 1 .. 2^32
    // Reject the low 2^64 mod span outputs so every residue is equally likely.
    const uint64_t threshold = (0 - span) % span;
    uint64_t x;
    do {
        x = next();
    } while (x < threshold);
    return static_cast<int>(lo + static_cast<int64_t>(x % span));
}

int Random::intExclusive(int lo, int hi) {
    if (hi <= lo) return lo;
    return intInclusive(lo, hi - 1);
}

float Random::value01() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 makes 1 reachable.
    return static_cast<float>(next() >> 40) / 16777215.0f;
}

float Random::range(float lo, float hi) {
    if (lo > hi) std::swap(lo, hi);
    float v = lo + (hi - lo) * value01();
    return v > hi ? hi : v;  // rounding may step one ulp past hi
}

}  // namespace engine
