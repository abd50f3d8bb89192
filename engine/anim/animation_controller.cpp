/*
 * Plays layered clips on an object's subtree and calls named operations on its components at set
 * times. Each call of advance steps every running layer, checks its transitions, blends all layers
 * into one pose, writes it, and only then fires the events passed on the way. prepare gives each
 * animated property one channel shared by all layers and states, and the pose buffers are indexed
 * by channel. State times are fractions of the clip length and grow past 1 on loops. play poses at
 * once and holds its layer for one advance.
 */
#include "engine/anim/animation_controller.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/blend_shape_weights.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

namespace {

struct AnimArgCodec : FieldCodec {
    std::string describe() const override { return "null, bool, number or string"; }
    bool read(const Json& j, void* f, LoadContext& ctx, const std::string& ptr,
              const FieldLimits& limits) const override {
        auto& v = static_cast<AnimArg*>(f)->value;
        long long whole = 0;
        if (j.is_null()) {
            v = std::monostate{};
        } else if (j.is_boolean()) {
            v = j.get<bool>();
        } else if (j.is_number_integer()) {
            // Whole numbers are tested before the general number case, which would accept them
            // too. So 3 is stored as an int and 3.0 as a float, and fire looks up the operation by
            // that kind.
            if (!codecs::readInt(j, whole)) return ctx.fail(ptr, "expected " + describe());
            if (!codecs::checkLimits(static_cast<double>(whole), limits, ctx, ptr)) return false;
            v = static_cast<int>(whole);
        } else if (j.is_number()) {
            if (!codecs::checkLimits(j.get<double>(), limits, ctx, ptr)) return false;
            v = static_cast<float>(j.get<double>());
        } else if (j.is_string()) {
            v = j.get<std::string>();
        } else {
            return ctx.fail(ptr, "expected " + describe());
        }
        return true;
    }
    bool numeric() const override { return true; }
};

// Where in its clip a layer at normalised time `t` is, 0..1. A looping state at a whole number past 0
// shows its last frame, so play(state, layer, 1) on a loop gives the end pose, as on a clamped state.
float clipFraction(const AnimState& st, float t) {
    if (!st.loop) return clamp01(t);
    // On a loop 2.25 gives 0.25, 2 gives 1 and 0 stays 0. A negative time wraps as well: -0.25
    // gives 0.75.
    float f = t - std::floor(t);
    return (f == 0 && t > 0) ? 1.0f : f;
}

// Curves with equal keys share a channel. The line breaks keep the parts apart, so a path ending
// in a digit cannot run into the property number.
std::string channelKey(const AnimCurve& c) {
    return c.path + '\n' + std::to_string(static_cast<int>(c.property)) + '\n' + std::to_string(c.index);
}

}  // namespace

const FieldCodec& CodecFor<AnimArg>::get() {
    static const AnimArgCodec c;
    return c;
}

// ---- parameters and queries ----

float AnimationController::getFloat(std::string_view n) const {
    // A parameter that was never set reads as 0, or false for a bool, and asking for it does not
    // create it.
    auto it = floats_.find(std::string(n));
    return it == floats_.end() ? 0.0f : it->second;
}
bool AnimationController::getBool(std::string_view n) const {
    auto it = bools_.find(std::string(n));
    return it != bools_.end() && it->second;
}
int AnimationController::getInteger(std::string_view n) const {
    auto it = ints_.find(std::string(n));
    return it == ints_.end() ? 0 : it->second;
}

int AnimationController::layerIndex(std::string_view name) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == name) return static_cast<int>(i);
    return -1;
}

float AnimationController::layerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers[static_cast<size_t>(layer)].weight : 0.0f;
}

// A layer out of range is ignored without a warning.
void AnimationController::setLayerWeight(int layer, float w) {
    if (layer >= 0 && layer < layerCount()) layers[static_cast<size_t>(layer)].weight = clamp01(w);
}

// The time is not wrapped, so a loop halfway through its third pass reads 2.5.
float AnimationController::normalisedTime(int layer) const {
    if (!prepared_ || layer < 0 || layer >= static_cast<int>(runs_.size())) return 0;
    return runs_[static_cast<size_t>(layer)].time;
}

