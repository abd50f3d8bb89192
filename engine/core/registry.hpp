#pragma once
// The registry of component types: their names, editor-set fields and bindable operations, plus the plain
// records and enumerations those fields use. Each folder registers its types explicitly at boot through
// its registerComponents(Registry&); nothing registers itself from a static initialiser. A type
// describes its own fields and operations in a static describe(TypeBuilder<Self>&) (records:
// describe(RecordBuilder<Self>&)), and its folder adds it with one line: reg.add<T>("Name").
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/codec.hpp"
#include "engine/core/component.hpp"
#include "engine/core/value.hpp"

namespace engine {

class FieldCodec;
class LoadContext;

// One editor-set field. `access` maps the owner (Component* for component types, the record itself for
// records, passed as void*) to the field's storage; `limits` is what its numbers and lists may be.
struct FieldInfo {
    std::string name;
    const FieldCodec* codec = nullptr;
    std::function<void*(void*)> access;
    FieldLimits limits;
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
    // Checks what no one field can say alone, once content has set a component's fields: false with the
    // pointer below the component ("/profile") and the reason refuses the load.
    std::function<bool(const Component&, std::string& where, std::string& why)> check;
    // Whether a component of this type is a T, by typeKey<T>() (0: not asked yet, 1: no, 2: yes).
    mutable std::vector<uint8_t> kinds;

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

// A registration mistake (a name taken twice, a base registered too late): the program cannot run with it.
class RegistryError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// The readable C++ name of a type, for messages.
std::string cppTypeName(std::type_index t);
// A field's content name from its member's name: a private member's trailing underscore is left out.
std::string memberFieldName(std::string_view member);

namespace detail {
// The limits of the field registered last on `owner` (npos: none, or an inherit() came after it), for
// the builders' range() and maxCount(); throws RegistryError on a bound that cannot apply.
void setRange(const std::string& owner, std::vector<FieldInfo>& fields, size_t last, double min, double max);
void setMaxCount(const std::string& owner, std::vector<FieldInfo>& fields, size_t last, size_t n);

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
    using Self = T;
    TypeBuilder(Registry& r, TypeInfo& t) : reg_(r), info_(t) {}

    template <class M, class Owner>
    TypeBuilder& field(std::string name, M Owner::*member);
    // Bound the field registered just before: every number in it lies in [min, max] (a field of
    // numbers, vectors or lists of them); a list holds at most n entries.
    TypeBuilder& range(double min, double max) {
        detail::setRange(info_.name, info_.fields, last_, min, max);
        return *this;
    }
    TypeBuilder& maxCount(size_t n) {
        detail::setMaxCount(info_.name, info_.fields, last_, n);
        return *this;
    }

    // A check across the type's fields (see TypeInfo::check); `fn(const T&, where, why)`.
    template <class F>
    TypeBuilder& check(F fn) {
        info_.check = [fn](const Component& c, std::string& where, std::string& why) {
            return fn(static_cast<const T&>(c), where, why);
        };
        last_ = kNoField;
        return *this;
    }

    template <class R, class Owner>
    TypeBuilder& op(std::string name, R (Owner::*fn)()) {
        last_ = kNoField;
        info_.ops.push_back({std::move(name), ArgKind::None,
                             [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class R, class Owner, class A>
    TypeBuilder& op(std::string name, R (Owner::*fn)(A)) {
        using D = std::remove_cvref_t<A>;
        last_ = kNoField;
        info_.ops.push_back({std::move(name), detail::ArgOf<D>::kind, [fn](Component& c, const Value& v) {
                                 (static_cast<T&>(c).*fn)(detail::ArgOf<D>::get(v));
                             }});
        return *this;
    }
    // Takes over the fields and operations of a base type registered earlier; throws RegistryError when
    // the base is not registered (yet).
    template <class Base>
    TypeBuilder& inherit();

  private:
    static constexpr size_t kNoField = static_cast<size_t>(-1);
    Registry& reg_;
    TypeInfo& info_;
    size_t last_ = kNoField;
};

template <class R>
class RecordBuilder {
  public:
    using Self = R;
    explicit RecordBuilder(RecordInfo& r) : info_(r) {}
    template <class M, class Owner>
    RecordBuilder& field(std::string name, M Owner::*member);
    // As TypeBuilder's: bound the field registered just before.
    RecordBuilder& range(double min, double max) {
        detail::setRange(info_.name, info_.fields, last_, min, max);
        return *this;
    }
    RecordBuilder& maxCount(size_t n) {
        detail::setMaxCount(info_.name, info_.fields, last_, n);
        return *this;
    }

  private:
    static constexpr size_t kNoField = static_cast<size_t>(-1);
    RecordInfo& info_;
    size_t last_ = kNoField;
};

template <class T, class B>
concept Describable = requires(B& b) {
    T::describe(b);
};

// Registering a name or a C++ type twice, or a record or enumeration twice, throws RegistryError naming
// both types: a second registration would leave lookups pointing at the wrong (or a freed) entry.
class Registry {
  public:
    // Registers T under `name` and lets it describe itself: a component type through
    // T::describe(TypeBuilder<T>&), a record through T::describe(RecordBuilder<T>&). A type with nothing
    // to describe needs no describe.
    template <class T>
    void add(std::string name) {
        if constexpr (std::is_base_of_v<Component, T>) {
            TypeBuilder<T> b = type<T>(std::move(name));
            if constexpr (Describable<T, TypeBuilder<T>>) T::describe(b);
        } else {
            RecordBuilder<T> b = record<T>(std::move(name));
            if constexpr (Describable<T, RecordBuilder<T>>) T::describe(b);
        }
    }

    // Registers a component type and returns a builder for its fields and operations (for types that
    // do not describe themselves, such as a test's throwaway types).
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
        TypeInfo& ref = addType(std::move(info));
        return TypeBuilder<T>(*this, ref);
    }

    template <class R>
    RecordBuilder<R> record(std::string name) {
        auto info = std::make_unique<RecordInfo>();
        info->name = std::move(name);
        info->type = typeid(R);
        return RecordBuilder<R>(addRecord(std::move(info)));
    }

    template <class E>
    void enumeration(std::string name, std::vector<std::pair<std::string, int>> values) {
        auto info = std::make_unique<EnumInfo>();
        info->name = std::move(name);
        info->values = std::move(values);
        addEnum(typeid(E), std::move(info));
    }

    // Statics a folder declares register how to go back to a fresh application's values; tests call
    // resetStatics() between cases.
    void addResetHook(std::function<void()> hook) { resetHooks_.push_back(std::move(hook)); }
    void resetStatics() const {
        for (auto& h : resetHooks_) h();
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
    TypeInfo& addType(std::unique_ptr<TypeInfo> t);
    RecordInfo& addRecord(std::unique_ptr<RecordInfo> r);
    void addEnum(std::type_index t, std::unique_ptr<EnumInfo> e);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<std::type_index, std::unique_ptr<RecordInfo>> records_;
    std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums_;
    std::vector<std::function<void()>> resetHooks_;
};

// Registers a field named after its member, so the content name cannot drift from the code:
// GW_FIELD(b, fillAmount) is b.field("fillAmount", &Self::fillAmount). Where content uses another name
// than the member, call b.field("name", &Self::member) instead.
#define GW_FIELD(b, member) \
    (b).field(::engine::memberFieldName(#member), &std::remove_reference_t<decltype(b)>::Self::member)

}  // namespace engine
