#include "audio_env/registration.hpp"

#include "audio_env/sky_box_manager.hpp"
#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"

void registerAudioEnvComponents(engine::Registry& reg) {
    reg.add<SoundsManager>("SoundsManager");
    reg.add<playintro>("playintro");
    reg.add<SkyBoxManager>("SkyBoxManager");

    reg.addResetHook(SoundsManager::resetStatics);
}
