#pragma once
// Restartable tweens: a pose-to-pose move (camera flights, sliding panels), a scale punch (up and back)
// and a fade. Each runs in update() on scaled time unless `unscaledTime` is set, applies its start pose
// the moment it starts (after `delay`, if any), lands exactly on its end pose and then invokes
// `onComplete` once.
//
// A fade drives every component of the target object (and, with fadeChildren, of its subtree) that
// implements engine::Fadeable; the UI's image and text types implement it.
#include "engine/anim/easing.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/math.hpp"
#include "engine/core/transform.hpp"

namespace engine {

enum class TweenKind { Move = 0, Punch = 1, Fade = 2 };

class Tween : public Component {
  public:
    static void describe(TypeBuilder<Tween>& b);
    TweenKind kind = TweenKind::Move;
    Ref<Transform> target;  // what is tweened; empty: this object
    float duration = 1;     // seconds; 0 jumps to the end
    float delay = 0;
    Ease easing = Ease::OutQuad;
    bool unscaledTime = false;
    bool playOnEnable = false;  // restarts each time the component or its object is enabled

    // Move. Poses are world-space unless `local` (then relative to the target's parent).
    bool local = false;
    bool movePosition = true;
    bool moveRotation = true;
    bool fromCurrent = true;  // start from the pose the target has when the tween starts
    Vec3 fromPosition{0.0f};
    Vec3 toPosition{0.0f};
    Vec3 fromRotation{0.0f};  // Euler degrees
    Vec3 toRotation{0.0f};
    Ref<Transform> toTransform;  // when set, the end pose is this transform's world pose, followed live

    // Punch: the scale goes from its base to base + punch and back along sin(pi * eased progress). The
    // base is the scale at the first start, so restarting mid-punch does not creep.
    Vec3 punch{0.2f, 0.2f, 0.2f};

    // Fade.
    float fromAlpha = 0;
    float toAlpha = 1;
    bool fadeChildren = false;

    EventList onComplete;

    // Resumes a paused tween; otherwise starts from the beginning.
    void Play();
    // Starts from the beginning, whatever state it is in.
    void Restart();
    void Pause();
    // Jumps to the end pose and invokes onComplete (when playing or paused).
    void Complete();

    // A move from the target's current pose to (position, rotation), now.
    void moveTo(Vec3 position, Quat rotation, float seconds);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isComplete() const { return state_ == State::Done; }
    // Progress 0..1 through the duration (not eased; 0 during the delay).
    float progress() const;

    void update() override;
    void onEnable() override;

  private:
    enum class State { Idle, Playing, Paused, Done };
    void begin();
    void apply(float p);
    void finish();
    Transform& subject() const;

    State state_ = State::Idle;
    float elapsed_ = 0;
    bool started_ = false;  // past the delay: the start pose is captured
    Vec3 startPos_{0.0f};
    Quat startRot_{1, 0, 0, 0};
    bool haveBase_ = false;
    Vec3 baseScale_{1.0f};
};

}  // namespace engine
