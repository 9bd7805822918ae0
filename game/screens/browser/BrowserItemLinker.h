#pragma once
// One entry of the music browser's list: a folder to open, the way up, or an MP3 file to import.
// The first own song is free; importing another asks for a rewarded ad first.
#include <memory>
#include <string>

#include "core/MessageBoxTypes.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "screens/messagebox/AdWaiting.h"

class BrowserItemLinker : public engine::Component {
    ENGINE_COMPONENT(BrowserItemLinker)
public:
    enum class ItemType : int { Directory = 0, File = 1, GoUp = 2 };

    std::string StoragePath;  // the folder or file; for the up entry, the folder shown
    std::string FileName;     // what the entry shows
    // The entry's kind (Type() names the component's class).
    ItemType EntryType = ItemType::Directory;
    engine::Ref<engine::GameObject> WatchVideoText;  // the "an ad is needed" badge
    engine::Ref<engine::UIText> fileName;
    engine::Ref<engine::UIText> icon;
    std::string fileIcon = "♫", directoryIcon = "▰", backIcon = "◀";
    engine::Color fileColor{0.44f, 0.88f, 1, 1};
    engine::Color directoryColor{1, 0.82f, 0.4f, 1};

    static void DeclareFields(engine::FieldList<BrowserItemLinker>& f);

    void Start() override;
    // What tapping the entry does: open the folder, go up, or import the file.
    void LoadFile();
    void ImportSong();

    // The notice while a rewarded ad loads (empty when none was asked for).
    const AdWaiting* Waiting() const { return popup.get(); }

private:
    void AskForAd();
    void OnAdQuestion(MessageBoxResult result);
    bool GoneAway();

    std::shared_ptr<AdWaiting> popup;
};
