#include "audio_env/sky_box_manager.hpp"

#include "engine/core/registration.hpp"

void SkyBoxManager::describe(engine::TypeBuilder<SkyBoxManager>& b) { GW_FIELD(b, Trailler); }
