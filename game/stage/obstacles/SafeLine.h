#pragma once
// The carrier of a note's blocks: enters at the top, scrolls down, flashes white and scores when
// the avatar crosses it, becomes the revive checkpoint, and removes itself once its blocks are gone.
#include <vector>

#include "engine/graphics/Renderer.h"
#include "frame/AMVC.h"
#include "stage/spawn/NoteTypes.h"

class SafeLine : public Ravlune::AMVC::View {
    ENGINE_COMPONENT(SafeLine)
public:
    float TimeStamp = 0;
    int Index = 0;
    float ShockLevel = 2;
    float Velocity = -4;  // world units per second at speed scale 1; negative moves down
    bool IsTheLast = false;
    std::vector<Ravlune::Utils::BlockInfo> BlockAtSpawnIndex;
    bool HasSplitter = false;
    std::vector<engine::Ref<engine::GameObject>> Children;
    engine::Ref<engine::LineRenderer> line;

    static void DeclareFields(engine::FieldList<SafeLine>& f);
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    // The avatar entered the line.
    void OnImpulsed();
    bool IsFading() const { return fading_; }

private:
    bool fading_ = false;
};
