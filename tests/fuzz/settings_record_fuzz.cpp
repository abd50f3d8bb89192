// Any settings file text must be either read or refused, never crash; what reads survives a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "flow/data_base.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    DataBase::Data d;
    if (!DataBase::fromJson(text, d)) return 0;
    DataBase::Data back;
    if (!DataBase::fromJson(DataBase::toJson(d), back)) std::abort();
    if (back.Coins != d.Coins || back.UnlockLevels != d.UnlockLevels || back.quality != d.quality ||
        back.controls != d.controls || back.TutorialFinished != d.TutorialFinished)
        std::abort();
    return 0;
}
