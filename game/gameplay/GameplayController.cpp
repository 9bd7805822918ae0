/*
 * Drives one run of a song from scene set-up to the results. Awake finds the schedulers, the
 * spawner and the player, OnEnable resets the run and picks its speed, and StartGame starts music,
 * schedulers and the progress coroutine. That coroutine watches the song percentage and hands over
 * to BonusTime, which ends the level, or to EndlessMode, which calls StartGame again at a higher
 * speed. Damage arrives through OnDamaged and leads to OnRevive, which turns into OnGameOver on a
 * run already revived. Life, score and gems sit in the model; what a revived run needs is stored
 * in GameContext.
 */
#include "gameplay/GameplayController.h"

#include <cmath>

#include "audio/AudioController.h"
#include "audio/ProgressBar.h"
#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/graphics/Camera.h"
#include "engine/input/Input.h"
#include "gameplay/BeatsController.h"
#include "gameplay/BeatsController2.h"
#include "gameplay/GameplayModel.h"
#include "gameplay/GameplayView.h"
#include "level/ContentReader.h"
#include "meta/components/ProfileComponent.h"
#include "services/analytics/EngineAnalytics.h"
#include "services/analytics/FirebaseManager.h"
#include "services/analytics/SongContext.h"
#include "songs/AudioManager.h"
#include "stage/background/BackgroundController.h"
#include "stage/player/InputHandler.h"
#include "stage/player/PlayerCollisionHandle.h"
#include "stage/player/PlayerControl.h"
#include "stage/spawn/SpawnerController.h"

using Talmer::Services::FirebaseManager;
using Talmer::Services::SongContext;

ENGINE_REGISTER_COMPONENT(GameplayController)

namespace {

// May give null, so callers test the result and then treat the run as an ordinary, unrevived one.
GameState* GM() { return GameContext::State(); }
Ravlune::System::InputHandler* Input() { return GameContext::Get<Ravlune::System::InputHandler>(); }
MusicController* Music() { return AudioController::CurrentMusic(); }
void PlaySfx(const char* id) {
    if (auto* sfx = AudioController::CurrentSfx()) sfx->Play(id);
}
// Fractions are dropped, so 2.9 seconds gives 2. This is wall-clock time: time spent in pause
// counts too.
int WholeSecondsSince(std::chrono::system_clock::time_point t) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() - t).count());
}

}  // namespace

// BeatsController2 is not declared here, so Awake has to find or load it.
void GameplayController::DeclareFields(engine::FieldList<GameplayController>& f) {
    f.Add("Player", &GameplayController::Player)
        .Add("Mirror", &GameplayController::Mirror)
        .Add("Progress", &GameplayController::Progress)
        .Add("SpawnerController", &GameplayController::SpawnerController)
        .Add("BeatsController", &GameplayController::BeatsController)
        .Add("BeatDuration", &GameplayController::BeatDuration)
        .Add("BeatPosition", &GameplayController::BeatPosition);
}

// ---- set-up -------------------------------------------------------------------------------------

