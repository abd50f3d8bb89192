#pragma once
// The local advert provider: banners, interstitials and rewarded videos served on this machine. A
// requested ad loads after `loadSeconds` (unscaled time) and fills with probability `fillRate`; a shown
// interstitial or rewarded video is a full-screen panel with a countdown and a close button in a
// windowed run, and completes at once headless. Every request and outcome is an `ad` trace event with
// kind, action, placement and network. Events reach the caller on the main thread, from input().
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ref.hpp"
#include "engine/core/system.hpp"

namespace engine {

class Runtime;
class SceneObject;
class Button;
class Text;

// A native ad is loaded for the game to lay out itself: it is never shown full-screen.
enum class AdKind { Banner = 0, Interstitial = 1, Rewarded = 2, Native = 3 };
const char* adKindName(AdKind k);

// A house advert: one of the game's own machines or modes, shown by the local provider in place of
// somebody else's advert.
struct HouseAdvert {
    std::string name;     // shown under the picture
    std::string picture;  // an image under the assets folder
};

struct AdProviderSettings {
    float fillRate = 1;        // 0..1: share of requests that load
    float loadSeconds = 0.5f;  // from request to loaded or failed
    float showSeconds = 5;     // countdown of a shown interstitial or rewarded video (windowed runs)
    uint32_t seed = 1;         // the fill draws
    std::string network = "Local";
    // Shown in turn on the interstitials and rewarded videos; none: a plain panel.
    std::vector<HouseAdvert> house;
    // Reads "fillRate", "loadSeconds", "showSeconds", "seed", "network" and "house" (a list of
    // {"name", "picture"}); missing or invalid keys keep the defaults, out-of-range numbers are clamped,
    // a house advert without both is skipped.
    static AdProviderSettings fromJson(const nlohmann::json& j);
};

// Ad unit ids and the application id, from configuration.
struct AdUnitIds {
    std::string appId, banner, interstitial, rewarded, native, testDevice;
    static AdUnitIds fromJson(const nlohmann::json& j);
};

struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string&)> failedToLoad;
    std::function<void()> opened;
    std::function<void()> closing;
    std::function<void()> closed;
    std::function<void()> leftApplication;  // a click on the ad would take the player away
    std::function<void()> earnedReward;
};

class LocalAdProvider : public System {
  public:
    LocalAdProvider(Runtime& rt, bool windowed);
    ~LocalAdProvider() override;

    void configure(const AdProviderSettings& s);
    const AdProviderSettings& settings() const { return settings_; }
    void setUnits(AdUnitIds u) { units_ = std::move(u); }
    const AdUnitIds& units() const { return units_; }
    void setWindowed(bool on) { windowed_ = on; }

    void initialize(const std::string& appId);
    bool initialized() const { return initialized_; }

    // One current ad per kind: a request replaces (and drops) the one before. An empty unit id fails
    // the load.
    // Returns the new ad's handle (never 0).
    uint64_t load(AdKind kind, const std::string& unitId, const std::string& placement, AdEvents events);
    // The current ad's handle of a kind; 0 when there is none.
    uint64_t current(AdKind kind) const;
    bool isLoaded(AdKind kind) const;
    // Shows a loaded interstitial or rewarded video; false (nothing shown) when it is not loaded, and
    // always for a native ad.
    bool show(AdKind kind, const std::string& placement);
    // Banners: shown while loaded and not hidden; bottom or top of the screen.
    void showBanner();
    void hideBanner();
    void destroy(AdKind kind);
    // The banner's size in canvas units and its anchor on the screen ((0.5, 0): bottom centre).
    void setBannerLayout(float width, float height, float anchorX, float anchorY);
    struct BannerLayout {
        float width, height, anchorX, anchorY;
    };
    BannerLayout bannerLayout() const { return {bannerW_, bannerH_, bannerAx_, bannerAy_}; }
    bool bannerVisible() const;

    // The full-screen ad on screen, if any (windowed runs), its countdown and its close button.
    bool showing() const { return shown_.state == State::Showing; }
    bool showing(AdKind kind) const { return showing() && shownKind_ == kind; }
    SceneObject* overlay() const { return overlay_.get(); }
    float countdown() const { return countdown_; }
    // Closes the shown ad as its button does (once the countdown is over; a rewarded video then pays).
    void closeShown();
    // A click on the banner or on the shown ad's panel: it opens, and would leave the game.
    void clickBanner();
    void clickShown();

    int requests(AdKind k) const { return ads_[static_cast<int>(k)].requests; }

    void input(Runtime& rt) override;

  private:
    enum class State { None, Loading, Loaded, Failed, Showing };
    struct Ad {
        State state = State::None;
        std::string unit, placement;
        AdEvents events;
        double due = 0;
        int requests = 0;
        bool hidden = false;
        uint64_t handle = 0;
    };
    void trace(AdKind k, const char* action, const std::string& placement, const std::string& extra = "");
    void finishShow(AdKind k, bool rewarded);
    void buildOverlay(AdKind k);
    void updateBannerStrip();
    Ad& ad(AdKind k) { return ads_[static_cast<int>(k)]; }

    Runtime& rt_;
    bool windowed_;
    bool initialized_ = false;
    float bannerW_ = 320, bannerH_ = 50, bannerAx_ = 0.5f, bannerAy_ = 0;
    uint64_t nextHandle_ = 1;
    AdProviderSettings settings_;
    size_t houseShown_ = 0;  // house adverts shown so far: the next one is the following in the list
    AdUnitIds units_;
    std::mt19937 rng_;
    Ad ads_[4];
    Ad shown_;  // the interstitial or rewarded video on screen
    AdKind shownKind_ = AdKind::Interstitial;
    float countdown_ = 0;
    Ref<SceneObject> overlay_;
    Ref<Text> countdownText_;
    Ref<Button> closeButton_;
    Ref<Button> panelButton_;
    Ref<SceneObject> bannerStrip_;
    Ref<Button> bannerButton_;
    int panelClicks_ = 0, bannerClicks_ = 0;
};

}  // namespace engine
