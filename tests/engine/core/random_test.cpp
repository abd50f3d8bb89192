/*
 * Checks the seeded generator on three levels: the raw 64-bit sequence, the integer ranges built
 * on it, and the float ranges. Each generator gets a fixed seed, so even the statistical checks
 * give the same result on each run. Results depend on how many values were drawn before, so adding
 * a draw in the middle of a test changes what follows.
 */
#include "engine/core/random.hpp"

#include <algorithm>
#include <climits>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// Takes the generator by reference, so a second call carries on where the first stopped.
std::vector<uint64_t> draws(Random& r, int n) {
    std::vector<uint64_t> v;
    for (int i = 0; i < n; ++i) v.push_back(r.next());
    return v;
}

TEST(Random, SequenceIsFixedBySeed) {
    // Pinned outputs: replays and seeded runs depend on these never changing across platforms.
    Random one(1);
    EXPECT_EQ(draws(one, 3),
              (std::vector<uint64_t>{0xb3f2af6d0fc710c5ULL, 0x853b559647364ceaULL, 0x92f89756082a4514ULL}));
    Random dice(7);
    std::vector<int> rolls;
    // Pins the mapping from raw draws to a range too: a new mapping would change these rolls even
    // with the raw sequence intact.
    for (int i = 0; i < 8; ++i) rolls.push_back(dice.intInclusive(1, 6));
    EXPECT_EQ(rolls, (std::vector<int>{1, 3, 1, 5, 3, 6, 5, 5}));

    Random a(42), b(42), c(43);
    EXPECT_EQ(draws(a, 100), draws(b, 100));
    Random d(42);
    EXPECT_NE(draws(d, 100), draws(c, 100));
    // a is 100 draws into its sequence here, so reseeding has to discard that state completely.
    a.reseed(42);
    Random fresh(42);
    EXPECT_EQ(draws(a, 10), draws(fresh, 10));
    Random zero(0);  // a zero seed still yields a live generator
    EXPECT_NE(zero.next(), zero.next());
}

TEST(Random, IntInclusiveCoversRangeExactly) {
    struct Case {
        int lo, hi, wantMin, wantMax;
    };
    // The last row passes its bounds in reverse, and they are expected to be swapped.
    const Case cases[] = {
        {0, 1, 0, 1}, {1, 6, 1, 6}, {-5, -2, -5, -2}, {7, 7, 7, 7}, {-3, 3, -3, 3}, {10, 4, 4, 10},
    };
    Random r(123);
    for (const Case& c : cases) {
        int lo = INT_MAX, hi = INT_MIN;
        for (int i = 0; i < 2000; ++i) {
            int v = r.intInclusive(c.lo, c.hi);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_EQ(lo, c.wantMin) << c.lo << ".." << c.hi;
        EXPECT_EQ(hi, c.wantMax) << c.lo << ".." << c.hi;
    }
    // The full int range must not overflow the span arithmetic.
    bool negative = false, positive = false;
    // This range holds 2^32 values, one more than a 32-bit unsigned span can count.
    for (int i = 0; i < 200; ++i) {
        int v = r.intInclusive(INT_MIN, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, IntInclusiveIsEvenlySpread) {
    Random r(9);
    int counts[10] = {};
    for (int i = 0; i < 10000; ++i) ++counts[r.intInclusive(0, 9)];
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(counts[k], 1000, 150) << k;  // about 5 standard deviations
}

TEST(Random, IntExclusiveLeavesOutTheTop) {
    Random r(5);
    bool seen[3] = {};
    for (int i = 0; i < 1000; ++i) {
        int v = r.intExclusive(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen[v] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // An empty or reversed range gives back the lower bound argument, unlike intInclusive, which
    // swaps.
    EXPECT_EQ(r.intExclusive(5, 5), 5);
    EXPECT_EQ(r.intExclusive(5, 2), 5);
    EXPECT_EQ(r.intExclusive(-4, -3), -4);
}

TEST(Random, FloatsStayInRangeWithCentredMean) {
    Random r(77);
    double sum01 = 0, sumRange = 0;
    constexpr int kN = 20000;
    for (int i = 0; i < kN; ++i) {
        float u = r.value01();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        sum01 += u;
        float v = r.range(3.0f, -2.0f);  // either order
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
        sumRange += v;
    }
    // The mean of 20000 uniform draws strays by about 0.002, so this margin is near ten standard
    // deviations; the second is scaled for a range five wide.
    EXPECT_NEAR(sum01 / kN, 0.5, 0.02);
    EXPECT_NEAR(sumRange / kN, 0.5, 0.1);
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
}

}  // namespace
}  // namespace engine