void GameplayController::Awake() {
    Stage::AttachRun(*this);  // the stage reports to this run from now on
    // Order of preference: the reference set in the scene, then a descendant, then the per-song
    // template loaded below. The leading :: is needed because the member of the same name hides
    // the class.
    if (!BeatsController) BeatsController = GetComponentInChildren<::BeatsController>(true);
    if (BeatsController) BeatsController->UseLevel(GameContext::Get<ContentReader>());
    if (!BeatsController2) BeatsController2 = GetComponentInChildren<::BeatsController2>(true);
    if (!SpawnerController) SpawnerController = GetComponentInChildren<::SpawnerController>(true);
    // Unlike the schedulers, the spawner may sit outside this object's children, so the whole
    // world is searched last.
    if (!SpawnerController) SpawnerController = engine::World::FindObjectOfType<::SpawnerController>();
    if (!Player) Player = engine::World::FindObjectOfType<Ravlune::Player::PrimaryControl>();
    // The file is looked up first because it is optional; without it the template stays empty and
    // OnEnable shows no tutorial.
    if (!engine::Resources::Resolve("advancedTutorial", {".json"}).empty())
        advancedTutorial_ = engine::Resources::LoadTemplate("advancedTutorial");
    if (auto* input = Input()) input->Enabled = false;
    GameState* gm = GM();
    levelName_ = gm && gm->TutorialMode ? "Tutorial" : (gm ? gm->TargetSceneName : "");
    bonusFirework_ = engine::Resources::LoadTemplate("Prefabs/GemFirework");
    // Custom levels load no per-song templates. The null test also protects the next line, which
    // takes a reference into the state.
    if (!gm || gm->CustomLevel) return;
    const std::string& t = gm->TargetSceneName;
    if (!BeatsController && !t.empty()) {
        // For a target scene "Abc" this gives "SongData/Abc/Abc BeatsController".
        std::string name = "SongData/" + t + "/" + t + " BeatsController";
        engine::Prefab p = engine::Resources::LoadTemplate(name);
        if (p) {
            // The copy is parented to the application's controller when there is one, else to this
            // object.
            engine::GameObject* holder =
                app() && app()->controller ? app()->controller->gameObject() : gameObject();
            engine::GameObject* copy =
                engine::World::Instantiate(p, std::nullopt, std::nullopt, &holder->transform);
            BeatsController = copy->GetComponentInChildren<::BeatsController>(true);
            // A freshly loaded scheduler has missed the UseLevel call above and needs its own.
            if (BeatsController) BeatsController->UseLevel(GameContext::Get<ContentReader>());
        } else {
            // The run goes on without a main scheduler; the rest of the class tests the reference
            // before each use.
            engine::log::Error("The song " + t + " has no scheduler template (" + name + ")");
        }
    }
    if (!BeatsController2 && !t.empty()) BeatsController2 = LoadSecondScheduler(t);
}

// Most songs have no second timeline: an absent template is normal, a broken one counts as absent.
engine::Ref<::BeatsController2> GameplayController::LoadSecondScheduler(const std::string& t) {
    std::string name = "SongData/" + t + "/" + t + " BeatsController2";
    // Tested before loading so that an absent file ends here quietly, while a file that exists but
    // fails to load reaches the log below.
    if (engine::Resources::Resolve(name, {".json"}).empty()) return {};
    std::string error;
    engine::Prefab p = engine::Resources::LoadTemplate(name, &error);
    if (!p) {
        engine::log::Error("Exc: " + error);
        return {};
    }
    engine::GameObject* holder = app() && app()->controller ? app()->controller->gameObject() : gameObject();
    engine::GameObject* copy = engine::World::Instantiate(p, std::nullopt, std::nullopt, &holder->transform);
    return copy->GetComponentInChildren<::BeatsController2>(true);
}

// Undoes the AttachRun made in Awake, so the stage stops reporting to a run that is going away.
void GameplayController::OnDestroy() { Stage::DetachRun(*this); }

