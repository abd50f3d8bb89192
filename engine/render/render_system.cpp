/*
 * Runs a frame by opening it on the backend, letting the passes draw in order, and closing it.
 * Shared textures and the font are made on first request and then kept, so passes can ask for them
 * every frame. Sprites come from the font atlas when there is one and fall back to separate
 * textures otherwise.
 */
#include "engine/render/render_system.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/texture_gen.hpp"

namespace engine {

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::setScreenSize(int width, int height) {
    // Clamped to 1, so a 0 by 0 window still gives a valid size.
    screen_.width = std::max(width, 1);
    screen_.height = std::max(height, 1);
    screen_.safeArea = Rect{0, 0, static_cast<float>(screen_.width), static_cast<float>(screen_.height)};
}

void RenderSystem::addPass(RenderPass* p) {
    // Adding a pass twice has no effect, so it is not drawn twice.
    if (std::find(passes_.begin(), passes_.end(), p) != passes_.end()) return;
    passes_.push_back(p);
    // The stable sort keeps passes of equal order in the sequence they were added.
    std::stable_sort(passes_.begin(), passes_.end(),
                     [](const RenderPass* a, const RenderPass* b) { return a->order() < b->order(); });
}

void RenderSystem::removePass(RenderPass* p) { std::erase(passes_, p); }

TextureId RenderSystem::whiteTexture() {
    if (!white_) white_ = backend_->createTexture(solidImage(1, 1, Color{}), TextureFilter::Nearest);
    return white_;
}

TextureId RenderSystem::roundedTexture() {
    if (!rounded_) rounded_ = backend_->createTexture(roundedCornerImage(kRoundedRadius));
    return rounded_;
}

UiSprite RenderSystem::solidSprite() {
    // Both corners are the same point of the atlas, so the whole quad samples one solid spot.
    if (TextureId t = fontTexture()) return {t, Font::solidUv(), Font::solidUv()};
    return {whiteTexture()};
}

UiSprite RenderSystem::roundedSprite() {
    if (TextureId t = fontTexture()) return {t, Font::discUv0(), Font::discUv1()};
    return {roundedTexture()};
}

TextureId RenderSystem::texture(Runtime& rt, const std::string& assetPath, TextureFilter filter) {
    // A hit returns at once, whatever filter is asked for this time.
    if (auto it = byPath_.find(assetPath); it != byPath_.end()) return it->second;
    ImageData img;
    std::string err;
    TextureId id;
    std::string_view generated = generatedTextureName(assetPath);
    // A file in the assets folder wins over a generated texture of the same name.
    if (!generated.empty() && !rt.assets().exists(assetPath)) {
        std::string file = findGeneratedTexturesDir() + "/" + std::string(generated) + ".png";
        if (!loadImage(file, img, err)) img = generateTexture(generated);
        if (!img.empty())
            id = backend_->createTexture(img, filter);
        else
            rt.log().errorf("texture {}", err);
    } else if (loadImage(rt.assets().fullPath(assetPath), img, err)) {
        id = backend_->createTexture(img, filter);
    } else {
        rt.log().errorf("texture {}", err);
    }
    if (!id) id = whiteTexture();
    // The white fallback is stored too, so a broken path is neither loaded nor logged again.
    byPath_[assetPath] = id;
    return id;
}

TextureId RenderSystem::createTexture(const ImageData& image, TextureFilter filter) {
    return backend_->createTexture(image, filter);
}

const Font& RenderSystem::font() {
    if (!fontTried_) {
        // Set before loading, so a failed load is not tried again on later calls.
        fontTried_ = true;
        if (!font_.load(kDefaultFontPath, fontError_) && rt_) rt_->log().error(fontError_);
    }
    return font_;
}

TextureId RenderSystem::fontTexture() {
    // font() must run first, as it is what loads the atlas uploaded here.
    if (!fontTex_ && font().loaded()) fontTex_ = backend_->createTexture(font_.atlas());
    return fontTex_;
}

void RenderSystem::render(Runtime& rt) {
    // Stored before the passes draw, since font() may be called from them and logs through it.
    rt_ = &rt;
    backend_->beginFrame(screen_.width, screen_.height, clearColor);
    // Indexing, not iterators: a pass may add another for the next frame.
    for (size_t i = 0; i < passes_.size(); ++i) passes_[i]->draw(rt, *this);
    backend_->endFrame();
    ++frames_;
}

bool RenderSystem::screenshot(const std::string& path, std::string& err) {
    ImageData img;
    if (!backend_->readPixels(img)) {
        err = std::string("the ") + backend_->name() + " backend has no pixels to read";
        return false;
    }
    return writePng(path, img, err);
}

}  // namespace engine
