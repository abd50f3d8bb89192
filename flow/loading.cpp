#include "flow/loading.hpp"

#include "engine/core/registration.hpp"
#include "flow/game_manager.hpp"

void Loading::onEnable() {
    // One of the first four pictures, and only that one: pictures of earlier showings go off.
    size_t pick = static_cast<size_t>(runtime().random().intInclusive(0, 3));
    for (size_t i = 0; i < loadingImages.size(); ++i)
        if (loadingImages[i]) loadingImages[i]->setActive(i == pick);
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
