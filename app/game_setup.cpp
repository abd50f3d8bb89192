/*
 * Fills the component registry and then equips a runtime in one ordered pass. The systems are
 * added first, the game's statics are then bound to the stores those systems hold, and the
 * configuration is read last and handed to whoever needs it. The stores' writer also serves the
 * desktop settings and the data base, which is why the stores are added before either. The
 * configuration is checked as a whole before any of it is used, so one bad setting makes the file
 * count as absent. Whether progress is saved follows from notSaving and is applied in three
 * places: the desktop settings, the data base and the stores.
 */
#include "app/game_setup.hpp"

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "ads/registration.hpp"
#include "audio_env/registration.hpp"
#include "camera/registration.hpp"
#include "engine/anim/registration.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/registration.hpp"
#include "engine/core/json_text.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/registration.hpp"
#include "engine/platform/app_services.hpp"
#include "engine/platform/desktop_settings.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/stores.hpp"
#include "engine/render/registration.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/services/ad_provider.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/background_work.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/radar.hpp"
#include "engine/services/registration.hpp"
#include "engine/ui/registration.hpp"
#include "flow/registration.hpp"
#include "machinery/registration.hpp"
#include "openworld/registration.hpp"
#include "state/constants.hpp"
#include "state/data_base.hpp"
#include "state/game_context.hpp"
#include "state/registration.hpp"
#include "state/user_prefs.hpp"
#include "ui/gamepad_play.hpp"
#include "ui/registration.hpp"