void GameplayController::OnEnable() {
    // Enabling the object again must not clear IsGameStarted in the middle of a run or send the
    // song event a second time.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    IsGameStarted = false;
    IsGameOver = false;
    // Relies on Awake having settled the scheduler. Without one, the value from the scene or the
    // default of 0.5 stays.
    if (BeatsController) BeatDuration = BeatsController->BeatDuration();
    if (auto* input = Input()) input->ProtectInput();
    if (auto* music = Music()) music->Stop();
    if (auto* a = app(); a && a->view) {
        // The handler holds a Ref and tests it, so a press that arrives after the controller is
        // gone does nothing.
        engine::Ref<GameplayController> self(this);
        a->view->PauseRequested = [self] {
            if (self) self->OnPaused();
        };
        a->view->UpdateViewUI();
    }

    // A song already finished with three stars is replayed faster: endless mode.
    GameState* gm = GM();
    auto* profile = Ravlune::Components::Profile::Current();
    // Stars are looked up by file path for custom songs and by the profile's current song
    // otherwise.
    std::string key =
        gm && gm->CustomLevel ? GameContext::Run().CustomSongPath : (profile ? profile->CurrentBGM : "");
    // Without a profile there is no map to take an end iterator from, so an empty one stands in.
    // It must not be compared, which is why the next line tests profile first.
    auto star = profile ? profile->Stars.find(key) : decltype(profile->Stars.end()){};
    bool threeStars = profile && star != profile->Stars.end() && star->second == 3;
    // Three cases: no three stars gives 1, a fresh run with three stars gives 1.25, and a revived
    // run with three stars keeps the speed it died at, for example 1.4 in the second cycle.
    if (!threeStars)
        GameContext::Run().SpeedScale = 1;
    else if (!gm || !gm->IsRevived)
        GameContext::Run().SpeedScale = 1.25f;

    // The tutorial object appears just for songs with a second timeline, and StartGame removes it.
    if (BeatsController2 && advancedTutorial_)
        tutorial_ = engine::World::Instantiate(advancedTutorial_, engine::Vec3{0, -1.5f, 0}, 0.0f);
    if (auto* p = Player.Get())
        if (auto* h = p->GetComponent<PlayerCollisionHandle>()) h->SetInvincible(true);
    // A revived run continues a song already reported, so this event is left to fresh runs.
    if (!gm || !gm->IsRevived)
        FirebaseManager::LogEvent_SongAP(CurrentSongContext(),
                                         gm && gm->CustomLevel ? FirebaseManager::ItemSource::Others
                                                               : FirebaseManager::ItemSource::Songlist,
                                         WholeSecondsSince(GameContext::Run().LoadingBeginTime));
}

// Builds the context from GameContext alone, which lets it be static. With no current song it
// returns an empty context instead of failing, so events can still be sent.
SongContext GameplayController::CurrentSongContext() {
    GameState* gm = GM();
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    if (gm && gm->CustomLevel)
        return SongContext::ForOwnSong(
            catalogue ? catalogue->GetIndexOfLocalSong(GameContext::Run().CustomSongPath) : 0);
    auto song = catalogue ? catalogue->GetCurrentSong() : nullptr;
    if (!song) return SongContext::ForDatabaseSong("", "", 0, SongStates::Unlocked);
    return SongContext::ForDatabaseSong(song->NameOnCloud, song->Name, catalogue->GetIndexOfCurrentSong(),
                                        song->Source);
}

// ---- the run ------------------------------------------------------------------------------------

void GameplayController::StartGame() {
    // Runs at the start of a run and again from EndlessMode for each further cycle, so everything
    // below must bear being repeated.
    IsGameStarted = true;
    IsGameOver = false;
    bool automated = BeatsController && BeatsController->AutoGetLevelData;
    GameState* state = GM();
    if (auto* music = Music()) {
        float delay = automated ? BeatsController->MusicOffset() : 0.0f;
        // The checkpoint is a time on the beat clock, which runs `delay` ahead of the music in
        // automated levels. Restarting the music at the checkpoint after the full lead-in would put
        // every line after a revive out of step with the music; start it where the clock says.
        float saved = state ? state->SongPosition : 0.0f;
        // With an offset of 2 and a checkpoint of 30, the music starts at 28 with no delay. With a
        // checkpoint of 1.5 the music time would be -0.5, so it starts at 0 after a delay of 0.5.
        if (state && automated && saved > 0) {
            float musicAt = saved - delay;
            state->SongPosition = std::max(0.0f, musicAt);
            delay = std::max(0.0f, -musicAt);
        }
        music->PlaySong(delay, false);
        // SongPosition holds the music time just for the PlaySong call; the beat-clock value is
        // back in place before the schedulers start.
        if (state) state->SongPosition = saved;
    }
    if (BeatsController) BeatsController->Play();
    if (BeatsController2) BeatsController2->Play();
    // The id is kept so that StopProgress can end the coroutine at death or before the next cycle.
    progressRoutine_ = StartCoroutine(ProgressRoutine());
    GameState* gm = state;
    if (gm && gm->TutorialMode) StartCoroutine(TutorialSwitchOff());
    auto* music = Music();
    songLength_ = music ? music->SongLength() : 0.0f;
    if (Progress) Progress->UpdateProgress(0);
    if (auto* a = app(); a && a->view && a->view->DragToStart) a->view->DragToStart->SetActive(false);
    if (tutorial_) engine::World::Destroy(tutorial_.Get());
    // ModeSwitched was stored by OnRevive, so a revived run continues in the movement mode it died
    // in. EndlessMode clears it.
    if (auto* input = Input()) input->VerticalMovement = gm && gm->ModeSwitched;
    // A revived run keeps its first start time, so the fail event counts its seconds from before
    // the first death.
    if (!gm || !gm->IsRevived) GameContext::Run().StartTime = std::chrono::system_clock::now();
}

