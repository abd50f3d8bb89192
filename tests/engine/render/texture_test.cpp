// Generated surface textures: the same pixels every run, edges that continue across the wrap, materials
// that find them (and the asset checker refusing a texture nobody can find), and the texture offset each
// draw carries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/runtime.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture_gen.hpp"
#include "tests/engine/render/render3d_fixture.hpp"

namespace {

using engine::ImageData;
using engine::Vec2;
using testing_support::TempDir;

double pixelDiff(const ImageData& img, int x0, int y0, int x1, int y1) {
    const uint8_t *a = img.at(x0, y0), *b = img.at(x1, y1);
    double d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(int(a[c]) - int(b[c]));
    return d;
}

// How much the wrap seam (last column to first, last row to first) differs, against the roughest step
// between two neighbouring columns (rows) inside the image. A tiling texture's seam is just one more
// such step.
struct Seams {
    double horizontal = 0, vertical = 0, roughestColumn = 0, roughestRow = 0;
};
Seams seams(const ImageData& img) {
    Seams s;
    const int w = img.width, h = img.height;
    for (int x = 0; x < w; ++x) {
        double d = 0;
        for (int y = 0; y < h; ++y) d += pixelDiff(img, x, y, (x + 1) % w, y) / h;
        if (x + 1 == w)
            s.horizontal = d;
        else
            s.roughestColumn = std::max(s.roughestColumn, d);
    }
    for (int y = 0; y < h; ++y) {
        double d = 0;
        for (int x = 0; x < w; ++x) d += pixelDiff(img, x, y, x, (y + 1) % h) / w;
        if (y + 1 == h)
            s.vertical = d;
        else
            s.roughestRow = std::max(s.roughestRow, d);
    }
    return s;
}

double lumaStdDev(const ImageData& img) {
    double sum = 0, sq = 0;
    const double n = double(img.width) * img.height;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.at(x, y);
            double l = (p[0] + p[1] + p[2]) / 3.0;
            sum += l;
            sq += l * l;
        }
    return std::sqrt(std::max(sq / n - (sum / n) * (sum / n), 0.0));
}

TEST(GeneratedTextures, EveryOneIsDeterministicDetailedAndTiles) {
    // The seam check itself: a plain gradient does not tile, and it must say so.
    ImageData ramp;
    ramp.width = ramp.height = 64;
    ramp.pixels.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 4; ++c) ramp.pixels[size_t(y * 64 + x) * 4 + c] = uint8_t(x * 4);
    EXPECT_GT(seams(ramp).horizontal, 10 * seams(ramp).roughestColumn);

    for (std::string_view name : engine::kGeneratedTextures) {
        SCOPED_TRACE(std::string(name));
        ImageData a = engine::generateTexture(name), b = engine::generateTexture(name);
        ASSERT_EQ(a.width, engine::kGeneratedTextureSize);
        ASSERT_EQ(a.height, engine::kGeneratedTextureSize);
        EXPECT_EQ(a.pixels, b.pixels);
        EXPECT_NE(a.pixels, engine::generateTexture(name, 2).pixels);  // the seed matters
        EXPECT_GT(lumaStdDev(a), 4.0);                                 // detail, not a flat colour
        Seams s = seams(a);
        EXPECT_LE(s.horizontal, s.roughestColumn * 1.1 + 1);
        EXPECT_LE(s.vertical, s.roughestRow * 1.1 + 1);
    }
    EXPECT_TRUE(engine::generateTexture("lava").empty());
}

TEST(GeneratedTextures, AssetPathsNameThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"textures/dirt.png", "dirt"}, {"textures/hazard_stripes.png", "hazard_stripes"},
        {"textures/dirt.jpg", ""},     {"dirt.png", ""},
        {"textures/lava.png", ""},     {"textures/ui/dirt.png", ""},
        {"textures/.png", ""},         {"", ""}};
    for (auto& [path, name] : cases) EXPECT_EQ(engine::generatedTextureName(path), name) << path;
}

