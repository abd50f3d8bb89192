/*
 * Reads typed fields from content JSON and re-points their references after a tree is cloned. Each
 * codec checks the kind and range of a value, writes it through an untyped field pointer, and
 * reports trouble through the load context, whose false result travels straight back up through
 * enclosing records and lists. References are not resolved while reading: a callback holding the
 * field's address is deferred, so fields must stay where they are until those callbacks have run.
 * Enumerations and records consult the registry at read time, while their codecs are made once per
 * type and shared.
 */
#include "engine/core/codec.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/registration.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/text.hpp"

namespace engine {

// Null means the object has no clone in this map. The remap methods below then leave the reference
// alone, so a reference leading out of the cloned tree still points at the original object.
SceneObject* CloneMap::object(SceneObject* o) const {
    auto it = objects.find(o);
    return it == objects.end() ? nullptr : it->second;
}

Component* CloneMap::component(Component* c) const {
    auto it = components.find(c);
    return it == components.end() ? nullptr : it->second;
}

namespace codecs {

bool readBool(const Json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

// Unsigned values are tested first because nlohmann's is_number_integer is also true for them, and
// one above the long long maximum would turn negative in the conversion.
bool readInt(const Json& j, long long& out) {
    if (j.is_number_unsigned()) {
        if (j.get<unsigned long long>() >
            static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return false;
        out = static_cast<long long>(j.get<unsigned long long>());
        return true;
    }
    if (j.is_number_integer()) {
        out = j.get<long long>();
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // 3.0 passes as 3 and 2.5 is refused. The bound lies just under 2^53 (about 9.007e15),
        // below which a double holds every whole number exactly; it also stops infinities, while
        // NaN fails the floor comparison.
        if (std::floor(d) != d || std::abs(d) > 9e15) return false;
        out = static_cast<long long>(d);
        return true;
    }
    return false;
}

bool readNumber(const Json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return true;
}

// The range is tested on the double as it was read, before a caller narrows it to its own type.
bool checkLimits(double v, const FieldLimits& b, LoadContext& ctx, const std::string& ptr) {
    if (b.admits(v)) return true;
    return ctx.fail(ptr, formatShortest(v) + " is outside this field's range [" + formatShortest(b.min) +
                             ", " + formatShortest(b.max) + "]");
}

// Kinds are checked for the whole list before the first write, so a list of the wrong shape leaves
// `out` untouched. A range failure can come after earlier entries were written, which is why the
// callers here read into a local array and copy it only on success. The range error points at the
// entry itself, such as <ptr>/1 for the second.
bool readFloats(const Json& j, float* out, int n, const FieldLimits& b, LoadContext& ctx,
                const std::string& ptr, const std::string& expected) {
    if (!j.is_array() || j.size() != static_cast<size_t>(n)) return ctx.fail(ptr, expected);
    for (size_t i = 0; i < j.size(); ++i)
        if (!j[i].is_number()) return ctx.fail(ptr, expected);
    for (size_t i = 0; i < j.size(); ++i) {
        const double d = j[i].get<double>();
        if (!checkLimits(d, b, ctx, ptr + "/" + std::to_string(i))) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool readRef(const Json& j, LoadContext& ctx, const std::string& ptr, LoadContext::Assign assign) {
    // Null succeeds without deferring anything, so the field keeps the value it already had.
    if (j.is_null()) return true;
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
        return ctx.fail(ptr, "expected a reference {\"ref\": \"path\"} or null");
    // Unknown keys are errors, so a misspelt "component" is reported instead of silently picking
    // another component.
    for (auto& [k, v] : j.items())
        if (k != "ref" && k != "component")
            return ctx.fail(ptr + "/" + k, "unknown key '" + k + "' in reference");
    // The target may not exist yet at this point, so only the path and the callback are handed
    // over; a path that leads nowhere cannot be noticed here.
    ctx.deferRef(ptr, j["ref"].get<std::string>(), std::move(assign));
    return true;
}

// With a name, the type descriptor alone decides and `match` is not consulted, so a caller still
// has to check that the result suits its field. Without one, the first accepted component in the
// object's own order wins. On failure `why` holds the reason and the result is null.
Component* pickComponent(SceneObject& target, const std::string& name, const Registry& reg,
                         const std::function<bool(Component*)>& match, std::string& why) {
    if (!name.empty()) {
        const TypeInfo* t = reg.find(name);
        for (auto& c : target.components())
            if (c->typeInfo() == t) return c.get();
        why = "object '" + target.name() + "' has no " + name;
        return nullptr;
    }
    for (auto& c : target.components())
        if (match(c.get())) return c.get();
    why = "object '" + target.name() + "' has no component of the field's type";
    return nullptr;
}

namespace {

// Handles every enumeration type with one class: it knows just the type's identity and its size in
// bytes. Names can be read only when the enumeration is registered; a number is then also checked
// against the registered values, and without registration it is taken unchecked.
struct EnumCodec : FieldCodec {
    std::type_index type;
    int size;
    EnumCodec(std::type_index t, int s) : type(t), size(s) {}
    std::string describe() const override { return "enumeration"; }
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits&) const override {
        long long v = 0;
        const EnumInfo* info = ctx.registry().enumeration(type);
        if (j.is_string()) {
            // find gives a pointer so that an unknown name differs from an enumerator whose value
            // is 0.
            const int* p = info ? info->find(j.get<std::string>()) : nullptr;
            if (!p)
                return ctx.fail(ptr, "unknown enumerator '" + j.get<std::string>() + "'" +
                                         (info ? " of " + info->name : std::string()));
            v = *p;
        } else if (!readInt(j, v)) {
            return ctx.fail(ptr, "expected an enumerator name or an integer");
        } else if (info && std::none_of(info->values.begin(), info->values.end(),
                                        [v](const auto& e) { return e.second == v; })) {
            return ctx.fail(ptr, std::to_string(v) + " is not a value of " + info->name);
        }
        // The enumeration's real type is not known here, so exactly its width is copied as raw
        // bytes; writing more would overwrite the neighbouring field. The signed casts keep the
        // bit pattern: 200 for a one-byte enumeration becomes -56, which is the same byte, 0xC8.
        switch (size) {
            case 1: {
                auto x = static_cast<int8_t>(v);
                std::memcpy(f, &x, 1);
                break;
            }
            case 2: {
                auto x = static_cast<int16_t>(v);
                std::memcpy(f, &x, 2);
                break;
            }
            case 8: {
                auto x = static_cast<int64_t>(v);
                std::memcpy(f, &x, 8);
                break;
            }
            default: {
                auto x = static_cast<int32_t>(v);
                std::memcpy(f, &x, 4);
                break;
            }
        }
        return true;
    }
};

// Reads a registered record field by field, each with its own codec and limits. Keys missing from
// the JSON leave their fields at the values they had, so defaults set by the record's constructor
// survive. When a key fails, fields read before it stay written.
struct RecordCodec : FieldCodec {
    std::type_index type;
    explicit RecordCodec(std::type_index t) : type(t) {}
    std::string describe() const override { return "record"; }
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits&) const override {
        // Looked up on each read, not when the codec is made, so a field can use a record type
        // that is registered later.
        const RecordInfo* info = ctx.registry().record(type);
        if (!info) return ctx.fail(ptr, std::string("record type is not registered: ") + type.name());
        if (!j.is_object()) return ctx.fail(ptr, "expected an object (" + info->name + ")");
        for (auto& [k, v] : j.items()) {
            const FieldInfo* fi = info->field(k);
            if (!fi) return ctx.fail(ptr + "/" + k, "unknown field '" + k + "' of " + info->name);
            // The field's pointer in the file grows with each level, so an error deep in nested
            // records still names its exact place.
            if (!fi->codec->read(v, fi->access(f), ctx, ptr + "/" + k, fi->limits)) return false;
        }
        return true;
    }
    void remap(void* f, const CloneMap& m) const override {
        // Without a registry in the map the fields cannot be enumerated, so references inside
        // records stay as they are.
        const RecordInfo* info = m.registry ? m.registry->record(type) : nullptr;
        if (!info) return;
        for (auto& fi : info->fields) fi.codec->remap(fi.access(f), m);
    }
};

struct ObjectRefCodec : FieldCodec {
    std::string describe() const override { return "object reference"; }
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits&) const override {
        auto* field = static_cast<Ref<SceneObject>*>(f);
        // The callback keeps the field's address and runs after this read has returned; moving or
        // freeing the field's owner in between would leave it writing to stale memory.
        return readRef(j, ctx, ptr, [field](SceneObject& t, std::string&) {
            *field = Ref<SceneObject>(&t);
            return true;
        });
    }
    void remap(void* f, const CloneMap& m) const override {
        auto& r = *static_cast<Ref<SceneObject>*>(f);
        if (auto* n = m.object(r.get())) r = Ref<SceneObject>(n);
    }
};

// Written in content as a reference to an object; the object's transform is what gets stored.
struct TransformRefCodec : FieldCodec {
    std::string describe() const override { return "transform reference"; }
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits&) const override {
        auto* field = static_cast<Ref<Transform>*>(f);
        return readRef(j, ctx, ptr, [field](SceneObject& t, std::string&) {
            *field = Ref<Transform>(&t.transform());
            return true;
        });
    }
    void remap(void* f, const CloneMap& m) const override {
        auto& r = *static_cast<Ref<Transform>*>(f);
        // The clone map has no entries for transforms, so the way to the copy leads through the
        // owning object. The outer test is needed because an empty reference has no object to ask.
        if (r)
            if (auto* n = m.object(&r->object())) r = Ref<Transform>(&n->transform());
    }
};

// A call's argument; its numbers are held to the default limits.
bool argFromJson(const Json& j, Value& out, LoadContext& ctx, const std::string& ptr, EventCall& call) {
    // The JSON kind decides the argument's type: 5 becomes an int but 5.0 a float, which matters
    // when the operation is matched by kind. Null leaves the argument as it was.
    long long whole = 0;
    if (j.is_boolean()) {
        out = j.get<bool>();
    } else if (j.is_number_integer()) {
        if (!readInt(j, whole)) return ctx.fail(ptr, "expected an int");
        // The default limits of +-1e6 are far inside the range of an int, so this check is also
        // what makes the cast below lossless.
        if (!checkLimits(static_cast<double>(whole), FieldLimits{}, ctx, ptr)) return false;
        out = static_cast<int>(whole);
    } else if (j.is_number_float()) {
        if (!checkLimits(j.get<double>(), FieldLimits{}, ctx, ptr)) return false;
        out = static_cast<float>(j.get<double>());
    } else if (j.is_string())
        out = j.get<std::string>();
    else if (j.is_object()) {
        // An empty reference is stored at once, so that the caller sees the right argument kind
        // while matching the operation; the real target arrives with the deferred callback.
        out = Ref<SceneObject>();
        return readRef(j, ctx, ptr, [&call](SceneObject& t, std::string&) {
            call.arg = Ref<SceneObject>(&t);
            return true;
        });
    } else if (!j.is_null())
        return ctx.fail(ptr, "expected a bool, number, string or reference");
    return true;
}

// Reads a list of calls and binds each to its registered operation while loading, so a wrong type,
// operation or argument is reported with its place in the file instead of surfacing when the event
// fires.
struct EventListCodec : FieldCodec {
    std::string describe() const override { return "event list"; }
    bool list() const override { return true; }
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits& limits) const override {
        auto& events = *static_cast<EventList*>(f);
        if (!j.is_array()) return ctx.fail(ptr, "expected a list of calls");
        // Checked before the resize below, so an oversized list costs no allocation.
        if (j.size() > limits.maxCount)
            return ctx.fail(ptr, "a list of " + std::to_string(j.size()) +
                                     " calls; this field holds at most " + std::to_string(limits.maxCount));
        events.calls.clear();
        // Sized once, before the first entry is read: the deferred callbacks capture references to
        // entries, and growing the vector one by one would move them.
        events.calls.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            const Json& c = j[i];
            std::string p = ptr + "/" + std::to_string(i);
            EventCall& call = events.calls[i];
            if (!c.is_object()) return ctx.fail(p, "expected a call object");
            for (auto& [k, v] : c.items())
                if (k != "target" && k != "component" && k != "call" && k != "arg" && k != "dynamic")
                    return ctx.fail(p + "/" + k, "unknown key '" + k + "' in call");
            if (!c.contains("component") || !c["component"].is_string())
                return ctx.fail(p + "/component", "expected a type name");
            if (!c.contains("call") || !c["call"].is_string())
                return ctx.fail(p + "/call", "expected an operation name");
            call.component = c["component"].get<std::string>();
            call.call = c["call"].get<std::string>();
            if (c.contains("dynamic") && !readBool(c["dynamic"], call.dynamic))
                return ctx.fail(p + "/dynamic", "expected a bool");
            if (c.contains("arg") && !argFromJson(c["arg"], call.arg, ctx, p + "/arg", call)) return false;
            // Taken after the argument is read, since its kind selects the overload below.
            ArgKind kind = kindOf(call.arg);
            // SceneObject is handled apart from the registry lookup: its one call is recognised by
            // name and `op` is not set. A dynamic call is let through whatever argument is
            // written.
            if (call.component == kSceneObjectComponent) {
                if (call.call != "SetActive" || (kind != ArgKind::Bool && !call.dynamic))
                    return ctx.fail(p + "/call", "SceneObject offers only SetActive(bool)");
            } else {
                const TypeInfo* t = ctx.registry().find(call.component);
                if (!t) return ctx.fail(p + "/component", "unknown type '" + call.component + "'");
                const OpInfo* op = nullptr;
                if (call.dynamic) {
                    // For a dynamic call the written argument plays no part in the choice: an
                    // operation of that name qualifies when it takes an argument, and the last
                    // such one is kept.
                    for (auto& o : t->ops)
                        if (o.name == call.call && o.arg != ArgKind::None) op = &o;
                } else {
                    // An exact match on the argument kind comes first. Failing that, an int may
                    // serve a float operation: with "arg": 2 and only a float overload, the stored
                    // argument is converted to 2.0f so that it agrees with the chosen operation.
                    op = t->op(call.call, kind);
                    if (!op && kind == ArgKind::Int && (op = t->op(call.call, ArgKind::Float)))
                        call.arg = static_cast<float>(std::get<int>(call.arg));
                }
                if (!op) {
                    // Separates a misspelt operation from a known one given the wrong argument,
                    // and points the error at the key to correct.
                    if (!t->anyOp(call.call))
                        return ctx.fail(p + "/call",
                                        "unknown operation '" + call.call + "' of " + call.component);
                    return ctx.fail(p + "/arg", "operation '" + call.call + "' of " + call.component +
                                                    " does not take " + argKindName(kind));
                }
                call.op = op;
            }
            // The key has to be present, but its value may be null, which readRef accepts and
            // which leaves the target unset.
            if (c.contains("target")) {
                if (!readRef(c["target"], ctx, p + "/target", [&call](SceneObject& t, std::string&) {
                        call.target = Ref<SceneObject>(&t);
                        return true;
                    }))
                    return false;
            } else {
                return ctx.fail(p + "/target", "a call needs a target");
            }
        }
        return true;
    }
    // A call can hold two references, its target and an object passed as the argument; both must
    // move to the clone, or the copy's events would act on the original tree.
    void remap(void* f, const CloneMap& m) const override {
        for (auto& c : static_cast<EventList*>(f)->calls) {
            if (auto* n = m.object(c.target.get())) c.target = Ref<SceneObject>(n);
            if (auto* r = std::get_if<Ref<SceneObject>>(&c.arg))
                if (auto* n = m.object(r->get())) *r = Ref<SceneObject>(n);
        }
    }
};

}  // namespace

