#pragma once
// What a skin item and a theme item of the shop have in common: one action button chosen by the
// item's status (equip, equipped, buy for gems, unlock by a rewarded ad), the purchase by gems or
// by ad, and the grant that makes the item owned and saves it.
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "meta/shop/IDTypes.h"
#include "meta/shop/Skin.h"
#include "screens/messagebox/AdWaiting.h"

class ShopItemLinker : public engine::Component {
public:
    // Scene data. SelectButton equips, CostButton and AdButton purchase; EquipedButton does nothing.
    engine::Ref<engine::GameObject> SelectButton;
    engine::Ref<engine::GameObject> EquipedButton;
    engine::Ref<engine::GameObject> CostButton;
    engine::Ref<engine::GameObject> AdButton;
    engine::Ref<engine::UIText> Cost;      // the price on the cost button
    engine::Ref<engine::UIImage> Display;  // the item's picture

    static void DeclareFields(engine::FieldList<ShopItemLinker>& f);

    // The catalogue entry of this item, or nullptr (no catalogue, or an ID it does not hold).
    Skin* Entry() const;
    // Shows the name, the picture and the one button the status and the profile call for.
    void UpdateVisual();
    // The cost or ad button: buys for gems, or asks whether to watch an ad.
    void Purchase();

    // Makes the item owned after a rewarded ad and puts it in use; works on by ID, so a reward that
    // arrives after the item has gone is still granted.
    static void GrantByAd(IDTypes kind, const std::string& id);

protected:
    virtual IDTypes Kind() const = 0;
    virtual const std::string& ItemID() const = 0;
    virtual engine::UIText* NameLabel() const = 0;
    // Theme items mark the theme in use; skin items have no mark.
    virtual void ShowMark(bool) {}
    // Binds the buttons and refreshes; called when the item starts.
    void Bind();

private:
    void AskForAd();
    void Wire(const engine::Ref<engine::GameObject>& button, void (ShopItemLinker::*handler)());
    void Choose();

    // The ad-waiting handlers and their `popup`, shared with the ad request so that the waiting
    // notice still closes if the item goes while the ad loads.
    std::shared_ptr<AdWaiting> waiting_ = std::make_shared<AdWaiting>();
};

namespace ShopActions {
// Puts the item of that kind and ID in use: the profile's skin or theme, every item of the kind
// refreshed, the profile saved, "fx-equip"; a theme also rebuilds the stage's background at once.
void Choose(IDTypes kind, const std::string& id);
// The profile's item in use of that kind.
const std::string& InUse(IDTypes kind);
// Plays an interface effect by name.
void Play(const std::string& effect);
// Saves the profile; false (and a line in the log) when the file could not be written.
bool Save();
}  // namespace ShopActions
