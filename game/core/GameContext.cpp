/*
 * Keeps one process-wide context: a table of components by type, the state's owner, the root's
 * hooks, and the current run with its state. Components are held through Ref, and the getters give
 * null where one is missing. The GameState methods that follow clear the revive checkpoint, leave
 * for the menu and pass on message-box results.
 */
#include "core/GameContext.h"

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"

namespace Ravlune {
namespace {

// A slot stays after its component is unregistered; only the reference is emptied, and the next
// component of that type fills it again.
struct Slot {
    const engine::TypeInfo* type;
    engine::Ref<engine::Component> component;
};

struct Context {
    std::vector<Slot> slots;  // a handful; a scan beats a hash here
    engine::Ref<engine::Component> stateOwner;
    GameContext::RootHooks root;
    engine::Ref<engine::Component> currentRun;
    RunState run;
};

// Built on the first call, so it is ready even for code that runs during static initialisation.
Context& Ctx() {
    static Context c;
    return c;
}

}  // namespace

GameState* GameContext::State() {
    engine::Component* owner = Ctx().stateOwner.Get();
    return owner ? dynamic_cast<GameState*>(owner) : nullptr;
}

RunState& GameContext::Run() { return Ctx().run; }

// Compares TypeInfo addresses, so a component is found under its exact type and not under a base
// class.
engine::Component* GameContext::Find(const engine::TypeInfo& type) {
    for (const Slot& s : Ctx().slots)
        if (s.type == &type) return s.component.Get();
    return nullptr;
}

void GameContext::Register(engine::Component* component) {
    if (!component) return;
    const engine::TypeInfo* type = &component->Type();
    for (Slot& s : Ctx().slots) {
        if (s.type == type) {
            // The latest of a type wins. The one it replaced can't empty the slot afterwards,
            // because Unregister compares the component as well as the type.
            s.component = component;
            return;
        }
    }
    Ctx().slots.push_back({type, component});
}

void GameContext::Unregister(engine::Component* component) {
    if (!component) return;
    for (Slot& s : Ctx().slots)
        if (s.type == &component->Type() && s.component.Get() == component) s.component.Reset();
    if (Ctx().stateOwner.Get() == component) Ctx().stateOwner.Reset();
}

void GameContext::SetStateOwner(engine::Component* owner) { Ctx().stateOwner = owner; }

engine::GameObject* GameContext::Root() { return Ctx().root.root.Get(); }

// The root is checked first, so the hook isn't called when there is no root object.
engine::GameObject* GameContext::Theme() { return Root() && Ctx().root.theme ? Ctx().root.theme() : nullptr; }

void GameContext::BuildTheme(const engine::Prefab& resource) {
    if (Root() && Ctx().root.buildTheme) Ctx().root.buildTheme(resource);
}

void GameContext::SetRoot(RootHooks hooks) { Ctx().root = std::move(hooks); }

void GameContext::ClearRoot(engine::GameObject* root) {
    // A different root that is still there keeps its hooks; an unset or vanished one is cleared
    // whoever asks.
    if (Ctx().root.root.Get() == root || !Ctx().root.root) Ctx().root = {};
}

engine::Component* GameContext::CurrentRun() { return Ctx().currentRun.Get(); }

void GameContext::AttachRun(engine::Component* run) { Ctx().currentRun = run; }

void GameContext::DetachRun(const engine::Component* run) {
    if (Ctx().currentRun.Get() == run) Ctx().currentRun.Reset();
}

// Assigns into the same object, so a reference taken from Run() stays valid and reads the defaults
// again.
void GameContext::Reset() { Ctx() = Context{}; }

void GameState::ResetReviveData() {
    ModeSwitched = false;
    TimeStamp = 0;
    BeatController2Time = 0;
    SongPosition = 0;
    BeatControllerIndex = 0;
    BeatController2Index = 0;
    Lives = 5;
    IsRevived = false;
    ScoreAchieved = 0;
    GemsAchieved = 0;
    engine::log::Warning("RESET revive data");
}

void GameState::BackToMenu() {
    engine::SceneManager::LoadSceneAsync(
        MenuSceneFor(engine::Platform::ScreenWidth(), engine::Platform::ScreenHeight()));
    CustomLevel = false;
    GameContext::Run().SpeedScale = 1;
}

void GameState::OnMessageResultReceived(MessageBoxResult result) {
    MessageResult = result;
    // The result is stored before this call, so a handler can also read it from the state.
    if (OnResultReceived) OnResultReceived(result);
}

std::string MenuSceneFor(int width, int height) {
    // 1536 by 2048 gives 0.75 and the iPad menu; 1080 by 1920 gives 0.5625 and the plain one. A
    // height of zero skips the division.
    if (height > 0 && std::fabs(static_cast<float>(width) / static_cast<float>(height) - 0.75f) < 0.01f)
        return "Menu IPad";
    return "Menu";
}

// These names must match the ones MenuSceneFor returns.
bool IsMenuScene(std::string_view name) { return name == "Menu" || name == "Menu IPad"; }

}  // namespace Ravlune
