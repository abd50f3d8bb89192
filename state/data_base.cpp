#include "state/data_base.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "state/coins.hpp"

namespace {

// A float as the shortest decimal that reads back to it, so the file shows -12.5, not -12.4999...
double shortest(float f) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

}  // namespace

DataBase& DataBase::shared() {
    static DataBase db;
    return db;
}

void DataBase::bind(std::string folder, engine::Log* log, engine::SaveHooks hooks,
                    engine::SaveWriter* writer) {
    folder_ = std::move(folder);
    log_ = log;
    hooks_ = std::move(hooks);
    writer_ = writer;
    saves_ = 0;
    refreshPaths();
    // Two saves' worth of buffers with room to spare, so the saves made in play allocate nothing.
    if (writer_) {
        std::string text;
        toJsonInto(_data, text);
        writer_->warm(fileName, 3, 2, backupPath_.size() + 16, text.size() * 2 + 256);
    }
}

void DataBase::settle() {
    if (writer_) writer_->wait();
}

std::string DataBase::path() const { return engine::joinPath(folder_, fileName); }
std::string DataBase::backupPath() const { return path() + ".lastgood"; }

std::string DataBase::toJson(const Data& d) {
    std::string out;
    toJsonInto(d, out);
    return out;
}

namespace {

void appendInt(std::string& out, long long v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// A float as JSON writes it: the shortest decimal of the float (see shortest), "null" when not finite.
void appendFloat(std::string& out, float f) {
    const double d = shortest(f);
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[64];
    out.append(buf, nlohmann::detail::to_chars(buf, buf + sizeof buf, d));
}

}  // namespace

void DataBase::toJsonInto(const Data& d, std::string& out) {
    // Written by hand into `out`, member by member as a JSON writer with four-space indents lays it out:
    // a save, made every time coins change, allocates nothing once the buffer has grown.
    out.clear();
    out += "{\n    \"_Data\": {";
    const char* sep = "\n        \"";
    auto key = [&](const char* k) {
        out += sep;
        out += k;
        out += "\": ";
        sep = ",\n        \"";
    };
    key("Coins");
    appendInt(out, d.Coins);
    key("UnlockLevels");
    appendInt(out, d.UnlockLevels);
    key("currentLevel");
    appendInt(out, d.currentLevel);
    key("TutorialFinished");
    out += d.TutorialFinished ? "true" : "false";
    key("MusicVolume");
    appendFloat(out, d.MusicVolume);
    key("SoundVloume");
    appendFloat(out, d.SoundVloume);
    key("quality");
    appendInt(out, static_cast<int>(d.quality));
    key("controls");
    appendInt(out, static_cast<int>(d.controls));
    key("difficultyLevel");
    appendInt(out, static_cast<int>(d.difficultyLevel));
    out += "\n    }\n}";
}

bool DataBase::fromJson(const std::string& text, Data& out, std::string* why, std::string* outOfRange) {
    auto bad = [&](std::string w) {
        if (why) *why = std::move(w);
        return false;
    };
    if (outOfRange) outOfRange->clear();
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return bad("not valid JSON");
    if (!j.is_object() || !j.contains("_Data") || !j["_Data"].is_object()) return bad("no \"_Data\" object");
    const auto& d = j["_Data"];
    Data r;  // members absent from the file keep their zero values
    auto integer = [&](const char* k, int& v) {
        if (!d.contains(k)) return true;
        if (!d[k].is_number_integer()) return false;
        auto x = d[k].get<long long>();
        if (x < INT32_MIN || x > INT32_MAX) return false;
        v = static_cast<int>(x);
        return true;
    };
    auto number = [&](const char* k, float& v) {
        if (!d.contains(k)) return true;
        if (!d[k].is_number()) return false;
        // Out of float range would be written back as null; it is checked before the conversion, which
        // would be undefined past it.
        const double x = d[k].get<double>();
        if (!(std::abs(x) <= std::numeric_limits<float>::max())) return false;
        v = static_cast<float>(x);
        return true;
    };
    auto boolean = [&](const char* k, bool& v) {
        if (!d.contains(k)) return true;
        if (!d[k].is_boolean()) return false;
        v = d[k].get<bool>();
        return true;
    };
    // The balance is any integer, held to 0..kMaxCoins: a save edited by hand or written by a build that
    // let it wrap still loads, with what was stored told in `outOfRange`.
    auto balance = [&](const char* k, int& v) {
        if (!d.contains(k)) return true;
        const auto& x = d[k];
        if (!x.is_number_integer()) return false;
        // An unsigned number past the largest long long counts as that largest one: above the range either
        // way.
        const long long stored =
            x.is_number_unsigned() && x.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX)
                ? LLONG_MAX
                : x.get<long long>();
        v = static_cast<int>(std::clamp<long long>(stored, 0, kMaxCoins));
        if (v != stored && outOfRange) *outOfRange = x.dump();
        return true;
    };
    int q = 0, c = 0, diff = 0;
    if (!balance("Coins", r.Coins)) return bad("\"Coins\" is not an integer");
    if (!integer("UnlockLevels", r.UnlockLevels)) return bad("\"UnlockLevels\" is not an integer");
    if (!integer("currentLevel", r.currentLevel)) return bad("\"currentLevel\" is not an integer");
    if (!boolean("TutorialFinished", r.TutorialFinished)) return bad("\"TutorialFinished\" is not a bool");
    if (!number("MusicVolume", r.MusicVolume)) return bad("\"MusicVolume\" is not a number");
    if (!number("SoundVloume", r.SoundVloume)) return bad("\"SoundVloume\" is not a number");
    if (!integer("quality", q)) return bad("\"quality\" is not an integer");
    if (!integer("controls", c)) return bad("\"controls\" is not an integer");
    if (!integer("difficultyLevel", diff)) return bad("\"difficultyLevel\" is not an integer");
    r.quality = static_cast<::Quality>(q);
    r.controls = static_cast<GameControls>(c);
    r.difficultyLevel = static_cast<DifficultyLevel>(diff);
    out = r;
    return true;
}

