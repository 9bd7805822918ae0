#pragma once
// Scenes: loaded by name from resources/scenes/<Name>.json, replacing or additive, at once or at
// the end of the frame. Objects marked DontDestroyOnLoad live in their own scene and survive
// replacing loads. The build list (resources/scenes/build.json) gives each scene its build index.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Component;

enum class LoadSceneMode { Single, Additive };

// A value handle to a loaded (or once loaded) scene.
class Scene {
public:
    Scene() = default;
    explicit Scene(int id) : id_(id) {}
    int id() const { return id_; }
    bool IsValid() const;
    bool isLoaded() const;
    const std::string& name() const;
    int buildIndex() const;
    std::vector<GameObject*> GetRootGameObjects() const;
    bool operator==(const Scene& o) const { return id_ == o.id_; }

private:
    int id_ = -1;
};

// Progress of a load or unload that happens at the end of the frame.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0;
    bool allowSceneActivation = true;
    std::string error;  // set when the load failed
    std::vector<std::function<void()>> completed;
};

class SceneManager {
public:
    // Deferred to the end of the current frame (as the loop processes it).
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single) {
        LoadSceneAsync(name, mode);
    }
    // Synchronous: the scene is loaded, awake and enabled when this returns. Returns the error text
    // (empty on success); a scene that fails to load leaves the loaded scenes as they were.
    static std::string LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);

    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByName(const std::string& name);
    static int sceneCount();  // loaded scenes, without the DontDestroyOnLoad scene
    static Scene GetSceneAt(int index);
    static std::vector<std::string> BuildList();
    static int BuildIndexOf(const std::string& name);  // -1 when not in the build list

    // Called after each scene load with the scene and the mode. Subscriptions end with their owner.
    using LoadedCallback = std::function<void(Scene, LoadSceneMode)>;
    static void SubscribeSceneLoaded(Ref<Component> owner, LoadedCallback callback);
    static void SubscribeSceneLoaded(LoadedCallback callback);  // for the whole run

    // Loop side: runs the loads and unloads that are due. Called at the end of each frame.
    static void ProcessPending();
    static bool HasPending();
};

}  // namespace engine