engine::Routine GameplayController::TutorialSwitchOff() {
    co_await engine::WaitForSeconds(15.0f);
    // The state is fetched again after the wait instead of holding a pointer across it.
    if (auto* gm = GM()) gm->TutorialMode = false;
}

// Updates the percentage once per fixed update and triggers what depends on it. It ends itself
// once the song is nearly over; StopProgress ends it earlier.
engine::Routine GameplayController::ProgressRoutine() {
    while (true) {
        auto* music = Music();
        float length = music ? music->SongLength() : 0.0f;
        // Position 90 of a length of 180 gives 50. A missing or zero length gives 0, which avoids
        // the division and keeps the song from counting as finished.
        GameProgress = length > 0 ? music->CurrentPosition() / length * 100.0f : 0.0f;
        if (Progress) Progress->UpdateProgress(GameProgress);
        auto* background = GameContext::Get<BackgroundController>();
        // A palette change needs both its percentage window and the phase before it, so it happens
        // once although the test runs on each step. EndlessMode sets the phase back to 0 for the
        // next cycle.
        if (backgroundPhase_ == 0 && GameProgress > 25 && GameProgress <= 50) {
            backgroundPhase_ = 1;
            if (background) background->ChangePalette();
        } else if (backgroundPhase_ == 1 && GameProgress > 50 && GameProgress <= 75) {
            backgroundPhase_ = 2;
            if (background) background->ChangePalette();
        } else if (backgroundPhase_ == 2 && GameProgress > 75) {
            backgroundPhase_ = 3;
            if (background) background->ChangePalette();
        }
        // Ending above 99 means the position need not reach the exact length of the song.
        if (GameProgress > 99) {
            if (background) background->ChangePalette();
            // The follow-up is a coroutine of its own, so the StopProgress call inside EndlessMode
            // does not cut EndlessMode off.
            StartCoroutine(GameContext::Run().SpeedScale > 1 ? EndlessMode() : BonusTime());
            co_return;
        }
        co_await engine::WaitForFixedUpdate();
    }
}

void GameplayController::Update() {
    if (engine::Input::BackPressed()) OnPaused();
}

void GameplayController::OnApplicationPause(bool paused) {
    // Coming back to the foreground does not resume the run; just the loss of focus is acted on.
    if (paused) OnPaused();
}

// Reached from the pause button, the back key and the application going to the background, so it
// must cope with repeated calls.
void GameplayController::OnPaused() {
    if (engine::SceneManager::GetSceneByName("Pause").isLoaded()) {
        // A pause screen still open when the run ends is taken away; during a run it is left
        // alone.
        if (IsGameOver) engine::SceneManager::UnloadSceneAsync("Pause");
        return;
    }
    auto* profile = Ravlune::Components::Profile::Current();
    // There is nothing to pause before the start or after the end, and a first-time player cannot
    // pause at all.
    if (IsGameOver || (profile && profile->IsFirstTime) || !IsGameStarted) return;
    // Paused already this frame (the pause button and the back key together, or the back key and
    // the application going to the background): its screen loads at the end of the frame, once.
    if (engine::Time::TimeScale() <= 0) return;
    engine::log::Info("Paused");
    PlaySfx("fx-pause");
    engine::SceneManager::LoadSceneAsync("Pause", engine::LoadSceneMode::Additive);
    if (auto* music = Music()) music->Pause();
    // Besides halting the run, the zero is the mark that the check above finds while the pause
    // screen is still loading.
    engine::Time::SetTimeScale(0);
}

