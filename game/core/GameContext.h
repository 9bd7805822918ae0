#pragma once
// The one place through which a room reaches the game's long-lived parts: the game state, the
// run's state, the managers the persistent root owns, and the root's own few actions. The root
// (the top room) fills it; a room asks for a manager by its type, which it can only name if that
// type's room lies below it, so the context itself knows no room above this one.
#include <functional>

#include "core/GameState.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"

namespace Ravlune {

class GameContext {
public:
    // The game state; null before the root exists (tests of single rooms).
    static GameState* State();
    // The run's state; always there.
    static RunState& Run();

    // A long-lived component, one per type: the managers under the root and the theme's parts.
    template <class T>
    static T* Get() {
        return dynamic_cast<T*>(Find(T::StaticType()));
    }
    static void Register(engine::Component* component);
    // Forgets `component` if it is the one registered for its type.
    static void Unregister(engine::Component* component);
    // The component whose GameState the rooms read (the root's GameManager).
    static void SetStateOwner(engine::Component* owner);

    // The root object the long-lived objects hang under, and the current theme object under it.
    static engine::GameObject* Root();
    static engine::GameObject* Theme();
    // Replaces the theme by a copy of `resource` (the root does it; nothing happens without one).
    static void BuildTheme(const engine::Prefab& resource);
    struct RootHooks {
        engine::Ref<engine::GameObject> root;
        std::function<engine::GameObject*()> theme;
        std::function<void(const engine::Prefab&)> buildTheme;
    };
    static void SetRoot(RootHooks hooks);
    static void ClearRoot(engine::GameObject* root);

    // The run of the loaded gameplay scene (a component the stage talks to through its own
    // interface); the latest run to wake is the current one, and detaching another changes nothing.
    static engine::Component* CurrentRun();
    static void AttachRun(engine::Component* run);
    static void DetachRun(const engine::Component* run);

    // Forgets everything (a fresh engine, a test's start).
    static void Reset();

private:
    static engine::Component* Find(const engine::TypeInfo& type);
};

}  // namespace Ravlune

using Ravlune::GameContext;
using Ravlune::GameState;
