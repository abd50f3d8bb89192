/*
 * Checks the WAV decoder and the ring buffer that queues audio frames. The decoder tests build
 * file images byte by byte with a small writer, then compare the decoded samples or the reason
 * given for a refusal. The ring test moves numbered stereo frames through a small buffer to show
 * their order across the wrap and the partial counts returned when it is full or empty.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_ring.hpp"

namespace {

// A WAV image: `format` 1 (PCM) / 3 (float) / 0xFFFE (extensible), raw sample bytes.
std::vector<uint8_t> wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data,
                         bool withData = true) {
    std::vector<uint8_t> b;
    // Copies exactly four characters, so every tag must have that length; "fmt " needs its
    // trailing space.
    auto put = [&](const char* s) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(s[k]));
    };
    // WAV numbers are little-endian, so the lowest byte goes first whatever the host's byte order.
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    const bool ext = format == 0xFFFE;
    put("RIFF");
    // The overall size is left at 0, so images that decode successfully show that the decoder
    // doesn't depend on it.
    u32(0);
    put("WAVE");
    put("LIST");  // an unrelated chunk to skip
    u32(3);
    // The chunk declares 3 bytes; the fourth is the padding RIFF requires after an odd length. A
    // reader that skipped only 3 would miss the "fmt " tag by one byte.
    for (int x : {1, 2, 3, 0}) b.push_back(static_cast<uint8_t>(x));
    put("fmt ");
    u32(ext ? 40 : 16);
    u16(static_cast<uint16_t>(format));
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    if (ext) {
        // The extension holds 22 bytes: 2 for valid bits, 4 for the channel mask and 16 for the
        // sub-format, whose first two bytes carry the format code. With its own 2-byte size field,
        // that makes 16 + 2 + 22 = 40.
        u16(22);
        u16(static_cast<uint16_t>(bits));
        u32(3);
        u16(3);  // float sub-format
        for (int k = 0; k < 14; ++k) b.push_back(0);
    }
    if (withData) {
        put("data");
        u32(static_cast<uint32_t>(data.size()));
        for (uint8_t x : data) b.push_back(x);
    }
    return b;
}

// Copies the floats in host byte order, which matches the file format on little-endian machines.
std::vector<uint8_t> floats(std::initializer_list<float> v) {
    std::vector<uint8_t> out(v.size() * 4);
    std::memcpy(out.data(), std::data(v), out.size());
    return out;
}

TEST(Wav, DecodesSupportedFormats) {
    std::string why;
    // 16-bit mono: 0x4000 = 0.5, 0x8000 = -1.
    auto c = engine::decodeWav(wav(1, 1, 44100, 16, {0x00, 0x40, 0x00, 0x80, 0x00, 0x00}), "m", why);
    ASSERT_TRUE(c) << why;
    EXPECT_EQ(c->frames(), 3);
    EXPECT_EQ(c->sampleRate(), 44100);
    // Asking a mono clip for channel 1 returns its single channel.
    EXPECT_EQ(c->sample(0, 1), 0.5f);
    EXPECT_EQ(c->sample(1, 0), -1.0f);
    EXPECT_NEAR(c->length(), 3.0 / 44100, 1e-12);

    for (int format : {3, 0xFFFE}) {
        auto f = engine::decodeWav(wav(format, 2, 48000, 32, floats({0.25f, -0.75f, 1.0f, 0.0f})), "s", why);
        ASSERT_TRUE(f) << why;
        EXPECT_EQ(f->channels(), 2);
        EXPECT_EQ(f->frames(), 2);
        EXPECT_EQ(f->sample(0, 1), -0.75f);
        EXPECT_EQ(f->sample(1, 0), 1.0f);
    }
}

TEST(Wav, RejectsWhatItCannotPlay) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF/WAVE"},
        {wav(1, 1, 44100, 8, {1, 2}), "unsupported sample format"},
        {wav(1, 3, 44100, 16, {0, 0, 0, 0, 0, 0}), "channel count 3"},
        {wav(1, 1, 1000, 16, {0, 0}), "sample rate"},
        {wav(1, 1, 44100, 16, {}, false), "no data chunk"},
    };
    for (auto& c : cases) {
        std::string why;
        EXPECT_FALSE(engine::decodeWav(c.bytes, "x", why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(AudioRing, WrapsAroundAndRefusesOverfill) {
    engine::AudioRing ring(4);
    float in[12], out[12];
    for (int i = 0; i < 12; ++i) in[i] = static_cast<float>(i);
    // Sizes are in stereo frames, so 3 frames take 6 floats, and the capacity of 4 holds 8.
    EXPECT_EQ(ring.write(in, 3), 3u);
    EXPECT_EQ(ring.read(out, 2), 2u);
    EXPECT_EQ(out[3], 3.0f);
    EXPECT_EQ(ring.write(in + 6, 6), 3u);  // one frame queued, room for three
    EXPECT_EQ(ring.size(), 4u);
    EXPECT_EQ(ring.read(out, 6), 4u);
    // Frame 2 (4, 5) was still queued from the first write; frames 3 to 5 (6 to 11) follow it
    // across the wrap.
    const float want[] = {4, 5, 6, 7, 8, 9, 10, 11};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], want[i]) << i;
    EXPECT_EQ(ring.read(out, 1), 0u);
}

}  // namespace
