// What the UI hands the renderer: batched draw calls, fill geometry and text placement, through the null
// backend.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/render/image_io.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Vec2;
using ui_test::canvasJson;
using ui_test::rectJson;
using ui_test::UiWorld;

struct Box {
    Vec2 lo{1e9f}, hi{-1e9f};
};

// Triangles of the batch drawn with one texture (all of them when tex is null): area and bounds.
float areaOf(const engine::UiBatch& b, engine::TextureId tex, Box* box = nullptr) {
    float area = 0;
    for (const auto& c : b.commands()) {
        if (tex && !(c.texture == tex)) continue;
        for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; i += 3) {
            Vec2 p[3];
            for (int k = 0; k < 3; ++k) {
                p[k] = b.vertices()[b.indices()[i + static_cast<uint32_t>(k)]].position;
                if (box) {
                    box->lo = glm::min(box->lo, p[k]);
                    box->hi = glm::max(box->hi, p[k]);
                }
            }
            area += std::abs((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y)) *
                    0.5f;
        }
    }
    return area;
}

TEST(UiDraw, QuadsSharingATextureShareADrawCallAndSteadyFramesAddNothing) {
    auto solid = [](const std::string& n, int x) {
        return rectJson(n, R"("sizeDelta": [50, 50], "anchoredPosition": [)" + std::to_string(x) + ", 0]",
                        R"({"type": "Image", "color": "#FF0000"})");
    };
    UiWorld w("[" +
              canvasJson(solid("A", -300) + "," + solid("B", -200) + "," + solid("C", -100) + "," +
                         rectJson("Label", R"("sizeDelta": [400, 60])", R"({"type": "Text", "text": "Hi"})") +
                         "," + solid("D", 300) + "," +
                         rectJson("Round", R"("sizeDelta": [100, 100])",
                                  R"({"type": "Image", "cornerRadius": 20})")) +
              "]");
    const engine::FrameStats& s = w.render->stats();
    // Solid colour, text and the rounded disc all come from the font's atlas: one call.
    EXPECT_EQ(s.drawCalls, 1);
    EXPECT_EQ(s.triangles, 4 * 2 + 2 * 2 + 9 * 2);
    auto& null = static_cast<engine::NullBackend&>(w.render->backend());
    int textures = s.textures;
    size_t capacity = w.ui->batch().vertices().capacity();
    uint64_t frames = null.framesBegun();
    w.world->frames(5);
    EXPECT_EQ(null.framesBegun(), frames + 5);
    EXPECT_EQ(w.render->stats().textures, textures);  // the font atlas is made once
    EXPECT_EQ(w.ui->batch().vertices().capacity(), capacity);
    // A hidden object and a transparent one cost nothing.
    w.obj("Canvas/Label").setActive(false);
    w.get<engine::Image>("Canvas/D").color.a = 0;
    w.world->step();
    EXPECT_EQ(w.render->stats().drawCalls, 1);
    EXPECT_EQ(w.render->stats().triangles, 3 * 2 + 9 * 2);
}

TEST(UiDraw, FilledImagesCoverTheirShareOfTheRectangle) {
    // A 200x200 square at the screen centre (860..1060, 440..640).
    UiWorld w("[" +
              canvasJson(rectJson("Fill", R"("sizeDelta": [200, 200])",
                                  R"({"type": "Image", "imageType": "Filled"})")) +
              "]");
    auto& img = w.get<engine::Image>("Canvas/Fill");
    struct Case {
        engine::FillMethod method;
        int origin;
        bool clockwise;
        float amount, share;
    } cases[] = {
        {engine::FillMethod::Horizontal, 0, true, 0.3f, 0.3f},
        {engine::FillMethod::Vertical, 1, true, 0.6f, 0.6f},
        {engine::FillMethod::Radial360, 0, true, 0.125f, 0.125f},
        {engine::FillMethod::Radial360, 0, true, 0.25f, 0.25f},
        {engine::FillMethod::Radial360, 2, false, 0.5f, 0.5f},
        {engine::FillMethod::Radial360, 1, true, 0.75f, 0.75f},
        {engine::FillMethod::Radial360, 3, true, 1.0f, 1.0f},
        // 36 degrees from the bottom: a triangle reaching tan(36) of the half side.
        {engine::FillMethod::Radial360, 0, true, 0.1f, std::tan(36 * engine::kDeg2Rad) / 8},
        {engine::FillMethod::Radial360, 0, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.method)) + " amount " + std::to_string(c.amount));
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        img.fillAmount = c.amount;
        w.world->step();
        EXPECT_NEAR(areaOf(w.ui->batch(), {}) / (200 * 200), c.share, 1e-4f);
    }
    // Where the fill starts: horizontal from the left, radial clockwise from the bottom turns left.
    Box box;
    img.fillMethod = engine::FillMethod::Horizontal;
    img.fillOrigin = 0;
    img.fillAmount = 0.3f;
    w.world->step();
    areaOf(w.ui->batch(), {}, &box);
    EXPECT_NEAR(box.lo.x, 860, 1e-3f);
    EXPECT_NEAR(box.hi.x, 920, 1e-3f);
    box = Box{};
    img.fillMethod = engine::FillMethod::Radial360;
    img.fillAmount = 0.25f;
    w.world->step();
    areaOf(w.ui->batch(), {}, &box);
    EXPECT_NEAR(box.hi.x, 960, 1e-3f);
    EXPECT_NEAR(box.lo.y, 440, 1e-3f);
    EXPECT_NEAR(box.hi.y, 540, 1e-3f);
}

