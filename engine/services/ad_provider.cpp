/*
 * Serves simulated adverts through one slot per ad kind plus a separate record for the full-screen
 * ad on show. load() fills a slot and sets a due time; input(), run once per tick, settles due
 * requests, runs the countdown and turns button clicks into callbacks. show() moves a loaded
 * interstitial or rewarded ad out of its slot, so the same kind can be requested again while that
 * ad is still up. Banners stay in their slot, and their strip is created or destroyed to match its
 * state. Callers must load and wait for the loaded state before showing a full-screen ad.
 */
#include "engine/services/ad_provider.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/text.hpp"

namespace engine {

// These strings go into the "kind" field of the trace events, so changing one changes the trace.
// "?" is reached only by a value outside the enumerators.
const char* adKindName(AdKind k) {
    switch (k) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
        case AdKind::Native:
            return "native";
    }
    return "?";
}

namespace {

// Falls back when the key is absent, not numeric or not finite, but clamps a number that is merely
// out of range: a fillRate of 1.7 becomes 1, while "1.7" in quotes keeps the default.
float number(const nlohmann::json& j, const char* key, float fallback, float lo, float hi) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return fallback;
    double v = j[key].get<double>();
    if (!std::isfinite(v)) return fallback;
    return std::clamp(static_cast<float>(v), lo, hi);
}

std::string text(const nlohmann::json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// Callers use two forms: equal anchors with a fixed size for a box placed at a point, and anchors
// {0,0} to {1,1} with zero size to fill the parent.
LayoutRect* rectOn(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 pos = {0, 0}) {
    auto* r = o.addComponent<LayoutRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->sizeDelta = size;
    r->anchoredPosition = pos;
    return r;
}

Text* label(Runtime& rt, SceneObject& parent, const char* name, const std::string& s, float size,
            Vec2 anchorMin, Vec2 anchorMax, Vec2 box, Vec2 pos) {
    SceneObject* o = rt.createObject(name, &parent.transform());
    rectOn(*o, anchorMin, anchorMax, box, pos);
    auto* t = o->addComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color{1, 1, 1, 1};
    return t;
}

}  // namespace

// Starts from the struct's defaults, so each key overrides only its own field. An empty network
// name counts as missing, and house adverts past the first 64 are dropped.
AdProviderSettings AdProviderSettings::fromJson(const nlohmann::json& j) {
    AdProviderSettings s;
    s.fillRate = number(j, "fillRate", s.fillRate, 0, 1);
    s.loadSeconds = number(j, "loadSeconds", s.loadSeconds, 0, 60);
    s.showSeconds = number(j, "showSeconds", s.showSeconds, 0, 60);
    s.seed = static_cast<uint32_t>(number(j, "seed", static_cast<float>(s.seed), 0, 1e9f));
    if (std::string n = text(j, "network"); !n.empty()) s.network = n;
    if (auto it = j.find("house"); it != j.end() && it->is_array())
        for (const auto& h : *it)
            if (h.is_object()) {
                HouseAdvert a{text(h, "name"), text(h, "picture")};
                if (!a.name.empty() && !a.picture.empty() && s.house.size() < 64)
                    s.house.push_back(std::move(a));
            }
    return s;
}

// The values are matched to the struct by position, so their order must follow the field
// declarations. A missing or non-string key gives an empty id.
AdUnitIds AdUnitIds::fromJson(const nlohmann::json& j) {
    return {text(j, "appId"),      text(j, "bannerId"), text(j, "interstitialId"),
            text(j, "rewardedId"), text(j, "nativeId"), text(j, "testDeviceId")};
}

LocalAdProvider::LocalAdProvider(Runtime& rt, bool windowed) : rt_(rt), windowed_(windowed), rng_(1) {}

LocalAdProvider::~LocalAdProvider() = default;

// Reseeding restarts the fill draws, so the same seed and the same sequence of requests give the
// same outcomes. Requests already loading keep the due time they were given, but are drawn against
// the new fillRate.
void LocalAdProvider::configure(const AdProviderSettings& s) {
    settings_ = s;
    rng_.seed(s.seed);
}

// Returns before building the JSON when tracing is off. The "message" field appears only when
// there is extra text, such as the reason for a failed load.
void LocalAdProvider::trace(AdKind k, const char* action, const std::string& placement,
                            const std::string& extra) {
    if (!rt_.trace().enabled()) return;
    nlohmann::json f = {{"kind", adKindName(k)},
                        {"action", action},
                        {"placement", placement},
                        {"network", settings_.network}};
    if (!extra.empty()) f["message"] = extra;
    rt_.trace().event("ad", std::move(f));
}

