#pragma once
// Components used by the engine tests: they record what the loop does to them.
#include <string>
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/World.h"

namespace enginetest {

// Every hook call, as "label:Hook", in the order the loop made them.
std::vector<std::string>& Journal();

class Recorder : public engine::Component {
    ENGINE_COMPONENT(Recorder)
public:
    std::string label;
    float speed = 1;
    bool keepAlive = false;
    engine::Ref<engine::GameObject> peer;
    int updates = 0, fixedUpdates = 0;

    static void DeclareFields(engine::FieldList<Recorder>& f);
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
};

class Spawner : public engine::Component {
    ENGINE_COMPONENT(Spawner)
public:
    engine::Prefab prefab;
    static void DeclareFields(engine::FieldList<Spawner>& f) { f.Add("prefab", &Spawner::prefab); }
};

// A component without hooks of its own, to start routines on.
class Host : public engine::Component {
    ENGINE_COMPONENT(Host)
};

}  // namespace enginetest