std::string AnimationController::currentState(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const AnimLayer& l = layers[static_cast<size_t>(layer)];
    // Before prepare there are no runs, so the answer comes from the layer data: the state the
    // layer would start in.
    if (prepared_ && layer < static_cast<int>(runs_.size())) {
        int s = runs_[static_cast<size_t>(layer)].state;
        return s >= 0 ? l.states[static_cast<size_t>(s)].name : std::string();
    }
    if (!l.defaultState.empty()) return l.defaultState;
    return l.states.empty() ? std::string() : l.states.front().name;
}

bool AnimationController::isInState(int layer, std::string_view state) const {
    std::string cur = currentState(layer);
    if (cur.empty()) return false;
    if (cur == state) return true;
    const std::string& ln = layers[static_cast<size_t>(layer)].name;
    // Accepts "Layer.State" without building a string. For layer "Base" in state "Walk",
    // "Base.Walk" has 4 + 1 + 4 characters and is compared piece by piece.
    return state.size() == ln.size() + 1 + cur.size() && state.substr(0, ln.size()) == ln &&
           state[ln.size()] == '.' && state.substr(ln.size() + 1) == cur;
}

bool AnimationController::isInTransition(int layer) const {
    return prepared_ && layer >= 0 && layer < static_cast<int>(runs_.size()) &&
           runs_[static_cast<size_t>(layer)].next >= 0;
}

// ---- set-up ----

int AnimationController::findState(int layer, std::string_view name) const {
    const auto& st = layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < st.size(); ++i)
        if (st[i].name == name) return static_cast<int>(i);
    return -1;
}

// Does its work once, and again if the number of layers changes; that restarts every layer in its
// default state and takes the rest poses anew.
void AnimationController::prepare() {
    if (prepared_ && runs_.size() == layers.size()) return;
    prepared_ = true;
    runs_.assign(layers.size(), LayerRun{});
    channels_.clear();
    curveChannels_.assign(layers.size(), {});
    std::unordered_map<std::string, int> byKey;
    for (size_t li = 0; li < layers.size(); ++li) {
        const AnimLayer& l = layers[li];
        curveChannels_[li].resize(l.states.size());
        for (size_t si = 0; si < l.states.size(); ++si) {
            for (const AnimCurve& c : l.states[si].curves) {
                // emplace stores the next free index only for a new key and otherwise returns the
                // existing one. This is how two layers moving the same property meet on one
                // channel.
                auto [it, added] = byKey.emplace(channelKey(c), static_cast<int>(channels_.size()));
                if (added) channels_.push_back(Channel{c.path, c.property, c.index, {}, false, {}, {}});
                curveChannels_[li][si].push_back(it->second);
            }
        }
        // -1 stands for a layer without states, which then stays idle. An empty default means the
        // first state, and an unknown one falls back to the first with a warning.
        int def = l.defaultState.empty() ? (l.states.empty() ? -1 : 0)
                                         : findState(static_cast<int>(li), l.defaultState);
        if (def < 0 && !l.states.empty()) {
            runtime().log().warningf("AnimationController on '{}': layer '{}' has no state '{}'", name(),
                                     l.name, l.defaultState);
            def = 0;
        }
        if (def >= 0) enter(runs_[li], def);
    }
    // Only missing triggers are added, so one that was already set before this point keeps its
    // value.
    for (const AnimLayer& l : layers)
        for (const AnimTransition& t : l.transitions)
            if (!t.trigger.empty() && !findTrigger(t.trigger)) triggers_.push_back({t.trigger, false});
    touchedA_.reserve(channels_.size());
    touchedB_.reserve(channels_.size());
    pose_.assign(channels_.size(), Sample{});
    layerA_.assign(channels_.size(), Sample{});
    layerB_.assign(channels_.size(), Sample{});
    // Rest poses come from the subtree as it stands before the first write.
    for (Channel& c : channels_) bind(c);
}

