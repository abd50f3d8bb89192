#pragma once
// The registry of component types: their names, editor-set fields and bindable operations, plus the plain
// records and enumerations those fields use. Each folder registers its types explicitly at boot through
// its registerComponents(Registry&); nothing registers itself from a static initialiser.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/value.hpp"

namespace engine {

class FieldCodec;
class LoadContext;

// One editor-set field. `access` maps the owner (Component* for component types, the record itself for
// records, passed as void*) to the field's storage.
struct FieldInfo {
    std::string name;
    const FieldCodec* codec = nullptr;
    std::function<void*(void*)> access;
};

// One bindable operation. Overloads share a name and differ in argument kind.
struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Value&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    uint8_t callbacks = 0;
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;  // empty if not copyable
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n, ArgKind arg) const;
    const OpInfo* anyOp(std::string_view n) const;
};

struct RecordInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<FieldInfo> fields;
    const FieldInfo* field(std::string_view n) const;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    const int* find(std::string_view n) const;
};

namespace detail {
template <class A>
struct ArgOf;
template <>
struct ArgOf<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool get(const Value& v) { return std::get<bool>(v); }
};
template <>
struct ArgOf<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int get(const Value& v) { return std::get<int>(v); }
};
template <>
struct ArgOf<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float get(const Value& v) { return std::get<float>(v); }
};
template <>
struct ArgOf<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static const std::string& get(const Value& v) { return std::get<std::string>(v); }
};
template <>
struct ArgOf<std::string_view> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string_view get(const Value& v) { return std::get<std::string>(v); }
};
template <>
struct ArgOf<SceneObject*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static SceneObject* get(const Value& v) { return std::get<Ref<SceneObject>>(v).get(); }
};
template <>
struct ArgOf<Ref<SceneObject>> {
    static constexpr ArgKind kind = ArgKind::Object;
    static Ref<SceneObject> get(const Value& v) { return std::get<Ref<SceneObject>>(v); }
};
template <class E>
requires std::is_enum_v<E>
struct ArgOf<E> {
    static constexpr ArgKind kind = ArgKind::Int;
    static E get(const Value& v) { return static_cast<E>(std::get<int>(v)); }
};
}  // namespace detail

class Registry;

template <class T>
class TypeBuilder {
  public:
    TypeBuilder(Registry& r, TypeInfo& t) : reg_(r), info_(t) {}

    template <class M, class Owner>
    TypeBuilder& field(std::string name, M Owner::*member);

    template <class R, class Owner>
    TypeBuilder& op(std::string name, R (Owner::*fn)()) {
        info_.ops.push_back({std::move(name), ArgKind::None,
                             [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class R, class Owner, class A>
    TypeBuilder& op(std::string name, R (Owner::*fn)(A)) {
        using D = std::remove_cvref_t<A>;
        info_.ops.push_back({std::move(name), detail::ArgOf<D>::kind, [fn](Component& c, const Value& v) {
                                 (static_cast<T&>(c).*fn)(detail::ArgOf<D>::get(v));
                             }});
        return *this;
    }
    // Takes over the fields and operations of an already registered base type.
    TypeBuilder& inherit(std::string_view baseName);

  private:
    Registry& reg_;
    TypeInfo& info_;
};

template <class R>
class RecordBuilder {
  public:
    explicit RecordBuilder(RecordInfo& r) : info_(r) {}
    template <class M, class Owner>
    RecordBuilder& field(std::string name, M Owner::*member);

  private:
    RecordInfo& info_;
};

class Registry {
  public:
    template <class T>
    TypeBuilder<T> type(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        info->callbacks = callbackFlagsOf<T>();
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info->create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>)
            info->clone = [](const Component& c) {
                return std::unique_ptr<Component>(new T(static_cast<const T&>(c)));
            };
        TypeInfo& ref = add(std::move(info));
        return TypeBuilder<T>(*this, ref);
    }

    template <class R>
    RecordBuilder<R> record(std::string name) {
        auto info = std::make_unique<RecordInfo>();
        info->name = std::move(name);
        info->type = typeid(R);
        RecordInfo& ref = *info;
        records_[info->type] = std::move(info);
        return RecordBuilder<R>(ref);
    }

    template <class E>
    void enumeration(std::string name, std::vector<std::pair<std::string, int>> values) {
        auto info = std::make_unique<EnumInfo>();
        info->name = std::move(name);
        info->values = std::move(values);
        enums_[typeid(E)] = std::move(info);
    }

    [[nodiscard]] const TypeInfo* find(std::string_view name) const;
    [[nodiscard]] const TypeInfo* find(std::type_index t) const;
    [[nodiscard]] const RecordInfo* record(std::type_index t) const;
    [[nodiscard]] const EnumInfo* enumeration(std::type_index t) const;
    template <class T>
    [[nodiscard]] const TypeInfo* find() const {
        return find(std::type_index(typeid(T)));
    }
    [[nodiscard]] std::vector<const TypeInfo*> types() const;

  private:
    TypeInfo& add(std::unique_ptr<TypeInfo> t);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<std::type_index, std::unique_ptr<RecordInfo>> records_;
    std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums_;
};

}  // namespace engine

#include "engine/core/codec.hpp"
