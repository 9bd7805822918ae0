/*
 * Turns an effect's id into a WAV path, loads the clip on first use and plays it from a cache kept
 * until the program ends.
 */
#include "stage/effects/StageSound.h"

#include <map>

#include "core/GameContext.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/loop/Engine.h"

void StageSound::Play(const std::string& id) {
    // Without a game state, sound counts as on.
    if (GameState* gm = GameContext::State(); gm && !gm->SoundOn) return;
    auto* audio = engine::Engine::Audio();
    if (!audio) return;
    static std::map<std::string, engine::audio::ClipPtr> cache;
    auto it = cache.find(id);
    if (it == cache.end()) {
        std::string path = engine::Resources::Resolve("Audio/Sfx/" + id, {".wav"});
        engine::audio::ClipPtr clip;
        if (!path.empty()) {
            auto result = engine::audio::LoadWavFile(path);
            if (result.Ok())
                clip = result.clip;
            else
                engine::log::Warning("Effect " + id + ": " + result.error);
        }
        // A failed load is stored as an empty clip, so that id stays silent and its file isn't
        // tried again.
        it = cache.emplace(id, clip).first;
    }
    if (it->second) audio->PlayOneShot(it->second, kVolume);
}
