/*
 * Registers the audio and environment components with the engine and points five sound calls of
 * the shared FlowServices at the SoundsManager. Callers of those hooks need no reference to the
 * manager, since each hook looks it up when it runs.
 */
#include "audio_env/registration.hpp"

#include "audio_env/sky_box_manager.hpp"
#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"
#include "flow/flow_hooks.hpp"

void registerAudioEnvComponents(engine::Registry& reg) {
    reg.add<SoundsManager>("SoundsManager");
    // The flow's sound calls reach the persistent sound manager (made when there is none yet).
    auto onSoundManager = [](void (SoundsManager::*op)()) {
        // Captures only the member pointer; with no instance at call time the hook does nothing.
        return [op] {
            if (SoundsManager* s = SoundsManager::Instance()) (s->*op)();
        };
    };
    FlowServices& sounds = FlowServices::get();
    sounds.MuteSound = onSoundManager(&SoundsManager::MuteSound);
    sounds.MuteMusic = onSoundManager(&SoundsManager::MuteMusic);
    sounds.UnMuteSound = onSoundManager(&SoundsManager::UnMuteSound);
    sounds.UnMuteMusic = onSoundManager(&SoundsManager::UnMuteMusic);
    sounds.PlayGamePlaySound = onSoundManager(&SoundsManager::PlayGamePlaySound);
    reg.add<playintro>("playintro");
    // These numbers repeat SkyBoxManager::SkyType's values, so change both together.
    reg.enumeration<SkyBoxManager::SkyType>(
        "SkyBoxManager.SkyType",
        {{"Day1", 0}, {"Day2", 1}, {"Day3", 2}, {"Night1", 3}, {"Night2", 4}, {"Night3", 5}});
    reg.add<SkyBoxManager>("SkyBoxManager");
    reg.add<LightCheckForDayOrNight>("LightCheckForDayOrNight");

    reg.addResetHook(SoundsManager::resetStatics);
}