// Reloads the scene and nothing more: the time scale and the values in GameContext stay as they
// are.
void GameplayController::Restart() {
    engine::SceneManager::LoadSceneAsync(engine::SceneManager::GetActiveScene().buildIndex());
}

// ---- damage, revive, game over ------------------------------------------------------------------

int GameplayController::FailProgress(float gameProgress, float speedScale) {
    // At 40.5 percent, a speed of 1 gives 40, 1.25 gives 140 and 1.4 gives 240; the fraction is
    // dropped at the end.
    float p = gameProgress;
    if (speedScale > 1) p += 100;
    // 1.25 is the first endless speed and 0.15 the step of NextEndlessSpeed, so the two methods
    // must change together. Once the speed reaches its cap, further cycles add nothing.
    if (speedScale > 1.25f) p += (speedScale - 1.25f) / 0.15f * 100;
    return static_cast<int>(p);
}

void GameplayController::OnDamaged(bool isMirror) {
    // OnRevive and OnGameOver set this flag, so a second hit after the deadly one neither costs a
    // life nor sends another fail event.
    if (IsGameOver) return;
    if (auto* p = Player.Get())
        if (auto* h = p->GetComponent<PlayerCollisionHandle>()) h->SetInvincible(true);
    GameState* gm = GM();
    if (gm && gm->VibrationOn) engine::Platform::Vibrate();
    auto* a = app();
    GameplayModel* model = a ? a->model.Get() : nullptr;
    if (!model) return;
    // A hit on the mirrored avatar still vibrates and flashes but costs no life, and the same
    // holds in GodMode.
    if (!isMirror && !(gm && gm->GodMode)) model->Life -= 1;
    // Called after the life is taken, because the view reads the new count from the model.
    if (a->view) a->view->LoseLife();
    if (model->Life > 0) return;

    // Death.
    bool custom = gm && gm->CustomLevel;
    // -1 stands for no note; custom and non-automated levels send it.
    int noteIndex = -1, noteTime = -1;
    if (!custom && BeatsController && BeatsController->AutoGetLevelData) {
        noteIndex = BeatsController->CurrentIndex();
        auto* reader = GameContext::Get<ContentReader>();
        if (reader && !reader->LevelData().empty()) {
            // The index may have run past the last note: with 200 entries, 200 becomes 199. The
            // event still gets the index as the scheduler gave it.
            int i = std::min(noteIndex, static_cast<int>(reader->LevelData().size()) - 1);
            noteTime = static_cast<int>(reader->LevelData()[static_cast<std::size_t>(i)].timeAppear);
        }
    }
    // Must be sent before OnRevive, which clears IsRevived on a second death; the continue type
    // below depends on that flag.
    FirebaseManager::LogEvent_SongFail(
        CurrentSongContext(), FailProgress(GameProgress, GameContext::Run().SpeedScale), model->Score(),
        WholeSecondsSince(GameContext::Run().StartTime), noteIndex, noteTime, model->CollectedGems(), "gem",
        "normal", custom ? "block" : LastObstacle,
        gm && gm->IsRevived ? FirebaseManager::ContinueType::No : FirebaseManager::ContinueType::Yes);
    OnRevive();
    model->Life = 0;
    // Player is empty from here on, which is why the other methods test it before use.
    if (auto* p = Player.Get()) engine::World::Destroy(p->gameObject());
    PlaySfx("fx-dead");
}

void GameplayController::StopSchedulers() {
    if (BeatsController) BeatsController->Stop();
    if (BeatsController2) BeatsController2->Stop();
}

void GameplayController::StopProgress() {
    if (progressRoutine_) StopCoroutine(progressRoutine_);
    // Zero means no routine, so calling this twice is harmless.
    progressRoutine_ = 0;
}

