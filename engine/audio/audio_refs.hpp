#pragma once
// Editor-set references to audio resources. In content a clip is written by name ("clip": "coin", or null)
// and a mixer by any name ("MasterVol": "Main", or null); both resolve through the runtime's AudioSystem.
#include <memory>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/codec.hpp"

namespace engine {

class AudioMixer;
class ClipLibrary;
class Runtime;

struct AudioClipRef {
    std::string name;
    // Set when the clip was made in code, or cached the first time the name is resolved.
    std::shared_ptr<const AudioClip> clip;

    AudioClipRef() = default;
    AudioClipRef(std::string clipName) : name(std::move(clipName)) {}
    AudioClipRef(const char* clipName) : name(clipName) {}
    AudioClipRef(std::shared_ptr<const AudioClip> c)
        : name(c ? c->name() : std::string()), clip(std::move(c)) {}

    bool empty() const { return name.empty() && !clip; }
    // The clip, loading it by name from `library` on first use; null when there is none.
    const AudioClip* resolve(ClipLibrary* library);
};

struct AudioMixerRef {
    std::string name;
    bool empty() const { return name.empty(); }
    // The runtime's mixer when the reference is set and an AudioSystem exists; else null.
    AudioMixer* get(Runtime& rt) const;
};

// A clip name must be one the build ships (see clip_library.hpp), so typos fail when content loads.
template <>
struct CodecFor<AudioClipRef> {
    static const FieldCodec& get();
};
template <>
struct CodecFor<AudioMixerRef> {
    static const FieldCodec& get();
};

}  // namespace engine