void LocalAdProvider::initialize(const std::string& appId) {
    initialized_ = true;
    rt_.log().info("Local ads initialised for application \"" + appId + "\"");
}

// Overwrites the slot whatever its state, so the callbacks of a request still loading there are
// dropped without being called. With loadSeconds 0.5, a request made at time 10 settles in the
// first input() at or after 10.5. For a banner, the Loading state also takes down the strip until
// the new ad is in.
uint64_t LocalAdProvider::load(AdKind kind, const std::string& unitId, const std::string& placement,
                               AdEvents events) {
    Ad& a = ad(kind);  // an ad on screen has left its slot: it stays up
    a.state = State::Loading;
    a.unit = unitId;
    a.placement = placement;
    a.events = std::move(events);
    a.due = rt_.time().unscaledTime() + settings_.loadSeconds;
    a.hidden = false;
    ++a.requests;
    a.handle = nextHandle_++;
    trace(kind, "request", placement);
    updateBannerStrip();
    return a.handle;
}

// A failed request still counts as current and keeps its handle until it is replaced or destroyed.
// A full-screen ad stops being current once shown, because show() empties its slot.
uint64_t LocalAdProvider::current(AdKind kind) const {
    const Ad& a = ads_[static_cast<int>(kind)];
    return a.state == State::None ? 0 : a.handle;
}

// The strip reads these values when it is created, so a strip already up keeps its old place and
// size.
void LocalAdProvider::setBannerLayout(float width, float height, float anchorX, float anchorY) {
    bannerW_ = width;
    bannerH_ = height;
    bannerAx_ = std::clamp(anchorX, 0.0f, 1.0f);
    bannerAy_ = std::clamp(anchorY, 0.0f, 1.0f);
}

void LocalAdProvider::clickBanner() {
    Ad& a = ad(AdKind::Banner);
    if (!bannerVisible()) return;
    trace(AdKind::Banner, "clicked", a.placement);
    // A copy, because a handler may load a new banner and so replace the slot's events while this
    // sequence is still running.
    AdEvents ev = a.events;
    // Nothing is opened: a local ad leads nowhere, so it reports each step and comes straight back.
    if (ev.opened) ev.opened();
    if (ev.leftApplication) ev.leftApplication();
    if (ev.closing) ev.closing();
    if (ev.closed) ev.closed();
}

void LocalAdProvider::clickShown() {
    if (!showing()) return;
    trace(shownKind_, "clicked", shown_.placement);
    if (shown_.events.leftApplication) shown_.events.leftApplication();
}

bool LocalAdProvider::isLoaded(AdKind kind) const {
    return ads_[static_cast<int>(kind)].state == State::Loaded;
}

// Loads settle first, then the shown ad, then banner clicks. Unscaled time is used throughout, so
// loading and the countdown do not depend on the game's time scale.
void LocalAdProvider::input(Runtime& rt) {
    double now = rt.time().unscaledTime();
    for (int i = 0; i < static_cast<int>(std::size(ads_)); ++i) {
        Ad& a = ads_[i];
        if (a.state != State::Loading || now < a.due) continue;
        auto kind = static_cast<AdKind>(i);
        // An empty unit id short-circuits the test and uses up no random number. With fillRate
        // 0.25, a draw of 0.2 fills and one of 0.25 does not, as the comparison is strict.
        bool filled =
            !a.unit.empty() && std::uniform_real_distribution<float>(0, 1)(rng_) < settings_.fillRate;
        // A float draw can round up to exactly 1, which would fail the strict comparison, so a
        // full fill rate is forced to succeed. The draw above is still made.
        if (settings_.fillRate >= 1 && !a.unit.empty()) filled = true;
        if (filled) {
            a.state = State::Loaded;
            trace(kind, "loaded", a.placement);
            if (a.events.loaded) a.events.loaded();
        } else {
            a.state = State::Failed;
            std::string why = a.unit.empty() ? "No ad unit id configured" : "No fill";
            trace(kind, "failed", a.placement, why);
            if (a.events.failedToLoad) a.events.failedToLoad(why);
        }
        // Comes after the callbacks, so a handler that hides or reloads the banner has its say
        // before the strip is matched to the state.
        if (kind == AdKind::Banner) updateBannerStrip();
    }
    if (!overlay_ && shown_.state == State::Showing) {
        // The panel went (a scene load or a destroy): the ad counts as closed without its reward.
        finishShow(shownKind_, false);
    }
    if (overlay_) {
        countdown_ = std::max(0.0f, countdown_ - rt.time().unscaledDelta());
        // Rounds up, so 4.2 seconds left reads "Ends in 5" and the text changes only when the
        // countdown reaches 0.
        if (countdownText_)
            countdownText_->text = countdown_ > 0
                                       ? "Ends in " + std::to_string(static_cast<int>(std::ceil(countdown_)))
                                       : std::string(shownKind_ == AdKind::Rewarded ? "Reward earned" : "");
        if (panelButton_ && panelButton_->clicks() > panelClicks_) {
            panelClicks_ = panelButton_->clicks();
            clickShown();
        }
        if (closeButton_) {
            closeButton_->setInteractable(countdown_ <= 0);
            if (closeButton_->clicks() > 0) closeShown();
        }
    }
    if (bannerButton_ && bannerButton_->clicks() > bannerClicks_) {
        bannerClicks_ = bannerButton_->clicks();
        clickBanner();
    }
}

