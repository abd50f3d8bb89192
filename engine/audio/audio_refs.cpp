/*
 * Reads audio references from JSON and resolves them at run time. The codecs store only names; a
 * clip is fetched from the library on the first resolve and then kept in the reference, while the
 * mixer is looked up through the runtime on each call.
 */
#include "engine/audio/audio_refs.hpp"

#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/clip_library.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

const AudioClip* AudioClipRef::resolve(ClipLibrary* library) {
    // A clip already held wins over the name, and no library is needed then. While the clip stays
    // null, each call asks the library again.
    if (!clip && !name.empty() && library) clip = library->get(name);
    return clip.get();
}

AudioMixer* AudioMixerRef::get(Runtime& rt) const {
    if (name.empty()) return nullptr;
    // The name only marks the reference as set: any non-empty name gives the same mixer.
    auto* sys = rt.system<AudioSystem>();
    return sys ? &sys->mixer() : nullptr;
}

namespace {

struct ClipRefCodec : FieldCodec {
    std::string describe() const override { return "audio clip name"; }
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits&) const override {
        auto& r = *static_cast<AudioClipRef*>(f);
        if (j.is_null()) {
            // Replacing the whole reference also drops a cached clip, which resolve would
            // otherwise keep returning.
            r = AudioClipRef();
            return true;
        }
        if (!j.is_string()) return ctx.fail(ptr, "expected an audio clip name or null");
        auto name = j.get<std::string>();
        if (!isShippedClip(name)) {
            std::string known;
            for (auto n : kClipNames) known += (known.empty() ? "" : ", ") + std::string(n);
            return ctx.fail(ptr, "unknown audio clip '" + name + "' (known: " + known + ")");
        }
        r = AudioClipRef(std::move(name));
        return true;
    }
};

struct MixerRefCodec : FieldCodec {
    std::string describe() const override { return "audio mixer name"; }
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits&) const override {
        auto& r = *static_cast<AudioMixerRef*>(f);
        if (j.is_null()) {
            r.name.clear();
            return true;
        }
        if (!j.is_string() || j.get<std::string>().empty())
            return ctx.fail(ptr, "expected an audio mixer name or null");
        r.name = j.get<std::string>();
        return true;
    }
};

}  // namespace

const FieldCodec& CodecFor<AudioClipRef>::get() {
    // The static is built on the first call and lives until the program exits, so callers may keep
    // the reference.
    static const ClipRefCodec c;
    return c;
}

const FieldCodec& CodecFor<AudioMixerRef>::get() {
    static const MixerRefCodec c;
    return c;
}

}  // namespace engine
