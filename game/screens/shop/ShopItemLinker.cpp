/*
 * Carries a shop item from locked to owned to in use, for skins and themes alike. A button press
 * reaches Purchase or Choose; a purchase pays with gems or goes through AskForAd, and both ways
 * meet in Grant, which marks the item owned, and ShopActions::Choose, which puts it in use. The
 * state lives in the catalogue entry's Status and in the profile, not in the item, so UpdateVisual
 * can rebuild an item's look from them whenever either changes. Work that may outlast an item goes
 * by kind and ID.
 */
#include "screens/shop/ShopItemLinker.h"

#include <algorithm>

#include "audio/AudioController.h"
#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "meta/components/ProfileComponent.h"
#include "meta/components/ShopManagerComponent.h"
#include "meta/shop/ShopBadges.h"
#include "screens/gameover/LevelFinalizer.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "screens/shop/SkinLinker.h"
#include "screens/shop/ThemeLinker.h"
#include "services/ads/AdManager.h"

using PlayerProfile = Ravlune::Components::Profile;
using ShopCatalogue = Ravlune::Components::ShopManager;
using Talmer::Services::AdManager;

namespace {

struct KindTexts {
    const char* title;     // the ad question's title
    const char* question;  // and its body
    const char* label;     // the item label sent in the ad context's song-ID slot
    ItemStorages badge;
};

const KindTexts& TextsFor(IDTypes kind) {
    static const KindTexts skin{"Unlock Skin", "Watch an ad to unlock this skin?", "skin",
                                ItemStorages::SkinShop};
    static const KindTexts theme{"Unlock Theme", "Watch an ad to unlock this theme?", "theme",
                                 ItemStorages::ThemeShop};
    return kind == IDTypes::Theme ? theme : skin;
}

Skin* EntryOf(const std::string& id) {
    ShopCatalogue* shop = ShopCatalogue::Current();
    return shop ? shop->GetSkinByID(id) : nullptr;
}

// Owned from now on: the catalogue's status and the profile's one owned list (skins and themes).
void Grant(const std::string& id) {
    // The two records are updated independently: without a current profile the catalogue entry
    // still becomes Unlocked, but nothing is added to the owned list.
    if (Skin* entry = EntryOf(id)) entry->Status = SongStates::Unlocked;
    PlayerProfile* profile = PlayerProfile::Current();
    if (!profile) return;
    auto& owned = profile->ShopStorage.UnlockedSkinIDs;
    // A second grant of the same item (two ad rewards) keeps the list free of repeats.
    if (std::find(owned.begin(), owned.end(), id) == owned.end()) owned.push_back(id);
}

void UpdateAllOf(IDTypes kind) {
    if (kind == IDTypes::Theme)
        ThemeLinker::UpdateAll();
    else
        SkinLinker::UpdateAll();
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

namespace ShopActions {

const std::string& InUse(IDTypes kind) {
    // Static because the function returns a reference, which needs a string that outlives the call
    // when there is no profile.
    static const std::string none;
    PlayerProfile* profile = PlayerProfile::Current();
    if (!profile) return none;
    return kind == IDTypes::Theme ? profile->ShopStorage.CurrentTheme : profile->ShopStorage.CurrentSkin;
}

void Choose(IDTypes kind, const std::string& id) {
    PlayerProfile* profile = PlayerProfile::Current();
    if (!profile) return;
    if (kind == IDTypes::Theme) {
        // Recorded before the template is loaded, so a theme that cannot be built is still the
        // profile's choice and is saved below; the failure shows only as a warning in the log.
        profile->ShopStorage.CurrentTheme = id;
        const Skin* entry = EntryOf(id);
        std::string error;
        engine::Prefab theme =
            entry ? engine::Resources::LoadTemplate(entry->Template, &error) : engine::Prefab{};
        if (theme)
            GameContext::BuildTheme(theme);
        else
            engine::log::Warning("[shop manager] Theme " + id + " could not be built: " + error);
    } else {
        profile->ShopStorage.CurrentSkin = id;
    }
    // Must follow the change to the profile: each item compares its ID with InUse to pick between
    // the equip and equipped buttons, so the item that was in use before gives up its mark here.
    UpdateAllOf(kind);
    Save();
    Play("fx-equip");
}

void Play(const std::string& effect) {
    if (auto* sfx = AudioController::CurrentSfx()) sfx->Play(effect);
}

bool Save() {
    PlayerProfile* profile = PlayerProfile::Current();
    // Also false when there is no current profile.
    return profile && LevelFinalizer::Save(*profile);
}

}  // namespace ShopActions

void ShopItemLinker::DeclareFields(engine::FieldList<ShopItemLinker>& f) {
    f.Add("SelectButton", &ShopItemLinker::SelectButton)
        .Add("EquipedButton", &ShopItemLinker::EquipedButton)
        .Add("CostButton", &ShopItemLinker::CostButton)
        .Add("AdButton", &ShopItemLinker::AdButton)
        .Add("Cost", &ShopItemLinker::Cost)
        .Add("Display", &ShopItemLinker::Display);
}

Skin* ShopItemLinker::Entry() const { return EntryOf(ItemID()); }

void ShopItemLinker::Wire(const engine::Ref<engine::GameObject>& button, void (ShopItemLinker::*handler)()) {
    engine::UIButton* b = button ? button->GetComponent<engine::UIButton>() : nullptr;
    if (!b) return;
    // The Ref lets a click that arrives after the item is destroyed fall through without a call.
    engine::Ref<ShopItemLinker> self(this);
    b->onClick = [self, handler] {
        if (ShopItemLinker* item = self.Get()) (item->*handler)();
    };
}

void ShopItemLinker::Bind() {
    Wire(SelectButton, &ShopItemLinker::Choose);
    Wire(CostButton, &ShopItemLinker::Purchase);
    // Both buttons share Purchase, which picks gems or an ad from the entry's status rather than
    // from the button pressed.
    Wire(AdButton, &ShopItemLinker::Purchase);
    // Looks the entry up by ItemID, so the ID has to be set before Bind runs.
    UpdateVisual();
}

void ShopItemLinker::Choose() { ShopActions::Choose(Kind(), ItemID()); }

void ShopItemLinker::UpdateVisual() {
    const Skin* entry = Entry();
    if (engine::UIText* name = NameLabel()) name->text = entry ? entry->Name : std::string();
    // Everything is hidden first, so each branch below only has to show its own button, and an
    // item without a catalogue entry is left with none.
    for (auto* button : {&SelectButton, &EquipedButton, &CostButton, &AdButton}) SetShown(*button, false);
    ShowMark(false);
    if (!entry) return;
    if (entry->Status == SongStates::Unlocked) {
        bool inUse = entry->ID == ShopActions::InUse(Kind());
        SetShown(inUse ? EquipedButton : SelectButton, true);
        ShowMark(inUse);
    } else if (entry->Status == SongStates::LockedByGems) {
        SetShown(CostButton, true);
        if (Cost) Cost->text = std::to_string(entry->Cost);
    } else {
        // Reached by every status other than Unlocked and LockedByGems.
        SetShown(AdButton, true);
    }
    if (Display) Display->sprite = entry->Avatar;
}

void ShopItemLinker::Purchase() {
    Skin* entry = Entry();
    if (!entry) return;
    if (entry->Status == SongStates::LockedByAds) {
        AskForAd();
        return;
    }
    // An owned item stops here, so a repeated press after a purchase is not charged again.
    if (entry->Status != SongStates::LockedByGems) return;
    PlayerProfile* profile = PlayerProfile::Current();
    if (!profile) return;
    // A balance equal to the price is enough: with a cost of 100, 100 gems buy the item and leave
    // 0, while 99 open the message.
    if (profile->Gem < entry->Cost) {
        if (auto* boxes = MessageBoxManager::Instance())
            boxes->Open("Failed", "Not enough gem", MessageBoxType::OkButton, nullptr);
        return;
    }
    profile->Gem -= entry->Cost;
    const IDTypes kind = Kind();
    const std::string id = ItemID();  // the item may be refreshed (or go) below
    Grant(id);
    UpdateVisual();
    // Stores the payment and the grant together, before Choose goes on to load and build a theme.
    ShopActions::Save();
    ShopActions::Play("fx-purchase");
    ShopActions::Choose(kind, id);
    ShopBadges::UpdateStorages(TextsFor(kind).badge);
}

void ShopItemLinker::AskForAd() {
    auto* boxes = MessageBoxManager::Instance();
    if (!boxes) return;
    const IDTypes kind = Kind();
    const KindTexts& texts = TextsFor(kind);
    const std::string id = ItemID();
    // A copy of the shared pointer keeps the waiting handlers alive for the ad callbacks even if
    // this item is destroyed meanwhile.
    std::shared_ptr<AdWaiting> waiting = waiting_;
    boxes->Open(
        texts.title, texts.question, MessageBoxType::YesNo, [kind, id, waiting](MessageBoxResult result) {
            if (result != MessageBoxResult::Ok) return;
            // The answer comes later, so the entry is looked up again by ID instead of keeping a
            // pointer from the time of the question.
            const Skin* entry = EntryOf(id);
            ShopCatalogue* shop = ShopCatalogue::Current();
            if (!entry || !shop) return;
            int index = kind == IDTypes::Theme ? shop->GetThemeIndex(id) : shop->GetSkinIndex(id);
            // The position is sent one higher than the catalogue's index, so index 0 goes out as
            // 1.
            AdManager::ShowRewardedAd(
                false, TextsFor(kind).label, entry->Name, AdManager::AdContext_Screen::shop, index + 1,
                AdManager::AdContext_Type::Unlocksong, [kind, id] { ShopItemLinker::GrantByAd(kind, id); },
                [waiting] { waiting->OnRewardedAdFailed(); }, [waiting] { waiting->WaitForAdReadyPopup(); },
                [waiting] { waiting->WaitForAdReadyClose(); });
        });
}

void ShopItemLinker::GrantByAd(IDTypes kind, const std::string& id) {
    Grant(id);
    // Choose refreshes the items too, but returns before that when there is no profile; this call
    // shows the new status in that case as well.
    UpdateAllOf(kind);
    ShopActions::Choose(kind, id);
    ShopActions::Save();
    ShopActions::Play("fx-purchase");
    ShopBadges::UpdateStorages(TextsFor(kind).badge);
}
