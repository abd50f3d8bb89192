#pragma once
// The --stats overlay: one line of figures in the top-left corner, drawn over everything. The figures
// are set from outside after each frame (so they describe the previous frame, which is complete).
#include <cstdio>

#include "engine/render/render_system.hpp"

namespace engine {

class StatsOverlay : public RenderPass {
  public:
    explicit StatsOverlay(RenderSystem& rs);
    ~StatsOverlay() override;

    void setFigures(int drawCalls, int triangles, double frameMs);
    // The line as last drawn.
    const char* text() const { return text_; }

    int order() const override { return kUiPassOrder + 100; }
    void draw(Runtime& rt, RenderSystem& rs) override;

  private:
    RenderSystem& rs_;
    std::weak_ptr<void> rsAlive_;
    char text_[128] = {};
    UiBatch batch_;
};

}  // namespace engine
