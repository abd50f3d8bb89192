#pragma once
// A typed key-value store mirrored in one text file (the player profile lives in it).
//
// File format: entries joined by " ; ", each entry "key : value : tag", with every ":" in the key and
// the value written "\:" and every ";" written "\;". Tags: "string", "int", "float", "bool". Booleans are
// "True"/"False", integers decimal, floats in the invariant shortest round-trip form (never a decimal
// comma, whatever the process locale). The file is read once, on first use, and rewritten whole (atomically)
// on flush — only once some value has been set since start.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform/save_writer.hpp"

namespace engine {

class Log;

class KeyValueStore {
  public:
    enum class Type { String, Int, Float, Bool };
    struct Entry {
        std::string key;
        Type type = Type::String;
        std::string text;  // strings
        int32_t i = 0;
        float f = 0;
        bool b = false;
    };

    // `log` may be null; it gets the warnings and errors the store reports.
    explicit KeyValueStore(std::string filePath, Log* log = nullptr);

    void setInt(std::string_view key, int32_t v);
    void setFloat(std::string_view key, float v);
    void setBool(std::string_view key, bool v);
    void setString(std::string_view key, std::string_view v);
    // Typed reads: the default when the key is absent or holds another type (which is reported, and the
    // file as read is kept beside it, since the next save replaces that entry).
    int32_t getInt(std::string_view key, int32_t def = 0);
    float getFloat(std::string_view key, float def = 0);
    bool getBool(std::string_view key, bool def = false);
    std::string getString(std::string_view key, std::string_view def = {});
    // The same string without a copy: valid until the store is next changed.
    std::string_view getStringView(std::string_view key, std::string_view def = {});
    bool hasKey(std::string_view key);
    void deleteKey(std::string_view key);
    // Writes the file when something was set since start. Without a writer it is written before this
    // returns, and false means the write failed (values stay). With one it is queued there: true means
    // queued, and a failure is reported (logged) when the writer is done with it. Always false when the
    // file existed but could not be read: then it is never written over.
    bool flush();

    const std::string& path() const { return path_; }
    const std::vector<Entry>& entries();
    // How many times the file was actually written (with a writer: written and delivered).
    int writes() const { return writes_; }
    // Told of every save asked for and of every one that reached the disk.
    void setSaveHooks(SaveHooks hooks) { hooks_ = std::move(hooks); }
    // Saves go through `writer` (may be null: written in flush itself). It must outlive the store's saves.
    void setWriter(SaveWriter* writer) { writer_ = writer; }
    // Off: the file is read but nothing is ever written, a damaged copy included (the data folder could
    // not be locked or written).
    void setSaving(bool on) { saving_ = on; }

    // The text form, exposed for tests and the fuzzer. parse() skips malformed entries, reporting each
    // through `report` (level 2 warning, 3 error) and returns how many it skipped.
    static std::string serialize(const std::vector<Entry>& entries);
    // The same text, into `out` (cleared first): a reused buffer keeps its room, so a save of a store
    // that has not grown allocates nothing.
    static void serializeInto(const std::vector<Entry>& entries, std::string& out);
    using Report = void (*)(void* ctx, int level, const std::string& text);
    static size_t parse(std::string_view text, std::vector<Entry>& out, Report report = nullptr,
                        void* ctx = nullptr);
    static const char* tagOf(Type t);

  private:
    void load();
    void readFile();
    void keepOriginal(const std::string& what);
    void finished(int save, const SaveWriter::Result& r);
    const Entry* typed(std::string_view key, Type want);
    Entry& slot(std::string_view key, Type type);
    const Entry* find(std::string_view key);

    std::string path_;
    Log* log_;
    std::vector<Entry> entries_;
    // Looked up by string_view as well, so finding a key copies no string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> index_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool readOnly_ = false;
    bool saving_ = true;
    std::string original_;  // the file as read, for the damaged copy
    bool originalKept_ = false;
    int writes_ = 0;
    int saves_ = 0;  // saves asked for
    SaveHooks hooks_;
    SaveWriter* writer_ = nullptr;
};

}  // namespace engine
