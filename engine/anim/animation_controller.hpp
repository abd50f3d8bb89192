#pragma once
// Layered keyframe animation of an object's subtree.
//
// Layers are evaluated in index order; each plays one state (a clip of curves with a length in seconds,
// a speed and loop or clamp) or cross-fades between two during a transition. A layer of weight w blends
// the channels it animates from what the layers below left (or the rest pose captured at first use) by
// w, so a later layer of weight 1 overrides them. Rotation keys are Euler degrees interpolated per
// component (so a key pair 0 -> 270 sweeps three quarters of a turn); blends between layers and states
// slerp the resulting rotations.
//
// Timing: the controller advances and applies its pose in its own update(). play() also poses at once,
// so a pose set by another component's update is visible to every lateUpdate and to the next physics
// step whatever the update order, and the frame's advance leaves a layer just played where it was put.
// A disabled controller (or one on an inactive object) neither advances nor applies; play() on it only
// records the state and time, which apply once it runs again.
//
// Bindings (child paths) and rest poses are taken at first use, so `layers` is configured before then
// (content does this); adding or removing layers later rebuilds them.
//
// Animation events fire when a layer's advance crosses their normalised time (also on entering a state,
// for an event at its very start); play() jumps fire none. An event calls the operation of that name
// and argument kind on every component of the controller's object that registers one.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/anim/curve.hpp"
#include "engine/core/component.hpp"
#include "engine/core/value.hpp"

namespace engine {

// The argument of an animation event: null, a bool, a number (whole numbers read as int and also match
// float operations) or a string.
struct AnimArg {
    Value value;
};
template <>
struct CodecFor<AnimArg> {
    static const FieldCodec& get();
};

struct AnimEvent {
    static void describe(RecordBuilder<AnimEvent>& b);
    float time = 0;  // normalised
    std::string call;
    AnimArg arg;
};

struct AnimState {
    static void describe(RecordBuilder<AnimState>& b);
    std::string name;
    float length = 1;  // seconds
    float speed = 1;   // 0 holds the pose
    bool loop = false;
    std::vector<AnimCurve> curves;
    std::vector<AnimEvent> events;
};

// From `from` (empty: any state) to `to`, when `trigger` is set (empty: no trigger needed) and the
// current state has reached `exitTime` (normalised; negative: any time). A transition needs a trigger or
// an exit time. `duration` is the cross-fade in seconds (0 switches at once).
struct AnimTransition {
    static void describe(RecordBuilder<AnimTransition>& b);
    std::string from;
    std::string to;
    std::string trigger;
    float exitTime = -1;
    float duration = 0;
};

struct AnimLayer {
    static void describe(RecordBuilder<AnimLayer>& b);
    std::string name;
    float weight = 1;
    std::string defaultState;  // empty: the first state
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
};

class AnimationController : public Component {
  public:
    static void describe(TypeBuilder<AnimationController>& b);
    std::vector<AnimLayer> layers;
    float speed = 1;

    AnimationController() = default;
    // A clone takes the configuration only; its bindings are made afresh on its own subtree.
    AnimationController(const AnimationController& o) : Component(o), layers(o.layers), speed(o.speed) {}

    // Poses `layer` in `state` at `normalisedTime` now. `state` is "State" or "Layer.State"; layer -1
    // takes the layer from the name (or the first layer holding the state). A negative time keeps the
    // layer's current time when the state is already playing, else starts it at 0. Unknown names log a
    // warning and change nothing.
    void play(std::string_view state, int layer = -1, float normalisedTime = -1);
    void playInFixedTime(std::string_view state, int layer, float seconds);
    void Play(std::string state) { play(state); }

    void setTrigger(std::string_view name) {
        if (Trigger* t = findTrigger(name))
            t->set = true;
        else
            triggers_.push_back({std::string(name), true});
    }
    void resetTrigger(std::string_view name) {
        if (Trigger* t = findTrigger(name)) t->set = false;
    }
    bool triggerSet(std::string_view name) const {
        const Trigger* t = const_cast<AnimationController*>(this)->findTrigger(name);
        return t && t->set;
    }
    void SetTrigger(std::string name) { setTrigger(name); }
    void ResetTrigger(std::string name) { resetTrigger(name); }

