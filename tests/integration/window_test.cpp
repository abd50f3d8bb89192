// The game in a real window under Xvfb, driven by real window events (xdotool), and the menus' layout
// at the window shapes players have, from 4:3 to 21:9.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/render/image_io.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/ui_system.hpp"
#include "machinery/ui_input_controls.hpp"
#include "state/data_base.hpp"
#include "state/user_prefs.hpp"
#include "tests/support/test_world.hpp"
#include "ui/level_selection_menu.hpp"
#include "ui/ui_manager.hpp"

namespace {

using testing_support::TempDir;
using testing_support::TestWorld;

struct Size {
    int w, h;
    std::string text() const { return std::to_string(w) + "x" + std::to_string(h); }
};

struct Box {
    std::string path;
    float x0, y0, x1, y1;  // screen pixels, origin bottom-left
};

std::string pathOf(engine::SceneObject* o) {
    std::string p = o->name();
    for (engine::SceneObject* a = o->parentObject(); a; a = a->parentObject()) p = a->name() + "/" + p;
    return p;
}

Box boxOf(const std::string& path, engine::LayoutRect& r) {
    auto c = r.worldCorners();
    return {path, std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
            std::max(c[0].y, c[2].y)};
}

// Every active button under `root`, with its rectangle from the layout's world corners. Buttons in a
// scroll view count as far as its viewport shows them (see viewportsUnder for the viewport itself).
void buttonsUnder(engine::SceneObject* root, std::vector<Box>& out, const Box* clip = nullptr) {
    if (!root->activeInHierarchy()) return;
    Box view;
    if (auto* sv = root->getComponent<engine::ScrollView>())
        if (engine::LayoutRect* vr = sv->viewRect()) {
            view = boxOf(pathOf(root) + " (viewport)", *vr);
            if (clip) {
                view.x0 = std::max(view.x0, clip->x0), view.y0 = std::max(view.y0, clip->y0);
                view.x1 = std::min(view.x1, clip->x1), view.y1 = std::min(view.y1, clip->y1);
            }
            clip = &view;
        }
    if (root->getComponent<engine::Button>())
        if (auto* r = root->getComponent<engine::LayoutRect>()) {
            Box b = boxOf(pathOf(root), *r);
            bool shown = true;
            if (clip) {
                b.x0 = std::max(b.x0, clip->x0), b.y0 = std::max(b.y0, clip->y0);
                b.x1 = std::min(b.x1, clip->x1), b.y1 = std::min(b.y1, clip->y1);
                shown = b.x0 < b.x1 && b.y0 < b.y1;  // scrolled out of sight
            }
            if (shown) out.push_back(b);
        }
    for (int i = 0; i < static_cast<int>(root->transform().childCount()); ++i)
        buttonsUnder(root->childObject(i), out, clip);
}

// The viewports of the active scroll views under `root`: what a list shows must fit the window.
void viewportsUnder(engine::SceneObject* root, std::vector<Box>& out) {
    if (!root->activeInHierarchy()) return;
    if (auto* sv = root->getComponent<engine::ScrollView>())
        if (engine::LayoutRect* vr = sv->viewRect()) out.push_back(boxOf(pathOf(root) + " (viewport)", *vr));
    for (int i = 0; i < static_cast<int>(root->transform().childCount()); ++i)
        viewportsUnder(root->childObject(i), out);
}

// The start-up scene's canvas laid out for a window of `size`.
struct Screen {
    TestWorld w;
    UIManager* ui = nullptr;
    explicit Screen(Size size) {
        w.attachGame();
        w.rt().system<engine::RenderSystem>()->setScreenSize(size.w, size.h);
        EXPECT_TRUE(w.rt().loadBuildList());
        EXPECT_TRUE(w.rt().loadScene(1));
        w.step();
        ui = UIManager::instance.get();
        UserPrefs::isTutorialFinished = true;  // so the mode screen shows instead of starting a level
    }
    engine::SceneObject* object(const std::string& path) { return w.rt().find(path); }
    // A point inside a UI object's rectangle, left of its label, in window pixels counted from the top.
    std::pair<int, int> besideLabel(const std::string& path, Size size) {
        std::vector<Box> boxes;
        engine::SceneObject* o = w.rt().find(path);
        if (o) buttonsUnder(o, boxes);
        EXPECT_FALSE(boxes.empty()) << path;
        if (boxes.empty()) return {-1, -1};
        const Box& b = boxes.front();
        return {static_cast<int>(b.x0 + (b.x1 - b.x0) * 0.06f),
                size.h - 1 - static_cast<int>((b.y0 + b.y1) / 2)};
    }
    // Centre of a UI object in window pixels counted from the top, as X counts them.
    std::pair<int, int> windowPoint(const std::string& path, Size size) {
        engine::Vec2 c;
        engine::SceneObject* o = w.rt().find(path);
        EXPECT_TRUE(o && engine::ui::screenCenterOf(*o, c)) << path;
        return {static_cast<int>(std::lround(c.x)), size.h - 1 - static_cast<int>(std::lround(c.y))};
    }
};

const Size kSizes[] = {{800, 600}, {1280, 720}, {2400, 1080}};

TEST(Layout, EveryButtonOfEveryMenuIsInsideTheWindowAndUnderNoOtherButtonOfItsMenu) {
    const Size shapes[] = {{800, 600}, {1280, 720}, {2400, 1080}, {2520, 1080}};
    for (Size size : shapes) {
        SCOPED_TRACE(size.text());
        Screen s(size);
        ASSERT_NE(s.ui, nullptr);
        engine::SceneObject* canvas = s.object("GameManager");
        // An exclusive menu shows with the corner buttons; an overlay's buttons are its own.
        std::vector<std::pair<std::string, std::vector<Box>>> groups;
        for (auto& m : s.ui->allMenus) {
            s.ui->setTopBar(true);
            s.ui->SwitchMenu(m.name);
            s.w.step();
            if (m.name == "Pause") s.w.run(0.15);  // a smoke menu shows a little later
            std::vector<Box> boxes, views;
            buttonsUnder(m.menu.get(), boxes);
            viewportsUnder(m.menu.get(), views);
            for (const Box& v : views)
                EXPECT_TRUE(v.x0 >= -0.5f && v.y0 >= -0.5f && v.x1 <= static_cast<float>(size.w) + 0.5f &&
                            v.y1 <= static_cast<float>(size.h) + 0.5f)
                    << m.name << ": " << v.path << " spans " << v.x0 << "," << v.y0 << " to " << v.x1 << ","
                    << v.y1;
            // The top bar's own button (the coin video) shares the screen with every menu it shows over.
            for (const char* corner : {"BackButton", "StoreButton", "TopBar"})
                buttonsUnder(canvas->findChild(corner), boxes);
            groups.emplace_back(m.name, boxes);
        }
        for (auto* list : {&s.ui->subMenus, &s.ui->specialMenus})
            for (auto& m : *list) {
                m.menu->setActive(true);
                s.w.step();
                std::vector<Box> boxes;
                buttonsUnder(m.menu.get(), boxes);
                groups.emplace_back(m.name, boxes);
                m.menu->setActive(false);
            }
        size_t total = 0;
        for (auto& [menu, boxes] : groups) {
            SCOPED_TRACE(menu);
            total += boxes.size();
            for (size_t i = 0; i < boxes.size(); ++i) {
                const Box& a = boxes[i];
                EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= static_cast<float>(size.w) &&
                            a.y1 <= static_cast<float>(size.h))
                    << a.path << " spans " << a.x0 << "," << a.y0 << " to " << a.x1 << "," << a.y1;
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    const Box& b = boxes[j];
                    bool overlap = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
                    EXPECT_FALSE(overlap) << a.path << " and " << b.path;
                }
            }
        }
        EXPECT_GE(total, 20u);  // the main menu's six, the corner buttons, every overlay's close button
        // The corner buttons sit in their corners at every shape, not inward on wide screens.
        const float margin = 40.0f * static_cast<float>(size.h) / 1080.0f;
        for (auto& [menu, boxes] : groups)
            for (const Box& b : boxes) {
                bool inCorner = true;
                if (b.path == "GameManager/StoreButton")
                    inCorner = static_cast<float>(size.w) - b.x1 <= margin &&
                               static_cast<float>(size.h) - b.y1 <= margin;
                if (b.path == "GameManager/BackButton")
                    inCorner = b.x0 <= margin && static_cast<float>(size.h) - b.y1 <= margin;
                EXPECT_TRUE(inCorner) << menu << ": " << b.path << " at " << b.x0 << "," << b.y1;
            }
    }
}

