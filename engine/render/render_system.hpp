#pragma once
// The renderer as the runtime sees it: in the render phase of each frame it begins a frame on its
// backend, runs the registered passes in order (a 3D scene pass would come before the UI's), and ends the
// frame. It also owns what passes share: the screen description, textures by asset path, and the font.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/system.hpp"
#include "engine/render/font.hpp"
#include "engine/render/render_backend.hpp"

namespace engine {

class Runtime;
class RenderSystem;

class RenderPass {
  public:
    virtual ~RenderPass() = default;
    // Lower orders draw first.
    virtual int order() const = 0;
    virtual void draw(Runtime& rt, RenderSystem& rs) = 0;
};

// Pass orders in use.
inline constexpr int kScenePassOrder = 0;
inline constexpr int kUiPassOrder = 1000;

class RenderSystem : public System {
  public:
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;

    RenderBackend& backend() { return *backend_; }

    const ScreenInfo& screen() const { return screen_; }
    // A new size resets the safe area to the whole screen (what desktops report).
    void setScreenSize(int width, int height);
    void setSafeArea(Rect r) { screen_.safeArea = r; }

    Color clearColor{0.08f, 0.09f, 0.11f, 1};

    // Passes are not owned; remove one before it goes.
    void addPass(RenderPass* p);
    void removePass(RenderPass* p);
    // Expires when this system goes, so a pass that may outlive it knows not to call removePass.
    std::weak_ptr<void> lifetimeToken() const { return token_; }

    // A 1x1 white texture: solid colours are drawn with it.
    TextureId whiteTexture();
    // Where the UI draws solid colour and rounded rectangles from: the font's atlas when the font is
    // loaded (so panels and their text are one draw call), else the white texture and the disc.
    UiSprite solidSprite();
    UiSprite roundedSprite();
    // The disc that rounded rectangles are sliced from, and its radius in texels.
    TextureId roundedTexture();
    static constexpr int kRoundedRadius = Font::kDiscRadius;
    // A texture from an image under the assets folder ("textures/ui/coin.png"), loaded once. A missing or
    // broken file logs one error and gives the white texture. A generated texture's path
    // ("textures/dirt.png") that the assets folder lacks is read from the generated folder, or made
    // afresh when that has none either. The first call for a path decides its filter.
    TextureId texture(Runtime& rt, const std::string& assetPath,
                      TextureFilter filter = TextureFilter::Linear);
    TextureId createTexture(const ImageData& image, TextureFilter filter = TextureFilter::Linear);

    // The UI font (DejaVu Sans), loaded on first use. Check loaded(): a missing font file is logged once.
    const Font& font();
    TextureId fontTexture();

    void render(Runtime& rt) override;
    // Counters of the last rendered frame.
    const FrameStats& stats() const { return backend_->stats(); }
    uint64_t framesRendered() const { return frames_; }

    // Writes the last frame as a PNG; false with `err` when the backend has no pixels or the file fails.
    bool screenshot(const std::string& path, std::string& err);

  private:
    std::unique_ptr<RenderBackend> backend_;
    ScreenInfo screen_;
    std::vector<RenderPass*> passes_;
    std::unordered_map<std::string, TextureId> byPath_;
    TextureId white_, rounded_, fontTex_;
    Font font_;
    bool fontTried_ = false;
    std::string fontError_;
    Runtime* rt_ = nullptr;  // the last runtime rendered, for logging the font error
    uint64_t frames_ = 0;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

}  // namespace engine
