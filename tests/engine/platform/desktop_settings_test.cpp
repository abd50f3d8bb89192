// The desktop settings file: what it keeps, and what a broken or hostile one leaves of it.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.hpp"
#include "engine/platform/desktop_settings.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/save_writer.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::DesktopSettings;

// Settings go out through toText and back through fromText, and the whole struct is compared, so a
// field lost on either side fails. The negative x shows that a window left of the origin is a
// valid position.
TEST(DesktopSettings, WhatIsWrittenReadsBackWhole) {
    DesktopSettings s;
    s.windowWidth = 1600;
    s.windowHeight = 900;
    s.windowX = -40;
    s.windowY = 30;
    s.fullscreen = true;
    s.stickPattern = "SAE";
    s.padDeadZone = 0.3f;
    std::vector<std::string> warnings;
    EXPECT_EQ(DesktopSettings::fromText(s.toText(), warnings), s);
    EXPECT_TRUE(warnings.empty());
    // No position kept: none written, and none read back.
    DesktopSettings centred;
    EXPECT_EQ(DesktopSettings::fromText(centred.toText(), warnings), centred);
    EXPECT_EQ(centred.toText().find("\"x\""), std::string::npos);
}

// fromText judges each value by itself: a bad one adds a warning and leaves its default, while
// good ones beside it are kept. So width 1024 survives next to a lone x.
TEST(DesktopSettings, ABrokenOrHostileFileKeepsTheDefaultsForWhatItGetsWrong) {
    const DesktopSettings d;
    struct Case {
        const char* text;
        // An exact count, so a value refused silently fails too. A window of 7, a lower-case "iso"
        // and a dead zone of 2 make 3; the unknown key "extra" makes none.
        int warnings;
        int width;
        bool fullscreen;
        const char* pattern;
        float deadZone;
    } cases[] = {
        {"", 1, d.windowWidth, false, "ISO", d.padDeadZone},
        {"[1, 2]", 1, d.windowWidth, false, "ISO", d.padDeadZone},
        {"{\"window\": {\"width\": 1e9, \"fullscreen\": 1}}", 2, d.windowWidth, false, "ISO", d.padDeadZone},
        {"{\"window\": {\"width\": 12, \"height\": 1.5}}", 2, d.windowWidth, false, "ISO", d.padDeadZone},
        {"{\"window\": {\"width\": 1024, \"x\": 5}}", 1, 1024, false, "ISO", d.padDeadZone},
        {"{\"window\": 7, \"stickPattern\": \"iso\", \"padDeadZone\": 2}", 3, d.windowWidth, false, "ISO",
         d.padDeadZone},
        {"{\"padDeadZone\": -0.1, \"stickPattern\": [\"SAE\"]}", 2, d.windowWidth, false, "ISO",
         d.padDeadZone},
        {"{\"window\": {\"fullscreen\": true}, \"stickPattern\": \"SAE\", \"padDeadZone\": 0.5, \"extra\": "
         "1}",
         0, d.windowWidth, true, "SAE", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> warnings;
        DesktopSettings s = DesktopSettings::fromText(c.text, warnings);
        EXPECT_EQ(static_cast<int>(warnings.size()), c.warnings);
        EXPECT_EQ(s.windowWidth, c.width);
        EXPECT_EQ(s.fullscreen, c.fullscreen);
        EXPECT_EQ(s.stickPattern, c.pattern);
        EXPECT_FLOAT_EQ(s.padDeadZone, c.deadZone);
        // No row gives both coordinates. The one with x 5 and no y must also end unplaced, so half
        // a position is dropped.
        EXPECT_EQ(s.windowX, DesktopSettings::kUnplaced);
    }
}

// Follows a store from loading a partly bad file, through a change, to the bytes on disk.
TEST(DesktopSettings, TheStoreReadsWarnsAndSavesAtomicallyThroughTheWriter) {
    testing_support::TempDir dir;
    const std::string path =
        dir.write(DesktopSettings::kFile, "{\"stickPattern\": \"SAE\", \"padDeadZone\": 9}");
    engine::Log log;
    auto capture = std::make_shared<engine::CaptureSink>();
    // The sink is attached before the store is built, so a warning given while loading is caught.
    log.addSink(capture);
    engine::SaveWriter writer;
    engine::DesktopSettingsStore store(dir.path(), &log, &writer);
    EXPECT_EQ(store.settings().stickPattern, "SAE");
    EXPECT_FLOAT_EQ(store.settings().padDeadZone, DesktopSettings{}.padDeadZone);
    EXPECT_TRUE(capture->contains("padDeadZone must be a number from 0 to 0.9"));
    // A change is saved; one out of bounds is held to them first.
    DesktopSettings s = store.settings();
    // Out of bounds on purpose: 100000 ends up as the default width, both on disk and in the
    // store.
    s.windowWidth = 100000;
    s.fullscreen = true;
    store.change(s);
    // The write happens off this thread, so reading the file before wait() returns would race it.
    // deliver() then runs the completions here.
    writer.wait();
    writer.deliver();
    std::vector<std::string> warnings;
    const DesktopSettings saved = DesktopSettings::fromText(*engine::readFile(path), warnings);
    // A width written unchecked would draw a warning on this second parse, so an empty list shows
    // the bounds were applied before saving.
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(saved.fullscreen);
    EXPECT_EQ(saved.windowWidth, DesktopSettings{}.windowWidth);
    EXPECT_EQ(saved, store.settings());
    // A file far too big to be settings is not read, and not saved over.
    const std::string huge = dir.write("big/desktop.json", std::string(200000, ' ') + "{}");
    // 200000 spaces and "{}" are still valid JSON, so size alone turns this file away. The
    // unchanged 200002 bytes below show that change() did not replace it.
    engine::DesktopSettingsStore big(dir.path() + "/big", &log, &writer);
    big.change(saved);
    writer.wait();
    EXPECT_EQ(engine::readFile(huge)->size(), 200002u);
}

}  // namespace