// Finds the channel's object and stores its present value as the rest pose. applyPose calls it
// again while it fails, so an object that appears later is picked up; `warned` limits the log to
// one line per channel.
bool AnimationController::bind(Channel& c) {
    if (c.target) return true;
    SceneObject* o = c.path.empty() ? &object() : object().findChild(c.path);
    BlendShapeWeights* shapes =
        o && c.property == AnimProperty::BlendShape ? o->getComponent<BlendShapeWeights>() : nullptr;
    if (!o || (c.property == AnimProperty::BlendShape && !shapes)) {
        if (!c.warned)
            runtime().log().warningf("AnimationController on '{}': nothing to animate at '{}'{}", name(),
                                     c.path, o ? " (no BlendShapeWeights)" : "");
        c.warned = true;
        return false;
    }
    c.target = o;
    Transform& t = o->transform();
    switch (c.property) {
        case AnimProperty::Position:
            c.restV = t.localPosition();
            break;
        case AnimProperty::Rotation:
            c.restQ = t.localRotation();
            c.restV = t.localEulerAngles();
            break;
        case AnimProperty::Scale:
            c.restV = t.localScale();
            break;
        case AnimProperty::BlendShape:
            // Blend-shape weights and the active flag travel in x, so one Sample type serves all
            // properties.
            c.restV = Vec3(shapes->weight(c.index), 0, 0);
            break;
        case AnimProperty::Active:
            c.restV = Vec3(o->activeSelf() ? 1.0f : 0.0f, 0, 0);
            break;
    }
    return true;
}

AnimationController::Sample AnimationController::restSample(const Channel& c) const {
    Sample s;
    s.has = true;
    s.v = c.restV;
    s.q = c.restQ;
    return s;
}

// Turns a state name into layer and state numbers; a negative layer means any. "Upper.Wave" then
// looks in layer "Upper" if there is one. Without such a layer, the whole name, dot included, is
// searched in each layer in order.
bool AnimationController::resolve(std::string_view state, int layer, int& outLayer, int& outState) {
    size_t dot = state.find('.');
    std::string_view prefix = dot == std::string_view::npos ? std::string_view() : state.substr(0, dot);
    std::string_view bare = dot == std::string_view::npos ? state : state.substr(dot + 1);
    if (layer >= layerCount()) return false;
    if (layer < 0) {
        if (dot != std::string_view::npos) layer = layerIndex(prefix);
        if (layer < 0) {
            for (int i = 0; i < layerCount(); ++i)
                if (findState(i, state) >= 0) {
                    outLayer = i;
                    outState = findState(i, state);
                    return true;
                }
            return false;
        }
    }
    outLayer = layer;
    // A whole name that is itself a state wins over a "Layer.State" reading.
    outState = findState(layer, state);
    // The prefix has to name the chosen layer: asking for "Upper.Wave" on another layer fails and
    // does not fall back to a plain "Wave".
    if (outState < 0 && dot != std::string_view::npos && layers[static_cast<size_t>(layer)].name == prefix)
        outState = findState(layer, bare);
    return outState >= 0;
}

void AnimationController::enter(LayerRun& run, int state) {
    run.state = state;
    run.time = 0;
    // Marks that nothing has been stepped yet, so events at time 0 fire on the first step.
    run.fresh = true;
    run.next = -1;
    run.blend = run.blendDuration = 0;
}

// ---- playing ----

void AnimationController::play(std::string_view state, int layer, float normalisedTime) {
    prepare();
    int li = -1, si = -1;
    if (!resolve(state, layer, li, si)) {
        runtime().log().warningf("AnimationController on '{}': no state '{}' on layer {}", name(), state,
                                 layer);
        return;
    }
    LayerRun& run = runs_[static_cast<size_t>(li)];
    const AnimState& st = layers[static_cast<size_t>(li)].states[static_cast<size_t>(si)];
    // A state that is fading out does not count as the same: playing it again drops the transition
    // and, without a given time, starts it from 0.
    bool same = run.state == si && run.next < 0;
    // A negative time means no particular time: the state already playing goes on where it is,
    // another one starts at 0.
    float t = normalisedTime >= 0 ? normalisedTime : (same ? run.time : 0.0f);
    if (!st.loop) t = clamp01(t);
    // Events at time 0 fire only when a different state starts from its beginning, not when the
    // present one is sent back to 0.
    run.fresh = !same && t == 0;
    run.state = si;
    run.time = t;
    run.next = -1;
    // Makes the next advance skip this layer once, so the requested time is shown for a frame
    // before it moves on.
    run.held = true;
    if (isActiveAndEnabled()) applyPose();
}

void AnimationController::playInFixedTime(std::string_view state, int layer, float seconds) {
    prepare();
    int li = -1, si = -1;
    if (!resolve(state, layer, li, si)) {
        play(state, layer, 0);  // logs the warning
        return;
    }
    // Seconds become a fraction of the clip: 0.5 s into a 2 s clip is 0.25. A clip without length
    // goes to its end.
    float len = layers[static_cast<size_t>(li)].states[static_cast<size_t>(si)].length;
    play(state, li, len > 0 ? seconds / len : 1.0f);
}

