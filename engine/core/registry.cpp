/*
 * Stores component types, records and enumerations and answers lookups by name or C++ type. The
 * add functions refuse duplicates before they store anything, so a throw leaves the registry
 * unchanged. Builders then fill in the stored entry through the reference they get back, and
 * setRange() and setMaxCount() bound the field added last. Lookups return pointers to entries the
 * registry owns, or null when nothing matches.
 */
#include "engine/core/registry.hpp"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/text.hpp"

namespace engine {

// The demangler allocates its result with malloc, hence free(); on failure d is null, which free()
// accepts, and the mangled name is returned.
std::string cppTypeName(std::type_index t) {
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : t.name();
    std::free(d);
    return out;
}

// Drops one underscore at most: "speed_" gives "speed", "a__" gives "a_", and a lone "_" stays, so
// a non-empty name never becomes empty.
std::string memberFieldName(std::string_view member) {
    if (member.size() > 1 && member.back() == '_') member.remove_suffix(1);
    return std::string(member);
}

namespace detail {

// The builders' "no field" marker is the largest size_t, so this one comparison catches it along
// with an empty field list.
static FieldInfo& lastField(const std::string& owner, std::vector<FieldInfo>& fields, size_t last,
                            const char* what) {
    if (last >= fields.size())
        throw RegistryError(std::string(what) + " on '" + owner +
                            "' follows no field: call it right after the field it limits");
    return fields[last];
}

void setRange(const std::string& owner, std::vector<FieldInfo>& fields, size_t last, double min, double max) {
    FieldInfo& f = lastField(owner, fields, last, "range()");
    if (!f.codec->numeric())
        throw RegistryError("field '" + f.name + "' of '" + owner + "' holds no numbers (" +
                            f.codec->describe() + "); a range cannot apply to it");
    constexpr double kLargest = 3.4e38;  // every numeric field type holds this much
    // Written as a negated conjunction so that a NaN bound, which fails every comparison, is
    // refused too. Equal bounds pass and pin the field to one value.
    if (!(min >= -kLargest && max <= kLargest && min <= max))
        throw RegistryError("field '" + f.name + "' of '" + owner + "': the range [" + formatGeneral(min) +
                            ", " + formatGeneral(max) + "] is empty or not finite");
    f.limits.min = min;
    f.limits.max = max;
}

// A count of 0 is accepted and allows only an empty list.
void setMaxCount(const std::string& owner, std::vector<FieldInfo>& fields, size_t last, size_t n) {
    FieldInfo& f = lastField(owner, fields, last, "maxCount()");
    if (!f.codec->list())
        throw RegistryError("field '" + f.name + "' of '" + owner + "' is not a list (" +
                            f.codec->describe() + "); a count cannot apply to it");
    f.limits.maxCount = n;
}

}  // namespace detail

const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Bool:
            return "a bool";
        case ArgKind::Int:
            return "an int";
        case ArgKind::Float:
            return "a float";
        case ArgKind::String:
            return "a string";
        case ArgKind::Object:
            return "an object reference";
    }
    return "?";
}

// The pointer leads into the vector, so adding or inheriting fields afterwards can invalidate it.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// The kind must match exactly: an operation taking a float is not found when asked for with
// ArgKind::Int.
const OpInfo* TypeInfo::op(std::string_view n, ArgKind arg) const {
    for (auto& o : ops)
        if (o.name == n && o.arg == arg) return &o;
    return nullptr;
}

// With several overloads this gives the first one registered, so the caller must look at its arg
// before calling it.
const OpInfo* TypeInfo::anyOp(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

const FieldInfo* RecordInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// Returns a pointer so that an enumerator whose value is 0 stays distinct from a name that is not
// there.
const int* EnumInfo::find(std::string_view n) const {
    for (auto& [valueName, v] : values)
        if (valueName == n) return &v;
    return nullptr;
}

// Both the name and the C++ type must be new. The returned reference stays valid as more types are
// added, because types_ moves only the owning pointers and not the TypeInfo objects.
TypeInfo& Registry::addType(std::unique_ptr<TypeInfo> t) {
    TypeInfo& ref = *t;
    if (auto it = byName_.find(ref.name); it != byName_.end())
        throw RegistryError("component name '" + ref.name + "' is already taken by " +
                            cppTypeName(it->second->type) + "; cannot register " + cppTypeName(ref.type) +
                            " under it");
    if (auto it = byType_.find(ref.type); it != byType_.end())
        throw RegistryError(cppTypeName(ref.type) + " is already registered as '" + it->second->name +
                            "'; cannot register it again as '" + ref.name + "'");
    // The two maps only point at the entry; types_ owns it.
    byName_[ref.name] = &ref;
    byType_[ref.type] = &ref;
    types_.push_back(std::move(t));
    return ref;
}

// Only the C++ type has to be unique here: two records may share a name, since records are looked
// up by type alone.
RecordInfo& Registry::addRecord(std::unique_ptr<RecordInfo> r) {
    if (auto it = records_.find(r->type); it != records_.end())
        throw RegistryError("record " + cppTypeName(r->type) + " is already registered as '" +
                            it->second->name + "'; cannot register it again as '" + r->name + "'");
    // Taken before the move, after which r is null.
    RecordInfo& ref = *r;
    records_[r->type] = std::move(r);
    return ref;
}

// The type comes as its own argument because EnumInfo does not store it.
void Registry::addEnum(std::type_index t, std::unique_ptr<EnumInfo> e) {
    if (auto it = enums_.find(t); it != enums_.end())
        throw RegistryError("enumeration " + cppTypeName(t) + " is already registered as '" +
                            it->second->name + "'; cannot register it again as '" + e->name + "'");
    enums_[t] = std::move(e);
}

// The map is keyed by std::string without a transparent hash, so the view is copied into a string
// for each lookup.
const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

const RecordInfo* Registry::record(std::type_index t) const {
    auto it = records_.find(t);
    return it == records_.end() ? nullptr : it->second.get();
}

const EnumInfo* Registry::enumeration(std::type_index t) const {
    auto it = enums_.find(t);
    return it == enums_.end() ? nullptr : it->second.get();
}

// Lists the types in the order they were registered, which the unordered maps could not give.
std::vector<const TypeInfo*> Registry::types() const {
    std::vector<const TypeInfo*> v;
    for (auto& t : types_) v.push_back(t.get());
    return v;
}

}  // namespace engine
