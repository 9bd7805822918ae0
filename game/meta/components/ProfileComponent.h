#pragma once
// The player's profile mounted on the persistent root: the plain profile record with the
// component's life. It loads the save file when it first starts (the shop catalogue's ID table
// exists by then); screens change its fields and call Save() right after.
//     Profile* p = Profile::Current(); p->Gem += 50; p->Save();
#include "engine/core/World.h"
#include "meta/profile/Profile.h"

namespace Ravlune::Components {

class Profile : public engine::Component, public ::Profile {
    ENGINE_COMPONENT(Profile)
public:
    Profile();
    void Start() override;

    // The profile of the persistent root, or nullptr when there is none.
    static Profile* Current();
};

}  // namespace Ravlune::Components