void AnimationController::update() { advance(runtime().time().delta()); }

float AnimationController::step(const AnimState& st, float& time, bool& fresh, float dt,
                                std::vector<PendingEvent>* events) {
    // The floor avoids dividing by zero. A state this short passes its end within one ordinary
    // step.
    float len = st.length > 1e-4f ? st.length : 1e-4f;
    float prev = time;
    float now = prev + dt * st.speed / len;
    if (!st.loop) now = clamp01(now);
    time = now;
    // Events fire while time moves forward, or on the first step of a state. Playing backwards
    // fires none.
    if (events && (now > prev || fresh)) {
        for (const AnimEvent& e : st.events) {
            int count;
            if (st.loop) {
                // Counts how often the event's time was passed. For an event at 0.25 and a step
                // from 0.9 to 1.3, floor(1.05) - floor(0.65) = 1.
                count = static_cast<int>(std::floor(now - e.time) - std::floor(prev - e.time));
                // The difference above leaves out an event exactly at `prev`, since the step
                // before has counted it. A fresh state had no such step, so it is added here.
                if (fresh && prev - e.time == std::floor(prev - e.time)) ++count;
                count = count > 4 ? 4 : count;  // a huge step on a short loop fires a few, not thousands
            } else {
                // Covers times after `prev` up to and including `now`, so an event on the border
                // between two steps fires once.
                count = ((e.time > prev || (fresh && e.time == prev)) && e.time <= now) ? 1 : 0;
            }
            for (int k = 0; k < count; ++k) events->push_back({&e});
        }
    }
    fresh = false;
    return now;
}

// Starts at most one transition, the first in list order whose conditions hold. While one is
// running no other can begin.
void AnimationController::checkTransitions(int layer) {
    LayerRun& run = runs_[static_cast<size_t>(layer)];
    if (run.state < 0 || run.next >= 0) return;
    const AnimLayer& l = layers[static_cast<size_t>(layer)];
    const AnimState& cur = l.states[static_cast<size_t>(run.state)];
    for (const AnimTransition& t : l.transitions) {
        // An empty `from` matches any state.
        if (!t.from.empty() && t.from != cur.name) continue;
        // Without a trigger, a transition needs both a source state and an exit time; otherwise
        // nothing would hold it back.
        if (t.trigger.empty() && (t.from.empty() || t.exitTime < 0)) continue;
        if (!t.trigger.empty() && !triggerSet(t.trigger)) continue;
        if (t.exitTime >= 0) {
            // On a loop the exit time is compared within the present pass: at 2.95 the value is
            // 0.95, which satisfies 0.9.
            float at = cur.loop ? run.time - std::floor(run.time) : run.time;
            if (at < t.exitTime) continue;
        }
        int to = findState(layer, t.to);
        if (to < 0) continue;
        // The trigger is used up only once its transition is certain. One refused for its exit
        // time or an unknown target leaves it set for a later try.
        if (!t.trigger.empty()) resetTrigger(t.trigger);
        if (t.duration <= 0) {
            enter(run, to);
        } else {
            run.next = to;
            run.nextTime = 0;
            run.nextFresh = true;
            run.blend = 0;
            run.blendDuration = t.duration;
        }
        return;
    }
}

void AnimationController::advance(float dt) {
    prepare();
    if (!isActiveAndEnabled()) return;
    // Pending events point into the events stored in `layers`, so those must stay in place until
    // fire is done.
    std::vector<PendingEvent> events;
    float d = dt * speed;
    for (size_t i = 0; i < runs_.size(); ++i) {
        LayerRun& run = runs_[i];
        if (run.state < 0) continue;
        if (run.held) {
            run.held = false;
            continue;
        }
        const AnimLayer& l = layers[i];
        step(l.states[static_cast<size_t>(run.state)], run.time, run.fresh, d, &events);
        // Both states run during a blend, and both can add events.
        if (run.next >= 0) {
            step(l.states[static_cast<size_t>(run.next)], run.nextTime, run.nextFresh, d, &events);
            // A negative speed turns the states' time back but not the blend.
            run.blend += d > 0 ? d : 0;
            if (run.blend >= run.blendDuration) {
                // The next state takes over with the time it reached during the blend, so the
                // motion does not jump.
                run.state = run.next;
                run.time = run.nextTime;
                run.fresh = run.nextFresh;
                run.next = -1;
            }
        }
        // Checked after stepping, so a transition with a duration starts at blend 0 in this
        // frame's pose, and one without shows its new state at once.
        checkTransitions(static_cast<int>(i));
    }
    applyPose();
    // Fired last, when the pose is written and the loop over `runs_` is over, so a receiver may
    // call play without disturbing either.
    fire(events);
}