TEST(UiDraw, TextIsPlacedByItsAlignmentAndWrapsInsideItsRectangle) {
    // A 600x300 box at the centre: x 660..1260, y 390..690.
    UiWorld w("[" +
              canvasJson(rectJson("T", R"("sizeDelta": [600, 300])",
                                  R"({"type": "Text", "text": "Dig", "fontSize": 40})")) +
              "]");
    auto& text = w.get<engine::Text>("Canvas/T");
    engine::TextureId font = w.render->fontTexture();
    struct Case {
        engine::TextAnchor a;
        int col, row;
    } cases[] = {
        {engine::TextAnchor::UpperLeft, 0, 0},  {engine::TextAnchor::MiddleCenter, 1, 1},
        {engine::TextAnchor::LowerRight, 2, 2}, {engine::TextAnchor::UpperRight, 2, 0},
        {engine::TextAnchor::LowerLeft, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.a));
        text.alignment = c.a;
        w.world->step();
        Box b;
        ASSERT_GT(areaOf(w.ui->batch(), font, &b), 0);
        float cx = (b.lo.x + b.hi.x) / 2, cy = (b.lo.y + b.hi.y) / 2;
        if (c.col == 0) {
            EXPECT_NEAR(b.lo.x, 660, 5);
        }
        if (c.col == 1) {
            EXPECT_NEAR(cx, 960, 3);
        }
        if (c.col == 2) {
            EXPECT_NEAR(b.hi.x, 1260, 5);
        }
        if (c.row == 0) {
            EXPECT_NEAR(b.hi.y, 690, 12);
        }
        if (c.row == 1) {
            EXPECT_NEAR(cy, 540, 10);
        }
        if (c.row == 2) {
            EXPECT_NEAR(b.lo.y, 390, 12);
        }
        EXPECT_GE(b.lo.x, 655);
        EXPECT_LE(b.hi.x, 1265);
    }
    // A long string wraps into several lines inside the width, and measure() agrees with the drawing.
    text.alignment = engine::TextAnchor::UpperLeft;
    text.text = "Dig the sand, pour it into the truck and drive it to the yard before the clock runs out";
    w.world->step();
    Box b;
    areaOf(w.ui->batch(), font, &b);
    engine::TextExtent e = text.measure();
    EXPECT_GE(e.lines, 3);
    EXPECT_LE(e.width, 600);
    EXPECT_LE(b.hi.x, 1262);
    EXPECT_NEAR(b.hi.y - b.lo.y, e.height - w.render->font().lineHeight(40) + 40, 14);
}

TEST(UiDraw, SpritesLoadOnceFromTheAssetsAndAMissingOneFallsBackToWhite) {
    auto sprite = [](const std::string& n, const std::string& file, int x) {
        return rectJson(n, R"("sizeDelta": [64, 64], "anchoredPosition": [)" + std::to_string(x) + ", 0]",
                        R"({"type": "Image", "sprite": ")" + file + R"("})");
    };
    // A 2x1 image: red on the left, half-transparent green on the right.
    engine::ImageData img = engine::solidImage(2, 1, engine::Color{1, 0, 0, 1});
    img.pixels[4] = 0, img.pixels[5] = 255, img.pixels[6] = 0, img.pixels[7] = 128;
    std::string err;
    UiWorld w("[" +
                  canvasJson(sprite("A", "textures/rg.png", -100) + "," + sprite("B", "textures/rg.png", 0) +
                             "," + sprite("C", "textures/missing.png", 100)) +
                  "]",
              1920, 1080, [&](const testing_support::TempDir& d) {
                  d.write("textures/.keep", "");
                  EXPECT_TRUE(engine::writePng(d.path() + "/textures/rg.png", img, err)) << err;
              });
    auto& null = static_cast<engine::NullBackend&>(w.render->backend());
    engine::TextureId rg = w.render->texture(w.rt(), "textures/rg.png");
    const engine::ImageData* kept = null.texture(rg);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->width, 2);
    EXPECT_EQ(kept->pixels, img.pixels);
    // A and B share the texture and one draw call; the missing one is drawn white and logged once.
    EXPECT_EQ(w.render->texture(w.rt(), "textures/missing.png"), w.render->whiteTexture());
    w.world->frames(3);
    EXPECT_EQ(w.render->stats().drawCalls, 2);
    int errors = 0;
    for (auto& l : w.world->logs().lines())
        errors += l.text.find("textures/missing.png") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

