// Plays each MP3 given as an own song, headless, with the built-in player: the game's analysis
// makes the level, the "CustomLevel" scene plays it, and one line per song tells how far the
// player got. `ownsong_play [--seed N] FILE.mp3...`
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "autoplay/Autoplay.h"
#include "core/GameContext.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "gameplay/BeatsController.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayModel.h"
#include "level/ContentReader.h"
#include "meta/components/ProfileComponent.h"
#include "services/analytics/EngineAnalytics.h"
#include "songs/AudioManager.h"

using namespace engine;

namespace {

// Steps the game one frame at a time until done() holds, and returns false once the limit has
// passed. done() is asked before the first frame, so a condition that already holds costs no step.
// The limit is real time, not game time, and is looked at only between frames, so one slow frame
// can overrun it.
bool WaitFor(testkit::Harness& h, double wallSeconds, auto done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        h.Step(1);
    }
    return true;
}

// Returns 0 when the song's line was printed, 1 when the MP3 cannot be decoded and 2 when the game
// could not be brought to the level; main keeps the highest.
int PlayOne(const std::string& path, unsigned seed) {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.seed = seed;
    testkit::Harness h(o);
    if (!SceneManager::LoadSceneNow("Boot").empty()) return 2;
    // A first start goes straight to InGame and a later one to a menu, so either scene counts as
    // booted.
    if (!WaitFor(h, 60, [] {
            std::string n = SceneManager::GetActiveScene().name();
            return n == "InGame" || n.find("Menu") != std::string::npos;
        }))
        return 2;
    if (auto* profile = Ravlune::Components::Profile::Current()) profile->IsFirstTime = false;

    auto decoded = audio::DecodeMp3File(path);
    if (!decoded.clip) {
        std::printf("%s: cannot decode: %s\n", path.c_str(), decoded.error.c_str());
        return 1;
    }
    auto* reader = GameContext::Get<ContentReader>();
    bool analysed = false;
    // The callback only sets a flag; the frames stepped by WaitFor go on until it is set, and only
    // then is the level loaded.
    reader->AnalyzeSong(decoded.clip, nullptr, [&] { analysed = true; });
    if (!WaitFor(h, 300, [&] { return analysed; })) return 2;

    GameState* gm = GameContext::State();
    // Mode, path and clip are all set before CustomLevel is loaded, so they are in place when its
    // objects start. The clip played is the very one that was analysed.
    gm->CustomLevel = true;
    gm->TutorialMode = false;
    gm->ResetReviveData();
    GameContext::Run().CustomSongPath = path;
    GameContext::Get<AudioManager>()->Song = decoded.clip;
    if (!SceneManager::LoadSceneNow("CustomLevel").empty()) return 2;
    h.Step(2);
    World::CreateGameObject("Autoplay")->AddComponent<Autoplay>();
    auto* controller = World::FindObjectOfType<GameplayController>();
    auto* model = World::FindObjectOfType<GameplayModel>();
    auto* beats = controller ? controller->BeatsController.Get() : nullptr;
    if (!controller || !model || !beats) return 2;
    const std::size_t notes = beats->GeneratedNotes().size();
    float progress = 0;
    int lives = 0;
    // Until the results (or the revive offer, which this run declines by ending there).
    const bool verbose = std::getenv("OWNSONG_VERBOSE") != nullptr;
    lives = model->Life;
    WaitFor(h, 1200, [&] {
        // Asked first in each pass, because the pointers read below belong to objects of this
        // scene.
        if (!World::FindObjectOfType<GameplayController>()) return true;
        // Copied out each frame, so the last value reached is still at hand for the report.
        progress = controller->GameProgress;
        // A hit is a drop in Life since the previous frame; lives is brought up to date only after
        // this block, so each drop is reported once.
        if (verbose && model->Life < lives) {
            // Where the avatar was and what was around it when it was hit.
            auto* avatar = World::Find("Player");
            Vec3 me = avatar ? avatar->transform.position() : Vec3{};
            std::printf("  hit at clock %.2f, avatar x %.2f, line %d:", beats->Timer(), me.x, beats->CurrentIndex());
            for (GameObject* block : World::FindGameObjectsWithTag("Block")) {
                Vec3 p = block->transform.position();
                if (std::fabs(p.y - me.y) < 2.5f) std::printf(" (%.2f, %.2f)", p.x, p.y - me.y);
            }
            // The note whose line was at the avatar.
            const auto& level = reader->LevelData();
            const auto& gen = beats->GeneratedNotes();
            // Takes the music's offset off the beat clock to compare it with timeAppear: a timer
            // of 12.0 with an offset of 2.0 is song time 10.0.
            float songTime = beats->Timer() - beats->MusicOffset();
            std::size_t k = 0;
            // Finds the line nearest in time. With lines at 9.6 and 10.1 and song time 10.0, the
            // distances are 0.4 and 0.1, so k becomes 1; on a tie the earlier line stays. Both
            // lists share the index, hence the shorter length as the bound.
            for (std::size_t i = 0; i < std::min(level.size(), gen.size()); ++i)
                if (std::fabs(level[i].timeAppear - songTime) < std::fabs(level[k].timeAppear - songTime)) k = i;
            // A gap of -1 means there is no line before or after this one.
            if (k < gen.size())
                std::printf(" | note %zu type %d block %d lane %d gaps %.2f %.2f", k,
                            static_cast<int>(gen[k].ModifiedInto), gen[k].TypeIndex, gen[k].SpawnIndex,
                            k > 0 ? level[k].timeAppear - level[k - 1].timeAppear : -1.0f,
                            k + 1 < level.size() ? level[k + 1].timeAppear - level[k].timeAppear : -1.0f);
            std::printf("\n");
        }
        lives = model->Life;
        std::string n = SceneManager::GetActiveScene().name();
        return controller->IsGameOver || lives <= 0 || n == "GameOver" || n == "Revive";
    });
    int stars = Talmer::Services::EngineAnalytics::StarsFor(progress);
    std::printf("%s\tonsets-kept %zu\tlines %d\tlives %d\tprogress %.1f\tstars %d\ttempo %.1f\n",
                std::filesystem::path(path).filename().c_str(), notes, beats->CurrentIndex(), lives, progress,
                stars, reader->AnalysedTempo());
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned seed = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else
            files.push_back(a);
    }
    int worst = 0;
    // Each file gets a harness of its own with the same seed, and a failure does not stop the
    // files after it: results 0, 2, 1 end as exit code 2.
    for (const auto& f : files) worst = std::max(worst, PlayOne(f, seed));
    return worst;
}