// For a banner this only clears the hidden flag: while it is still loading the result is false,
// yet it appears once loaded. A full-screen ad is refused while another is up. In a headless run
// the opened, earnedReward and closed callbacks all run before this returns.
bool LocalAdProvider::show(AdKind kind, const std::string& placement) {
    if (kind == AdKind::Banner) {
        showBanner();
        return bannerVisible();
    }
    if (kind == AdKind::Native) return false;
    Ad& a = ad(kind);
    if (a.state != State::Loaded || showing()) {
        trace(kind, "not_ready", placement);
        return false;
    }
    // Shown once: the slot empties, so the next show needs a new request.
    shown_ = a;
    shown_.state = State::Showing;
    shown_.placement = placement;
    a.state = State::None;
    a.events = {};
    shownKind_ = kind;
    trace(kind, "show", placement);
    if (shown_.events.opened) shown_.events.opened();
    if (!windowed_) {
        finishShow(kind, kind == AdKind::Rewarded);  // nothing to watch headless
        return true;
    }
    countdown_ = settings_.showSeconds;
    buildOverlay(kind);
    return true;
}

// Does nothing while the countdown runs. The overlay reference is cleared before the callbacks,
// but the state stays Showing during closing, so a show() from that handler is refused; from
// earnedReward or closed it can succeed.
void LocalAdProvider::closeShown() {
    if (!overlay_ || countdown_ > 0) return;
    rt_.destroy(overlay_.get());
    overlay_ = nullptr;
    if (shown_.events.closing) shown_.events.closing();
    finishShow(shownKind_, shownKind_ == AdKind::Rewarded);
}

// The state is reset and the events and placement are taken out first, since a handler may show
// the next ad and overwrite the shared record. The reward is reported before the close.
void LocalAdProvider::finishShow(AdKind kind, bool rewarded) {
    shown_.state = State::None;
    AdEvents ev = std::move(shown_.events);
    std::string placement = shown_.placement;
    if (rewarded) {
        trace(kind, "rewarded", placement);
        if (ev.earnedReward) ev.earnedReward();
    }
    trace(kind, "closed", placement);
    if (ev.closed) ev.closed();
}

void LocalAdProvider::showBanner() {
    Ad& a = ad(AdKind::Banner);
    if (a.state == State::None) return;
    a.hidden = false;
    if (a.state == State::Loaded) trace(AdKind::Banner, "show", a.placement);
    updateBannerStrip();
}

// The flag also holds for a banner still loading, which then loads without appearing. showBanner()
// or a new load() clears it.
void LocalAdProvider::hideBanner() {
    Ad& a = ad(AdKind::Banner);
    if (a.state == State::None) return;
    a.hidden = true;
    trace(AdKind::Banner, "hide", a.placement);
    updateBannerStrip();
}

// A request still loading is cancelled, as input() skips an empty slot, and no callback runs. A
// full-screen ad already on show is unaffected because it has left its slot.
void LocalAdProvider::destroy(AdKind kind) {
    ad(kind).state = State::None;
    if (kind == AdKind::Banner) updateBannerStrip();
}

bool LocalAdProvider::bannerVisible() const {
    const Ad& a = ads_[static_cast<int>(AdKind::Banner)];
    return a.state == State::Loaded && !a.hidden;
}

