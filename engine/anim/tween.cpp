/*
 * Runs a timed move, scale punch or alpha fade on a target object, or on the tween's own object
 * when no target is set. Restart resets the clock; begin captures the start values once the delay
 * is over, update turns elapsed time into progress for apply, and finish writes the exact end
 * value before invoking onComplete. Elapsed time includes the delay, so progress is measured from
 * elapsed_ - delay. Time only accumulates in the Playing state.
 */
#include "engine/anim/tween.hpp"

#include <cmath>

#include "engine/anim/fadeable.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

Transform& Tween::subject() const {
    Transform* t = target.get();
    return t ? *t : transform();
}

// With delay 1 and duration 4, an elapsed time of 2 gives 0.25. A zero duration has no fraction to
// divide out, so it reports 1 as soon as the tween has begun.
float Tween::progress() const {
    if (state_ == State::Done) return 1;
    if (duration <= 0) return started_ ? 1.0f : 0.0f;
    return clamp01((elapsed_ - delay) / duration);
}

// Resumes only from a pause, keeping the elapsed time; in any other state, including mid-play, it
// starts over.
void Tween::Play() {
    if (state_ == State::Paused) {
        state_ = State::Playing;
        return;
    }
    Restart();
}

void Tween::Restart() {
    state_ = State::Playing;
    elapsed_ = 0;
    started_ = false;
    // Without a delay the start pose is applied within this call; with one, the subject stays
    // untouched until update passes the delay.
    if (delay <= 0) begin();
}

void Tween::Pause() {
    if (state_ == State::Playing) state_ = State::Paused;
}

void Tween::Complete() {
    // An idle or finished tween is left alone, so a second call does not invoke onComplete again.
    if (state_ != State::Playing && state_ != State::Paused) return;
    // During the delay nothing has been captured yet; a punch needs its base scale before finish
    // can restore it.
    if (!started_) begin();
    elapsed_ = delay + duration;
    finish();
}

void Tween::moveTo(Vec3 position, Quat rotation, float seconds) {
    kind = TweenKind::Move;
    fromCurrent = true;
    // apply prefers toTransform over the fixed end pose, so a leftover one would override the
    // position and rotation given here.
    toTransform.reset();
    toPosition = position;  // in the space `local` selects
    toRotation = toEuler(rotation);
    duration = seconds;
    Restart();
}

void Tween::onEnable() {
    if (playOnEnable) Restart();
}

void Tween::begin() {
    started_ = true;
    Transform& t = subject();
    if (kind == TweenKind::Move) {
        if (fromCurrent) {
            startPos_ = local ? t.localPosition() : t.position();
            startRot_ = local ? t.localRotation() : t.rotation();
        } else {
            startPos_ = fromPosition;
            startRot_ = fromEuler(fromRotation);
        }
    } else if (kind == TweenKind::Punch && !haveBase_) {
        // Captured only once: restarting in mid-punch would otherwise take the enlarged scale as
        // the base, and the object would drift with each restart.
        baseScale_ = t.localScale();
        haveBase_ = true;
    }
    apply(0);
}

void Tween::apply(float p) {
    Transform& t = subject();
    float e = ease(easing, p);
    switch (kind) {
        case TweenKind::Move: {
            Vec3 endPos = toPosition;
            Quat endRot = fromEuler(toRotation);
            // Read on every call, so a destination that moves during the tween is followed. Its
            // world pose is converted into the parent's space for a local move; without a parent
            // the two spaces coincide.
            if (Transform* to = toTransform.get()) {
                endPos = to->position();
                endRot = to->rotation();
                if (local && t.parent()) {
                    endPos = t.parent()->inverseTransformPoint(endPos);
                    endRot = glm::inverse(t.parent()->rotation()) * endRot;
                }
            }
            // Unclamped, so overshooting easings (out-back) overshoot the pose too.
            Vec3 pos = p >= 1 ? endPos : startPos_ + (endPos - startPos_) * e;
            Quat rot = p >= 1 ? endRot : glm::slerp(startRot_, endRot, e);
            if (local) {
                if (movePosition) t.setLocalPosition(pos);
                if (moveRotation) t.setLocalRotation(rot);
            } else if (movePosition && moveRotation) {
                t.setPositionAndRotation(pos, rot);
            } else if (movePosition) {
                t.setPosition(pos);
            } else if (moveRotation) {
                t.setRotation(rot);
            }
            break;
        }
        case TweenKind::Punch: {
            constexpr float kPi = 3.14159265358979f;
            // Half a sine wave: base 1 and punch 0.2 peak at 1.2 when e is 0.5, then return. The
            // end writes the base itself because the sine of a float pi is not exactly zero.
            t.setLocalScale(p >= 1 ? baseScale_ : baseScale_ + punch * std::sin(kPi * e));
            break;
        }
        case TweenKind::Fade: {
            float a = p >= 1 ? toAlpha : fromAlpha + (toAlpha - fromAlpha) * e;
            // One list for every fade, kept between frames: a fade allocates nothing once it has grown.
            static thread_local std::vector<Component*> comps;
            comps.clear();
            if (fadeChildren)
                t.object().getComponentsInChildren(comps, true);
            else
                t.object().getComponents(comps);
            for (Component* c : comps)
                if (auto* f = dynamic_cast<Fadeable*>(c)) f->setAlpha(a);
            break;
        }
    }
}

void Tween::finish() {
    apply(1);
    state_ = State::Done;
    // Last: a listener may restart this tween.
    onComplete.invoke();
}

void Tween::update() {
    if (state_ != State::Playing) return;
    const Time& time = runtime().time();
    elapsed_ += unscaledTime ? time.unscaledDelta() : time.delta();
    if (elapsed_ < delay) return;
    if (!started_) begin();
    // Time past the delay is carried over: with delay 1 and duration 2, a frame reaching 1.5
    // begins and then applies 0.25. One long frame can both begin and finish the tween. Testing
    // for a zero duration first also keeps the division below valid.
    if (duration <= 0 || elapsed_ - delay >= duration) {
        finish();
        return;
    }
    apply((elapsed_ - delay) / duration);
}

void Tween::describe(TypeBuilder<Tween>& b) {
    GW_FIELD(b, kind);
    GW_FIELD(b, target);
    GW_FIELD(b, duration).range(0, 3600);
    GW_FIELD(b, delay).range(0, 3600);
    GW_FIELD(b, easing);
    GW_FIELD(b, unscaledTime);
    GW_FIELD(b, playOnEnable);
    GW_FIELD(b, local);
    GW_FIELD(b, movePosition);
    GW_FIELD(b, moveRotation);
    GW_FIELD(b, fromCurrent);
    GW_FIELD(b, fromPosition);
    GW_FIELD(b, toPosition);
    GW_FIELD(b, fromRotation);
    GW_FIELD(b, toRotation);
    GW_FIELD(b, toTransform);
    GW_FIELD(b, punch);
    GW_FIELD(b, fromAlpha).range(0, 1);
    GW_FIELD(b, toAlpha).range(0, 1);
    GW_FIELD(b, fadeChildren);
    GW_FIELD(b, onComplete);
    b.op("Play", &Tween::Play);
    b.op("Restart", &Tween::Restart);
    b.op("Pause", &Tween::Pause);
    b.op("Complete", &Tween::Complete);
}

}  // namespace engine
