/*
 * Loads and unloads scenes, at once or through a queue. The async calls add a request and return
 * an operation object; ProcessPending later carries the requests out through LoadNow and UnloadNow
 * and completes the operations. LoadNow builds the objects dormant, replaces the old scenes in
 * Single mode, wakes the new roots and then tells the subscribers. The queue, subscriptions and
 * build list live in the scene state, while the scene table, load order and active scene live in
 * the store.
 */
#include <algorithm>

#include "CoreState.h"
#include "ObjectLoader.h"
#include "Store.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

namespace {

using Subscription = detail::SceneSubscription;

detail::SceneState& SS() { return detail::Core().scenes; }

// Reads the list on first use; a scene's position in it is its build index, counted without
// entries that are not text. The flag is set before reading, so a missing or malformed list stays
// empty and is not read again until ResetScenes.
const std::vector<std::string>& Build() {
    auto& s = SS();
    if (!s.buildListLoaded) {
        s.buildListLoaded = true;
        if (auto text = Resources::LoadText("scenes/build")) {
            Json j = Json::parse(*text, nullptr, false);
            if (j.is_array())
                for (auto& n : j)
                    if (n.is_string()) s.buildList.push_back(n.get<std::string>());
        }
    }
    return s.buildList;
}

void UnloadNow(int id) {
    auto& s = detail::S();
    // The persistent scene and the template scene cannot be unloaded, and a scene that is already
    // unloaded is left alone.
    if (!s.SceneLoaded(id) || id == s.dontDestroyScene || id == s.templateScene) return;
    // Works on a copy, as destroying a root may change the scene's own list.
    std::vector<Handle> roots = s.Scene(id).roots;
    for (Handle h : roots)
        if (GameObject* go = detail::ResolveObject(h)) detail::Access::DestroyObjectNow(go);
    s.Scene(id).loaded = false;
    s.Scene(id).roots.clear();
    s.Scene(id).gaps = 0;
    std::erase(s.loadOrder, id);
    // The active role passes to the earliest loaded scene that remains, apart from the persistent
    // one, or to none (-1).
    if (s.activeScene == id) {
        s.activeScene = -1;
        for (int other : s.loadOrder)
            if (other != s.dontDestroyScene) {
                s.activeScene = other;
                break;
            }
    }
}

void NotifyLoaded(Scene scene, LoadSceneMode mode) {
    auto subs = SS().subscriptions;  // a callback may subscribe or load more
    for (auto& sub : subs) {
        // A subscription whose owner is gone is skipped here and removed below. The removal works
        // on the live list, so subscriptions added by the callbacks are kept.
        if (sub.owned && !sub.owner) continue;
        sub.callback(scene, mode);
    }
    std::erase_if(SS().subscriptions, [](const Subscription& s) { return s.owned && !s.owner; });
}

// Returns an empty string on success and the error message otherwise.
std::string LoadNow(const std::string& name, LoadSceneMode mode) {
    detail::EnsureBuiltinScenes();
    auto& s = detail::S();
    // Checked before the name becomes part of a path, so that it cannot lead out of the scenes
    // directory.
    if (!Resources::IsSafeName(name)) return "Scene name \"" + name + "\" is not valid";
    std::string file = "scenes/" + name + ".json";
    std::string path = Resources::Resolve("scenes/" + name, {".json"});
    if (path.empty()) {
        std::string msg = "Scene '" + name + "' couldn't be loaded because it does not exist (" + file + ")";
        log::Error(msg);
        return msg;
    }
    auto text = ReadTextFile(path);
    Json doc = text ? Json::parse(*text, nullptr, false) : Json();
    if (!text || doc.is_discarded() || !doc.is_object() || !doc.contains("objects")) {
        std::string msg = file + ": not a scene file (expected an object with \"objects\")";
        log::Error(msg);
        return msg;
    }
    const auto& build = Build();
    auto it = std::find(build.begin(), build.end(), name);
    int buildIndex = it == build.end() ? -1 : static_cast<int>(it - build.begin());
    int id = detail::CreateSceneData(name, buildIndex, false);
    s.Scene(id).loaded = false;  // objects stay dormant until the scene is complete
    std::vector<GameObject*> roots;
    // Built before any old scene is unloaded, so a file with errors leaves the running scenes as
    // they were.
    std::string err = detail::BuildObjects(doc["objects"], file, id, roots);
    if (!err.empty()) {
        log::Error(err);
        return err;
    }
    if (mode == LoadSceneMode::Single) {
        // UnloadNow erases from loadOrder, so the loop needs its own copy.
        std::vector<int> old = s.loadOrder;
        for (int o : old)
            if (o != s.dontDestroyScene) UnloadNow(o);
    }
    s.Scene(id).loaded = true;
    s.loadOrder.push_back(id);
    // An additive load becomes active just when no scene is.
    if (mode == LoadSceneMode::Single || s.activeScene < 0) s.activeScene = id;
    // Copied because waking runs component code that may add or remove roots. The scene is already
    // marked loaded and in the load order by now, so that code can find it.
    for (Handle h : std::vector<Handle>(s.Scene(id).roots))
        if (GameObject* go = detail::ResolveObject(h)) World::Wake(go);
    NotifyLoaded(Scene(id), mode);
    return {};
}

}  // namespace