// Keeps one codec per enumeration type for the life of the program. The lock guards the map when
// types ask at the same time, and the codec sits behind a unique_ptr, so the returned reference
// stays valid after the lock is released and as the map grows.
const FieldCodec& enumCodec(std::type_index t, int size) {
    static std::mutex mu;
    static std::unordered_map<std::type_index, std::unique_ptr<EnumCodec>> codecs;
    std::lock_guard lock(mu);
    auto& c = codecs[t];
    if (!c) c = std::make_unique<EnumCodec>(t, size);
    return *c;
}

// Needs only the type's identity, not its registration; whether the record is registered is found
// out when a field is read.
const FieldCodec& recordCodec(std::type_index t) {
    static std::mutex mu;
    static std::unordered_map<std::type_index, std::unique_ptr<RecordCodec>> codecs;
    std::lock_guard lock(mu);
    auto& c = codecs[t];
    if (!c) c = std::make_unique<RecordCodec>(t);
    return *c;
}

// ---- simple values ----

template <>
std::string Simple<bool>::describe() const {
    return "bool";
}
template <>
bool Simple<bool>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                        const FieldLimits&) const {
    // fail returns false, so the whole expression is true only when the value was read and stored.
    return readBool(j, *static_cast<bool*>(f)) || ctx.fail(ptr, "expected a bool");
}

