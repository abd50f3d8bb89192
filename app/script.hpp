#pragma once
// Scripts drive the game from outside: {"steps": [...]} run in order, each from the start of a frame.
//   {"wait": 2.5}                      wait real (unscaled) seconds
//   {"key": "W", "for": 3.0}           hold a key
//   {"app": "pause"|"resume"|"focus"|"unfocus"|"quit"}
//   {"expect": {"scene": "MenuScene"}} the current scene's name
//   {"expect": {"log": "text"}}        a log line containing the text has appeared
// A failed expectation ends the run with exit status 1 and a message naming the step.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/core/system.hpp"
#include "engine/input/input.hpp"

namespace app {

struct ScriptStep {
    enum class Kind { Wait, Key, App, Expect };
    Kind kind = Kind::Wait;
    double duration = 0;
    engine::KeyCode key = engine::KeyCode::None;
    std::string text;
    nlohmann::json expect;
};

class ScriptRunner : public engine::System {
public:
    // Reads and checks a script; false with `err` set when it is malformed.
    bool load(const std::string& path, std::string& err);
    bool parse(const nlohmann::json& j, std::string& err);

    // Hooks the log before the first frame so `expect log` sees everything.
    void attach(engine::Runtime& rt);
    void input(engine::Runtime& rt) override;

    bool finished() const { return next_ >= steps_.size(); }
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }

private:
    bool check(engine::Runtime& rt, const ScriptStep& s, std::string& why) const;

    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    double elapsed_ = 0;
    bool stepStarted_ = false;
    std::string failure_;
    std::shared_ptr<engine::CaptureSink> logCapture_;
};

}  // namespace app
