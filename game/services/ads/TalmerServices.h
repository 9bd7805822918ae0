#pragma once
// The persistent object of the game's service fronts: the ad front (AdManager) and the analytics
// front (FirebaseManager) are its two children. A scene may hold it; otherwise the first ad request
// creates it (Ensure).
#include "engine/core/World.h"

namespace Talmer::Services {

class AdManager;
class FirebaseManager;

class TalmerServices : public engine::Component {
    ENGINE_COMPONENT(TalmerServices)
public:
    static inline TalmerServices* Instance = nullptr;

    engine::Ref<AdManager> adManager;
    engine::Ref<FirebaseManager> firebaseManager;

    // The one instance, created (with its children) when there is none.
    static TalmerServices* Ensure();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Talmer::Services