std::string xvfbRun() {
    // The system's GL driver keeps a few allocations until exit, which a sanitizer build would report
    // as leaks of the child; memory errors are still caught.
    const char* asan = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0 " + std::string(GW_SOURCE_DIR) +
           "/tests/support/xvfb-run-free -s '-screen 0 2560x1440x24' ";
}

// Screenshots of the main menu and of the Store at each size: not blank, and each button's colour is at
// the centre the layout gives it.
TEST(Layout, ScreenshotsShowTheButtonsWhereTheLayoutPutsThem) {
    if (!testing_support::haveCommand("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    for (Size size : kSizes) {
        SCOPED_TRACE(size.text());
        TempDir tmp;
        struct Shot {
            const char* name;
            const char* steps;
            std::vector<std::pair<const char*, std::array<int, 3>>> buttons;
        } shots[] = {
            {"menu",
             R"([{"wait": 60, "until": {"object": "GameManager/MainMenu", "active": true}}, {"wait": 0.1}])",
             {{"GameManager/MainMenu/Play", {0xF2, 0x99, 0x1A}},
              {"GameManager/MainMenu/Privacy", {0x5A, 0x6E, 0x8C}},
              {"GameManager/MainMenu/MoreGames", {0x5A, 0x6E, 0x8C}},
              {"GameManager/StoreButton", {0x33, 0xB3, 0x6B}}}},
            {"store",
             R"([{"wait": 60, "until": {"object": "GameManager/MainMenu", "active": true}},
                 {"click": "GameManager/StoreButton"},
                 {"wait": 60, "until": {"object": "GameManager/Shop", "active": true}}, {"wait": 0.1}])",
             {{"GameManager/Shop/Close", {0xC8, 0xD2, 0xE0}}}},
        };
        Screen layout(size);
        layout.ui->SwitchMenu("MainMenu");
        layout.ui->SpecialMenus("Shop");
        layout.w.step();
        for (const Shot& shot : shots) {
            SCOPED_TRACE(shot.name);
            std::string script =
                tmp.write(std::string(shot.name) + ".json", std::string(R"({"steps": )") + shot.steps + "}");
            std::string png = tmp.path() + "/" + shot.name + ".png";
            std::string out;
            int rc = testing_support::runCommand(xvfbRun() + GW_BIN_DIR + "/groundworks --data-dir " +
                                                     tmp.path() + " --window " + size.text() + " --script " +
                                                     script + " --screenshot " + png,
                                                 out);
            ASSERT_EQ(rc, 0) << out;
            engine::ImageData img;
            std::string err;
            ASSERT_TRUE(engine::loadImage(png, img, err)) << err;
            ASSERT_EQ(img.width, size.w);
            ASSERT_EQ(img.height, size.h);
            std::set<uint32_t> colours;
            for (int y = 0; y < img.height; y += 7)
                for (int x = 0; x < img.width; x += 7) {
                    const uint8_t* p = img.at(x, y);
                    colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
                }
            EXPECT_GE(colours.size(), 4u) << "the frame is blank";
            for (auto& [path, rgb] : shot.buttons) {
                SCOPED_TRACE(path);
                auto [x, y] = layout.besideLabel(path, size);
                ASSERT_TRUE(x >= 0 && x < size.w && y >= 0 && y < size.h) << x << "," << y;
                const uint8_t* p = img.at(x, y);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(p[c], rgb[static_cast<size_t>(c)], 16) << "channel " << c;
            }
        }
    }
}

