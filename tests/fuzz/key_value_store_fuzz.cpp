// Any file text must parse without crashing, and whatever parses must survive a write and a re-read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/platform/key_value_store.hpp"

using engine::KeyValueStore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<KeyValueStore::Entry> first;
    KeyValueStore::parse(text, first);
    std::string written = KeyValueStore::serialize(first);
    std::vector<KeyValueStore::Entry> second;
    size_t skipped = KeyValueStore::parse(written, second);
    // A file the store wrote itself reads back whole.
    if (skipped != 0 || second.size() != first.size()) std::abort();
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i].key != second[i].key || first[i].type != second[i].type ||
            first[i].text != second[i].text || first[i].i != second[i].i || first[i].b != second[i].b)
            std::abort();
    return 0;
}
