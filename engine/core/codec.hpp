#pragma once
// Field codecs: how an editor-set field of a given C++ type is read from content JSON and how its
// references are re-pointed when an object tree is cloned. Other engine folders add codecs for their own
// resource types by specialising CodecFor<T>.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/event_list.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class Registry;
template <class T>
class TypeBuilder;
template <class R>
class RecordBuilder;
class SceneObject;
class Component;
class Transform;
using Json = nlohmann::json;

// Where a field is being read: gives the registry, reports errors, defers references.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    virtual const Registry& registry() const = 0;
    // Records the error (the first one wins) and returns false, so codecs can `return ctx.fail(...)`.
    virtual bool fail(const std::string& pointer, std::string reason) = 0;
    using Assign = std::function<bool(SceneObject& target, std::string& why)>;
    // A reference {"ref": path} to resolve once the tree of the file that wrote it is built.
    virtual void deferRef(const std::string& pointer, std::string path, Assign assign) = 0;
    virtual bool templateExists(std::string_view resourcePath) const = 0;
    // Content names a file that is only built later: a template a component instantiates
    // (`kind` "template") or a material a renderer draws with ("material"). A check of everything the
    // content reaches follows these names; loading itself ignores them.
    virtual void namesResource(std::string_view /*kind*/, const std::string& /*path*/,
                               const std::string& /*pointer*/) {}
};

// Object and component mapping from an original tree to its clone.
struct CloneMap {
    const Registry* registry = nullptr;
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const Component*, Component*> components;
    SceneObject* object(SceneObject* o) const;
    Component* component(Component* c) const;
};

// What a field accepts beyond its kind: the range every number in it lies in (each component of a
// vector, each entry of a list) and how many entries its lists hold. Set where the field is registered,
//     GW_FIELD(b, segments).range(3, 256);
//     GW_FIELD(b, layers).maxCount(8);
// and kept at the defaults otherwise: numbers within +-1e6 (far past any length, mass, force, time or
// pixel size real content uses) and lists of at most 4096 entries. NaN and infinities never pass.
struct FieldLimits {
    static constexpr double kDefaultMagnitude = 1e6;
    static constexpr size_t kDefaultMaxCount = 4096;
    double min = -kDefaultMagnitude;
    double max = kDefaultMagnitude;
    size_t maxCount = kDefaultMaxCount;
    bool admits(double v) const { return v >= min && v <= max; }  // false for NaN
};

class FieldCodec {
  public:
    virtual ~FieldCodec() = default;
    virtual std::string describe() const = 0;
    // Reads the field from `j`; false after ctx.fail when it is of the wrong kind or out of `limits`.
    virtual bool read(const Json& j, void* field, LoadContext& ctx, const std::string& ptr,
                      const FieldLimits& limits) const = 0;
    virtual void remap(void* /*field*/, const CloneMap& /*map*/) const {}
    // Whether the field holds numbers, so that a range applies to it, and whether it is a list whose
    // length is bounded.
    virtual bool numeric() const { return false; }
    virtual bool list() const { return false; }
};

// A resource path to a template (assets/templates/<path>.json), checked when content loads.
struct TemplatePath {
    std::string path;
    bool empty() const { return path.empty(); }
};

namespace codecs {
bool readBool(const Json& j, bool& out);
// A whole number (an integer, or a float without a fraction) that fits a long long.
bool readInt(const Json& j, long long& out);
bool readNumber(const Json& j, double& out);
// Fails with the value, its pointer and the range when `v` is outside `b` (or not a number at all).
bool checkLimits(double v, const FieldLimits& b, LoadContext& ctx, const std::string& ptr);
// A list of exactly n numbers, each inside `b`; on a list of another shape it fails with `expected`.
bool readFloats(const Json& j, float* out, int n, const FieldLimits& b, LoadContext& ctx,
                const std::string& ptr, const std::string& expected);
// Reads {"ref": "path"} (or null) and defers the assignment.
bool readRef(const Json& j, LoadContext& ctx, const std::string& ptr, LoadContext::Assign assign);
// Finds a component on `target` by registered name (or the first that `match` accepts when empty).
Component* pickComponent(SceneObject& target, const std::string& name, const Registry& reg,
                         const std::function<bool(Component*)>& match, std::string& why);
const FieldCodec& enumCodec(std::type_index t, int size);
const FieldCodec& recordCodec(std::type_index t);

template <class T>
struct Simple : FieldCodec {
    std::string describe() const override;
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits& limits) const override;
    bool numeric() const override {
        return !std::is_same_v<T, bool> && !std::is_same_v<T, std::string> &&
               !std::is_same_v<T, TemplatePath>;
    }
};
}  // namespace codecs