namespace detail {
// Clearing the flag along with the list makes the next Build call read the file again.
void ResetScenes() {
    auto& s = SS();
    s.pending.clear();
    s.subscriptions.clear();
    s.buildList.clear();
    s.buildListLoaded = false;
}
}  // namespace detail

bool Scene::IsValid() const { return id_ >= 0 && static_cast<std::size_t>(id_) < detail::S().scenes.size(); }
bool Scene::isLoaded() const { return IsValid() && detail::S().Scene(id_).loaded; }
const std::string& Scene::name() const {
    // name returns a reference, so an invalid scene needs an empty string that outlives the call.
    static const std::string none;
    return IsValid() ? detail::S().Scene(id_).name : none;
}
int Scene::buildIndex() const { return IsValid() ? detail::S().Scene(id_).buildIndex : -1; }
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    if (!IsValid()) return out;
    for (Handle h : detail::S().Scene(id_).roots)
        if (GameObject* go = detail::ResolveObject(h)) out.push_back(go);
    return out;
}

// Nothing is read here; a missing scene shows up in op->error once ProcessPending has run.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    SS().pending.push_back({false, name, -1, mode, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    const auto& build = Build();
    // A bad index is answered with an operation that is already done and carries the error, and
    // nothing is queued.
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= build.size()) {
        auto op = std::make_shared<AsyncOperation>();
        op->isDone = true;
        op->error = "No scene with build index " + std::to_string(buildIndex);
        log::Error(op->error);
        return op;
    }
    return LoadSceneAsync(build[static_cast<std::size_t>(buildIndex)], mode);
}

std::string SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    return LoadNow(name, mode);
}

// The name is looked up now, not when the queue runs, so a scene whose load is still waiting is
// not found.
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    return UnloadSceneAsync(GetSceneByName(name));
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
    auto op = std::make_shared<AsyncOperation>();
    SS().pending.push_back({true, scene.name(), scene.id(), LoadSceneMode::Additive, op});
    return op;
}

Scene SceneManager::GetActiveScene() { return Scene(detail::S().activeScene); }

bool SceneManager::SetActiveScene(Scene scene) {
    // The persistent scene cannot become active, even though it may stand in the load order.
    if (!scene.isLoaded() || scene.id() == detail::S().dontDestroyScene) return false;
    detail::S().activeScene = scene.id();
    return true;
}

Scene SceneManager::GetSceneByName(const std::string& name) {
    auto& s = detail::S();
    for (int id : s.loadOrder)
        if (s.Scene(id).name == name && id != s.dontDestroyScene) return Scene(id);
    return Scene();
}

int SceneManager::sceneCount() {
    auto& s = detail::S();
    int n = 0;
    for (int id : s.loadOrder)
        if (id != s.dontDestroyScene) ++n;
    return n;
}

Scene SceneManager::GetSceneAt(int index) {
    auto& s = detail::S();
    int n = 0;
    // The persistent scene does not use up an index: with load order 0, 2, 5 and 0 persistent,
    // index 1 gives scene 5. The count matches sceneCount.
    for (int id : s.loadOrder)
        if (id != s.dontDestroyScene && n++ == index) return Scene(id);
    return Scene();
}

std::vector<std::string> SceneManager::BuildList() { return Build(); }

int SceneManager::BuildIndexOf(const std::string& name) {
    const auto& build = Build();
    auto it = std::find(build.begin(), build.end(), name);
    return it == build.end() ? -1 : static_cast<int>(it - build.begin());
}

// The subscription lasts as long as its owner; the overload without an owner stays until
// ResetScenes.
void SceneManager::SubscribeSceneLoaded(Ref<Component> owner, LoadedCallback callback) {
    SS().subscriptions.push_back({true, owner, std::move(callback)});
}

void SceneManager::SubscribeSceneLoaded(LoadedCallback callback) {
    SS().subscriptions.push_back({false, {}, std::move(callback)});
}

bool SceneManager::HasPending() { return !SS().pending.empty(); }

void SceneManager::ProcessPending() {
    // Loads requested while these run (by Awake or a loaded callback) wait for the next frame.
    auto ops = std::move(SS().pending);
    // A moved-from vector has no guaranteed contents, so it is emptied before new requests arrive.
    SS().pending.clear();
    for (auto& p : ops) {
        if (p.unload) {
            int id = p.sceneId;
            if (id < 0) {
                p.op->error = "Scene to unload is not loaded: " + p.name;
                log::Warning(p.op->error);
            } else {
                UnloadNow(id);
            }
        } else {
            p.op->error = LoadNow(p.name, p.mode);
        }
        // Set after failures too, so a waiting caller has to look at error to learn how it went.
        p.op->progress = 1;
        p.op->isDone = true;
        // Taken out of the operation first, so the list being walked does not change if a callback
        // adds another. The callbacks run after isDone is set and see a finished operation.
        auto done = std::move(p.op->completed);
        for (auto& f : done) f();
    }
}

}  // namespace engine