// Decides what a death means: the first stores the run and opens the revive screen, a death on a
// revived run ends the game.
void GameplayController::OnRevive() {
    GameState* gm = GM();
    if (gm && gm->IsRevived) {
        OnGameOver();
        // Cleared after the game over so that the next run counts as fresh again.
        gm->IsRevived = false;
        return;
    }
    if (gm) {
        auto* input = Input();
        gm->ModeSwitched = input && input->VerticalMovement;
        // The lives the revived run starts with: 3 in endless mode, 2 otherwise. The model reads
        // them, with the score and gems below, when it is set up.
        gm->Lives = GameContext::Run().SpeedScale > 1 ? 3 : 2;
        if (auto* a = app(); a && a->model) {
            gm->ScoreAchieved = a->model->Score();
            gm->GemsAchieved = a->model->CollectedGems();
        }
        // StartGame reads this as the checkpoint on the beat clock.
        gm->SongPosition = gm->ResumeTime();
    }
    IsGameOver = true;
    if (auto* input = Input()) input->Enabled = false;
    if (auto* music = Music()) music->Stop();
    StopSchedulers();
    if (auto* a = app(); a && a->view) a->view->OnRevive();
    StopProgress();
}

void GameplayController::OnGameOver() {
    GameContext::Run().FinishTime = std::chrono::system_clock::now();
    IsGameOver = true;
    if (auto* music = Music()) music->Stop();
    if (auto* input = Input()) input->Enabled = false;
    StopSchedulers();
    if (auto* a = app(); a && a->view) a->view->OnGameOver();
    StopProgress();
}

void GameplayController::OnScoreAchieved(int score) {
    auto* a = app();
    // The model changes first, since the view takes the new total from it.
    if (auto* model = a ? a->model.Get() : nullptr) model->SetScore(model->Score() + score);
    if (a && a->view) a->view->OnScoreAchieved();
}

// Toggles between one avatar and two, depending on whether the mirror is active.
void GameplayController::OnControlSplit() {
    engine::log::Info("Split");
    auto* p = Player.Get();
    if (!p || !Mirror) return;
    engine::Vec3 pos = p->transform().position();
    if (Mirror->activeSelf()) {
        // On joining, the avatar returns to the middle of the camera's view, or to x 0 without a
        // camera; its height is kept.
        float centreX = 0;
        if (auto* cam = engine::Camera::main()) centreX = cam->ViewportToWorldPoint({0.5f, 0.5f, 0}).x;
        p->transform().SetPosition({centreX, pos.y, pos.z});
        Mirror->SetActive(false);
    } else {
        // The mirror is placed before it is shown: an avatar at x 1.5 gets its twin at -1.5.
        Mirror->transform.SetPosition({-pos.x, pos.y, pos.z});
        Mirror->SetActive(true);
    }
    // Called after either branch, once the mirror's active state is settled.
    if (auto* input = Input()) input->UpdatePlayers();
}

void GameplayController::Analytics_GameOver() {
    GameState* gm = GM();
    auto* a = app();
    int life = a && a->model ? a->model->Life : 0;
    Talmer::Services::EngineAnalytics::GameOver(levelName_, GameProgress, life, gm && gm->IsRevived);
}

// ---- the song's end -----------------------------------------------------------------------------

void GameplayController::Fireworks(float y) {
    // Launches three at random places across the given height, or none if the template did not
    // load.
    if (!bonusFirework_) return;
    for (int i = 0; i < 3; ++i)
        engine::World::Instantiate(bonusFirework_, engine::Vec3{engine::Random::Range(-2.5f, 2.5f), y, 0},
                                   0.0f);
}

// Lets the player go on for eight seconds after the song, with fireworks after the first three.
// IsGameOver stays false until FinishLevel, so pausing still works in this time.
engine::Routine GameplayController::BonusTime() {
    if (auto* input = Input()) input->VerticalMovement = true;
    co_await engine::WaitForSeconds(1.0f);
    Fireworks(-7);
    co_await engine::WaitForSeconds(1.0f);
    Fireworks(-7);
    co_await engine::WaitForSeconds(1.0f);
    Fireworks(-7);
    co_await engine::WaitForSeconds(5.0f);
    co_await FinishLevel();
}

