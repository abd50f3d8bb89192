#include "flow/loading.hpp"

#include "engine/core/registration.hpp"
#include "flow/game_manager.hpp"

void Loading::onEnable() {
    // One of the first four pictures; earlier ones stay on, as nothing turns them off again.
    int i = runtime().random().intInclusive(0, 3);
    if (static_cast<size_t>(i) < loadingImages.size() && loadingImages[static_cast<size_t>(i)])
        loadingImages[static_cast<size_t>(i)]->setActive(true);
}

void Loading::update() {
    if (!Percentage || !GameManager::Instance || !GameManager::Instance->operation) return;
    int percent = static_cast<int>(GameManager::Instance->operation->progress() * 100.0f);  // truncated
    Percentage->text = std::to_string(percent) + " %";
}

void Loading::describe(engine::TypeBuilder<Loading>& b) {
    GW_FIELD(b, fillbar);
    GW_FIELD(b, Percentage);
    GW_FIELD(b, loadingImages);
}
