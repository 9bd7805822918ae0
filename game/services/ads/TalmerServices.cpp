/*
 * Builds the services object on demand and keeps track of it through Instance, which Awake sets
 * and OnDestroy clears.
 */
#include "services/ads/TalmerServices.h"

#include "engine/core/Log.h"
#include "services/ads/AdManager.h"
#include "services/analytics/FirebaseManager.h"

namespace Talmer::Services {

ENGINE_REGISTER_COMPONENT(TalmerServices)

TalmerServices* TalmerServices::Ensure() {
    if (Instance) return Instance;
    engine::GameObject* root = engine::World::CreateGameObject("TalmerServices");
    // Both children are in place before TalmerServices is added, because its Awake looks them up
    // below the root.
    engine::World::CreateGameObject("AdManager", &root->transform)->AddComponent<AdManager>();
    engine::World::CreateGameObject("FirebaseManager", &root->transform)->AddComponent<FirebaseManager>();
    return root->AddComponent<TalmerServices>();
}

void TalmerServices::Awake() {
    engine::log::Info("Talmer.Services Initialization");
    Instance = this;
    engine::World::DontDestroyOnLoad(gameObject());
    adManager = gameObject()->GetComponentInChildren<AdManager>();
    firebaseManager = gameObject()->GetComponentInChildren<FirebaseManager>();
}

void TalmerServices::OnDestroy() {
    // A later Awake may have replaced Instance; destroying the older object must then leave the
    // newer one registered.
    if (Instance == this) Instance = nullptr;
}

}  // namespace Talmer::Services
