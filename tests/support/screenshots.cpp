/*
 * Runs the game once under Xvfb with a script and decodes the picture it saved. The temporary data
 * folder is filled from the level01 record if asked and then from the script's own .data folder,
 * which wins where both hold a file of the same name. A non-zero exit, an undecodable picture and
 * a wrong size each come back as an assertion failure with its reason.
 */
#include "tests/support/screenshots.hpp"

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_world.hpp"

namespace testing_support {

namespace fs = std::filesystem;

::testing::AssertionResult takeScreenshot(const ShotRun& run, engine::ImageData& img) {
    TempDir data;
    if (run.seedLevel1)
        fs::copy_file(fs::path(GW_SOURCE_DIR) / "assets/scripts/bots/level01.data/DataBase",
                      fs::path(data.path()) / "DataBase");
    const fs::path seed = fs::path(GW_SOURCE_DIR) / "tests/ui/screenshots/scripts" / (run.script + ".data");
    if (fs::is_directory(seed))
        for (const auto& f : fs::directory_iterator(seed))
            fs::copy_file(f.path(), fs::path(data.path()) / f.path().filename(),
                          fs::copy_options::overwrite_existing);
    const std::string shot = data.path() + "/" + run.name + ".png";
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The caller's options stay in force, but detect_leaks=0 comes last and so overrides an
    // earlier setting; a leak report at exit would otherwise turn the exit status non-zero.
    const std::string env = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0 ";
    const std::string clock = run.clock.empty() ? "" : " --clock " + run.clock;
    std::string log;
    int rc = runCommand(
        env + std::string(GW_SOURCE_DIR) + "/tests/support/xvfb-run-free -s '-screen 0 2560x1440x24' " +
            GW_BIN_DIR + "/groundworks --assets " + realAssets() + " --data-dir " + data.path() +
            " --seed 1 --fixed-dt " + run.fixedDt + clock + " --window " + std::to_string(run.width) + "x" +
            std::to_string(run.height) + " --script " + GW_SOURCE_DIR + "/tests/ui/screenshots/scripts/" +
            run.script + ".json --screenshot " + shot,
        log);
    if (rc != 0) return ::testing::AssertionFailure() << "the game exited with " << rc << ":\n" << log;
    // Copied before the decoding and size checks, so a picture that fails them can still be looked
    // at.
    if (const char* keep = std::getenv("GW_KEEP_SCREENSHOTS"))
        fs::copy_file(shot, fs::path(keep) / (run.name + ".png"), fs::copy_options::overwrite_existing);
    std::string err;
    if (!engine::loadImage(shot, img, err)) return ::testing::AssertionFailure() << err;
    if (img.width != run.width || img.height != run.height)
        return ::testing::AssertionFailure() << "the picture is " << img.width << "x" << img.height
                                             << ", not " << run.width << "x" << run.height;
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