// ---- posing ----

namespace {
void mixInto(AnimProperty p, const Vec3& av, const Quat& aq, const Vec3& bv, const Quat& bq, float w,
             Vec3& ov, Quat& oq) {
    // Full weight copies the second value exactly, with no rounding from the blend.
    if (w >= 1) {
        ov = bv;
        oq = bq;
        return;
    }
    if (p == AnimProperty::Active) {
        // On or off has no middle, so the second value takes over at half weight. Other values
        // blend in a straight line, rotations by slerp.
        ov = w >= 0.5f ? bv : av;
        oq = aq;
        return;
    }
    ov = av + (bv - av) * w;
    oq = p == AnimProperty::Rotation ? slerp(aq, bq, w) : aq;
}
}  // namespace

void AnimationController::sampleState(int layer, int state, float time, std::vector<Sample>& out,
                                      std::vector<int>& touched) {
    const AnimState& st = layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    float t = clipFraction(st, time) * st.length;
    const auto& chans = curveChannels_[static_cast<size_t>(layer)][static_cast<size_t>(state)];
    for (size_t i = 0; i < st.curves.size(); ++i) {
        int ch = chans[i];
        Sample& s = out[static_cast<size_t>(ch)];
        // Two curves on one channel list it only once, and the later curve's value stays. Callers
        // rely on `has` being false in `out` beforehand.
        if (!s.has) touched.push_back(ch);
        s.has = true;
        s.v = st.curves[i].evaluate(t);
        // Curves hold Euler angles; blending and writing use the quaternion.
        if (st.curves[i].property == AnimProperty::Rotation) s.q = fromEuler(s.v);
    }
}

// Blends each layer's present and next state, then lays the layers over each other in list order,
// and writes the result once per channel. layerA_ and layerB_ must be left with their `has` flags
// cleared, as the next sampling depends on it.
void AnimationController::applyPose() {
    prepare();
    if (!isActiveAndEnabled()) return;
    for (Sample& s : pose_) s.has = false;
    for (size_t i = 0; i < runs_.size(); ++i) {
        const LayerRun& run = runs_[i];
        float w = layers[i].weight;
        if (run.state < 0 || w <= 0) continue;
        touchedA_.clear();
        sampleState(static_cast<int>(i), run.state, run.time, layerA_, touchedA_);
        if (run.next >= 0) {
            touchedB_.clear();
            sampleState(static_cast<int>(i), run.next, run.nextTime, layerB_, touchedB_);
            float bw = run.blendDuration > 0 ? clamp01(run.blend / run.blendDuration) : 1.0f;
            for (int ch : touchedB_) {
                Sample& a = layerA_[static_cast<size_t>(ch)];
                Sample& b = layerB_[static_cast<size_t>(ch)];
                if (a.has) {
                    // The first sample is both input and output. This works because mixInto does
                    // not read an input again after writing its output.
                    mixInto(channels_[static_cast<size_t>(ch)].property, a.v, a.q, b.v, b.q, bw, a.v, a.q);
                } else {
                    // Only the next state moves this channel, so its value is taken whole, without
                    // a fade.
                    a = b;
                    touchedA_.push_back(ch);
                }
                b.has = false;
            }
        }
        for (int ch : touchedA_) {
            Channel& c = channels_[static_cast<size_t>(ch)];
            Sample& layerSample = layerA_[static_cast<size_t>(ch)];
            // Cleared before bind can skip the channel, so no old value remains for the next layer
            // or frame.
            layerSample.has = false;
            if (!bind(c)) continue;
            Sample& out = pose_[static_cast<size_t>(ch)];
            // The base is what lower layers made of the channel, or its rest value. If they gave
            // 10 and this layer has 20 at weight 0.5, the result is 15.
            Sample base = out.has ? out : restSample(c);
            mixInto(c.property, base.v, base.q, layerSample.v, layerSample.q, w, out.v, out.q);
            out.has = true;
        }
    }
    for (size_t ch = 0; ch < channels_.size(); ++ch)
        if (pose_[ch].has) writeChannel(channels_[ch], pose_[ch]);
}