// Real clicks and keys, sent to the window by xdotool as a player's touchpad or an automation tool
// would: press and release arrive together, within one frame. The Store is opened and closed with
// Escape (while it is open it covers the Settings button), then Settings, Back and Exit are clicked.
// The start of a window script: the game launched with `args`, tracing to `trace`; `seen PATTERN` waits
// (up to `polls` times 50 ms) for the trace to show it; the main menu awaited, the window found and
// focused; `click X Y` clicks in it. `fail` is the command that ends the script with a code; `defs`
// shell lines defined before the first wait (such as that command).
std::string windowScriptStart(const std::string& trace, const std::string& args, int polls,
                              const std::string& fail, const std::string& defs = "") {
    std::ostringstream sh;
    sh << "trace=" << trace << "\n"
       << GW_BIN_DIR << "/groundworks " << args << " --trace $trace &\n"
       << "pid=$!\n"
       << "seen() { for i in $(seq 1 " << polls << "); do grep -q \"$1\" $trace 2>/dev/null && return 0;"
       << " kill -0 $pid 2>/dev/null || return 1; sleep 0.05; done; echo \"never saw $1\"; return 1; }\n"
       << defs << "seen '\"name\":\"MainMenu\"' || " << fail << " 3\n"
       << "win=$(xdotool search --sync --onlyvisible --pid $pid | head -1)\n"
       << "[ -n \"$win\" ] || { echo no window; " << fail << " 3; }\n"
       << "xdotool windowfocus --sync $win\n"
       << "click() { xdotool mousemove --window $win $1 $2 click 1; }\n";
    return sh.str();
}