// Primary template: a plain record registered with Registry::record, or an enumeration.
template <class M>
struct CodecFor {
    static const FieldCodec& get() {
        if constexpr (std::is_enum_v<M>) {
            return codecs::enumCodec(typeid(M), sizeof(M));
        } else {
            static_assert(std::is_class_v<M>, "no codec for this field type");
            return codecs::recordCodec(typeid(M));
        }
    }
};

#define GW_SIMPLE_CODEC(T)                    \
    template <>                               \
    struct CodecFor<T> {                      \
        static const FieldCodec& get() {      \
            static const codecs::Simple<T> c; \
            return c;                         \
        }                                     \
    };
GW_SIMPLE_CODEC(bool)
GW_SIMPLE_CODEC(int)
GW_SIMPLE_CODEC(float)
GW_SIMPLE_CODEC(double)
GW_SIMPLE_CODEC(std::string)
GW_SIMPLE_CODEC(Vec2)
GW_SIMPLE_CODEC(Vec3)
GW_SIMPLE_CODEC(Vec4)
GW_SIMPLE_CODEC(Quat)
GW_SIMPLE_CODEC(Color)
GW_SIMPLE_CODEC(TemplatePath)
#undef GW_SIMPLE_CODEC

template <>
struct CodecFor<EventList> {
    static const FieldCodec& get();
};
template <>
struct CodecFor<Ref<SceneObject>> {
    static const FieldCodec& get();
};
template <>
struct CodecFor<Ref<Transform>> {
    static const FieldCodec& get();
};

// References to components: {"ref": "path"} picks the first component of the field's type on that
// object; {"ref": "path", "component": "Name"} picks by registered name.
template <class T>
struct ComponentRefCodec : FieldCodec {
    std::string describe() const override { return "component reference"; }
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits& limits) const override;
    void remap(void* f, const CloneMap& m) const override {
        auto& r = *static_cast<Ref<T>*>(f);
        if (auto* c = r.get())
            if (auto* n = m.component(c)) r = Ref<T>(dynamic_cast<T*>(n));
    }
};

template <class T>
requires std::is_base_of_v<Component, T>
struct CodecFor<Ref<T>> {
    static const FieldCodec& get() {
        static const ComponentRefCodec<T> c;
        return c;
    }
};

template <class E>
struct ListCodec : FieldCodec {
    std::string describe() const override { return "list of " + CodecFor<E>::get().describe(); }
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits& limits) const override;
    bool numeric() const override { return CodecFor<E>::get().numeric(); }
    bool list() const override { return true; }
    void remap(void* f, const CloneMap& m) const override {
        for (auto& e : *static_cast<std::vector<E>*>(f)) CodecFor<E>::get().remap(&e, m);
    }
};
template <class E>
struct CodecFor<std::vector<E>> {
    static const FieldCodec& get() {
        static const ListCodec<E> c;
        return c;
    }
};

template <class E, size_t N>
struct ArrayCodec : FieldCodec {
    std::string describe() const override {
        return "list of " + std::to_string(N) + " " + CodecFor<E>::get().describe();
    }
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits& limits) const override;
    bool numeric() const override { return CodecFor<E>::get().numeric(); }
    void remap(void* f, const CloneMap& m) const override {
        for (auto& e : *static_cast<std::array<E, N>*>(f)) CodecFor<E>::get().remap(&e, m);
    }
};
template <class E, size_t N>
struct CodecFor<std::array<E, N>> {
    static const FieldCodec& get() {
        static const ArrayCodec<E, N> c;
        return c;
    }
};

}  // namespace engine