void AnimationController::writeChannel(Channel& c, const Sample& s) {
    SceneObject* o = c.target.get();
    if (!o) return;
    Transform& t = o->transform();
    // Unchanged values are not written, so a held pose does not mark transforms moved every frame.
    switch (c.property) {
        case AnimProperty::Position:
            if (t.localPosition() != s.v) t.setLocalPosition(s.v);
            break;
        case AnimProperty::Rotation:
            if (t.localRotation() != s.q) t.setLocalRotation(s.q);
            break;
        case AnimProperty::Scale:
            if (t.localScale() != s.v) t.setLocalScale(s.v);
            break;
        case AnimProperty::BlendShape:
            if (auto* w = o->getComponent<BlendShapeWeights>()) w->setWeight(c.index, s.v.x);
            break;
        case AnimProperty::Active: {
            bool a = s.v.x >= 0.5f;
            if (o->activeSelf() != a) o->setActive(a);
            break;
        }
    }
}

void AnimationController::fire(const std::vector<PendingEvent>& events) {
    if (events.empty()) return;
    // A called operation may destroy this object, so it is held by a Ref and tested before each
    // event.
    Ref<SceneObject> self(&object());
    std::vector<Component*> comps;
    for (const PendingEvent& pe : events) {
        if (!self) return;
        const AnimEvent& e = *pe.event;
        comps.clear();
        self->getComponents(comps);
        // Refs for the same reason: one receiver may remove a component that is still to be
        // called. The list is gathered anew for every event.
        std::vector<Ref<Component>> targets(comps.begin(), comps.end());
        ArgKind kind = kindOf(e.arg.value);
        bool received = false;
        for (auto& r : targets) {
            Component* c = r.get();
            if (!c || !c->typeInfo()) continue;
            Value arg = e.arg.value;
            const OpInfo* op = c->typeInfo()->op(e.call, kind);
            // A whole number in the data is read as an int, so an operation taking a float is
            // tried when there is none for an int.
            if (!op && kind == ArgKind::Int) {
                op = c->typeInfo()->op(e.call, ArgKind::Float);
                arg = static_cast<float>(std::get<int>(e.arg.value));
            }
            if (!op) continue;
            // The loop goes on after a hit, so every component with a matching operation is
            // called.
            received = true;
            op->call(*c, arg);
        }
        // Reached with no call made for this event, so `self` is still the object tested above.
        if (!received)
            self->runtime().log().warningf("animation event '{}' on '{}' has no receiver", e.call,
                                           self->name());
    }
}

void AnimEvent::describe(RecordBuilder<AnimEvent>& b) {
    GW_FIELD(b, time);
    GW_FIELD(b, call);
    GW_FIELD(b, arg);
}

void AnimState::describe(RecordBuilder<AnimState>& b) {
    GW_FIELD(b, name);
    GW_FIELD(b, length).range(0, 3600);
    GW_FIELD(b, speed);
    GW_FIELD(b, loop);
    GW_FIELD(b, curves);
    GW_FIELD(b, events);
}

void AnimTransition::describe(RecordBuilder<AnimTransition>& b) {
    GW_FIELD(b, from);
    GW_FIELD(b, to);
    GW_FIELD(b, trigger);
    GW_FIELD(b, exitTime);
    GW_FIELD(b, duration).range(0, 3600);
}

void AnimLayer::describe(RecordBuilder<AnimLayer>& b) {
    GW_FIELD(b, name);
    GW_FIELD(b, weight).range(0, 1);
    GW_FIELD(b, defaultState);
    GW_FIELD(b, states);
    GW_FIELD(b, transitions);
}

// Operations registered here can be found by fire, so an animation event with a fitting argument
// can start a state or set a trigger on its own controller.
void AnimationController::describe(TypeBuilder<AnimationController>& b) {
    GW_FIELD(b, layers);
    GW_FIELD(b, speed);
    b.op("Play", &AnimationController::Play);
    b.op("SetTrigger", &AnimationController::SetTrigger);
    b.op("ResetTrigger", &AnimationController::ResetTrigger);
}

}  // namespace engine
