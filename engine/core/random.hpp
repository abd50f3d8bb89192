#pragma once
// Seeded random numbers that give the same sequence for a seed on every platform and compiler:
// xoshiro256** seeded through SplitMix64, with our own unbiased mappings (no std:: distributions,
// whose output differs between standard libraries).
#include <cstdint>

namespace engine {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);

    // Uniform over [lo, hi], both ends included; the bounds are swapped if lo > hi.
    int intInclusive(int lo, int hi);
    // Uniform over [lo, hi); lo when hi <= lo.
    int intExclusive(int lo, int hi);
    // Uniform over [0, 1], both ends included.
    float value01();
    // Uniform between lo and hi, both included (either order).
    float range(float lo, float hi);
    // The raw 64-bit output.
    uint64_t next();

  private:
    uint64_t s_[4];
};

}  // namespace engine