// Compares the wanted state with the strip that exists, so repeated calls change nothing. It must
// be called after each change to the banner's state or hidden flag.
void LocalAdProvider::updateBannerStrip() {
    if (!windowed_) return;
    bool want = bannerVisible();
    if (want && !bannerStrip_) {
        SceneObject* root = rt_.createObject("AdBanner");
        rt_.dontDestroyOnLoad(root);
        rectOn(*root, {0, 0}, {1, 1}, {0, 0});
        auto* c = root->addComponent<Canvas>();
        c->sortOrder = 900;
        SceneObject* strip = rt_.createObject("Strip", &root->transform());
        auto* r = rectOn(*strip, {bannerAx_, bannerAy_}, {bannerAx_, bannerAy_}, {bannerW_, bannerH_});
        // The pivot equals the anchor so the strip sits against the screen edge: at (0.5, 0) its
        // bottom centre is placed on the screen's bottom centre.
        r->pivot = {bannerAx_, bannerAy_};
        auto* img = strip->addComponent<Image>();
        img->color = Color{0.12f, 0.14f, 0.18f, 0.95f};
        img->cornerRadius = 8;
        label(rt_, *strip, "Text", "Advert - " + settings_.network + " banner", 30, {0, 0}, {1, 1}, {0, 0},
              {0, 0});
        bannerStrip_ = root;
    } else if (!want && bannerStrip_) {
        rt_.destroy(bannerStrip_.get());
        bannerStrip_ = nullptr;
    }
}

void LocalAdProvider::buildOverlay(AdKind kind) {
    SceneObject* root = rt_.createObject("AdOverlay");
    rt_.dontDestroyOnLoad(root);
    rectOn(*root, {0, 0}, {1, 1}, {0, 0});
    root->addComponent<Canvas>()->sortOrder = 1000;
    SceneObject* shade = rt_.createObject("Shade", &root->transform());
    rectOn(*shade, {0, 0}, {1, 1}, {0, 0});
    shade->addComponent<Image>()->color = Color{0, 0, 0, 0.8f};  // takes the presses meant for the game
    SceneObject* panel = rt_.createObject("Panel", &root->transform());
    rectOn(*panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {1100, 640});
    auto* bg = panel->addComponent<Image>();
    bg->color = Color{0.16f, 0.2f, 0.27f, 1};
    bg->cornerRadius = 24;
    panelButton_ = panel->addComponent<Button>();
    // The button is new and its clicks start afresh, so the count already handled must restart
    // too.
    panelClicks_ = 0;
    bool rewarded = kind == AdKind::Rewarded;
    label(rt_, *panel, "Title", rewarded ? "Rewarded video" : "Advert", 72, {0.5f, 1}, {0.5f, 1}, {1000, 120},
          {0, -110});
    // The counter wraps over the list: three adverts show as 0, 1, 2, 0. It carries on across
    // shows and is not reset by configure().
    if (!settings_.house.empty()) {
        // A house advert: the picture of one of the game's machines or modes, its name under it.
        const HouseAdvert& h = settings_.house[houseShown_++ % settings_.house.size()];
        SceneObject* pic = rt_.createObject("Picture", &panel->transform());
        rectOn(*pic, {0.5f, 0.5f}, {0.5f, 0.5f}, {448, 252}, {0, 20});
        auto* img = pic->addComponent<Image>();
        img->sprite = h.picture;
        img->raycastTarget = false;
        label(rt_, *panel, "Name", h.name, 48, {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 64}, {0, -150});
        label(rt_, *panel, "Network", settings_.network + " ads - " + shown_.placement, 26, {0.5f, 0},
              {0.5f, 0}, {1000, 40}, {0, 24});
    } else {
        label(rt_, *panel, "Network", settings_.network + " ads - " + shown_.placement, 36, {0.5f, 0.5f},
              {0.5f, 0.5f}, {1000, 80}, {0, 20});
    }
    // Left empty here; the next input() writes the text. It sits lower when a house advert is up,
    // to clear the name above it.
    countdownText_ = label(rt_, *panel, "Countdown", "", 48, {0.5f, 0}, {0.5f, 0}, {1000, 90},
                           {0, settings_.house.empty() ? 110.0f : 75.0f});
    SceneObject* close = rt_.createObject("Close", &panel->transform());
    rectOn(*close, {1, 1}, {1, 1}, {200, 90}, {-120, -60});
    auto* closeBg = close->addComponent<Image>();
    closeBg->color = Color{0.85f, 0.3f, 0.25f, 1};
    closeBg->cornerRadius = 16;
    closeButton_ = close->addComponent<Button>();
    // With no countdown the ad can be closed at once; otherwise input() enables the button when
    // the countdown reaches 0.
    closeButton_->setInteractable(settings_.showSeconds <= 0);
    label(rt_, *close, "Text", "Close", 36, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    overlay_ = root;
}

}  // namespace engine
