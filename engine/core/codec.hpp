#pragma once
// Field codecs: how an editor-set field of a given C++ type is read from content JSON and how its
// references are re-pointed when an object tree is cloned. Other engine folders add codecs for their own
// resource types by specialising CodecFor<T>.
#include <array>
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

class FieldCodec {
  public:
    virtual ~FieldCodec() = default;
    virtual std::string describe() const = 0;
    virtual bool read(const Json& j, void* field, LoadContext& ctx, const std::string& ptr) const = 0;
    virtual void remap(void* /*field*/, const CloneMap& /*map*/) const {}
};

// A resource path to a template (assets/templates/<path>.json), checked when content loads.
struct TemplatePath {
    std::string path;
    bool empty() const { return path.empty(); }
};

namespace codecs {
bool readBool(const Json& j, bool& out);
bool readInt(const Json& j, long long& out);
bool readNumber(const Json& j, double& out);
bool readFloats(const Json& j, float* out, int n);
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
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr) const override;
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
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr) const override;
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
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr) const override;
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
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr) const override;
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