TEST(GeneratedTextures, TheBuildWroteThemWhereTheRendererLooks) {
    // The build runs the generator before anything that links the renderer; the files hold its pixels.
    const std::string dir = engine::findGeneratedTexturesDir();
    for (std::string_view name : engine::kGeneratedTextures) {
        SCOPED_TRACE(std::string(name));
        ImageData img;
        std::string err;
        ASSERT_TRUE(engine::loadImage(dir + "/" + std::string(name) + ".png", img, err)) << err;
        EXPECT_EQ(img.pixels, engine::generateTexture(name).pixels);
    }
}

// A camera, a sun and two boxes: one on a generated texture, one on a file of the assets folder.
struct TexturedScene {
    TempDir assets;
    TexturedScene() {
        assets.write("scenes/build.json", R"({"scenes": ["S"]})");
        assets.write(
            "materials/ground.json",
            R"({"color": "#C0A080", "mainTexture": "textures/dirt.png", "textureScale": [0.25, 0.25]})");
        assets.write("materials/lawn.json", R"({"mainTexture": "textures/grass.png"})");
        assets.write("materials/lost.json", R"({"mainTexture": "textures/nowhere.png"})");
        assets.write("textures/.keep", "");
        std::string err;
        // The assets folder's own file wins over the generated texture of the same name.
        EXPECT_TRUE(engine::writePng(assets.path() + "/textures/grass.png",
                                     engine::solidImage(2, 2, {0, 1, 0, 1}), err))
            << err;
        auto box = [](const char* name, float x, const char* material) {
            return std::string(R"(, {"name": ")") + name + R"(", "transform": {"position": [)" +
                   std::to_string(x) + R"(, 0, 0]}, "components": [{"type": "MeshFilter", "primitive": "box"},
                   {"type": "MeshRenderer", "material": ")" +
                   material + R"("}]})";
        };
        assets.write("scenes/S.json", R"([
            {"name": "Cam", "tag": "MainCamera", "transform": {"position": [0, 1, -10]},
             "components": [{"type": "Camera", "farClipPlane": 200}]})" +
                                          box("Ground", -2, "ground") + box("Lawn", 0, "lawn") +
                                          box("Lost", 2, "lost") + "]");
    }
};

const engine::SceneDraw* drawOf(const engine::SceneView& v, const engine::Material* m) {
    for (const auto& d : v.opaque)
        if (d.material == m) return &d;
    return nullptr;
}

TEST(TexturedMaterials, PathsResolveToGeneratedOrOwnImages) {
    TexturedScene s;
    render3d_test::SceneWorld w(s.assets.path());
    ASSERT_TRUE(w.rt().loadScene("S"));
    w.world.step();
    const auto& v = w.backend().sceneView(0);
    auto material = [&](const char* obj) {
        return w.rt().find(obj)->getComponent<engine::MeshRenderer>()->sharedMaterial();
    };

    const engine::SceneDraw* ground = drawOf(v, material("Ground").get());
    ASSERT_TRUE(ground);
    ASSERT_NE(ground->texture, w.render->whiteTexture());
    const ImageData* img = w.backend().texture(ground->texture);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels, engine::generateTexture("dirt").pixels);
    EXPECT_EQ(ground->textureScale, Vec2(0.25f));

    const engine::SceneDraw* lawn = drawOf(v, material("Lawn").get());
    ASSERT_TRUE(lawn);
    EXPECT_EQ(w.backend().textureSize(lawn->texture), Vec2(2, 2));

    // A texture nobody has: drawn plain, and said once.
    const engine::SceneDraw* lost = drawOf(v, material("Lost").get());
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->texture, w.render->whiteTexture());
    EXPECT_TRUE(w.world.logs().contains("textures/nowhere.png"));
}

