/*
 * Registers the test components and has Recorder append its label and the hook's name to one
 * shared journal, which tests read to check the order of calls. The per-frame hooks are journaled
 * for the first call only, while the counters keep counting.
 */
#include "TestComponents.h"

namespace enginetest {

ENGINE_REGISTER_COMPONENT(Recorder)
ENGINE_REGISTER_COMPONENT(Spawner)
ENGINE_REGISTER_COMPONENT(Host)

std::vector<std::string>& Journal() {
    // Built on the first call and kept for the life of the process, so entries add up until a
    // caller clears them.
    static std::vector<std::string> j;
    return j;
}

void Recorder::DeclareFields(engine::FieldList<Recorder>& f) {
    f.Add("label", &Recorder::label)
        .Add("speed", &Recorder::speed)
        .Add("keepAlive", &Recorder::keepAlive)
        .Add("peer", &Recorder::peer);
}

void Recorder::Awake() {
    Journal().push_back(label + ":Awake");
    if (keepAlive) engine::World::DontDestroyOnLoad(gameObject());
}
void Recorder::OnEnable() { Journal().push_back(label + ":OnEnable"); }
void Recorder::Start() { Journal().push_back(label + ":Start"); }
void Recorder::FixedUpdate() {
    ++fixedUpdates;
    if (fixedUpdates == 1) Journal().push_back(label + ":FixedUpdate");
}
void Recorder::Update() {
    ++updates;
    if (updates == 1) Journal().push_back(label + ":Update");
}
void Recorder::LateUpdate() {
    // Update has already raised the counter in the same frame, so 1 means the first updated frame.
    if (updates == 1) Journal().push_back(label + ":LateUpdate");
}
void Recorder::OnDisable() { Journal().push_back(label + ":OnDisable"); }
void Recorder::OnDestroy() { Journal().push_back(label + ":OnDestroy"); }

}  // namespace enginetest
