/*
 * Registers the sound and sky components under the names the engine knows them by, gives SkyType's
 * names the same numbers as the C++ enum, and hooks SoundsManager's static reset.
 */
#include "audio_env/registration.hpp"

#include "audio_env/sky_box_manager.hpp"
#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"

void registerAudioEnvComponents(engine::Registry& reg) {
    reg.add<SoundsManager>("SoundsManager");
    reg.add<playintro>("playintro");
    reg.enumeration<SkyBoxManager::SkyType>(
        "SkyBoxManager.SkyType",
        {{"Day1", 0}, {"Day2", 1}, {"Day3", 2}, {"Night1", 3}, {"Night2", 4}, {"Night3", 5}});
    reg.add<SkyBoxManager>("SkyBoxManager");
    reg.add<LightCheckForDayOrNight>("LightCheckForDayOrNight");

    reg.addResetHook(SoundsManager::resetStatics);
}