TEST(Window, RealClicksAndTheBackKeyReachTheMenusAtEveryWindowSize) {
    if (!testing_support::haveCommand("xvfb-run") || !testing_support::haveCommand("xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    for (Size size : kSizes) {
        SCOPED_TRACE(size.text());
        TempDir tmp;
        Screen layout(size);
        layout.ui->SwitchMenu("MainMenu");
        layout.w.step();
        auto at = [&](const std::string& path) {
            auto [x, y] = layout.windowPoint(path, size);
            return std::to_string(x) + " " + std::to_string(y);
        };
        const std::string store = at("GameManager/StoreButton"),
                          settings = at("GameManager/MainMenu/Settings"),
                          exitButton = at("GameManager/MainMenu/Exit");
        layout.ui->SwitchMenu("Setting");  // the back button shows on the settings screen
        layout.w.step();
        const std::string back = at("GameManager/BackButton");
        std::string trace = tmp.path() + "/trace.jsonl";
        std::ostringstream sh;
        // Each action waits for the trace to show what the one before did, so nothing races the game.
        sh << windowScriptStart(trace,
                                "--data-dir " + tmp.path() + " --window " + size.text() + " --seconds 60",
                                600, "exit")
           << "click " << store << "\n"
           << "seen 'GameManager/StoreButton' || exit 4\n"
           << "xdotool key Escape\n"
           << "seen 'GameManager/Shop/Close' || exit 5\n"
           << "click " << settings << "\n"
           << "seen '\"name\":\"Setting\"' || exit 6\n"
           << "click " << back << "\n"
           << "seen 'GameManager/BackButton' || exit 7\n"
           << "click " << exitButton << "\n"
           << "wait $pid; echo \"game exited $?\"\n";
        std::string driver = tmp.write("drive.sh", sh.str());
        std::string out;
        int rc = testing_support::runCommand(xvfbRun() + "sh " + driver, out);
        EXPECT_EQ(rc, 0) << out;
        // Exit was clicked: the game quit by itself, long before its time limit.
        EXPECT_NE(out.find("game exited 0"), std::string::npos) << out;
        std::ifstream in(trace);
        std::stringstream all;
        all << in.rdbuf();
        EXPECT_NE(all.str().find("GameManager/MainMenu/Exit"), std::string::npos) << all.str();
    }
}

// A machine level played by hand in the window: real clicks through the menus, the blade lowered by
// holding the HUD handle button down with the mouse, and the dozer driven with the W key held down, as
// a player would, until the level says it is complete. Frames are a fixed 1/60 s of game time, so a slow
// software renderer changes how long the run takes, not how the level plays.
TEST(Window, ABulldozerLevelIsPlayedToTheEndWithTheMouseAndKeys) {
    if (!testing_support::haveCommand("xvfb-run") || !testing_support::haveCommand("xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
#if defined(__SANITIZE_ADDRESS__)
    // Two thousand rendered frames on a software renderer, slowed again by the sanitizer: the bots play
    // the same level headless in that build.
    GTEST_SKIP() << "played in the default build";
#endif
    const Size size{640, 360};
    TempDir tmp;
    namespace fs = std::filesystem;
    for (const auto& f :
         fs::directory_iterator(fs::path(GW_SOURCE_DIR) / "assets/scripts/bots/level07_hard.data"))
        fs::copy_file(f.path(), fs::path(tmp.path()) / f.path().filename());
    Screen menus(size);
    auto at = [&](Screen& s, const std::string& path) {
        auto [x, y] = s.windowPoint(path, size);
        EXPECT_TRUE(x > 0 && x < size.w && y > 0 && y < size.h) << path << " at " << x << "," << y;
        return std::to_string(x) + " " + std::to_string(y);
    };
    menus.ui->SwitchMenu("MainMenu");
    menus.w.step();
    const std::string play = at(menus, "GameManager/MainMenu/Play");
    // The list scrolls by itself to the newest unlocked level (240 units a row) unless a press stops it:
    // where it comes to rest.
    DataBase::shared()._data.UnlockLevels = 7;
    menus.ui->SwitchMenu("LevelSelection");
    menus.w.step();
    auto* list = menus.object("GameManager/LevelSelection")->getComponent<LevelSelectionMenu>();
    ASSERT_TRUE(list && list->LevelPanel);
    list->stopAllRoutines();
    list->LevelPanel->anchoredPosition = {0, 7 * 240.0f};
    menus.w.rt().system<engine::UiSystem>()->layout(menus.w.rt());
    const std::string level = at(menus, "GameManager/LevelSelection/List/Content/Level7"),
                      start = at(menus, "GameManager/LevelSelection/Details/PlayButton");
    // The arm panel where the HUD puts it in a level, with the hard panel the seeded settings ask for.
    Screen hud(size);
    DataBase::shared()._data.difficultyLevel = DifficultyLevel::Hard;
    ASSERT_TRUE(hud.w.rt().loadScene("GamePlayScene"));
    hud.w.step();
    hud.ui->SwitchMenu("HUD");
    ASSERT_NE(hud.w.rt().instantiate("vehicles/bulldozer"), nullptr);
    engine::Transform* panel =
        hud.object("GameplayCanvas")->transform().find("DrivingControls/MachineControls");
    ASSERT_NE(panel, nullptr);
    panel->parent()->object().setActive(true);
    panel->object().setActive(true);  // the level shows its arm keys with the driving controls
    hud.w.step();
    const std::string lower = "GameplayCanvas/DrivingControls/MachineControls/Hard/Handle1/Down";
    hud.object(lower)->setActive(true);
    hud.w.rt().system<engine::UiSystem>()->layout(hud.w.rt());
    const std::string blade = at(hud, lower);
    if (HasFailure()) return;

    std::string trace = tmp.path() + "/trace.jsonl";
    std::ostringstream sh;
    sh << windowScriptStart(
              trace,
              "--data-dir " + tmp.path() + " --window " + size.text() +
                  " --fixed-dt 0.0166667 --seconds 600 --stats",
              8000, "fin",
              "fin() { xdotool keyup w mouseup 1; kill $pid 2>/dev/null; exit $1; }\n"
              // Every frame is traced (--stats): waits until the game has run to frame $1.
              "atFrame() { for i in $(seq 1 8000); do f=$(tail -n 1 $trace | sed -n "
              "'s/^{\"frame\":\\([0-9]*\\).*/\\1/p'); [ -n \"$f\" ] && [ \"$f\" -ge $1 ] && return 0;"
              " sleep 0.05; done; return 1; }\n")
       << "click " << play << "\n"
       << "seen '\"name\":\"LevelSelection\"' || fin 4\n"
       // A press would stop the list's own scroll where it is: the one click waits until the list has
       // come to rest on the newest level (a second of wait, then 20 units a frame), in game frames.
       << "shown=$(grep '\"name\":\"LevelSelection\"' $trace | head -n 1 | sed -n "
          "'s/^{\"frame\":\\([0-9]*\\).*/\\1/p')\n"
       << "atFrame $((shown + 200)) || fin 5\n"
       << "click " << level << "\n"
       << "seen 'LevelSelection/List/Content/Level7' || fin 5\n"
       << "click " << start << "\n"
       << "seen '\"name\":\"HUD\"' || fin 6\n"
       // Blade down and held there (the handle stops at its limit), W held: push through the pads.
       << "xdotool mousemove --window $win " << blade << " mousedown 1\n"
       << "xdotool keydown w\n"
       << "seen '\"level_completed\"' || fin 7\n"
       << "xdotool mouseup 1\n"
       << "fin 0\n";
    std::string driver = tmp.write("drive.sh", sh.str());
    std::string out;
    int rc = testing_support::runCommand(xvfbRun() + "sh " + driver, out);
    std::ifstream in(trace);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(rc, 0) << out << "\n"
                     << all.str().substr(all.str().size() > 6000 ? all.str().size() - 6000 : 0);
    // Three pads pushed flat, each counted once, and the level ended as won.
    size_t tasks = 0;
    for (size_t p = all.str().find("\"task_counted\""); p != std::string::npos;
         p = all.str().find("\"task_counted\"", p + 1))
        ++tasks;
    EXPECT_EQ(tasks, 3u);
    EXPECT_NE(all.str().find("\"level_completed\""), std::string::npos);
    EXPECT_EQ(all.str().find("\"level_failed\""), std::string::npos);
}

}  // namespace

// The arm panel shares the screen with the HUD: a press on any of its buttons must reach that button,
// not the HUD's reset or camera button drawn over it.
TEST(Layout, TheArmPanelButtonsAreTheTopmostTargetOverTheHud) {
    const Size shapes[] = {{1024, 768}, {1280, 720}, {2520, 1080}};
    for (Size size : shapes)
        for (DifficultyLevel level : {DifficultyLevel::Hard, DifficultyLevel::Easy}) {
            SCOPED_TRACE(size.text() + (level == DifficultyLevel::Hard ? " hard" : " easy"));
            Screen s(size);
            ASSERT_NE(s.ui, nullptr);
            DataBase::shared()._data.difficultyLevel = level;
            ASSERT_TRUE(s.w.rt().loadScene("GamePlayScene"));
            s.w.step();
            s.ui->SwitchMenu("HUD");
            engine::SceneObject* canvas = s.object("GameplayCanvas");
            ASSERT_NE(canvas, nullptr);
            engine::Transform* found = canvas->transform().find("DrivingControls/MachineControls");
            ASSERT_NE(found, nullptr);
            engine::SceneObject* panel = &found->object();
            // The panel stays up only while a machine is there.
            ASSERT_NE(s.w.rt().instantiate("vehicles/dump_truck"), nullptr);
            panel->transform().parent()->object().setActive(true);
            panel->setActive(true);  // the level shows its arm keys with the driving controls
            s.w.step();              // the panel's first frame shows the handles of the machine found
            auto* controls = panel->getComponent<UIInputControls>();
            ASSERT_NE(controls, nullptr);
            controls->SetControlls(3);
            panel->transform().find("Handle4")->object().setActive(true);
            std::vector<std::string> buttons = {"Handle4/Up", "Handle4/Down"};
            if (level == DifficultyLevel::Hard)
                for (const char* h : {"Hard/Handle1/", "Hard/Handle2/", "Hard/Handle3/"})
                    for (const char* b : {"Up", "Down"}) buttons.push_back(std::string(h) + b);
            else
                buttons.insert(buttons.end(),
                               {"Easy/Pick", "Easy/Drop", "Easy/Handle1/Up", "Easy/Handle1/Down"});
            // Shown after the step: the panel's own step hides pick and drop while no action zone holds
            // the tool, and this test is about where they sit when shown.
            s.w.step();
            for (const std::string& path : buttons) panel->transform().find(path)->object().setActive(true);
            s.w.rt().system<engine::UiSystem>()->layout(s.w.rt());
            for (const std::string& path : buttons) {
                engine::SceneObject* button = &panel->transform().find(path)->object();
                std::string off;
                for (engine::Transform* t = &button->transform(); t; t = t->parent())
                    if (!t->object().activeSelf()) off += t->object().name() + " ";
                ASSERT_TRUE(button->activeInHierarchy()) << path << " off: " << off;
                engine::Vec2 at;
                ASSERT_TRUE(engine::ui::screenCenterOf(*button, at)) << path;
                engine::SceneObject* hit = s.w.rt().system<engine::UiSystem>()->raycast(at);
                ASSERT_NE(hit, nullptr) << path;
                bool inside = false;
                for (engine::Transform* t = &hit->transform(); t && !inside; t = t->parent())
                    inside = &t->object() == button;
                EXPECT_TRUE(inside) << path << " is under " << hit->name();
            }
        }
}