namespace app {

// registerGame calls this itself, so a registry gets one of the two calls and not both: the second
// would register the engine's types twice.
void registerEngineComponents(engine::Registry& reg) {
    engine::ui::registerComponents(reg);
    engine::render::registerComponents(reg);
    engine::audio::registerComponents(reg);
    engine::anim::registerComponents(reg);
    engine::physics::registerComponents(reg);
    engine::services::registerComponents(reg);
}

void registerGame(engine::Registry& reg) {
    registerEngineComponents(reg);
    registerStateComponents(reg);
    registerFlowComponents(reg);
    registerMachineryComponents(reg);
    registerGameUiComponents(reg);
    registerCameraComponents(reg);
    registerAudioEnvComponents(reg);
    registerAdsComponents(reg);
    registerOpenWorldComponents(reg);
}

namespace {
// The kinds of JSON value the configuration's settings take; a setting that is absent is fine.
std::optional<engine::AssetError> checkConfig(const nlohmann::json& j, const std::string& file) {
    // The empty pointer means the document as a whole. The lookups below can then count on an
    // object at the root.
    if (!j.is_object()) return engine::AssetError{file, "", "expected an object of settings"};
    enum Kind { Object, String, Number };
    // Each section stands before the settings inside it, which the order of reporting relies on.
    // With "ads": 5 the entry /ads fails first, and the player reads of the section rather than of
    // a setting in it.
    static const std::pair<const char*, Kind> settings[] = {{"/links", Object},
                                                            {"/links/privacyPolicy", String},
                                                            {"/links/rateUs", String},
                                                            {"/links/moreGames", String},
                                                            {"/ads", Object},
                                                            {"/ads/network", String},
                                                            {"/ads/appId", String},
                                                            {"/ads/bannerId", String},
                                                            {"/ads/interstitialId", String},
                                                            {"/ads/rewardedId", String},
                                                            {"/ads/nativeId", String},
                                                            {"/ads/testDeviceId", String},
                                                            {"/ads/fillRate", Number},
                                                            {"/ads/loadSeconds", Number},
                                                            {"/ads/showSeconds", Number},
                                                            {"/ads/seed", Number},
                                                            {"/connectivity", Object},
                                                            {"/connectivity/probe", String},
                                                            {"/deviceModel", String},
                                                            {"/clock", String},
                                                            {"/clockError", String},
                                                            {"/maxFps", Number}};
    // Indexed by Kind, so the order here has to match the enum's: Object is 0, String 1, Number 2.
    static const char* names[] = {"an object", "a string", "a number"};
    for (const auto& [pointer, kind] : settings) {
        const nlohmann::json::json_pointer p(pointer);
        // A setting inside a section of the wrong kind: that section is reported first.
        if (!j.contains(p)) continue;
        // Cannot throw, since contains has just found the same pointer.
        const nlohmann::json& v = j.at(p);
        // A setting written as null is present and therefore refused; leaving it out is the way to
        // get the default. Number takes whole and fractional values alike, and no range is tested
        // here. For example "fillRate": "0.5" inside "ads" gives /ads/fillRate with "expected a
        // number".
        bool ok = kind == Object ? v.is_object() : kind == String ? v.is_string() : v.is_number();
        if (!ok) return engine::AssetError{file, pointer, std::string("expected ") + names[kind]};
    }
    return std::nullopt;
}

// "clock": a fixed local date-time ("2026-12-24T10:00:00"); "clockError": every reading fails with it.
// A date-time given on the command line wins over the file's.
void configureClock(engine::Runtime& rt, engine::ClockService& clock, const nlohmann::json& config,
                    const std::string& fromCommandLine) {
    // The file's value is looked at only when the command line gave none. A malformed command-line
    // value therefore ends in the warning below, not in the file's date-time.
    std::string fixed = fromCommandLine;
    if (fixed.empty() && config.is_object() && config.contains("clock") && config["clock"].is_string())
        fixed = config["clock"].get<std::string>();
    if (!fixed.empty()) {
        if (auto t = engine::ClockService::parse(fixed))
            clock.setFixed(*t);
        else
            rt.log().warning("The clock date-time \"" + fixed +
                             "\" is not a date-time like 2026-12-24T10:00:00; the machine's clock is used");
    }
    // Independent of the fixed time above: a configuration may set both, and the error is passed
    // on in either case.
    if (config.is_object() && config.contains("clockError") && config["clockError"].is_string())
        clock.setError(config["clockError"].get<std::string>());
}
}  // namespace

nlohmann::json attachGame(engine::Runtime& rt, const GameSetup& s, std::string* broken) {
    // Done before any system that is given this path is constructed.
    engine::ensureFolder(s.dataFolder);
    rt.addSystem(std::make_unique<engine::PhysicsSystem>());
    engine::AudioOptions ao;
    ao.backend = s.windowed ? engine::AudioOptions::Backend::Sdl : engine::AudioOptions::Backend::Null;
    ao.openAfterFirstFrame = true;  // the first picture does not wait for the sound card
    rt.addSystem(std::make_unique<engine::AudioSystem>(rt, ao));
    // The runtime takes ownership of each system; the plain pointers kept from addSystem are for
    // the wiring further down and do not own anything.
    auto* stores =
        rt.addSystem(std::make_unique<engine::Stores>(s.dataFolder, &rt.log(), s.files, s.heldSaves));
    auto* services = rt.addSystem(std::make_unique<engine::AppServices>(s.dataFolder, s.windowed));
    rt.addSystem(std::make_unique<engine::Analytics>(s.dataFolder));
    auto* clock = rt.addSystem(std::make_unique<engine::ClockService>());
    // Left empty, the clock keeps the delays on the machine's time. The lambda holds the runtime
    // by reference, as the save hooks below do, so the runtime has to outlive them.
    engine::BackgroundWork::Clock workClock;
    if (s.gameClockDelays) workClock = [&rt] { return rt.time().unscaledTime(); };
    rt.addSystem(std::make_unique<engine::BackgroundWork>(std::move(workClock)));
    rt.addSystem(std::make_unique<engine::Radar>());
    auto* ads = rt.addSystem(std::make_unique<engine::LocalAdProvider>(rt, s.windowed));
    // Comes after the stores because it is given a pointer to their writer.
    auto* desktop = rt.addSystem(
        std::make_unique<engine::DesktopSettingsStore>(s.dataFolder, &rt.log(), &stores->writer));
    if (!s.notSaving.empty()) desktop->setSaving(false);
    rt.addSystem(std::make_unique<GamepadPlay>());

    // The statics are handed plain pointers to the runtime and to the profile inside the stores,
    // so neither may go away while game code still uses them.
    GameContext::setRuntime(&rt);
    UserPrefs::bindStore(&stores->profile);
    // Every save shows in the trace twice: when it is asked for (save_queued) and once it is on disk
    // (file_saved, with the number of the newest save the file now holds).
    auto hooks = [&rt](std::string file) {
        engine::SaveHooks h;
        // The file name is captured by value because the parameter is gone once hooks returns.
        // Tracing is tested at each save rather than here, so no event is put together while the
        // trace is off.
        h.queued = [&rt, file](int save) {
            if (rt.trace().enabled()) rt.trace().event("save_queued", {{"file", file}, {"save", save}});
        };
        h.saved = [&rt, file](int save) {
            if (rt.trace().enabled()) rt.trace().event("file_saved", {{"file", file}, {"save", save}});
        };
        return h;
    };
    stores->profile.setSaveHooks(hooks(engine::Stores::kProfileFile));
    // Bound with the label "DataBase" in place of a file name; that label is what its save events
    // carry in the trace.
    DataBase::shared().bind(s.dataFolder, &rt.log(), hooks("DataBase"), &stores->writer);
    // Set in both cases, unlike the desktop store's flag: that store is new in this call, while
    // the data base is shared by the whole process and may still hold what an earlier attachGame
    // set.
    DataBase::shared().setSaving(s.notSaving.empty());
    if (engine::isSoftwareRenderer(s.renderer)) DataBase::shared().setFirstLaunchQuality(Quality::Low);
    if (!s.notSaving.empty()) stores->stopSaving(s.notSaving);

    std::string config =
        s.configFile.empty() ? engine::joinPath(rt.assetsDir(), "config.json") : s.configFile;
    // Named like the other content files, by its path under the assets folder, unless given by path.
    const std::string named = s.configFile.empty() ? "config.json" : s.configFile;
    // Starts as an empty object so that a file which is not there leaves valid, empty settings
    // behind.
    nlohmann::json j = nlohmann::json::object();
    std::optional<engine::AssetError> problem;
    engine::FileRead file = engine::readRegularFile(config);
    // Three outcomes: text that is parsed and checked, a read error that is reported, and any
    // other status, which passes without a message and keeps the empty object.
    if (file.ok()) {
        engine::JsonTextError bad;
        if (!engine::parseJsonText(file.text, j, bad))
            problem = engine::AssetError{named, bad.pointer, bad.reason};
        else
            problem = checkConfig(j, named);
    } else if (file.status == engine::FileRead::Status::Error) {
        problem = engine::AssetError{named, "", "cannot be read: " + file.why};
    }
    if (problem) {
        rt.log().error(problem->str());
        // Written only when there is a problem, so the caller passes in an empty string to tell
        // the cases apart.
        if (broken) *broken = problem->str();
        // Drops whatever was parsed, including the settings that were fine, so that nobody below
        // works from half a configuration.
        j = nlohmann::json::object();
    }
    Constants::loadConfig(j);
    configureClock(rt, *clock, j, s.clock);
    // Adverts and the connectivity probe: ids, fill and timing from the file; no probe means the
    // check answers "not connected" and nothing is contacted.
    nlohmann::json adsConfig =
        j.is_object() ? j.value("ads", nlohmann::json::object()) : nlohmann::json::object();
    // Both calls read the same section. When it is absent they get an empty object, and fromJson
    // decides what that means.
    ads->configure(engine::AdProviderSettings::fromJson(adsConfig));
    ads->setUnits(engine::AdUnitIds::fromJson(adsConfig));
    nlohmann::json net =
        j.is_object() ? j.value("connectivity", nlohmann::json::object()) : nlohmann::json::object();
    if (net.is_object() && net.contains("probe") && net["probe"].is_string())
        services->setProbeAddress(net["probe"].get<std::string>());
    // The setter is called only for a string that is present; otherwise the service keeps its own
    // device model.
    if (j.is_object() && j.contains("deviceModel") && j["deviceModel"].is_string())
        services->setDeviceModel(j["deviceModel"].get<std::string>());
    // What is returned has passed the check or is empty. /maxFps is checked above but not applied
    // in this function, so it reaches its user through this object.
    return j;
}

}  // namespace app