template <>
std::string Simple<int>::describe() const {
    return "int";
}
template <>
bool Simple<int>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                       const FieldLimits& limits) const {
    long long v;
    // The order of the tests matters: `v` is set only when readInt succeeds, and the short circuit
    // keeps an unset value from being compared. The int bounds come before the field's limits
    // because a registered range could be wider than an int.
    if (!readInt(j, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return ctx.fail(ptr, "expected an int");
    if (!checkLimits(static_cast<double>(v), limits, ctx, ptr)) return false;
    *static_cast<int*>(f) = static_cast<int>(v);
    return true;
}

template <>
std::string Simple<float>::describe() const {
    return "float";
}
template <>
bool Simple<float>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                         const FieldLimits& limits) const {
    double v;
    if (!readNumber(j, v)) return ctx.fail(ptr, "expected a number");
    // Tested before narrowing, because rounding could pull a value into range: with a maximum of
    // 256, 256.000001 is refused here, yet as a float it would be exactly 256.
    if (!checkLimits(v, limits, ctx, ptr)) return false;
    *static_cast<float*>(f) = static_cast<float>(v);
    return true;
}

template <>
std::string Simple<double>::describe() const {
    return "number";
}
template <>
bool Simple<double>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                          const FieldLimits& limits) const {
    double v;
    if (!readNumber(j, v)) return ctx.fail(ptr, "expected a number");
    if (!checkLimits(v, limits, ctx, ptr)) return false;
    *static_cast<double*>(f) = v;
    return true;
}

