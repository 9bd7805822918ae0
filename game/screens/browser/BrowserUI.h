#pragma once
// The music browser, a pop-up over the menu: the folders and MP3 files of the device's shared
// storage, never above its root, and a search of the whole storage for MP3 files that runs on a
// background worker behind a "Scanning..." notice. Tapping a file imports it (BrowserItemLinker).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "services/worker/BackgroundWorker.h"

class MessageBoxUI;

class BrowserUI : public engine::Component {
    ENGINE_COMPONENT(BrowserUI)
public:
    static constexpr const char* kSceneName = "MusicBrowser";
    static constexpr const char* kItemTemplate = "Prefabs/BrowserItem";
    static constexpr const char* kStorageRootSetting = "SharedStorageRoot";

    engine::Ref<engine::UIRect> ScrollViewContent;  // parent of the entries
    engine::Ref<engine::UIScrollList> scrollRect;
    engine::Ref<engine::UIButton> ScanButton;
    engine::Ref<engine::UIButton> CloseButton;
    engine::Ref<engine::UIText> FolderLabel;  // the folder shown, below the storage root
    engine::Prefab browserItem;               // loaded when the browser is made
    std::vector<engine::Ref<engine::GameObject>> currentDirectories;

    // The folder shown last (kept across openings, as the platform's own browsers do).
    static inline std::string currentDirectory;

    static void DeclareFields(engine::FieldList<BrowserUI>& f);
    // The open browser, or null.
    static BrowserUI* Instance() { return instance.Get(); }
    // The root of the shared storage the browser shows, with a trailing separator.
    static std::string StorageRoot();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Shows the folder `path` (nothing outside the storage root is shown: the root instead).
    void UpdateExplorer(const std::string& path);
    void UpdateExplorer() { UpdateExplorer(currentDirectory); }
    // Searches the whole storage for MP3 files and lists them all.
    void ScanForFiles();
    void SetCurrentDirectoriesState(bool show);
    void Close();

    bool Scanning() const { return scanning_; }
    bool Closing() const { return closing_; }
    // The entries of the list, in order, without those on their way out.
    std::vector<engine::GameObject*> Entries() const;

private:
    engine::Routine Open();
    engine::Routine Scan();
    engine::Routine PollWorker();
    engine::Routine CloseRoutine();
    void ClearEntries();
    engine::GameObject* AddEntry(const std::string& path, int type);
    void ShowFolderLabel(const std::string& path);
    void OnScanCompleted(const Backend::Threading::RunWorkerCompletedEventArgs& e);

    static inline engine::Ref<BrowserUI> instance;
    std::unique_ptr<Backend::Threading::BackgroundWorker> worker_;
    engine::Ref<MessageBoxUI> popup;
    bool scanning_ = false;
    bool closing_ = false;
    bool showingScan_ = false;  // the list holds a scan's results, not a folder
};
