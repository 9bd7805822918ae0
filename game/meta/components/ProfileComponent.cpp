#include "meta/components/ProfileComponent.h"

#include "core/GameManager.h"
#include "core/Persistent.h"
#include "engine/core/Platform.h"
#include "meta/components/EngineLogger.h"
#include "meta/components/ShopManagerComponent.h"
#include "meta/profile/MenuSongSetting.h"

namespace Ravlune::Components {

ENGINE_REGISTER_COMPONENT(Profile)

namespace {
ProfileContext GameContext(const ::ShopManager* shop) {
    ProfileContext c;
    c.dataFolder = engine::Platform::PersistentDataPath();
    c.defaultMenuSongId = MenuSongIdFromEnvironment();
    c.shop = shop;
    c.forCreativeTeam = [] {
        GameManager* game = Persistent::Game();
        return game != nullptr && game->ForCreativeTeam;
    };
    c.log = EngineLogger();
    return c;
}
}  // namespace

Profile::Profile() : ::Profile(GameContext(nullptr)) {}

void Profile::Start() {
    // The catalogue that the skin and theme in use are checked against is known only now; the
    // record is rebuilt with it (nothing has been loaded into it yet).
    static_cast<::Profile&>(*this) = ::Profile(GameContext(ShopManager::Current()));
    Load();
}

Profile* Profile::Current() { return Persistent::Instance ? Persistent::Instance->Profile.Get() : nullptr; }

}  // namespace Ravlune::Components
