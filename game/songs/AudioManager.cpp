#include "songs/AudioManager.h"

#include "core/GameManager.h"
#include "core/Persistent.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"

ENGINE_REGISTER_COMPONENT(AudioManager)

void AudioManager::Start() { StartCoroutine(StartupRoutine()); }

engine::Routine AudioManager::StartupRoutine() {
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForSeconds(0.25f);
    co_await engine::WaitForSeconds(0.25f);
    co_await engine::WaitForSeconds(0.25f);
    co_await engine::WaitForSeconds(0.25f);
    OnLoaded();
}

void AudioManager::OnLoaded() { StartCoroutine(ReadyRoutine()); }

engine::Routine AudioManager::ReadyRoutine() {
    co_await engine::WaitForSeconds(1.5f);
    co_await engine::WaitForSeconds(0.5f);
    engine::SceneManager::LoadSceneAsync(
        GameManager::MenuSceneFor(engine::Platform::ScreenWidth(), engine::Platform::ScreenHeight()));
}
