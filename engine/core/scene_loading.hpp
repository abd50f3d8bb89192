#pragma once
// Scene loading of one runtime: the build list, the active scene, loads now and over several frames, and
// the switch at the end of a frame. The runtime owns it and forwards its public scene calls here.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset_error.hpp"

namespace engine {

class Runtime;
class Staging;

struct SceneInfo {
    int buildIndex = -1;
    std::string name;
};

// Progress of an asynchronous scene load. The switch happens at the end of the frame progress reaches 1.
class AsyncLoad {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const SceneInfo& scene() const { return scene_; }

  private:
    friend class SceneLoading;
    SceneInfo scene_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::shared_ptr<Staging> staging;
    size_t nextRoot = 0;
};

class SceneLoading {
  public:
    explicit SceneLoading(Runtime& rt);
    ~SceneLoading();
    SceneLoading(const SceneLoading&) = delete;
    SceneLoading& operator=(const SceneLoading&) = delete;

    bool loadBuildList();
    int sceneCountInBuild() const { return static_cast<int>(build_.size()); }
    const SceneInfo* buildScene(int index) const;
    int buildIndexOf(std::string_view name) const;
    bool loadScene(int buildIndex);
    bool loadScene(std::string_view name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
    const SceneInfo& activeScene() const { return active_; }
    const std::optional<AssetError>& lastError() const { return lastError_; }
    void setAsyncRootsPerFrame(int n) { asyncRootsPerFrame_ = n < 1 ? 1 : n; }

    // Records and logs an asset error, then tells the handler.
    void failLoad(const AssetError& e);
    void setErrorHandler(std::function<void(const AssetError&)> f) { onError_ = std::move(f); }
    // End of frame: one more step of the newest asynchronous load, then a switch that fell due.
    void endOfFrame();
    // Drops loads in flight and a switch not made yet.
    void cancelAll();

  private:
    struct PendingSwitch {
        SceneInfo scene;
        std::shared_ptr<Staging> staging;
    };
    void advanceAsyncLoads();
    void switchScene(PendingSwitch& p);
    // Hands a built scene to the switch: at the end of the frame, or at once outside one.
    void scheduleSwitch(SceneInfo info, std::shared_ptr<Staging> st);
    std::shared_ptr<Staging> stageScene(const SceneInfo& info);
    bool resolveScene(std::string_view name, SceneInfo& out);
    std::shared_ptr<AsyncLoad> startAsync(const SceneInfo& info);

    Runtime& rt_;
    std::vector<SceneInfo> build_;
    SceneInfo active_;
    std::optional<PendingSwitch> pendingSwitch_;
    std::vector<std::shared_ptr<AsyncLoad>> asyncLoads_;
    std::optional<AssetError> lastError_;
    std::function<void(const AssetError&)> onError_;
    int asyncRootsPerFrame_ = 1;
};

}  // namespace engine
