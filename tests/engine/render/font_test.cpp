// Font metrics and line breaking work on the CPU, the same with or without a GPU.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/font.hpp"

namespace {

using engine::Font;

// Loads the font on the first call and hands out the same object for the rest of the run. The load
// sits in the initialiser of a static, which runs once, so a failed load is reported only in the
// test that called first; later callers get the font as it is.
const Font& dejaVu() {
    static Font f;
    static bool once = [] {
        std::string err;
        EXPECT_TRUE(f.load(engine::kDefaultFontPath, err)) << err;
        return true;
    }();
    (void)once;
    return f;
}

// Collects the lines breakLines reports at size 32. Each callback gives a half-open byte range of
// the text, so an empty line arrives as b == e and becomes an empty string.
std::vector<std::string> lines(std::string_view text, float width, bool wrap) {
    std::vector<std::string> out;
    engine::breakLines(dejaVu(), text, 32, width, wrap,
                       [&](size_t b, size_t e, float) { out.emplace_back(text.substr(b, e - b)); });
    return out;
}

TEST(Font, MetricsScaleWithSizeAndTheAtlasHoldsGlyphs) {
    const Font& f = dejaVu();
    ASSERT_TRUE(f.loaded());
    // Size means the span from ascent to descent, so at 32 the two differ by about 32 px.
    EXPECT_NEAR(f.ascent(32) - f.descent(32), 32, 0.5f);
    EXPECT_NEAR(f.width("Hello", 64), 2 * f.width("Hello", 32), 1e-3f);
    EXPECT_GT(f.width("WWW", 32), f.width("iii", 32));  // proportional, not fixed pitch
    // A Latin-1 letter decodes from UTF-8 and has its own glyph; an unknown one falls back to '?'.
    size_t i = 0;
    std::string e = "\xC3\xA9";
    // The two bytes carry the bits 0x03 and 0x29: 0x03 x 64 + 0x29 = 0xE9. The index moves past
    // both.
    EXPECT_EQ(engine::nextCodepoint(e, i), 0xE9u);
    EXPECT_EQ(i, 2u);
    ASSERT_NE(f.glyph(0xE9), nullptr);
    // A non-null glyph proves little, since an unknown letter also gets one, the '?'. The
    // codepoint tells them apart.
    EXPECT_EQ(f.glyph(0xE9)->codepoint, 0xE9u);
    EXPECT_EQ(f.glyph(0x4E2D)->codepoint, static_cast<uint32_t>('?'));
    // Glyph coverage reaches the atlas alpha channel.
    const engine::Glyph* g = f.glyph('M');
    const auto& a = f.atlas();
    int x = static_cast<int>((g->u0 + g->u1) * 0.5f * static_cast<float>(a.width)),
        y = static_cast<int>((g->v0 + g->v1) * 0.5f * static_cast<float>(a.height));
    int covered = 0;
    // A 7 x 7 patch around the middle of the glyph's atlas cell, as the exact centre texel need
    // not be covered by a stroke.
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) covered += a.at(x + dx, y + dy)[3] > 128;
    EXPECT_GT(covered, 0);
}

TEST(Font, LinesBreakAtSpacesNewlinesAndInsideWordsTooLongForTheLine) {
    // Limits are derived from measured widths, so the cases do not depend on this font's exact
    // metrics.
    const float word = dejaVu().width("three", 32);
    // One pixel more than this holds "one two" but not the third word.
    const float pair = dejaVu().width("one two", 32);
    struct Case {
        const char* text;
        float width;
        bool wrap;
        std::vector<std::string> want;
    } cases[] = {
        {"one two three", pair + 1, true, {"one two", "three"}},
        {"one two three", 1e6f, true, {"one two three"}},
        {"one two three", 10, false, {"one two three"}},
        {"one\ntwo", 1e6f, false, {"one", "two"}},
        {"one\n\ntwo", 1e6f, true, {"one", "", "two"}},
        {"three", word * 0.6f, true, {"thr", "ee"}},
        {"", 100, true, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = lines(c.text, c.width, c.wrap);
        // Where the word splits depends on the glyph widths, so want is not compared here. At 0.6
        // of the word's width it needs at least two parts.
        if (std::string(c.text) == "three") {
            // Broken between letters: every part fits and nothing is lost.
            ASSERT_GE(got.size(), 2u);
            std::string joined;
            for (auto& l : got) {
                EXPECT_LE(dejaVu().width(l, 32), c.width + 1e-3f) << l;
                joined += l;
            }
            EXPECT_EQ(joined, "three");
            continue;
        }
        EXPECT_EQ(got, c.want);
    }
    // The width is that of the widest line, without the space at the break; 1.5 multiplies the
    // height of both lines.
    auto ext = engine::measureText(dejaVu(), "one two three", 32, pair + 1, true, 1.5f);
    EXPECT_EQ(ext.lines, 2);
    EXPECT_NEAR(ext.width, pair, 1e-3f);
    EXPECT_NEAR(ext.height, 2 * dejaVu().lineHeight(32) * 1.5f, 1e-3f);
}

}  // namespace
