/*
 * Turns JSON material files into shared Material objects and checks the textures they name. A
 * reference starts as a bare path from its codec; resolve() fills it through load(), which looks
 * in the library's map first and calls readMaterial() on a miss. readMaterial() hands each key to
 * the field codec of its type, with a FileContext keeping the first error. checkMaterial() calls
 * readMaterial() directly, so a check neither uses nor fills the map.
 */
#include "engine/render/material.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"
#include "engine/render/texture_gen.hpp"

namespace engine {

namespace {
// Stores the path only: the material stays null until MaterialLibrary::resolve() is called on the
// reference.
struct MaterialRefCodec : FieldCodec {
    std::string describe() const override { return "material path"; }
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits&) const override {
        auto* r = static_cast<MaterialRef*>(f);
        // Null is a valid value and clears both the path and any material resolved earlier; an
        // empty string is refused below.
        if (j.is_null()) {
            *r = {};
            return true;
        }
        if (!j.is_string() || j.get<std::string>().empty())
            return ctx.fail(ptr, "expected a material path such as \"machines/yellow\"");
        r->path = j.get<std::string>();
        // A material resolved from the old path must go, since resolve() loads only when the
        // pointer is null and would otherwise keep returning it.
        r->material.reset();
        ctx.namesResource("material", r->path, ptr);
        return true;
    }
};

// A throwaway context for reading a material file with the field codecs.
struct FileContext : LoadContext {
    const Registry& reg;
    std::string error;
    explicit FileContext(const Registry& r) : reg(r) {}
    const Registry& registry() const override { return reg; }
    bool fail(const std::string& pointer, std::string reason) override {
        // The first failure wins, so later ones do not overwrite its message.
        if (error.empty()) error = pointer + ": " + reason;
        return false;
    }
    void deferRef(const std::string& pointer, std::string, Assign) override {
        fail(pointer, "a material holds no references");
    }
    bool templateExists(std::string_view) const override { return false; }
};

// An absent key counts as success and leaves `out` at the default that Material gives it.
template <class T>
bool readKey(const Json& j, const char* key, T& out, FileContext& ctx) {
    if (!j.contains(key)) return true;
    return CodecFor<T>::get().read(j[key], &out, ctx, std::string("/") + key, FieldLimits{});
}
}  // namespace

const FieldCodec& CodecFor<MaterialRef>::get() {
    static const MaterialRefCodec c;
    return c;
}

MaterialPtr MaterialLibrary::load(Runtime& rt, const std::string& path) {
    // A stored null is returned too, so a path that failed once is not read or logged again.
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
    if (path == "builtin/glow") {
        // Soft additive glow for effects that name no material.
        auto m = std::make_shared<Material>();
        m->name = path;
        m->mainTexture = kGlowTexture;
        m->transparent = m->additive = m->unlit = true;
        return byPath_[path] = m;
    }
    std::string err;
    MaterialPtr m = readMaterial(rt, path, err);
    if (!m) rt.log().error("material " + err);
    byPath_[path] = m;
    return m;
}

MaterialPtr readMaterial(Runtime& rt, const std::string& path, std::string& error) {
    std::string file = "materials/" + path + ".json";
    AssetError err;
    auto j = rt.assets().json(file, err);
    MaterialPtr m;
    if (!j) {
        error = err.str();
    } else if (!j->is_object()) {
        error = file + ": expected an object";
    } else {
        // Without this list a misspelt key would pass unnoticed, because readKey() treats a
        // missing key as success.
        static const char* known[] = {"color",    "mainTexture",  "textureOffset", "textureScale", "emission",
                                      "gradient", "horizonColor", "transparent",   "additive",     "unlit"};
        FileContext ctx(rt.registry());
        for (auto& [k, v] : j->items())
            if (std::find(std::begin(known), std::end(known), k) == std::end(known))
                ctx.fail("/" + k, "unknown key");
        m = std::make_shared<Material>();
        m->name = path;
        // The chain stops at the first key that fails, and reads none if an unknown key was found.
        bool ok = ctx.error.empty() && readKey(*j, "color", m->color, ctx) &&
                  readKey(*j, "mainTexture", m->mainTexture, ctx) &&
                  readKey(*j, "textureOffset", m->textureOffset, ctx) &&
                  readKey(*j, "textureScale", m->textureScale, ctx) &&
                  readKey(*j, "emission", m->emission, ctx) && readKey(*j, "gradient", m->gradient, ctx) &&
                  readKey(*j, "horizonColor", m->horizonColor, ctx) &&
                  readKey(*j, "transparent", m->transparent, ctx) &&
                  readKey(*j, "additive", m->additive, ctx) && readKey(*j, "unlit", m->unlit, ctx);
        if (!ok) {
            error = file + ": " + ctx.error;
            // Drops the half-filled material, so a non-null result means every key present was
            // read.
            m.reset();
        }
    }
    return m;
}

bool textureAvailable(Runtime& rt, const std::string& texturePath) {
    return texturePath.empty() || texturePath == kGlowTexture || rt.assets().exists(texturePath) ||
           !generatedTextureName(texturePath).empty();
}

bool checkMaterial(Runtime& rt, const std::string& path, std::string& err) {
    MaterialPtr m = readMaterial(rt, path, err);
    if (!m) return false;
    if (textureAvailable(rt, m->mainTexture)) return true;
    err = "materials/" + path + ".json: /mainTexture: \"" + m->mainTexture +
          "\" is neither a file under the assets folder nor a generated texture";
    return false;
}

MaterialPtr MaterialLibrary::resolve(Runtime& rt, MaterialRef& ref) {
    // After a failed load this calls load() again each time, but gets the stored null back without
    // another file read.
    if (!ref.material && !ref.path.empty()) ref.material = load(rt, ref.path);
    return ref.material;
}

const MaterialPtr& MaterialLibrary::defaultMaterial() {
    if (!default_) {
        default_ = std::make_shared<Material>();
        default_->name = "Default";
        default_->color = {0.8f, 0.8f, 0.8f, 1};
    }
    return default_;
}

}  // namespace engine