TEST(TexturedMaterials, EachDrawCarriesTheOffsetOfItsFrame) {
    // A belt scrolling its texture: the offset moves frame by frame, and each frame's draw keeps the
    // value it was made with.
    TexturedScene s;
    render3d_test::SceneWorld w(s.assets.path());
    ASSERT_TRUE(w.rt().loadScene("S"));
    auto own = w.rt().find("Ground")->getComponent<engine::MeshRenderer>()->material();
    for (int frame = 1; frame <= 3; ++frame) {
        own->textureOffset = {0.1f * float(frame), 0.5f};
        w.world.step();
        const engine::SceneDraw* d = drawOf(w.backend().sceneView(0), own.get());
        ASSERT_TRUE(d);
        own->textureOffset = {9, 9};  // changed after submission: not what was drawn
        EXPECT_EQ(d->textureOffset, Vec2(0.1f * float(frame), 0.5f));
        EXPECT_EQ(d->textureScale, Vec2(0.25f));
    }
}

TEST(TexturedMaterials, TheCheckerRefusesATextureNobodyHas) {
    TexturedScene s;
    s.assets.write("materials/glow.json", R"({"mainTexture": "builtin:glow"})");
    s.assets.write("materials/plain.json", R"({"color": "#808080"})");
    render3d_test::SceneWorld w(s.assets.path());
    const std::pair<const char*, bool> cases[] = {
        {"ground", true}, {"lawn", true}, {"glow", true}, {"plain", true}, {"lost", false}};
    for (auto& [material, ok] : cases) {
        std::string err;
        EXPECT_EQ(engine::checkMaterial(w.rt(), material, err), ok) << material << ": " << err;
        if (!ok) {
            EXPECT_EQ(err,
                      "materials/lost.json: /mainTexture: \"textures/nowhere.png\" is neither a file under "
                      "the assets folder nor a generated texture");
        }
    }

    // The program says it too and fails; with the material put right it no longer mentions materials.
    std::string out;
    EXPECT_EQ(testing_support::runCommand(std::string(GW_BIN_DIR) + "/check-assets " + s.assets.path(), out),
              1);
    EXPECT_NE(out.find("materials/lost.json: /mainTexture: \"textures/nowhere.png\""), std::string::npos)
        << out;
    s.assets.write("materials/lost.json", R"({"mainTexture": "textures/gravel.png"})");
    out.clear();
    EXPECT_EQ(testing_support::runCommand(std::string(GW_BIN_DIR) + "/check-assets " + s.assets.path(), out),
              0)
        << out;
    EXPECT_EQ(out.find("materials/"), std::string::npos) << out;
}

}  // namespace

namespace {

// Pictures kept in the repository are written with a palette: few colours come back exactly, a textured
// scene comes back close to what was drawn.
TEST(PalettePng, FewColoursRoundTripExactlyAndManyStayClose) {
    TempDir dir;
    const std::string path = dir.path() + "/shot.png";
    auto roundTrip = [&](const ImageData& img) {
        std::string err;
        EXPECT_TRUE(engine::writePalettePng(path, img, err)) << err;
        ImageData back;
        EXPECT_TRUE(engine::loadImage(path, back, err)) << err;
        EXPECT_EQ(back.width, img.width);
        EXPECT_EQ(back.height, img.height);
        return back;
    };

    // 200 colours, each in its own stripe: every pixel as it was.
    ImageData stripes;
    stripes.width = 200, stripes.height = 3;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 200; ++x)
            stripes.pixels.insert(stripes.pixels.end(),
                                  {uint8_t(x), uint8_t(255 - x), uint8_t((x * 7) % 256), uint8_t(255)});
    EXPECT_EQ(roundTrip(stripes).pixels, stripes.pixels);

    // A generated texture has thousands of colours: each pixel lands near its own.
    const ImageData gravel = engine::generateTexture("gravel");
    const ImageData back = roundTrip(gravel);
    ASSERT_EQ(back.pixels.size(), gravel.pixels.size());
    double total = 0;
    int worst = 0;
    for (size_t i = 0; i < gravel.pixels.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(back.pixels[i + c]) - int(gravel.pixels[i + c]));
            total += d;
            worst = std::max(worst, d);
        }
    EXPECT_LT(total / double(gravel.pixels.size() / 4 * 3), 4.0);
    EXPECT_LT(worst, 64);

    std::string err;
    EXPECT_FALSE(engine::writePalettePng(path, ImageData{}, err));
    EXPECT_FALSE(engine::writePalettePng(dir.path() + "/no/such/folder/x.png", stripes, err));
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
}

}  // namespace
