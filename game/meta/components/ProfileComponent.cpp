#include "meta/components/ProfileComponent.h"

#include "core/GameContext.h"
#include "engine/core/Platform.h"
#include "meta/components/EngineLogger.h"
#include "meta/components/ShopManagerComponent.h"
#include "meta/profile/MenuSongSetting.h"

namespace Ravlune::Components {

ENGINE_REGISTER_COMPONENT(Profile)

namespace {
ProfileContext ForThisGame(const ::ShopManager* shop) {
    ProfileContext c;
    c.dataFolder = engine::Platform::PersistentDataPath();
    c.defaultMenuSongId = MenuSongIdFromEnvironment();
    c.shop = shop;
    c.forCreativeTeam = [] {
        GameState* game = GameContext::State();
        return game != nullptr && game->ForCreativeTeam;
    };
    c.log = EngineLogger();
    return c;
}
}  // namespace

Profile::Profile() : ::Profile(ForThisGame(nullptr)) {}

void Profile::Start() {
    // The catalogue that the skin and theme in use are checked against is known only now; the
    // record is rebuilt with it (nothing has been loaded into it yet).
    static_cast<::Profile&>(*this) = ::Profile(ForThisGame(ShopManager::Current()));
    Load();
}

Profile* Profile::Current() { return GameContext::Get<Profile>(); }

}  // namespace Ravlune::Components
