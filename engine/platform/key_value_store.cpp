/*
 * Holds typed values by key and stores them as one line of text, each entry written "key : value :
 * tag". entries_ keeps the order of the file and index_ maps each key to its position there, so
 * the two must change together. The first access loads the file; getters then go through typed,
 * which checks the stored type, and setters through slot, which creates or retypes the entry.
 * Changes stay in memory until flush writes all entries, either through the writer or directly,
 * and finished handles the outcome of both.
 */
#include "engine/platform/key_value_store.hpp"

#include <algorithm>
#include <charconv>

#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/platform/files.hpp"

namespace engine {

namespace {

// The separators contain a bare ':' or ';', so escaping both keeps them from appearing inside a
// key or value: "a:b;c" becomes "a\:b\;c". Backslashes are left alone.
void appendEscaped(std::string& out, std::string_view s) {
    for (char c : s) {
        if (c == ':' || c == ';') out.push_back('\\');
        out.push_back(c);
    }
}

std::string unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Only a backslash right before ':' or ';' is dropped; any other stays, so the text \n
        // remains two characters. The pair \: is written as \\: and reads back unchanged.
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == ':' || s[i + 1] == ';')) {
            out.push_back(s[i + 1]);
            ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Empty parts are kept: "k :  : string" gives "k", "" and "string", so an empty value still makes
// three parts. The parts are views into `s` and must not outlive it.
std::vector<std::string_view> split(std::string_view s, std::string_view sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + sep.size();
    }
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Entries are joined by " ; "; a file edited by hand may put them on lines of their own (" ;\n" or
// " ;\r\n"). An unescaped ";" only ever appears in a separator, so all three are read as one.
std::vector<std::string_view> splitEntries(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0, from = 0;
    for (;;) {
        size_t at = s.find(" ;", from);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        size_t after = at + 2;
        size_t len = 0;
        if (s.substr(after, 1) == " " || s.substr(after, 1) == "\n")
            len = 1;
        else if (s.substr(after, 2) == "\r\n")
            len = 2;
        // A " ;" followed by something else belongs to the entry, so only the search position
        // moves while `start` stays. "a ;b ; c" therefore gives "a ;b" and "c".
        if (len == 0) {
            from = at + 1;
            continue;
        }
        parts.push_back(s.substr(start, at - start));
        start = from = after + len;
    }
}

// to_chars ignores the locale and gives a float the shortest text that reads back as the same
// value, so 0.1f is written as 0.1. The buffer is ample for the int32_t and float values passed
// here, so the result needs no error check.
template <class T>
void appendNumber(std::string& out, T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace

// These words are part of the file format: parse compares against the same ones, and renaming one
// here would make it skip the entries written under the new name.
const char* KeyValueStore::tagOf(Type t) {
    switch (t) {
        case Type::String:
            return "string";
        case Type::Int:
            return "int";
        case Type::Float:
            return "float";
        case Type::Bool:
            return "bool";
    }
    return "string";
}

std::string KeyValueStore::serialize(const std::vector<Entry>& entries) {
    std::string out;
    serializeInto(entries, out);
    return out;
}

// Clearing keeps the string's capacity, which lets flush reuse a buffer. An int and a bool come
// out as "coins : 5 : int ; music : True : bool", with no separator at the end.
void KeyValueStore::serializeInto(const std::vector<Entry>& entries, std::string& out) {
    out.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (i) out += " ; ";
        appendEscaped(out, e.key);
        out += " : ";
        // The type alone decides which field is written; the others may still hold values from an
        // earlier type of the same entry.
        switch (e.type) {
            case Type::String:
                appendEscaped(out, e.text);
                break;
            case Type::Int:
                appendNumber(out, e.i);
                break;
            case Type::Float:
                appendNumber(out, e.f);
                break;
            case Type::Bool:
                out += e.b ? "True" : "False";
                break;
        }
        out += " : ";
        out += tagOf(e.type);
    }
}

// Appends to `out` without clearing it and returns how many entries were skipped. One bad entry
// does not stop the rest, and repeated keys are passed on for readFile to settle.
size_t KeyValueStore::parse(std::string_view text, std::vector<Entry>& out, Report report, void* ctx) {
    size_t skipped = 0;
    // Trailing whitespace (a final newline, CRLF) is not part of the last entry.
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    if (text.empty()) return 0;
    // Counts the skip even when there is no report function, so the result does not depend on
    // logging.
    auto say = [&](int level, const std::string& msg) {
        ++skipped;
        if (report) report(ctx, level, msg);
    };
    for (std::string_view raw : splitEntries(text)) {
        // Splitting has to come before unescaping: the value "1 : 2" is stored as "1 \: 2" and
        // stays one part here, whereas unescaped first it would be cut in two.
        auto parts = split(raw, " : ");
        // Lines may end in CRLF; a tag never holds whitespace.
        if (parts.size() == 3)
            while (!parts[2].empty() && isSpace(parts[2].back())) parts[2].remove_suffix(1);
        if (parts.size() != 3) {
            say(2, "Skipping a profile entry with " + std::to_string(parts.size()) + " parts instead of 3");
            continue;
        }
        Entry e;
        e.key = unescape(parts[0]);
        std::string value = unescape(parts[1]);
        std::string_view tag = parts[2];
        bool ok = true;
        if (tag == "string") {
            e.type = Type::String;
            e.text = std::move(value);
        } else if (tag == "int") {
            e.type = Type::Int;
            ok = parseInt(value, e.i);
        } else if (tag == "float") {
            e.type = Type::Float;
            ok = parseFloat(value, e.f);
        } else if (tag == "bool") {
            e.type = Type::Bool;
            // Only the exact spellings that serializeInto writes are accepted; "true" or "1" makes
            // the entry count as skipped.
            ok = value == "True" || value == "False";
            e.b = value == "True";
        } else {
            say(3, "Unsupported type: " + std::string(tag));
            continue;
        }
        if (!ok) {
            say(2,
                "Skipping the profile entry '" + e.key + "': its value does not read as " + std::string(tag));
            continue;
        }
        out.push_back(std::move(e));
    }
    return skipped;
}

KeyValueStore::KeyValueStore(std::string filePath, Log* log) : path_(std::move(filePath)), log_(log) {}

void KeyValueStore::load() {
    if (loaded_) return;
    // Sets loaded_ as its first act, so load does its work once even when the file cannot be read.
    readFile();
    // The writer readies this store's saves now, with room to spare, so saves in play allocate nothing.
    if (writer_ && saving_ && !readOnly_) {
        std::string text;
        serializeInto(entries_, text);
        // The last argument takes the larger of the rewritten and the original text, doubles it
        // and adds 1024: sizes of 3000 and 3200 give 7424.
        writer_->warm(path_, 3, 1, path_.size(), std::max(text.size(), original_.size()) * 2 + 1024);
    }
}

void KeyValueStore::readFile() {
    loaded_ = true;
    FileRead file = readRegularFile(path_);
    if (file.status == FileRead::Status::Error) {
        // Not knowing what the file holds, nothing may be written over it in this run.
        readOnly_ = true;
        if (log_)
            log_->error("The profile file \"" + path_ + "\" cannot be read (" + file.why +
                        "); it is left untouched and the profile is not saved in this run");
        return;
    }
    // A missing file leaves the store empty and writable.
    if (!file.ok()) return;
    // Kept after parsing because a getter may find an entry of the wrong type much later, and
    // keepOriginal then still needs the text as it was read.
    original_ = std::move(file.text);
    std::vector<Entry> parsed;
    size_t skipped = parse(
        original_, parsed,
        [](void* c, int level, const std::string& msg) {
            if (auto* log = static_cast<Log*>(c))
                log->write(level == 3 ? LogLevel::Error : LogLevel::Warning, msg);
        },
        log_);
    for (auto& e : parsed) {
        auto it = index_.find(e.key);
        if (it != index_.end()) {
            // The entry keeps the position of its first appearance: a=1, b=2, a=3 is held as a=3,
            // b=2.
            entries_[it->second] = std::move(e);  // a repeated key: the later entry wins
        } else {
            // The key and the position are taken before the push, which moves the entry away and
            // changes the size.
            index_[e.key] = entries_.size();
            entries_.push_back(std::move(e));
        }
    }
    if (skipped > 0) keepOriginal(std::to_string(skipped) + " unreadable entries");
}

// Runs its course at most once per run, however many problems turn up. An empty original means
// that there was nothing in the file to lose.
void KeyValueStore::keepOriginal(const std::string& what) {
    // The next flush rewrites the file without what could not be read: keep the original beside it.
    if (originalKept_ || original_.empty()) return;
    originalKept_ = true;
    if (!saving_) {
        // Nothing is written over it in this run, so it needs no copy.
        if (log_) log_->error("The profile file \"" + path_ + "\" has " + what);
        return;
    }
    std::string copy = keepDamagedCopy(path_, original_);
    if (copy.empty()) readOnly_ = true;  // the next save would lose what could not be read
    if (log_)
        log_->error("The profile file \"" + path_ + "\" has " + what + "; " +
                    (copy.empty() ? "no copy could be kept" : "a copy is kept as \"" + copy + "\""));
}

const KeyValueStore::Entry* KeyValueStore::typed(std::string_view key, Type want) {
    const Entry* e = find(key);
    // A missing key returns null here without a warning, so callers use their default for both a
    // missing and a mistyped entry.
    if (!e || e->type == want) return e;
    // The game reads this key as another type: the default is used and the next save replaces the entry.
    if (log_)
        log_->warning("The profile entry '" + e->key + "' is a " + tagOf(e->type) + ", not a " + tagOf(want) +
                      "; the default is used");
    keepOriginal("an entry of the wrong type ('" + e->key + "')");
    // The entry itself stays as it was: reading a float 1.5 with getInt and a default of 7 gives
    // 7, and the 1.5 remains until a setter replaces it.
    return nullptr;
}

// Returns the entry for `key` with its type already changed, leaving the caller to fill in the
// matching field. The reference lasts only until entries_ next grows or shrinks, so the setters
// use it at once. The store is marked dirty even if the same value is set again.
KeyValueStore::Entry& KeyValueStore::slot(std::string_view key, Type type) {
    load();
    dirty_ = true;
    auto it = index_.find(key);
    Entry* e;
    if (it == index_.end()) {
        // The size before the push is the new entry's position.
        index_.emplace(std::string(key), entries_.size());
        entries_.push_back({});
        e = &entries_.back();
        e->key = std::string(key);
    } else {
        e = &entries_[it->second];
    }
    e->type = type;
    return *e;
}

// The pointer leads into entries_, so it must not be kept across a set or a delete.
const KeyValueStore::Entry* KeyValueStore::find(std::string_view key) {
    load();
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

void KeyValueStore::setInt(std::string_view key, int32_t v) { slot(key, Type::Int).i = v; }
void KeyValueStore::setFloat(std::string_view key, float v) { slot(key, Type::Float).f = v; }
void KeyValueStore::setBool(std::string_view key, bool v) { slot(key, Type::Bool).b = v; }
void KeyValueStore::setString(std::string_view key, std::string_view v) {
    slot(key, Type::String).text.assign(v);
}

int32_t KeyValueStore::getInt(std::string_view key, int32_t def) {
    const Entry* e = typed(key, Type::Int);
    return e ? e->i : def;
}
float KeyValueStore::getFloat(std::string_view key, float def) {
    const Entry* e = typed(key, Type::Float);
    return e ? e->f : def;
}
bool KeyValueStore::getBool(std::string_view key, bool def) {
    const Entry* e = typed(key, Type::Bool);
    return e ? e->b : def;
}
std::string KeyValueStore::getString(std::string_view key, std::string_view def) {
    const Entry* e = typed(key, Type::String);
    return e ? e->text : std::string(def);
}
// Avoids a copy, but the view points into the stored entry or into `def`: use it before the store
// changes and while `def` still exists.
std::string_view KeyValueStore::getStringView(std::string_view key, std::string_view def) {
    const Entry* e = typed(key, Type::String);
    return e ? std::string_view(e->text) : def;
}
// Ignores the type, so it can be true for a key whose getter returns the default.
bool KeyValueStore::hasKey(std::string_view key) { return find(key) != nullptr; }

void KeyValueStore::deleteKey(std::string_view key) {
    load();
    auto it = index_.find(key);
    if (it == index_.end()) return;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Erasing shifts each later entry down by one, so the stored positions no longer fit and are
    // rebuilt: after deleting a from a, b, c, b moves from 1 to 0. The cost grows with the number
    // of entries.
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_[entries_[i].key] = i;
    dirty_ = true;
}

const std::vector<KeyValueStore::Entry>& KeyValueStore::entries() {
    load();
    return entries_;
}

// True means that there was nothing to save, that the save was handed to the writer, or that a
// direct write succeeded. With a writer the real outcome is known only in finished.
bool KeyValueStore::flush() {
    load();
    if (!dirty_) return true;
    if (!saving_) return false;
    if (readOnly_) {
        if (log_) log_->warning("The profile is not saved: \"" + path_ + "\" could not be read at start");
        return false;
    }
    // This number ties the queued hook to the saved hook for the same save; a failed save gets the
    // first but not the second.
    const int save = ++saves_;
    if (hooks_.queued) hooks_.queued(save);
    if (writer_) {
        // Filled into a written save's buffers: a save allocates nothing once the store is warm.
        std::vector<SaveWriter::File> files = writer_->recycledFiles(path_);
        // The recycled list may have another length, while this store always saves exactly one
        // file.
        files.resize(1);
        files[0].path.assign(path_);
        serializeInto(entries_, files[0].text);
        // The callback uses this store, so the store must still exist when the writer reports
        // back.
        writer_->save(path_, std::move(files),
                      [this, save](const SaveWriter::Result& r) { finished(save, r); });
        return true;
    }
    SaveWriter::Result r;
    if (writeFileAtomic(path_, serialize(entries_), &r.why)) r.written = 1;
    finished(save, r);
    return r.written == 1;
}

// Success is one file written, as each save holds one. writes_ counts only those, while saves_
// counts the attempts.
void KeyValueStore::finished(int save, const SaveWriter::Result& r) {
    if (r.written != 1) {
        if (log_) log_->warning("Could not write the profile file \"" + path_ + "\": " + r.why);
        return;
    }
    ++writes_;
    if (hooks_.saved) hooks_.saved(save);
}

}  // namespace engine