void DataBase::write() {
    // Into a written save's buffers (or this record's own one without a writer): a save allocates
    // nothing on the main thread once they have grown.
    std::vector<engine::SaveWriter::File> files;
    if (writer_) files = writer_->recycledFiles(fileName);
    files.resize(1);
    toJsonInto(_data, files[0].text);
    if (log_) log_->info(files[0].text);
    if (!saving_) return;  // the player was told at start that nothing is saved
    if (!writable_) {
        if (log_) log_->warning("The settings are not saved: \"" + path() + "\" could not be read at start");
        return;
    }
    const int save = ++saves_;
    if (hooks_.queued) hooks_.queued(save);
    refreshPaths();
    files[0].path.assign(path_);
    // The copy of the last good save, used when the file itself is ever found damaged or missing; it is
    // written only once the file itself is.
    if (backupWritable_) {
        files.resize(2);
        files[1].path.assign(backupPath_);
        files[1].text.assign(files[0].text);
    } else {
        files.resize(1);
    }
    // What became of it is told through the record's log and hooks; the capture fits in the callback
    // itself, so making it allocates nothing.
    const int count = static_cast<int>(files.size());
    auto done = [this, save, count](const engine::SaveWriter::Result& r) {
        if (r.written == 0) {
            if (log_) log_->warning("Could not write \"" + path() + "\": " + r.why);
            return;
        }
        if (static_cast<int>(r.written) < count && log_)
            log_->warning("Could not write \"" + backupPath() + "\": " + r.why);
        if (hooks_.saved) hooks_.saved(save);
    };
    if (writer_) {
        writer_->save(fileName, std::move(files), std::move(done));
        return;
    }
    engine::SaveWriter::Result r;
    for (const auto& f : files) {
        if (!engine::writeFileAtomic(f.path, f.text, &r.why)) break;
        ++r.written;
    }
    done(r);
}

void DataBase::refreshPaths() {
    if (pathsFolder_ == folder_ && !path_.empty()) return;
    pathsFolder_ = folder_;
    path_ = path();
    backupPath_ = backupPath();
}

void DataBase::SaveDataToJson() { write(); }

void DataBase::ResetFile() {
    settle();
    if (saving_ && writable_ && engine::fileExists(path())) engine::removeFile(path());
}

void DataBase::resetValues() {
    traceCoinsChanged(CoinBalance::Coins, _data.Coins, 250);
    _data.Coins = 250;
    _data.currentLevel = 0;
    _data.UnlockLevels = 0;
    _data.TutorialFinished = false;
    _data.MusicVolume = 0;
    _data.SoundVloume = 0;
    _data.quality = ::Quality::Low;
    _data.controls = GameControls::Buttons;
    _data.difficultyLevel = DifficultyLevel::Easy;
}

