/*
 * Turns scene names and build indices into built scenes and swaps them in for the active one. A
 * load is staged, its roots are built and finished outside the running world, and only then does
 * it become the pending switch, so a load that fails on the way leaves the active scene alone.
 * Synchronous loads do all this in one call; asynchronous ones spread the roots over calls of
 * endOfFrame. One pending switch is held at a time, and a later one replaces it.
 */
#include "engine/core/scene_loading.hpp"

#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/core/scene_loader.hpp"

namespace engine {

SceneLoading::SceneLoading(Runtime& rt) : rt_(rt) {}
SceneLoading::~SceneLoading() = default;

// The pointer leads into build_, so it holds only until loadBuildList next replaces the list. An
// index out of range gives null.
const SceneInfo* SceneLoading::buildScene(int index) const {
    if (index < 0 || index >= static_cast<int>(build_.size())) return nullptr;
    return &build_[static_cast<size_t>(index)];
}

// Takes the first match: a name listed twice is found at its lower index, and the other entry is
// reached only by number.
int SceneLoading::buildIndexOf(std::string_view name) const {
    for (auto& s : build_)
        if (s.name == name) return s.buildIndex;
    return -1;
}

void SceneLoading::failLoad(const AssetError& e) {
    // Stored before the handler runs, so the handler already finds it through lastError().
    lastError_ = e;
    rt_.log().error(e.str());
    if (onError_) onError_(e);
}

bool SceneLoading::loadBuildList() {
    AssetError err;
    AssetStore& assets = rt_.assets();
    auto j = assets.json("scenes/build.json", err);
    if (!j) {
        failLoad(err);
        return false;
    }
    auto bad = [&](const std::string& ptr, const std::string& why) {
        failLoad({"scenes/build.json", ptr, why});
        return false;
    };
    if (!j->is_object() || !j->contains("scenes") || !(*j)["scenes"].is_array())
        return bad("", "expected {\"scenes\": [names by build index]}");
    for (auto& [k, v] : j->items())
        if (k != "scenes") return bad("/" + k, "unknown key '" + k + "'");
    // Filled apart from build_ and moved in at the end, so a bad entry halfway leaves the earlier
    // list in force.
    std::vector<SceneInfo> list;
    const auto& arr = (*j)["scenes"];
    for (size_t i = 0; i < arr.size(); ++i) {
        std::string ptr = "/scenes/" + std::to_string(i);
        if (!arr[i].is_string()) return bad(ptr, "expected a scene name");
        std::string name = arr[i].get<std::string>();
        if (!assets.exists(AssetStore::sceneFile(name))) return bad(ptr, "no scene file '" + name + "'");
        // The index is the position in the array, which lets resolveScene use an index found by
        // name as a subscript of build_.
        list.push_back({static_cast<int>(i), name});
    }
    build_ = std::move(list);
    return true;
}

bool SceneLoading::resolveScene(std::string_view name, SceneInfo& out) {
    int idx = buildIndexOf(name);
    if (idx >= 0) {
        out = build_[static_cast<size_t>(idx)];
        return true;
    }
    // A scene missing from the build list can still be loaded if its file exists; it keeps index
    // -1, by which the callers tell it from a listed one.
    out.buildIndex = -1;
    out.name = std::string(name);
    if (rt_.assets().exists(AssetStore::sceneFile(name))) return true;
    failLoad({AssetStore::sceneFile(name), "", "no such scene '" + std::string(name) + "'"});
    return false;
}

std::shared_ptr<Staging> SceneLoading::stageScene(const SceneInfo& info) {
    auto st = std::make_shared<Staging>();
    // The staging owns its loader because an asynchronous load goes on building with it in later
    // frames.
    st->loader = std::make_unique<SceneLoader>(rt_, rt_.assets());
    SceneLoader& l = *st->loader;
    if (!l.beginScene(AssetStore::sceneFile(info.name), *st)) {
        failLoad(l.error());
        return nullptr;
    }
    return st;
}

void SceneLoading::scheduleSwitch(SceneInfo info, std::shared_ptr<Staging> st) {
    pendingSwitch_ = PendingSwitch{std::move(info), std::move(st)};
    if (!rt_.inFrame()) {
        // The slot is emptied before switching, so a switch requested by code that runs during
        // this one is not wiped afterwards.
        PendingSwitch p = std::move(*pendingSwitch_);
        pendingSwitch_.reset();
        switchScene(p);
    }
}

bool SceneLoading::loadScene(int buildIndex) {
    const SceneInfo* info = buildScene(buildIndex);
    if (!info) {
        failLoad({"scenes/build.json", "", "no scene with build index " + std::to_string(buildIndex)});
        return false;
    }
    // A copy, because it is moved into the switch while the entry in build_ has to stay intact.
    SceneInfo copy = *info;
    auto st = stageScene(copy);
    if (!st) return false;
    SceneLoader& l = *st->loader;
    if (!l.buildSceneRoots(*st, 0, l.sceneRootCount(*st)) || !l.finishScene(*st)) {
        failLoad(l.error());
        return false;
    }
    scheduleSwitch(std::move(copy), std::move(st));
    return true;
}

bool SceneLoading::loadScene(std::string_view name) {
    SceneInfo info;
    if (!resolveScene(name, info)) return false;
    if (info.buildIndex >= 0) return loadScene(info.buildIndex);
    auto st = stageScene(info);
    if (!st) return false;
    SceneLoader& l = *st->loader;
    if (!l.buildSceneRoots(*st, 0, l.sceneRootCount(*st)) || !l.finishScene(*st)) {
        failLoad(l.error());
        return false;
    }
    scheduleSwitch(std::move(info), std::move(st));
    return true;
}

std::shared_ptr<AsyncLoad> SceneLoading::startAsync(const SceneInfo& info) {
    auto h = std::make_shared<AsyncLoad>();
    h->scene_ = info;
    h->staging = stageScene(info);
    // The caller gets a handle even on failure, already done and failed. It is not queued, so it
    // does not push out a load in flight.
    if (!h->staging) {
        h->failed_ = h->done_ = true;
        return h;
    }
    asyncLoads_.push_back(h);
    return h;
}

std::shared_ptr<AsyncLoad> SceneLoading::loadSceneAsync(int buildIndex) {
    const SceneInfo* info = buildScene(buildIndex);
    if (!info) {
        failLoad({"scenes/build.json", "", "no scene with build index " + std::to_string(buildIndex)});
        auto h = std::make_shared<AsyncLoad>();
        h->failed_ = h->done_ = true;
        return h;
    }
    return startAsync(*info);
}

std::shared_ptr<AsyncLoad> SceneLoading::loadSceneAsync(std::string_view name) {
    SceneInfo info;
    if (!resolveScene(name, info)) {
        auto h = std::make_shared<AsyncLoad>();
        h->failed_ = h->done_ = true;
        return h;
    }
    if (info.buildIndex >= 0) return loadSceneAsync(info.buildIndex);
    return startAsync(info);
}

void SceneLoading::advanceAsyncLoads() {
    if (asyncLoads_.empty()) return;
    // The newest load wins; older ones still in flight are dropped.
    while (asyncLoads_.size() > 1) {
        // A dropped load counts as failed so that code polling isDone() stops waiting, but it is
        // not reported through failLoad.
        asyncLoads_.front()->failed_ = asyncLoads_.front()->done_ = true;
        asyncLoads_.front()->staging.reset();
        asyncLoads_.erase(asyncLoads_.begin());
    }
    // A shared copy, which keeps the load alive when asyncLoads_ is cleared below.
    auto h = asyncLoads_.front();
    SceneLoader& l = *h->staging->loader;
    size_t total = l.sceneRootCount(*h->staging);
    // With 5 roots and 2 per frame the steps end at 2, 4 and 5.
    size_t to = std::min(total, h->nextRoot + static_cast<size_t>(asyncRootsPerFrame_));
    bool ok = l.buildSceneRoots(*h->staging, h->nextRoot, to);
    h->nextRoot = to;
    // Finishing happens in the same step as the last root; a scene without roots gets here on its
    // first step.
    if (ok && to >= total) ok = l.finishScene(*h->staging);
    if (!ok) {
        // The error belongs to the loader, so it is reported before the staging is let go.
        failLoad(l.error());
        h->failed_ = h->done_ = true;
        h->staging.reset();
        asyncLoads_.clear();
        return;
    }
    if (to < total) {
        // The extra 1 leaves a share for finishing: 4 roots at one per frame show 0.2, 0.4 and
        // 0.6, then 1.
        h->progress_ = static_cast<float>(to) / static_cast<float>(total + 1);
        return;
    }
    h->progress_ = 1.0f;
    h->done_ = true;
    PendingSwitch p{h->scene_, h->staging};
    h->staging.reset();
    asyncLoads_.clear();
    pendingSwitch_ = std::move(p);
}

void SceneLoading::endOfFrame() {
    // Goes first so that a load completed in this step is switched to in the same frame.
    advanceAsyncLoads();
    if (pendingSwitch_) {
        PendingSwitch p = std::move(*pendingSwitch_);
        pendingSwitch_.reset();
        switchScene(p);
    }
}

void SceneLoading::cancelAll() {
    asyncLoads_.clear();
    pendingSwitch_.reset();
}

void SceneLoading::switchScene(PendingSwitch& p) {
    // Everything that does not survive loads goes first, with its notifications.
    rt_.destroySceneRoots();
    // Set between the two halves: code run by the destruction above still sees the old active
    // scene, code run by adopt sees the new one.
    active_ = p.scene;
    p.staging->loader.reset();
    rt_.adopt(*p.staging, active_.buildIndex);
    Trace& trace = rt_.trace();
    if (trace.enabled()) trace.event("scene_loaded", {{"index", active_.buildIndex}, {"name", active_.name}});
    rt_.log().debug("scene loaded: " + active_.name);
}

}  // namespace engine
