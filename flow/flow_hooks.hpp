#pragma once
// What the game flow asks of the folders above it without including them: each is a small interface a
// component up there implements, found through the usual component lookups, or a slot the folder fills
// when it registers its types. Nothing found, nothing done.
#include <functional>
#include <string>

#include "state/data_base.hpp"

// The part of a machine that must let go of what it tows while a checkpoint moves the machine back, and
// take it up again once the machine stands there (the trailer hitch).
class CheckpointResetHook {
  public:
    virtual void checkpointResetStarting() = 0;
    virtual void checkpointResetDone() = 0;

    virtual ~CheckpointResetHook() = default;
};

// A machine's engine sound, started when the view hands over to the machine.
class EngineSound {
  public:
    virtual bool started() const = 0;
    virtual void Engine_Start() = 0;

    virtual ~EngineSound() = default;
};

// A part of the scene that changes with the graphics quality.
class QualityLevels {
  public:
    virtual void applyQuality(Quality value) = 0;

    virtual ~QualityLevels() = default;
};

// The services the flow calls by name: sound (the persistent sound manager) and adverts. Filled when the
// sound and advert folders register their types; empty slots do nothing.
struct FlowServices {
    std::function<void()> MuteSound, MuteMusic, UnMuteSound, UnMuteMusic, PlayGamePlaySound;
    std::function<void(const std::string& placement)> showBanner;

    static FlowServices& get() {
        static FlowServices s;
        return s;
    }
    static void call(const std::function<void()>& f) {
        if (f) f();
    }
};