void DataBase::ResetData() {
    ResetFile();
    resetValues();
    SaveDataToJson();
}

void DataBase::warnOutOfRange(const std::string& file, const std::string& stored, const Data& loaded) const {
    // As with the other stored values the game holds to a range (the unlocked level, the daily claims): the
    // nearest end of it is used, the log says so, and the game plays on.
    if (stored.empty() || !log_) return;
    log_->warning("Stored Coins " + stored + " in \"" + file + "\" is outside 0.." +
                  std::to_string(kMaxCoins) + "; " + std::to_string(loaded.Coins) + " is used");
}

void DataBase::use(const Data& loaded) {
    traceCoinsChanged(CoinBalance::Coins, _data.Coins, loaded.Coins);
    _data = loaded;
}

void DataBase::LoadDataFromFile() {
    settle();
    const std::string p = path();
    writable_ = backupWritable_ = true;
    engine::FileRead file = engine::readRegularFile(p);
    Data loaded;
    std::string why, stored;
    if (file.ok() && fromJson(file.text, loaded, &why, &stored)) {
        if (log_) log_->info(file.text);
        warnOutOfRange(p, stored, loaded);
        use(loaded);
        return;
    }
    if (file.status == engine::FileRead::Status::Error) {
        // Not knowing what it holds, leave it as it is and write nothing over it in this run.
        writable_ = false;
        if (log_)
            log_->error("The settings file \"" + p + "\" cannot be read (" + file.why +
                        "); it is left untouched and the settings are not saved in this run");
    } else if (file.ok()) {
        // Never overwrite what the player had: the damaged file goes aside, then the last good copy is used.
        std::string moved = saving_ ? engine::moveAside(p) : std::string();
        if (moved.empty()) writable_ = false;  // not kept elsewhere: never written over
        if (log_)
            log_->error("The settings file \"" + p + "\" is damaged (" + why + "); " +
                        (!saving_        ? std::string("it is left as it is (nothing is saved in this run)")
                         : moved.empty() ? std::string("it could not be moved aside")
                                         : "it was moved to \"" + moved + "\""));
    } else if (log_) {
        log_->warning("File \"" + p + "\" not found!");
    }

    // A missing or damaged file (a save or a recovery may have been cut short) falls back to the last good
    // copy; first-launch values never replace one that holds the player's progress.
    const std::string b = backupPath();
    engine::FileRead backup = engine::readRegularFile(b);
    if (backup.ok() && fromJson(backup.text, loaded, nullptr, &stored)) {
        warnOutOfRange(b, stored, loaded);
        use(loaded);
        if (log_) log_->warning("The settings were restored from the last good save \"" + b + "\"");
        if (writable_) SaveDataToJson();
        return;
    }
    if (backup.status == engine::FileRead::Status::Error) {
        backupWritable_ = false;
        if (log_)
            log_->error("The last good settings file \"" + b + "\" cannot be read (" + backup.why +
                        "); it is left untouched");
    } else if (backup.ok()) {
        if (!saving_ || engine::moveAside(b).empty())
            backupWritable_ = false;  // damaged too: keep it, don't overwrite it
    }
    if (file.missing() && backup.missing()) {
        ResetData();  // a first launch
        return;
    }
    if (log_) log_->error("No good copy of the settings was found; they start from the reset values");
    if (writable_)
        ResetData();
    else
        resetValues();
}

void DataBase::resetForTests() {
    _data = Data{};
    folder_.clear();
    log_ = nullptr;
    hooks_ = {};
    writer_ = nullptr;
    saves_ = 0;
    writable_ = backupWritable_ = saving_ = true;
}

namespace {
struct DataBaseRefCodec : engine::FieldCodec {
    std::string describe() const override { return "settings record reference"; }
    bool read(const engine::Json& j, void* f, engine::LoadContext& ctx, const std::string& ptr,
              const engine::FieldLimits&) const override {
        auto* field = static_cast<DataBase**>(f);
        if (j.is_null()) {
            *field = nullptr;
            return true;
        }
        if (!j.is_string() || j.get<std::string>() != "DataBase")
            return ctx.fail(ptr, "expected \"DataBase\" (the settings record) or null");
        *field = &DataBase::shared();
        return true;
    }
};
}  // namespace

const engine::FieldCodec& engine::CodecFor<DataBase*>::get() {
    static const DataBaseRefCodec c;
    return c;
}
