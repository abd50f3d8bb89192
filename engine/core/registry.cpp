#include "engine/core/registry.hpp"

namespace engine {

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

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n, ArgKind arg) const {
    for (auto& o : ops)
        if (o.name == n && o.arg == arg) return &o;
    return nullptr;
}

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

const int* EnumInfo::find(std::string_view n) const {
    for (auto& [name, v] : values)
        if (name == n) return &v;
    return nullptr;
}

TypeInfo& Registry::add(std::unique_ptr<TypeInfo> t) {
    TypeInfo& ref = *t;
    if (auto it = byName_.find(ref.name); it != byName_.end()) {
        // Re-registering a name replaces the old entry (tests register throwaway types).
        std::erase_if(types_, [&](const std::unique_ptr<TypeInfo>& x) { return x.get() == it->second; });
    }
    byName_[ref.name] = &ref;
    byType_[ref.type] = &ref;
    types_.push_back(std::move(t));
    return ref;
}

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

std::vector<const TypeInfo*> Registry::types() const {
    std::vector<const TypeInfo*> v;
    for (auto& t : types_) v.push_back(t.get());
    return v;
}

}  // namespace engine
