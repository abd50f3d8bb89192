#include "audio_env/registration.hpp"

#include "audio_env/sounds_manager.hpp"
#include "engine/core/registration.hpp"

void registerAudioEnvComponents(engine::Registry& reg) {
    reg.type<SoundsManager>("SoundsManager")
        .field("MenuMusic", &SoundsManager::MenuMusic)
        .field("GameplayMusic", &SoundsManager::GameplayMusic)
        .field("GameplayTenseMusic", &SoundsManager::GameplayTenseMusic)
        .field("CutsceneClip", &SoundsManager::CutsceneClip)
        .field("TapSound", &SoundsManager::TapSound)
        .field("SwipeSound", &SoundsManager::SwipeSound)
        .field("CoinCollect", &SoundsManager::CoinCollect)
        .field("HitSound", &SoundsManager::HitSound)
        .field("Blast", &SoundsManager::Blast)
        .field("LevelComplete", &SoundsManager::LevelComplete)
        .field("LevelFail", &SoundsManager::LevelFail)
        .field("MainMusicSource", &SoundsManager::MainMusicSource)
        .field("EffectSource", &SoundsManager::EffectSource)
        .field("MasterVol", &SoundsManager::MasterVol)
        .field("data", &SoundsManager::data)
        .op("MuteSound", &SoundsManager::MuteSound)
        .op("UnMuteSound", &SoundsManager::UnMuteSound)
        .op("Tap", &SoundsManager::Tap)
        .op("Coin", &SoundsManager::Coin)
        .op("Hit", &SoundsManager::Hit)
        .op("Swipe", &SoundsManager::Swipe)
        .op("Level_Complete", &SoundsManager::Level_Complete)
        .op("Level_Fail", &SoundsManager::Level_Fail)
        .op("MuteMusic", &SoundsManager::MuteMusic)
        .op("UnMuteMusic", &SoundsManager::UnMuteMusic)
        .op("muteMusicExceptEffectSource", &SoundsManager::muteMusicExceptEffectSource)
        .op("PlayMenuBGSound", &SoundsManager::PlayMenuBGSound)
        .op("PlayGamePlaySound", &SoundsManager::PlayGamePlaySound)
        .op("PlaySound", &SoundsManager::PlaySound);
    reg.type<playintro>("playintro").op("PlayMusic", &playintro::PlayMusic);
}
