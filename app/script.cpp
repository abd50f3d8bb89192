#include "app/script.hpp"

#include <fstream>
#include <sstream>

#include "engine/core/runtime.hpp"

namespace app {

using engine::KeyCode;
using Kind = ScriptStep::Kind;

bool ScriptRunner::load(const std::string& path, std::string& err) {
    std::ifstream in(path);
    if (!in) {
        err = path + ": cannot read the script";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::parse_error& e) {
        err = path + ": invalid JSON: " + e.what();
        return false;
    }
    if (!parse(j, err)) {
        err = path + ": " + err;
        return false;
    }
    return true;
}

static bool number(const nlohmann::json& j, double& out) {
    if (!j.is_number() || j.get<double>() < 0) return false;
    out = j.get<double>();
    return true;
}

bool ScriptRunner::parse(const nlohmann::json& j, std::string& err) {
    steps_.clear();
    if (!j.is_object() || !j.contains("steps") || !j["steps"].is_array()) {
        err = "expected {\"steps\": [...]}";
        return false;
    }
    const auto& arr = j["steps"];
    for (size_t i = 0; i < arr.size(); ++i) {
        const auto& s = arr[i];
        std::string at = "/steps/" + std::to_string(i) + ": ";
        ScriptStep st;
        if (!s.is_object()) {
            err = at + "expected a step object";
            return false;
        }
        if (s.contains("wait")) {
            st.kind = Kind::Wait;
            if (!number(s["wait"], st.duration)) return err = at + "wait needs seconds", false;
        } else if (s.contains("key")) {
            st.kind = Kind::Key;
            if (!s["key"].is_string() || (st.key = engine::keyFromName(s["key"].get<std::string>())) == KeyCode::None)
                return err = at + "unknown key", false;
            if (!s.contains("for") || !number(s["for"], st.duration)) return err = at + "key needs \"for\" seconds", false;
        } else if (s.contains("app")) {
            st.kind = Kind::App;
            st.text = s["app"].is_string() ? s["app"].get<std::string>() : "";
            if (st.text != "pause" && st.text != "resume" && st.text != "focus" && st.text != "unfocus" &&
                st.text != "quit")
                return err = at + "app is one of pause, resume, focus, unfocus, quit", false;
        } else if (s.contains("expect")) {
            st.kind = Kind::Expect;
            st.expect = s["expect"];
            if (!st.expect.is_object() || st.expect.empty()) return err = at + "expect needs an object", false;
            for (auto& [k, v] : st.expect.items()) {
                if (k != "scene" && k != "log") return err = at + "expect cannot test '" + k + "' in this build", false;
                if (!v.is_string()) return err = at + "expect " + k + " needs a string", false;
            }
        } else if (s.contains("click") || s.contains("hold") || s.contains("touch")) {
            return err = at + "this step needs the UI and pointer layer, which this build does not have", false;
        } else {
            return err = at + "unknown step", false;
        }
        steps_.push_back(std::move(st));
    }
    return true;
}

void ScriptRunner::attach(engine::Runtime& rt) {
    logCapture_ = std::make_shared<engine::CaptureSink>();
    rt.log().addSink(logCapture_);
}

bool ScriptRunner::check(engine::Runtime& rt, const ScriptStep& s, std::string& why) const {
    for (auto& [k, v] : s.expect.items()) {
        std::string want = v.get<std::string>();
        if (k == "scene" && rt.activeScene().name != want) {
            why = "scene is '" + rt.activeScene().name + "', expected '" + want + "'";
            return false;
        }
        if (k == "log" && !(logCapture_ && logCapture_->contains(want))) {
            why = "no log line containing '" + want + "'";
            return false;
        }
    }
    return true;
}

void ScriptRunner::input(engine::Runtime& rt) {
    auto* in = rt.system<engine::Input>();
    double dt = rt.time().unscaledDelta();
    while (next_ < steps_.size() && failure_.empty()) {
        const ScriptStep& s = steps_[next_];
        if (!stepStarted_) {
            stepStarted_ = true;
            elapsed_ = 0;
            if (s.kind == Kind::Key && in) in->feedKey(s.key, true);
        } else {
            elapsed_ += dt;
            dt = 0;  // one frame's time counts once
        }
        bool done = true;
        switch (s.kind) {
            case Kind::Wait:
                done = elapsed_ + 1e-9 >= s.duration;
                break;
            case Kind::Key:
                done = elapsed_ + 1e-9 >= s.duration;
                if (done && in) in->feedKey(s.key, false);
                break;
            case Kind::App:
                if (s.text == "pause") rt.notifyPause(true);
                if (s.text == "resume") rt.notifyPause(false);
                if (s.text == "focus") rt.notifyFocus(true);
                if (s.text == "unfocus") rt.notifyFocus(false);
                if (s.text == "quit") {
                    rt.notifyQuit();
                    rt.quit();
                }
                break;
            case Kind::Expect: {
                std::string why;
                if (!check(rt, s, why)) {
                    failure_ = "script step " + std::to_string(next_ + 1) + " (expect) failed: " + why;
                    rt.quit();
                    return;
                }
                break;
            }
        }
        if (!done) return;
        ++next_;
        stepStarted_ = false;
    }
}

}  // namespace app
