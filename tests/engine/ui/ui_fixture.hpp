#pragma once
// A headless world with the UI and a null renderer over a throwaway assets folder holding one scene.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/render_system.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/support/test_world.hpp"

namespace ui_test {

// Records the pointer notifications its object gets, and values bound to it.
class Recorder : public engine::Component {
  public:
    std::vector<std::string> events;
    std::vector<float> values;
    void onPointerDown(const engine::PointerEvent&) override { events.push_back("down"); }
    void onDrag(const engine::PointerEvent&) override { events.push_back("drag"); }
    void onPointerUp(const engine::PointerEvent&) override { events.push_back("up"); }
    void onPointerClick(const engine::PointerEvent&) override { events.push_back("click"); }
    // Hover is kept apart: a still mouse may rest on anything when a test starts.
    std::vector<std::string> hovers;
    void onPointerEnter(const engine::PointerEvent&) override { hovers.push_back("enter"); }
    void onPointerExit(const engine::PointerEvent&) override { hovers.push_back("exit"); }
    void value(float v) { values.push_back(v); }
    std::string joined() const {
        std::string s;
        for (auto& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

struct UiWorld {
    testing_support::TempDir assets;
    std::unique_ptr<testing_support::TestWorld> world;
    engine::RenderSystem* render = nullptr;
    engine::UiSystem* ui = nullptr;

    // `sceneJson` is the list of root objects of the only scene.
    // `files` may add more files to the assets folder first.
    explicit UiWorld(const std::string& sceneJson, int width = 1920, int height = 1080,
                     const std::function<void(const testing_support::TempDir&)>& files = {}) {
        if (files) files(assets);
        assets.write("scenes/build.json", R"({"scenes": ["Test"]})");
        assets.write("scenes/Test.json", sceneJson);
        world = std::make_unique<testing_support::TestWorld>(assets.path(), [](engine::Registry& r) {
            r.type<Recorder>("Recorder").op("Value", &Recorder::value);
        });
        render =
            rt().addSystem(std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullBackend>()));
        render->setScreenSize(width, height);
        ui = rt().addSystem(std::make_unique<engine::UiSystem>(*render));
        bool ok = rt().loadBuildList() && rt().loadScene(0);
        if (!ok && rt().lastError()) ADD_FAILURE() << rt().lastError()->str();
        world->step();
    }
    engine::Runtime& rt() { return world->rt(); }
    engine::Input& input() { return world->input(); }
    engine::SceneObject& obj(const std::string& path) {
        engine::SceneObject* o = rt().find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& get(const std::string& path) {
        T* c = obj(path).getComponent<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }
    // One frame with finger 0 at p (down or lifting).
    void finger(engine::Vec2 p, bool down) {
        input().feedTouch(0, p, down);
        world->step();
    }
    void tap(engine::Vec2 p) {
        finger(p, true);
        finger(p, false);
    }
};

// A UI object: a layout rectangle and optional extra components, as JSON.
inline std::string rectJson(const std::string& name, const std::string& rect, const std::string& extra = "",
                            const std::string& children = "") {
    std::string s = R"({"name": ")" + name + R"(", "components": [{"type": "LayoutRect", )" + rect + "}";
    if (!extra.empty()) s += ", " + extra;
    s += "]";
    if (!children.empty()) s += R"(, "children": [)" + children + "]";
    return s + "}";
}

inline std::string canvasJson(const std::string& children, const std::string& name = "Canvas",
                              int sortOrder = 0) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Canvas", "sortOrder": )" +
           std::to_string(sortOrder) + R"(}, {"type": "LayoutRect"}], "children": [)" + children + "]}";
}

}  // namespace ui_test