template <>
std::string Simple<std::string>::describe() const {
    return "string";
}
template <>
bool Simple<std::string>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                               const FieldLimits&) const {
    if (!j.is_string()) return ctx.fail(ptr, "expected a string");
    *static_cast<std::string*>(f) = j.get<std::string>();
    return true;
}

template <>
std::string Simple<Vec2>::describe() const {
    return "[x, y]";
}
template <>
bool Simple<Vec2>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                        const FieldLimits& limits) const {
    // Read into a local first, so a bad second entry does not leave the field half changed.
    float v[2];
    if (!readFloats(j, v, 2, limits, ctx, ptr, "expected [x, y]")) return false;
    *static_cast<Vec2*>(f) = {v[0], v[1]};
    return true;
}

template <>
std::string Simple<Vec3>::describe() const {
    return "[x, y, z]";
}
template <>
bool Simple<Vec3>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                        const FieldLimits& limits) const {
    float v[3];
    if (!readFloats(j, v, 3, limits, ctx, ptr, "expected [x, y, z]")) return false;
    *static_cast<Vec3*>(f) = {v[0], v[1], v[2]};
    return true;
}

template <>
std::string Simple<Vec4>::describe() const {
    return "[x, y, z, w]";
}
template <>
bool Simple<Vec4>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                        const FieldLimits& limits) const {
    float v[4];
    if (!readFloats(j, v, 4, limits, ctx, ptr, "expected [x, y, z, w]")) return false;
    *static_cast<Vec4*>(f) = {v[0], v[1], v[2], v[3]};
    return true;
}

