#pragma once
// Screenshots of the real game in a window under Xvfb, driven by a script from
// tests/ui/screenshots/scripts, for tests that sample what was drawn.
#include <string>

#include <gtest/gtest.h>

#include "engine/render/image_io.hpp"

namespace testing_support {

struct ShotRun {
    std::string name;    // the picture's name (and the kept file's)
    std::string script;  // under tests/ui/screenshots/scripts, without ".json"
    int width = 1280, height = 720;
    bool seedLevel1 = false;  // start from a settings record with level 1 unlocked
    std::string fixedDt = "0.2";
    std::string clock;  // the wall clock the game sees; empty: the machine's
};

// Takes the screenshot in a fresh data folder and loads it into `img`, checking its size. A folder beside
// the script named like it ("garage_paint.data") seeds the data folder with its files, as a bot's does. With
// GW_KEEP_SCREENSHOTS set to a folder, the picture is also kept there to look at.
::testing::AssertionResult takeScreenshot(const ShotRun& run, engine::ImageData& img);

}  // namespace testing_support
