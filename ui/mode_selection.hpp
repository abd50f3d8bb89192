#pragma once
// The mode screen: mode cards with their locks and prices, the unlock popup and its buy button, and the
// header's tilt and the cards' zoom.
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_rect.hpp"
#include "flow/game_manager.hpp"

class ModeSelection : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<ModeSelection>& b);
    std::vector<engine::Ref<engine::SceneObject>> Modes;
    std::vector<engine::Ref<engine::Image>> MoveRight;
    std::vector<engine::Ref<engine::Image>> MoveLeft;
    engine::Ref<engine::LayoutRect> ModeHead;
    engine::Ref<engine::Image> img;

    void start() override;
    void onEnable() override;
    void update() override;

    void ChallangeMode();
    void OpenWorld();
    // A card's button: enters its mode when bought, else offers the unlock.
    void OpenMode(const std::string& name);
    void UnlockMode(const std::string& name);
    void UnlockButtonPress(engine::SceneObject* priceTag);
    void ZoomIn(engine::SceneObject* image);
    void ZoomOut(engine::SceneObject* image);
    void moveImages();
    void MoveModeHead(float v);
    void Move(float v);

    // A mode card: its flag in modeUnlockArray, the mode it plays, and what buying it costs (0: not for
    // sale).
    struct ModeUnlock {
        const char* name;
        int card;
        int price;
        GameManager::GameMode mode;
    };
    static const ModeUnlock* unlockFor(const std::string& name);
    static const ModeUnlock* unlockForCard(int card);
    static bool cardUnlocked(int card);

  private:
    void setModeState();

    engine::Vec3 lastHeadrotation{0};
    std::vector<engine::Vec3> LastPositionRight;
    std::vector<engine::Vec3> LastPositionLeft;
    bool zoomin = false;
    float x = 0;
    // The unlock the open popup offers; its stored price is what the buy button charges.
    const ModeUnlock* pending_ = nullptr;
};
