// Any settings file text must be either read or refused, never crash; what reads survives a round trip
// in every field, and loading it from disk gives the same record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/files.hpp"
#include "state/data_base.hpp"
#include "tests/fuzz/fuzz_common.hpp"

namespace {

bool same(const DataBase::Data& a, const DataBase::Data& b) {
    return a.Coins == b.Coins && a.UnlockLevels == b.UnlockLevels && a.currentLevel == b.currentLevel &&
           a.TutorialFinished == b.TutorialFinished && fuzzing::sameFloat(a.MusicVolume, b.MusicVolume) &&
           fuzzing::sameFloat(a.SoundVloume, b.SoundVloume) && a.quality == b.quality &&
           a.controls == b.controls && a.difficultyLevel == b.difficultyLevel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    DataBase::Data d;
    const bool reads = DataBase::fromJson(text, d);
    if (reads) {
        DataBase::Data back;
        FUZZ_CHECK(DataBase::fromJson(DataBase::toJson(d), back));
        FUZZ_CHECK(same(back, d));
    }

    // From disk, with a last good copy beside it: a record that reads is used as it is; one that does not
    // is moved aside and the last good copy takes its place.
    fuzzing::clearScratch();
    static const DataBase::Data good = [] {
        DataBase::Data g;
        g.Coins = 4321;
        g.MusicVolume = -12.5f;
        return g;
    }();
    static const std::string goodText = DataBase::toJson(good);
    static const std::string lastGoodPath = engine::joinPath(fuzzing::scratch(), "DataBase.lastgood");
    static const std::string recordPath = engine::joinPath(fuzzing::scratch(), "DataBase");
    FUZZ_CHECK(fuzzing::putFile(lastGoodPath, goodText));
    FUZZ_CHECK(fuzzing::putFile(recordPath, text));
    DataBase db;
    db.bind(fuzzing::scratch(), nullptr);
    db.LoadDataFromFile();
    FUZZ_CHECK(same(db._data, reads ? d : good));
    DataBase::Data onDisk;
    auto saved = engine::readFile(db.path());
    FUZZ_CHECK(saved && DataBase::fromJson(*saved, onDisk));
    if (!reads) FUZZ_CHECK(same(onDisk, good));
    return 0;
}
