/*
 * Decodes WAV data into float clips. loadWav reads a whole file into memory and passes the bytes
 * to decodeWav, which first walks the chunks noting format and data, then checks what it found,
 * and converts samples last. The AudioClip constructor settles the final frame count. Each failure
 * returns null with a reason in `why`, to which loadWav adds the path when decoding fails.
 */
#include "engine/audio/audio_clip.hpp"

#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)),
      rate_(sampleRate),
      channels_(channels == 2 ? 2 : 1),
      samples_(std::move(samples)) {
    // Integer division drops an incomplete last frame and the resize trims the samples to match: 7
    // stereo samples become 3 frames and 6 samples. Indexing by frame and channel relies on this.
    frames_ = static_cast<int64_t>(samples_.size()) / channels_;
    samples_.resize(static_cast<size_t>(frames_ * channels_));
}

AudioClip AudioClip::fromInt16(std::string name, int sampleRate, int channels, std::span<const int16_t> pcm) {
    std::vector<float> s(pcm.size());
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
    for (size_t i = 0; i < pcm.size(); ++i) s[i] = static_cast<float>(pcm[i]) / 32768.0f;
    return AudioClip(std::move(name), sampleRate, channels, std::move(s));
}

namespace {

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

std::shared_ptr<const AudioClip> decodeWav(std::span<const uint8_t> b, std::string name, std::string& why) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return nullptr;
    }
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t at = 12;
    // Runs only while a full 8-byte chunk header fits, which also keeps `avail` from wrapping
    // below zero. Unknown chunks are skipped, and a repeated chunk replaces the earlier one.
    while (at + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + at;
        size_t size = le32(chunk + 4);
        size_t avail = b.size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // With 16 body bytes present, the reads below, which end at chunk + 23, stay inside
            // the buffer.
            if (size < 16 || size > avail) {
                why = "bad fmt chunk";
                return nullptr;
            }
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = le32(chunk + 12);
            bits = le16(chunk + 22);
            // WAVE_FORMAT_EXTENSIBLE keeps the real format in the first two bytes of its sub-format GUID.
            if (format == 0xFFFE && size >= 26) format = le16(chunk + 32);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size > avail ? avail : size;  // tolerate writers that leave the size unset
        }
        // Chunk bodies are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    // Checked after the walk, so the two chunks may come in either order.
    if (!format) {
        why = "no fmt chunk";
        return nullptr;
    }
    if (!data) {
        why = "no data chunk";
        return nullptr;
    }
    if (channels != 1 && channels != 2) {
        why = "unsupported channel count " + std::to_string(channels);
        return nullptr;
    }
    if (rate < 8000 || rate > 192000) {
        why = "unsupported sample rate " + std::to_string(rate);
        return nullptr;
    }
    std::vector<float> s;
    if (format == 1 && bits == 16) {
        // The division ignores an odd trailing byte.
        s.resize(dataSize / 2);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<float>(static_cast<int16_t>(le16(data + 2 * i))) / 32768.0f;
    } else if (format == 3 && bits == 32) {
        s.resize(dataSize / 4);
        for (size_t i = 0; i < s.size(); ++i) {
            // The bits are copied as they are, so float samples are not clamped to -1..1 here.
            uint32_t u = le32(data + 4 * i);
            std::memcpy(&s[i], &u, 4);
        }
    } else {
        why = "unsupported sample format (" + std::to_string(format) + ", " + std::to_string(bits) +
              " bits); 16-bit PCM or 32-bit float expected";
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), static_cast<int>(rate), channels, std::move(s));
}

std::shared_ptr<const AudioClip> loadWav(const std::string& path, std::string name, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open " + path;
        return nullptr;
    }
    // Read in one piece: the size first, then the bytes.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // A failed tellg gives -1, which becomes an empty buffer that decodeWav rejects as not
    // RIFF/WAVE.
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (!bytes.empty() &&
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        why = "cannot read " + path;
        return nullptr;
    }
    auto clip = decodeWav(bytes, std::move(name), why);
    if (!clip) why = path + ": " + why;
    return clip;
}

}  // namespace engine