// A menu's pictures are loaded with the scene, hidden ones too: showing the menu later reads no file.
TEST(UiDraw, AHiddenImagesPictureIsLoadedWithTheSceneNotWhenItIsFirstShown) {
    engine::ImageData img = engine::solidImage(2, 1, engine::Color{0, 0, 1, 1});
    std::string err;
    std::string hidden =
        rectJson("Hidden", R"("sizeDelta": [64, 64])", R"({"type": "Image", "sprite": "textures/blue.png"})");
    hidden.insert(1, R"("active": false, )");
    UiWorld w("[" + canvasJson(hidden) + "]", 1920, 1080, [&](const testing_support::TempDir& d) {
        d.write("textures/.keep", "");
        EXPECT_TRUE(engine::writePng(d.path() + "/textures/blue.png", img, err)) << err;
    });
    engine::SceneObject* shown = w.obj("Canvas").findChild("Hidden");
    ASSERT_TRUE(shown);
    ASSERT_FALSE(shown->activeInHierarchy());
    // The file goes before the image is ever drawn: only a picture loaded with the scene can still show.
    std::filesystem::remove(w.assets.path() + "/textures/blue.png");
    shown->setActive(true);
    w.world->frames(2);
    auto& null = static_cast<engine::NullBackend&>(w.render->backend());
    const engine::TextureId id = w.render->texture(w.rt(), "textures/blue.png");
    EXPECT_NE(id, w.render->whiteTexture());
    const engine::ImageData* kept = null.texture(id);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->pixels, img.pixels);
    EXPECT_FALSE(w.world->logs().contains("textures/blue.png"));
}

}  // namespace

namespace {

// The UI system keeps the enabled canvases instead of searching the world each frame: what it draws must
// follow canvases enabled before it existed, disabled, hidden, cloned and destroyed ones.
TEST(UiDraw, TheCanvasesDrawnFollowTheirLifecycle) {
    testing_support::TempDir assets;
    auto solid = rectJson("Box", R"("sizeDelta": [50, 50])", R"({"type": "Image", "color": "#FF0000"})");
    assets.write("scenes/build.json", R"({"scenes": ["Test"]})");
    assets.write("scenes/Test.json", "[" + canvasJson(solid, "A") + "]");
    testing_support::TestWorld world(assets.path());
    auto& rt = world.rt();
    ASSERT_TRUE(rt.loadBuildList() && rt.loadScene(0));
    world.step();
    // The systems come after the canvas was enabled.
    auto* render =
        rt.addSystem(std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullBackend>()));
    render->setScreenSize(1920, 1080);
    rt.addSystem(std::make_unique<engine::UiSystem>(*render));
    auto draws = [&] {
        world.frames(2);                       // a destruction is done by the end of the first
        return render->stats().triangles / 2;  // one quad a canvas
    };
    EXPECT_EQ(draws(), 1);

    engine::SceneObject* a = rt.find("A");
    ASSERT_TRUE(a);
    auto* canvas = a->getComponent<engine::Canvas>();
    canvas->setEnabled(false);
    EXPECT_EQ(draws(), 0);
    canvas->setEnabled(true);
    EXPECT_EQ(draws(), 1);
    a->setActive(false);
    EXPECT_EQ(draws(), 0);
    a->setActive(true);
    EXPECT_EQ(draws(), 1);

    engine::SceneObject* b = rt.instantiate(*a);
    ASSERT_TRUE(b);
    EXPECT_EQ(draws(), 2);
    rt.destroy(b->getComponent<engine::Canvas>());
    EXPECT_EQ(draws(), 1);
    rt.destroy(a);
    EXPECT_EQ(draws(), 0);
}

}  // namespace