template <>
std::string Simple<Quat>::describe() const {
    return "Euler angles [x, y, z]";
}
template <>
bool Simple<Quat>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                        const FieldLimits& limits) const {
    float v[3];
    // The field's limits apply to the angles in degrees as written, not to the components of the
    // resulting quaternion.
    if (!readFloats(j, v, 3, limits, ctx, ptr, "expected Euler angles [x, y, z] in degrees")) return false;
    *static_cast<Quat*>(f) = fromEuler({v[0], v[1], v[2]});
    return true;
}

// Gives -1 for a character that is not a hexadecimal digit; both letter cases are accepted.
static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <>
std::string Simple<Color>::describe() const {
    return "colour";
}
template <>
bool Simple<Color>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                         const FieldLimits& limits) const {
    auto* c = static_cast<Color*>(f);
    static const std::string expected = "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]";
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Seven characters are '#' and three pairs, nine add a pair for alpha; other lengths fall
        // through to the error.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1, so the six-digit form is opaque.
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            // Each pair becomes one channel from 0 to 1. "#FF8000" gives 255/255 = 1, 128/255 =
            // about 0.502 and 0, with alpha left at 1. A bad digit only clears `ok`; the channels
            // may then hold nonsense, but they are not copied to the field.
            for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
                if (hi < 0 || lo < 0) ok = false;
                ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                *c = {ch[0], ch[1], ch[2], ch[3]};
                return true;
            }
        }
        return ctx.fail(ptr, expected);
    }
    float v[4] = {1, 1, 1, 1};
    // Whatever is not a list of four is read as a list of three, so that readFloats rejects other
    // kinds and lengths with the shared message. Entries are channel values, not bytes: [1, 0.5,
    // 0] is close to "#FF8000". The field's limits apply to this form only.
    const int n = j.is_array() && j.size() == 4 ? 4 : 3;
    if (!readFloats(j, v, n, limits, ctx, ptr, expected)) return false;
    *c = {v[0], v[1], v[2], v[3]};
    return true;
}

