/*
 * Turns one row of the music list into a label, an icon and a tap action, chosen by EntryType.
 * StoragePath and EntryType must be set before Start runs, since Start derives the shown name from
 * them and removes rows that lead nowhere. A tap goes through LoadFile: folder rows send BrowserUI
 * to another path, while file rows either import at once or pass through AskForAd and OnAdQuestion
 * first. Callbacks that may fire late hold a Ref or their own copies, because the list can be
 * rebuilt at any moment.
 */
#include "screens/browser/BrowserItemLinker.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "meta/components/ProfileComponent.h"
#include "screens/browser/BrowserUI.h"
#include "screens/browser/MusicFolder.h"
#include "screens/browser/OwnSongImport.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "services/ads/AdManager.h"

ENGINE_REGISTER_COMPONENT(BrowserItemLinker)

using Talmer::Services::AdManager;

namespace {

// A missing profile counts as having no songs, so the import then goes ahead without an ad.
bool HasOwnSongs() {
    auto* profile = Ravlune::Components::Profile::Current();
    return profile && !profile->LocalSongPaths.empty();
}

// The error_code overload makes a failed lookup come back as false instead of throwing; a folder
// also gives false.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void BrowserItemLinker::DeclareFields(engine::FieldList<BrowserItemLinker>& f) {
    f.Add("StoragePath", &BrowserItemLinker::StoragePath)
        .Add("WatchVideoText", &BrowserItemLinker::WatchVideoText)
        .Add("fileName", &BrowserItemLinker::fileName)
        .Add("icon", &BrowserItemLinker::icon)
        .Add("fileIcon", &BrowserItemLinker::fileIcon)
        .Add("directoryIcon", &BrowserItemLinker::directoryIcon)
        .Add("backIcon", &BrowserItemLinker::backIcon)
        .Add("fileColor", &BrowserItemLinker::fileColor)
        .Add("directoryColor", &BrowserItemLinker::directoryColor);
}

void BrowserItemLinker::Start() {
    if (engine::GameObject* hint = WatchVideoText.Get()) hint->SetActive(false);
    engine::UIText* iconText = icon.Get();
    engine::UIText* label = fileName.Get();
    switch (EntryType) {
        // The trailing slash has to go first, because filename() of "/m/Rock/" is empty while that
        // of "/m/Rock" is "Rock".
        case ItemType::Directory:
            FileName = std::filesystem::path(Ravlune::Browser::WithoutTrailingSlash(StoragePath))
                           .filename()
                           .string();
            if (iconText) {
                iconText->text = directoryIcon;
                iconText->color = directoryColor;
            }
            break;
        case ItemType::File:
            // A file that vanished between listing and Start drops out silently; only a tap on a
            // vanished file brings up a message, in GoneAway.
            if (!FileExists(StoragePath)) {
                engine::World::Destroy(gameObject());
                return;
            }
            FileName = std::filesystem::path(StoragePath).filename().string();
            if (iconText) {
                iconText->text = fileIcon;
                iconText->color = fileColor;
            }
            if (label) label->color = fileColor;
            if (engine::GameObject* hint = WatchVideoText.Get(); hint && HasOwnSongs()) hint->SetActive(true);
            break;
        // Comparing lengths is enough because UpdateExplorer only passes the root or a path inside
        // it. With root "/m/" and folder "/m" both sides are 2 long, so the row removes itself.
        case ItemType::GoUp:
            // No way above the storage root.
            if (Ravlune::Browser::WithoutTrailingSlash(StoragePath).size() <=
                Ravlune::Browser::WithoutTrailingSlash(BrowserUI::StorageRoot()).size()) {
                engine::World::Destroy(gameObject());
                return;
            }
            if (iconText) {
                iconText->text = backIcon;
                iconText->color = directoryColor;
            }
            if (label) label->color = directoryColor;
            FileName = "...";
            break;
    }
    if (label) label->text = FileName;
    // The click handler keeps a Ref and tests it, so a click that arrives after the row is gone
    // does nothing.
    engine::Ref<BrowserItemLinker> self(this);
    if (auto* button = GetComponent<engine::UIButton>())
        button->onClick = [self] {
            if (BrowserItemLinker* item = self.Get()) item->LoadFile();
        };
}

void BrowserItemLinker::LoadFile() {
    BrowserUI* browser = BrowserUI::Instance();
    switch (EntryType) {
        case ItemType::GoUp:
            if (browser)
                browser->UpdateExplorer(
                    Ravlune::Browser::ParentFolder(StoragePath, BrowserUI::StorageRoot()));
            break;
        case ItemType::Directory:
            // UpdateExplorer copies the path before it clears the list, which matters because
            // StoragePath belongs to one of the rows being cleared.
            if (browser) browser->UpdateExplorer(StoragePath);
            break;
        case ItemType::File:
            if (GoneAway()) return;
            // Asked again at the tap rather than taken from the hint set in Start, as a song may
            // have been imported since.
            if (!HasOwnSongs())
                ImportSong();
            else
                AskForAd();
            break;
    }
}

// A file deleted or moved since the list was made: the entry goes and the player is told, before
// any ad is asked for or anything is added to the profile.
bool BrowserItemLinker::GoneAway() {
    if (FileExists(StoragePath)) return false;
    engine::log::Warning("The file " + StoragePath + " is no longer there");
    if (MessageBoxManager* manager = MessageBoxManager::Instance())
        manager->Open("Error", "This song is no longer on the device:\n" + FileName, MessageBoxType::OkButton,
                      nullptr);
    engine::World::Destroy(gameObject());
    return true;
}

void BrowserItemLinker::AskForAd() {
    // With no message box manager there is no way to ask, so the tap has no effect.
    MessageBoxManager* manager = MessageBoxManager::Instance();
    if (!manager) return;
    engine::Ref<BrowserItemLinker> self(this);
    manager->Open("Play your song", "Watch an ad to play your song", MessageBoxType::YesNo,
                  [self](MessageBoxResult result) {
                      if (BrowserItemLinker* item = self.Get()) item->OnAdQuestion(result);
                  });
}

void BrowserItemLinker::OnAdQuestion(MessageBoxResult result) {
    // Any answer but Ok leaves the file unimported and no ad is requested.
    if (result != MessageBoxResult::Ok) return;
    auto* profile = Ravlune::Components::Profile::Current();
    // The number the next own song would have: with 2 songs stored it is 3, and without a profile
    // it is 1.
    const int level = profile ? static_cast<int>(profile->LocalSongPaths.size()) + 1 : 1;
    // The outcome may come after this entry is gone (the list rebuilt while the ad plays): the
    // waiting notice and the file travel with the callbacks, so a watched ad always imports and the
    // notice always closes.
    auto waiting = std::make_shared<AdWaiting>();
    const std::string path = StoragePath;
    AdManager::ShowRewardedAd(
        true, "local_song", "local_song", AdManager::AdContext_Screen::home, level,
        AdManager::AdContext_Type::Unlocksong, [path] { Ravlune::OwnSongs::ImportSong(path); },
        [waiting] { waiting->OnRewardedAdFailed(); }, [waiting] { waiting->WaitForAdReadyPopup(); },
        [waiting] { waiting->WaitForAdReadyClose(); });
    // Shares ownership with the callbacks, so Waiting() can show the notice's state while this row
    // lives and the notice survives if the row does not.
    popup = waiting;
}

void BrowserItemLinker::ImportSong() { Ravlune::OwnSongs::ImportSong(StoragePath); }