engine::Routine GameplayController::FinishLevel() {
    FirebaseManager::LogEvent_SongEnd(CurrentSongContext());
    // From here on hits are ignored and pausing is refused, while the closing sequence takes two
    // more seconds.
    IsGameOver = true;
    if (auto* a = app(); a && a->view) a->view->OnSongCompleted();
    co_await engine::WaitForSeconds(1.0f);
    if (auto* input = Input()) input->Enabled = false;
    if (auto* p = Player.Get()) p->OnLevelCompleted();
    co_await engine::WaitForSeconds(1.0f);
    if (auto* a = app(); a && a->view) a->view->OnGameOver();
}

float GameplayController::NextEndlessSpeed(float speedScale) {
    // 1.25 becomes 1.4, then 1.55, and after nine steps the speed stays at 2.6.
    return std::clamp(speedScale + 0.15f, 1.0f, 2.6f);
}

// Rewinds the song and starts it again faster, 4.5 seconds after the last cycle ended. The model
// is not reset here, so lives, score and gems carry over.
engine::Routine GameplayController::EndlessMode() {
    co_await engine::WaitForSeconds(1.0f);
    auto* input = Input();
    if (input) input->Enabled = false;
    if (auto* music = Music()) music->Stop();
    GameContext::Run().SpeedScale = NextEndlessSpeed(GameContext::Run().SpeedScale);
    if (GameState* gm = GM()) {
        // With these cleared, StartGame begins at the top of the song with the full lead-in
        // instead of at an old checkpoint.
        gm->ModeSwitched = false;
        gm->TimeStamp = 0;
        gm->SongPosition = 0;
    }
    if (input) input->VerticalMovement = false;
    if (auto* music = Music()) music->Stop();
    StopSchedulers();
    StopProgress();
    backgroundPhase_ = 0;
    // Reset follows the Stop in StopSchedulers, and StartGame then calls Play.
    if (BeatsController) BeatsController->Reset();
    if (BeatsController2) BeatsController2->Reset();
    Fireworks(-9);
    if (auto* p = Player.Get()) p->OnEnterEndlessMode();
    co_await engine::WaitForSeconds(2.0f);
    // Input returns 1.5 seconds before the song does.
    if (input) input->Enabled = true;
    if (auto* a = app(); a && a->view) a->view->OnEndlessLevelIncreasement();
    co_await engine::WaitForSeconds(1.5f);
    StartGame();
}

// Tries the scheduler's own judge line, then the one set in the scene, then the tagged object, and
// last a fixed point.
engine::Vec2 GameplayController::BeatLinePoint() const {
    if (BeatsController && BeatsController->BeatPosition)
        return BeatsController->BeatPosition->transform.position().xy();
    if (auto* go = BeatPosition.Get()) return go->transform.position().xy();
    if (auto* go = engine::World::FindWithTag("BeatRay")) return go->transform.position().xy();
    return {0, -3.5f};
}

// ---- what the stage asks of the run -------------------------------------------------------------

void GameplayController::OnGemCollected() {
    if (auto* a = app())
        if (auto* m = a->model.Get()) m->SetCollectedGems(m->CollectedGems() + 1);
}

std::optional<float> GameplayController::BeatClock() const {
    // An empty result tells the stage that there is no clock, which a 0 would not.
    if (!BeatsController) return std::nullopt;
    return BeatsController->Timer();
}

std::optional<engine::Vec2> GameplayController::PlayerPosition() const {
    auto* player = Player.Get();
    // Empty after a death, when the avatar has been destroyed.
    if (!player) return std::nullopt;
    return player->transform().position().xy();
}

::SpawnerController* GameplayController::Spawner() const { return SpawnerController.Get(); }

std::optional<RunTally> GameplayController::Tally() {
    auto* a = app();
    auto* model = a ? a->model.Get() : nullptr;
    // Without a model the result is empty, so the caller cannot mistake it for a run with zero
    // lives and score.
    if (!model) return std::nullopt;
    return RunTally{model->Life, model->Score(), model->CollectedGems()};
}