    // Parameters, kept for game code that reads them back; transitions use triggers only.
    void setFloat(std::string_view n, float v) { floats_[std::string(n)] = v; }
    void setBool(std::string_view n, bool v) { bools_[std::string(n)] = v; }
    void setInteger(std::string_view n, int v) { ints_[std::string(n)] = v; }
    float getFloat(std::string_view n) const;
    bool getBool(std::string_view n) const;
    int getInteger(std::string_view n) const;

    int layerCount() const { return static_cast<int>(layers.size()); }
    int layerIndex(std::string_view name) const;
    float layerWeight(int layer) const;
    void setLayerWeight(int layer, float w);
    // The current state's normalised time (past 1 for a looping state that has wrapped); 0 for a bad layer.
    float normalisedTime(int layer) const;
    // The current state's name ("State"), empty for a bad layer or a layer with no states.
    std::string currentState(int layer) const;
    bool isInState(int layer, std::string_view state) const;
    bool isInTransition(int layer) const;

    // Advances by `dt` seconds (scaled by the controller's speed and each state's) and applies the pose.
    // update() calls it with the frame's delta; tests and tools may call it directly.
    void advance(float dt);
    // Applies the current pose without advancing.
    void applyPose();

    void update() override;

  private:
    struct LayerRun {
        int state = -1;
        float time = 0;     // normalised
        bool fresh = true;  // entered since the last advance: an event at its start time is due
        bool held = false;  // played this frame: the next advance leaves it
        int next = -1;      // transition target, -1 when none
        float nextTime = 0;
        bool nextFresh = true;
        float blend = 0, blendDuration = 0;  // seconds into / of the cross-fade
    };
    struct Channel {
        std::string path;
        AnimProperty property;
        int index;
        Ref<SceneObject> target;
        bool warned = false;
        Vec3 restV{0.0f};
        Quat restQ{1, 0, 0, 0};
    };
    struct Sample {
        bool has = false;
        Vec3 v{0.0f};
        Quat q{1, 0, 0, 0};
    };
    struct PendingEvent {
        const AnimEvent* event;
    };

    void prepare();
    int findState(int layer, std::string_view name) const;
    bool resolve(std::string_view state, int layer, int& outLayer, int& outState);
    void enter(LayerRun& run, int state);
    void startTransition(int layer, const AnimTransition& t, int to);
    void checkTransitions(int layer);
    float step(const AnimState& st, float& time, bool& fresh, float dt, std::vector<PendingEvent>* events);
    void sampleState(int layer, int state, float time, std::vector<Sample>& out, std::vector<int>& touched);
    bool bind(Channel& c);
    Sample restSample(const Channel& c) const;
    void writeChannel(Channel& c, const Sample& s);
    void fire(const std::vector<PendingEvent>& events);

    bool prepared_ = false;
    std::vector<LayerRun> runs_;
    std::vector<Channel> channels_;
    // Channel index of every curve: [layer][state][curve].
    std::vector<std::vector<std::vector<int>>> curveChannels_;
    std::vector<Sample> pose_, layerA_, layerB_;
    std::vector<int> touchedA_, touchedB_;
    // Triggers by name: a name once seen keeps its place, set or not, so setting it again allocates
    // nothing (the transitions' names are known from the start).
    struct Trigger {
        std::string name;
        bool set = false;
    };
    std::vector<Trigger> triggers_;
    Trigger* findTrigger(std::string_view name) {
        for (Trigger& t : triggers_)
            if (t.name == name) return &t;
        return nullptr;
    }
    std::unordered_map<std::string, float> floats_;
    std::unordered_map<std::string, bool> bools_;
    std::unordered_map<std::string, int> ints_;
};

}  // namespace engine
