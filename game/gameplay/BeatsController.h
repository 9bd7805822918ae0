#pragma once
// The beat scheduler: releases the notes of the main timeline on the beat clock, so that each
// note's safe line reaches the beat line while the music plays the note's time. Timeline mode
// plays authored notes; automated mode generates lanes and speeds for the level's notes from
// modifiers.
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Prefab.h"
#include "frame/AMVC.h"
#include "gameplay/GameplayApplication.h"
#include "gameplay/automation/LaneReach.h"
#include "level/ContentReader.h"
#include "stage/spawn/NoteTypes.h"

class SpawnerController;
namespace Ravlune::System {
class InputHandler;
}

class BeatsController : public Ravlune::AMVC::ControllerOf<GameplayApplication> {
    ENGINE_COMPONENT(BeatsController)
public:
    static constexpr float DEFAULT_VELOCITY = 4.0f;
    static constexpr float kSpawnHeight = 8.5f;
    // A checkpoint's own note is due exactly at the checkpoint time; this keeps it from being
    // passed over on a revive by rounding.
    static constexpr float kCheckpointSlack = 1e-3f;

    enum class ModifierType {
        None = -1,
        ZigZag = 0,
        Gravity = 1,
        Movable = 2,
        DoubleZigZag = 3,
        DoubleGravity = 4,
        CameraShock = 5,
        Finish = 10
    };

    struct Modifier {
        ModifierType Type = ModifierType::None;
        int From = 0;
        int To = 0;
        int Ambience = 0;
        bool Movable = false;
        int Step = 1;
        float ModificationStep = 0;
        float Min = 4;
        float Max = 4;
        Ravlune::Utils::ShockLevel ShockLevel = Ravlune::Utils::ShockLevel::None;
        static void DeclareFields(engine::FieldList<Modifier>& f);
    };

    struct AutomatedNoteInfo {
        ModifierType ModifiedInto = ModifierType::None;
        int SpawnIndex = 0;
        int TypeIndex = 0;
        Ravlune::Utils::GravityInfo ForGravityBlock{0, 0};
        float Speed = DEFAULT_VELOCITY;
        Ravlune::Utils::ShockLevel ShockLevel = Ravlune::Utils::ShockLevel::None;
    };

    // Scene data.
    float Tempo = 120;
    std::vector<Ravlune::Utils::Note> Timeline;
    engine::Ref<engine::GameObject> BeatPosition;
    bool AutoGetLevelData = false;
    std::vector<Modifier> Modifiers;
    bool AutomationDebug = false;
    float Offset = 0;

    static void DeclareFields(engine::FieldList<BeatsController>& f);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void Play();
    void Stop();
    void Reset();

    float BeatDuration() const { return 60.0f / Tempo; }
    int CurrentIndex() const { return currentIndex_; }
    float Timer() const { return static_cast<float>(timer_); }
    float MusicOffset() const;
    // When timeline note i is released on the clock (its line then enters at the top).
    float TimelineReleaseTime(std::size_t i) const;
    float GetOffset(float velocity) const;
    float BeatLineHeight() const;
    const std::vector<AutomatedNoteInfo>& GeneratedNotes() const { return generated_; }
    const std::vector<float>& Offsets() const { return offsets_; }

    // The level an automated scheduler plays, handed by the run before or right after it is
    // enabled; its notes are generated as soon as both have happened.
    void UseLevel(ContentReader* level);

    // Generation from a level's note count (automated mode); public for tests.
    void GenerateNotes(std::size_t levelNoteCount);
    // Moves the generated blocks the avatar could not be sure to dodge in time, given the level's
    // note times (docs/levels.md); returns how many notes changed. Public for tests.
    std::size_t KeepWithinReach(std::span<const Lumetra::ContentReader::NoteData> level);
    // An own song's accents (the notes its level marks `isShake`) shake the stage at least `Medium`.
    // Charts' notes carry their own meaning of the flag, so only own songs call it. Public for tests.
    void ShakeOnAccents(std::span<const Lumetra::ContentReader::NoteData> level);
    // The generated notes as the reach check sees them, one row per level note.
    std::vector<Ravlune::Automation::Row> ReachRows(
        std::span<const Lumetra::ContentReader::NoteData> level) const;

private:
    engine::Routine TimelineRelease();
    engine::Routine AutomatedRelease();
    engine::Routine ResetRoutine();
    void AdvanceTimer();
    void PrepareBeatLine();
    ::SpawnerController* Spawner();

    std::vector<float> offsets_;
    int currentIndex_ = 0;
    // Double: a float summed over thousands of steps drifts by milliseconds against the music.
    double timer_ = 0;
    float resumeFloor_ = 0;  // notes due before this are passed over (a revive's resume time)
    engine::RoutineId routine_ = 0;
    std::vector<AutomatedNoteInfo> generated_;
    engine::Prefab lineBurst_;
    engine::Ref<::SpawnerController> spawner_;
    engine::Ref<Ravlune::System::InputHandler> input_;
    bool prepared_ = false;
    engine::Ref<ContentReader> level_;
    bool levelPrepared_ = false;
    void PrepareLevel();
};

template <>
struct engine::EnumNames<BeatsController::ModifierType> {
    static std::span<const std::pair<std::string_view, int>> Get();
};