template <>
std::string Simple<TemplatePath>::describe() const {
    return "template path";
}
template <>
bool Simple<TemplatePath>::read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
                                const FieldLimits&) const {
    auto* t = static_cast<TemplatePath*>(f);
    // Null clears the path, unlike a null reference, which leaves its field alone.
    if (j.is_null()) {
        t->path.clear();
        return true;
    }
    if (!j.is_string()) return ctx.fail(ptr, "expected a template path");
    std::string p = j.get<std::string>();
    // An empty path means no template and skips both the existence check and the report to the
    // context. Otherwise a missing template fails here, at load, and not when something tries to
    // instantiate it.
    if (!p.empty() && !ctx.templateExists(p)) return ctx.fail(ptr, "no template '" + p + "'");
    if (!p.empty()) ctx.namesResource("template", p, ptr);
    // The move comes last because the checks above still use the string.
    t->path = std::move(p);
    return true;
}

}  // namespace codecs

// Defined here because the codec class is local to this source file. The static is built on first
// use and shared by all fields of the type.
const FieldCodec& CodecFor<EventList>::get() {
    static const codecs::EventListCodec c;
    return c;
}
const FieldCodec& CodecFor<Ref<SceneObject>>::get() {
    static const codecs::ObjectRefCodec c;
    return c;
}
const FieldCodec& CodecFor<Ref<Transform>>::get() {
    static const codecs::TransformRefCodec c;
    return c;
}

}  // namespace engine
