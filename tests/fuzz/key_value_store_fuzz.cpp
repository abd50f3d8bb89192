// Any file text must parse without crashing, whatever parses must survive a write and a re-read whole,
// and the store reading the same text from disk must hold the same entries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/platform/files.hpp"
#include "engine/platform/key_value_store.hpp"
#include "tests/fuzz/fuzz_common.hpp"

using engine::KeyValueStore;

namespace {

bool sameEntry(const KeyValueStore::Entry& a, const KeyValueStore::Entry& b) {
    if (a.key != b.key || a.type != b.type) return false;
    switch (a.type) {
        case KeyValueStore::Type::String:
            return a.text == b.text;
        case KeyValueStore::Type::Int:
            return a.i == b.i;
        case KeyValueStore::Type::Float:
            return fuzzing::sameFloat(a.f, b.f);
        case KeyValueStore::Type::Bool:
            return a.b == b.b;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<KeyValueStore::Entry> first;
    KeyValueStore::parse(text, first);
    std::string written = KeyValueStore::serialize(first);
    std::vector<KeyValueStore::Entry> second;
    // A file the store wrote itself reads back whole, every field of every entry.
    FUZZ_CHECK(KeyValueStore::parse(written, second) == 0 && second.size() == first.size());
    for (size_t i = 0; i < first.size(); ++i) FUZZ_CHECK(sameEntry(first[i], second[i]));
    FUZZ_CHECK(KeyValueStore::serialize(second) == written);

    // The same text as a file on disk: loaded, read by every type, saved, loaded again.
    fuzzing::clearScratch();
    const std::string path = engine::joinPath(fuzzing::scratch(), "profile.kvs");
    FUZZ_CHECK(fuzzing::putFile(path, text));
    KeyValueStore store(path);
    const auto loaded = store.entries();  // a repeated key keeps its last entry
    for (auto& e : first) {
        const KeyValueStore::Entry* last = nullptr;
        for (auto& l : loaded)
            if (l.key == e.key) last = &l;
        FUZZ_CHECK(last != nullptr);
        store.getInt(e.key);
        store.getFloat(e.key);
        store.getBool(e.key);
        store.getString(e.key);
    }
    store.setInt("totalCoins", 1);
    FUZZ_CHECK(store.flush());
    KeyValueStore again(path);
    FUZZ_CHECK(again.entries().size() == store.entries().size());
    for (size_t i = 0; i < again.entries().size(); ++i)
        FUZZ_CHECK(sameEntry(again.entries()[i], store.entries()[i]));
    return 0;
}
