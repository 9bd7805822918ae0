#pragma once
// The shop catalogue mounted on the persistent root: builds its ID table when created and, at the
// end of the first frame (once the profile has loaded), marks every item the player owns Unlocked.
// `skins` and `themes` are scene data; a scene that lists none gets the shipped catalogue file.
#include "engine/core/World.h"
#include "meta/components/ShopFields.h"
#include "meta/shop/ShopManager.h"

namespace Ravlune::Components {

class ShopManager : public engine::Component, public ::ShopManager {
    ENGINE_COMPONENT(ShopManager)
public:
    ShopManager();
    static void DeclareFields(engine::FieldList<ShopManager>& f);

    void Awake() override;
    void Start() override;

    // The catalogue of the persistent root, or nullptr when there is none.
    static ShopManager* Current();

private:
    engine::Routine MarkOwnedAtEndOfFrame();
};

}  // namespace Ravlune::Components
