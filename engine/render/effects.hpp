#pragma once
// Effects drawn by the scene pass: particle effects, trails, billboards and lens flares. Each keeps all
// of its state on the component (live particles, trail points, a flare's brightness and where it was last
// seen), so headless runs can read what a window would show.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

// Camera-facing quads emitted from the object along its forward axis within `spread` degrees, moved by
// their speed and `force` (an acceleration, e.g. gravity), gone after their lifetime. Without a material
// they are soft additive glows.
class ParticleSystem : public Renderer {
  public:
    static void describe(TypeBuilder<ParticleSystem>& b);
    ParticleSystem() {
        castShadows = false;
        receiveShadows = false;
    }
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;       // emission time of a non-looping effect
    float emissionRate = 10;  // particles a second
    int burst = 0;            // particles emitted at once when play() starts
    float startLifetime = 2;
    float startSpeed = 1;
    float startSizeX = 0.5f;
    float startSizeY = 0.5f;
    Color startColor;
    Vec3 force{0.0f};
    float spread = 25;
    float sizeOverLifetime = 1;  // size multiplier at the end of a life
    int maxParticles = 256;
    bool worldSpace = true;

    void play();
    // Stops emitting; live particles finish their lives (or all go with clear()).
    void stop(bool clearParticles = false);
    void stopEmitting() { stop(false); }
    void clear();
    void emit(int count);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Advances by dt now (update() does this with the frame's scaled time).
    void simulate(float dt);

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age, lifetime;
        Vec2 size;
        Color color;
    };
    const std::vector<Particle>& particles() const { return particles_; }

    void awake() override;
    void update() override;
    void collect(DrawSink& sink) override;

  private:
    void spawn();
    std::vector<Particle> particles_;
    float emitDebt_ = 0, elapsed_ = 0;
    bool playing_ = false, emitting_ = false;
    Mesh mesh_;
};

// A ribbon behind a moving object: a point is dropped each time the object has moved minVertexDistance,
// and points older than `time` fall off the end. Width narrows from startWidth to endWidth.
class TrailRenderer : public Renderer {
  public:
    static void describe(TypeBuilder<TrailRenderer>& b);
    TrailRenderer() {
        castShadows = false;
        receiveShadows = false;
    }
    bool emitting = true;
    float time = 1;
    float startWidth = 0.5f;
    float endWidth = 0;
    float minVertexDistance = 0.1f;
    Color color;
    int maxPoints = 128;

    void clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vec3 position(int i) const { return points_[static_cast<size_t>(i)].position; }
    float width() const { return startWidth; }
    void setWidth(float w) { startWidth = w; }

    void awake() override;
    void lateUpdate() override;
    void collect(DrawSink& sink) override;

  private:
    struct Point {
        Vec3 position;
        float born;
    };
    std::vector<Point> points_;
    float clock_ = 0;
    Mesh mesh_;
};

// A quad of `size` metres that always faces the camera (lamp glows, distant trees).
class Billboard : public Renderer {
  public:
    static void describe(TypeBuilder<Billboard>& b);
    Billboard() { castShadows = false; }
    Vec2 size{1.0f};
    void collect(DrawSink& sink) override;
};

// A screen-space glow where the object is seen from the main camera: `size` pixels across at
// brightness 1, scaled by brightness. Hidden when the object is behind the camera or off screen.
class LensFlare : public Component {
  public:
    static void describe(TypeBuilder<LensFlare>& b);
    float brightness = 1;
    Color color{1, 0.95f, 0.8f, 1};
    float size = 160;

    // Where it was last drawn (pixels) and whether it was.
    bool visible() const { return visible_; }
    Vec2 screenPosition() const { return screen_; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend class SceneRenderer;
    bool visible_ = false;
    Vec2 screen_{0.0f};
    SceneSlot slot_;
};

}  // namespace engine
