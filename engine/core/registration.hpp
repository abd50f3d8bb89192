/*
 * Turns a described member into a field entry and reads JSON into component references, lists and
 * arrays. A builder's field() pairs a codec, picked by the member's type, with an accessor that
 * finds the member in an owner passed as void*. inherit() copies a registered base's entries into
 * the derived type. The read() templates call the element type's codec for each entry and stop at
 * the first failure, so a failed read can leave earlier entries already written.
 */
#pragma once
// Include this (not just registry.hpp) in the file that registers a folder's types: it carries the
// field-reading templates, which pull in the JSON library.
#include <nlohmann/json.hpp>

#include "engine/core/registry.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

template <class T>
template <class M, class Owner>
TypeBuilder<T>& TypeBuilder<T>::field(std::string name, M Owner::*member) {
    static_assert(std::is_base_of_v<Owner, T>);
    // For components the void* must hold a Component*, so the accessor casts back to exactly that
    // before stepping down to T; going straight to T would give a wrong address wherever Component
    // is not at T's start.
    info_.fields.push_back(
        {std::move(name),
         &CodecFor<M>::get(),
         [member](void* p) -> void* { return &(static_cast<T*>(static_cast<Component*>(p))->*member); },
         {}});
    last_ = info_.fields.size() - 1;
    return *this;
}

template <class R>
template <class M, class Owner>
RecordBuilder<R>& RecordBuilder<R>::field(std::string name, M Owner::*member) {
    info_.fields.push_back({std::move(name),
                            &CodecFor<M>::get(),
                            [member](void* p) -> void* { return &(static_cast<R*>(p)->*member); },
                            {}});
    last_ = info_.fields.size() - 1;
    return *this;
}

template <class T>
template <class Base>
TypeBuilder<T>& TypeBuilder<T>::inherit() {
    static_assert(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>, "inherit from a base class");
    const TypeInfo* b = reg_.find(std::type_index(typeid(Base)));
    if (!b)
        throw RegistryError("component type '" + info_.name + "' (" + cppTypeName(typeid(T)) +
                            ") inherits from " + cppTypeName(typeid(Base)) +
                            ", which is not registered; register the base type first");
    // Base entries go in front, so they come first in order and win a lookup by name. They are
    // copies: whatever the base registers later does not reach T.
    info_.fields.insert(info_.fields.begin(), b->fields.begin(), b->fields.end());
    info_.ops.insert(info_.ops.begin(), b->ops.begin(), b->ops.end());
    // The insert shifted the indexes, so a following range() or maxCount() throws rather than
    // bounding the wrong field.
    last_ = kNoField;
    return *this;
}

template <class T>
bool ComponentRefCodec<T>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                                const FieldLimits&) const {
    auto* field = static_cast<Ref<T>*>(f);
    std::string comp;
    if (j.is_object() && j.contains("component")) {
        if (!j["component"].is_string()) return ctx.fail(ptr + "/component", "expected a type name");
        comp = j["component"].get<std::string>();
        if (!ctx.registry().find(comp)) return ctx.fail(ptr + "/component", "unknown type '" + comp + "'");
    }
    // The callback holds field and reg as raw pointers, so both must outlive it.
    const Registry* reg = &ctx.registry();
    return codecs::readRef(j, ctx, ptr, [field, comp, reg](SceneObject& target, std::string& why) {
        Component* c = codecs::pickComponent(
            target, comp, *reg, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; }, why);
        if (!c) return false;
        auto* t = dynamic_cast<T*>(c);
        if (!t) {
            why = "component '" + comp + "' is not of the field's type";
            return false;
        }
        *field = Ref<T>(t);
        return true;
    });
}

template <class E>
bool ListCodec<E>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                        const FieldLimits& limits) const {
    if (!j.is_array()) return ctx.fail(ptr, "expected " + describe());
    if (j.size() > limits.maxCount)
        return ctx.fail(ptr, "a list of " + std::to_string(j.size()) + " entries; this field holds at most " +
                                 std::to_string(limits.maxCount));
    auto& v = *static_cast<std::vector<E>*>(f);
    // Clearing first makes each entry start from its default, and sizing once keeps &v[i] stable
    // for codecs that hold on to it.
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i)
        if (!CodecFor<E>::get().read(j[i], &v[i], ctx, ptr + "/" + std::to_string(i), limits)) return false;
    return true;
}

template <class E, size_t N>
bool ArrayCodec<E, N>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                            const FieldLimits& limits) const {
    if (!j.is_array() || j.size() > N) return ctx.fail(ptr, "expected " + describe());
    auto& v = *static_cast<std::array<E, N>*>(f);
    // A shorter list is accepted: two entries for N = 4 leave v[2] and v[3] as they were.
    for (size_t i = 0; i < j.size(); ++i)
        if (!CodecFor<E>::get().read(j[i], &v[i], ctx, ptr + "/" + std::to_string(i), limits)) return false;
    return true;
}

}  // namespace engine
