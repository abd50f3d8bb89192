// Every text of the menus, the popups and the HUD is readable where it is laid out: it sits on a panel it
// contrasts with by at least 4.5:1 (the contrast ratio of the web's accessibility guidelines), or it
// carries an outline it contrasts with as much.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/font.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/text.hpp"
#include "tests/support/test_world.hpp"
#include "ui/ui_manager.hpp"

namespace {

using engine::Color;

double channel(float v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double luminance(Color c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); }
double contrast(Color a, Color b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
Color shown(const engine::Graphic& g) {
    return {g.color.r * g.tint.r, g.color.g * g.tint.g, g.color.b * g.tint.b, g.color.a * g.tint.a};
}
// `top` painted over an opaque `under`.
Color over(Color top, Color under) {
    auto ch = [&](float t, float u) { return t * top.a + u * (1 - top.a); };
    return {ch(top.r, under.r), ch(top.g, under.g), ch(top.b, under.b), 1};
}

TEST(WcagContrast, MatchesTheGuidelinesFigures) {
    // Black on white is 21:1, a colour on itself 1:1, and #777777 on white just under 4.5:1.
    EXPECT_NEAR(contrast({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0, 1e-6);
    EXPECT_NEAR(contrast({0.2f, 0.5f, 0.7f, 1}, {0.2f, 0.5f, 0.7f, 1}), 1.0, 1e-9);
    EXPECT_NEAR(contrast({119 / 255.0f, 119 / 255.0f, 119 / 255.0f, 1}, {1, 1, 1, 1}), 4.48, 0.01);
}

// What the canvas draws, in drawing order: the panels (plain or rounded images) and the texts.
struct Drawn {
    engine::Image* image = nullptr;
    engine::Text* text = nullptr;
    std::string path;
};

void collect(engine::SceneObject& o, const std::string& path, std::vector<Drawn>& out) {
    if (!o.activeInHierarchy()) return;
    const std::string here = path.empty() ? o.name() : path + "/" + o.name();
    if (auto* img = o.getComponent<engine::Image>(); img && img->enabled() && img->sprite.empty())
        out.push_back({img, nullptr, here});
    if (auto* t = o.getComponent<engine::Text>(); t && t->enabled()) out.push_back({nullptr, t, here});
    for (int i = 0; i < o.transform().childCount(); ++i) collect(*o.childObject(i), here, out);
}

// Points of the block a text's glyphs cover (inset a little from its edges), on the screen.
std::vector<engine::Vec2> samplePoints(engine::Text& t, const engine::Font& font) {
    auto* lr = t.getComponent<engine::LayoutRect>();
    const engine::Rect& r = lr->cachedRect();
    engine::TextExtent e = engine::measureText(font, t.text, t.fontSize, r.width, t.wrap, t.lineSpacing);
    const int col = static_cast<int>(t.alignment) % 3, row = static_cast<int>(t.alignment) / 3;
    float x0 = col == 0 ? r.x : col == 1 ? r.x + (r.width - e.width) * 0.5f : r.x + r.width - e.width;
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + e.height) * 0.5f : r.y + e.height;
    float y0 = top - e.height;
    std::vector<engine::Vec2> pts;
    for (float fx : {0.1f, 0.5f, 0.9f})
        for (float fy : {0.2f, 0.5f, 0.8f})
            pts.push_back(lr->cachedWorld().apply({x0 + e.width * fx, y0 + e.height * fy}));
    return pts;
}

// The colour under a screen point from the drawn list below `index`: the topmost panel there, with the
// translucent ones composited over what lies under them. A translucent panel over nothing is taken over
// both black and white, and the worse of the two is kept by the caller (two answers).
bool backing(const std::vector<Drawn>& drawn, size_t index, engine::Vec2 p, std::vector<Color>& out) {
    for (size_t i = index; i-- > 0;) {
        engine::Image* img = drawn[i].image;
        if (!img) continue;
        Color c = shown(*img);
        if (c.a <= 0.01f) continue;
        auto* lr = img->getComponent<engine::LayoutRect>();
        if (!lr || !lr->containsCached(p)) continue;
        if (c.a >= 0.99f) {
            out.push_back(c);
            return true;
        }
        std::vector<Color> under;
        if (!backing(drawn, i, p, under)) under = {{0, 0, 0, 1}, {1, 1, 1, 1}};
        for (Color u : under) out.push_back(over(c, u));
        return true;
    }
    return false;
}

std::string hex(Color c) {
    char buf[8];
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", b(c.r), b(c.g), b(c.b));
    return buf;
}

// Whether a rectangle spans the whole screen (a popup's shade).
bool coversScreen(const engine::LayoutRect& lr) {
    auto* canvas = lr.object().parentObject();
    while (canvas && canvas->parentObject()) canvas = canvas->parentObject();
    auto* root = canvas ? canvas->getComponent<engine::LayoutRect>() : nullptr;
    if (!root) return false;
    auto a = lr.cachedCorners(), b = root->cachedCorners();
    return a[0].x <= b[0].x + 1 && a[0].y <= b[0].y + 1 && a[2].x >= b[2].x - 1 && a[2].y >= b[2].y - 1;
}

// The translucent images drawn after entry `index` over a screen point, bottom first; false when one
// all but opaque covers it.
bool veiled(const std::vector<Drawn>& drawn, size_t index, engine::Vec2 p, std::vector<Color>& out,
            std::string& by) {
    for (size_t i = index + 1; i < drawn.size(); ++i) {
        engine::Image* img = drawn[i].image;
        if (!img) continue;
        Color c = shown(*img);
        if (c.a <= 0.01f) continue;
        auto* lr = img->getComponent<engine::LayoutRect>();
        if (!lr || !lr->containsCached(p)) continue;
        // A popup's card (95 % and more) or the shade over the whole screen behind it hides what lies
        // under it: that text is not meant to be read while the popup is up.
        if (c.a >= 0.94f || coversScreen(*lr)) return false;
        out.push_back(c);
        by = drawn[i].path;
    }
    return true;
}

struct Finding {
    std::string path, text, why;
};

// Checks every shown text on the canvas under `root`.
void checkTexts(engine::SceneObject& root, const engine::Font& font, std::vector<Finding>& bad,
                int& checked) {
    std::vector<Drawn> drawn;
    collect(root, "", drawn);
    for (size_t i = 0; i < drawn.size(); ++i) {
        engine::Text* t = drawn[i].text;
        if (!t || t->text.empty() || shown(*t).a <= 0.01f || !t->getComponent<engine::LayoutRect>()) continue;
        ++checked;
        const Color fg = shown(*t);
        std::ostringstream why;
        double worst = 1e9;
        Color worstUnder{};
        std::string veiledBy;
        if (t->outlineWidth > 0) {
            worst = contrast(fg, t->outlineColor);
            why << "outline";
        } else {
            int seen = 0;
            for (engine::Vec2 p : samplePoints(*t, font)) {
                // What is drawn over the text there (a lock's shade) dims the text and its panel alike;
                // an opaque one hides the point.
                std::vector<Color> veils;
                if (!veiled(drawn, i, p, veils, veiledBy)) continue;
                ++seen;
                std::vector<Color> under;
                if (!backing(drawn, i, p, under)) {
                    bad.push_back({drawn[i].path, t->text, "has neither a panel under it nor an outline"});
                    worst = -1;
                    break;
                }
                Color seenFg = fg;
                for (Color v : veils) seenFg = over(v, seenFg);
                for (Color u : under) {
                    for (Color v : veils) u = over(v, u);
                    if (double k = contrast(seenFg, u); k < worst) {
                        worst = k;
                        worstUnder = u;
                    }
                }
            }
            if (seen == 0) continue;  // covered over: not shown
            if (worst < 0) continue;
            why << "panel";
        }
        if (worst < 4.5) {
            why << " contrast " << worst << ":1 (text " << hex(fg) << " on "
                << hex(t->outlineWidth > 0 ? t->outlineColor : worstUnder) << ")";
            if (!veiledBy.empty()) why << " under " << veiledBy;
            bad.push_back({drawn[i].path, t->text, why.str()});
        }
    }
}

void activateAll(engine::SceneObject& o, std::vector<engine::SceneObject*>& switched) {
    if (!o.activeSelf()) {
        o.setActive(true);
        switched.push_back(&o);
    }
    for (int i = 0; i < o.transform().childCount(); ++i) activateAll(*o.childObject(i), switched);
}

TEST(TextContrast, EveryMenuPopupAndHudTextIsReadable) {
    testing_support::TestWorld w;
    ASSERT_TRUE(w.bootToMenuScene());
    UIManager* ui = UIManager::instance.get();
    ASSERT_TRUE(ui);
    auto* rs = w.rt().system<engine::RenderSystem>();
    ASSERT_TRUE(rs);
    const engine::Font& font = rs->font();
    ASSERT_TRUE(font.loaded());
    engine::SceneObject* canvas = w.rt().find("GameManager");
    ASSERT_TRUE(canvas);

    std::vector<Finding> bad;
    int checked = 0, panels = 0;
    const std::vector<UIManager::AllMenus> menus = ui->allMenus, subs = ui->subMenus,
                                           specials = ui->specialMenus;
    // Popups the game opened by itself (the daily reward on the day's first start, a notice) are closed
    // before each screen, so each is read as it stands alone.
    auto closePopups = [&] {
        for (const auto* list : {&subs, &specials})
            for (const auto& m : *list)
                if (m.menu) m.menu->setActive(false);
    };
    auto walk = [&](const std::string& label, engine::SceneObject* panel) {
        SCOPED_TRACE(label);
        // Shown the way the game shows it, then with every part of it on (the texts a panel shows only
        // at times: warnings, mission boxes, the slow-down label), laid out by a frame.
        w.run(1.0);
        closePopups();
        std::vector<engine::SceneObject*> switched;
        if (panel) {
            panel->setActive(true);
            activateAll(*panel, switched);
        }
        w.step();
        ++panels;
        checkTexts(*canvas, font, bad, checked);
        for (auto it = switched.rbegin(); it != switched.rend(); ++it) (*it)->setActive(false);
        w.step();
    };
    for (const auto& m : menus) {
        ui->SwitchMenu(m.name);
        walk("menu " + m.name, m.menu.get());
    }
    for (const auto& m : subs) {
        ui->SwitchMenu("MainMenu");
        ui->SubMenu(m.name);
        walk("popup " + m.name, m.menu.get());
    }
    for (const auto& m : specials) {
        ui->SwitchMenu("MainMenu");
        ui->SpecialMenus(m.name);
        walk("special " + m.name, m.menu.get());
    }
    // The bars and buttons that stand beside the menus.
    for (const char* name : {"TopBar", "BackButton", "StoreButton"}) {
        engine::SceneObject* o = canvas->findChild(name);
        ASSERT_TRUE(o) << name;
        ui->SwitchMenu("MainMenu");
        walk(name, o);
    }
    EXPECT_GT(panels, 10);
    EXPECT_GT(checked, 100) << "the walk found too few texts to be the real menus";
    // A text shown on several menus is named once.
    std::vector<std::string> lines;
    for (const Finding& f : bad) lines.push_back(f.path + " \"" + f.text + "\": " + f.why);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::ostringstream list;
    for (const std::string& l : lines) list << "\n  " << l;
    EXPECT_TRUE(bad.empty()) << lines.size() << " unreadable texts:" << list.str();
}

}  // namespace
