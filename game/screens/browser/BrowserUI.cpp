/*
 * Runs the music browser from opening to unloading. Start launches Open, which settles the storage
 * permission and then calls UpdateExplorer to fill the list; row taps come back to UpdateExplorer
 * with a new path. A scan replaces the list instead: Scan starts a worker, PollWorker pumps it
 * each frame, and OnScanCompleted adds the rows. The flags scanning_, showingScan_ and closing_
 * decide what the back key and the scan button may do, and leaving goes through Close, which
 * brings the menu back.
 */
#include "screens/browser/BrowserUI.h"

#include "audio/AudioController.h"
#include "core/GameConfig.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "permissions/Permissions.h"
#include "screens/browser/BrowserItemLinker.h"
#include "screens/browser/MusicFolder.h"
#include "screens/menu/MenuUI.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "screens/messagebox/MessageBoxUI.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(BrowserUI)

using Backend::Threading::BackgroundWorker;
using Backend::Threading::DoWorkEventArgs;
using Backend::Threading::RunWorkerCompletedEventArgs;
using ItemType = BrowserItemLinker::ItemType;

namespace {
void PlaySound(const char* id) {
    if (SfxController* sfx = AudioController::CurrentSfx()) sfx->Play(id);
}
}  // namespace

void BrowserUI::DeclareFields(engine::FieldList<BrowserUI>& f) {
    f.Add("ScrollViewContent", &BrowserUI::ScrollViewContent)
        .Add("scrollRect", &BrowserUI::scrollRect)
        .Add("ScanButton", &BrowserUI::ScanButton)
        .Add("CloseButton", &BrowserUI::CloseButton)
        .Add("FolderLabel", &BrowserUI::FolderLabel);
}

// The same rule as GameConfig::ANDROID_EXTERNAL_STORAGE, read afresh: a changed setting counts from
// the next opening, without a restart.
std::string BrowserUI::StorageRoot() {
    std::string desktop = engine::Settings::GetString(kStorageRootSetting, "");
    if (desktop.empty()) desktop = GameConfig::DesktopMusicFolder();
    return GameConfig::SharedStorageRoot(engine::Platform::PersistentDataPath(), desktop);
}

void BrowserUI::Awake() {
    instance = engine::Ref<BrowserUI>(this);
    std::string error;
    browserItem = engine::Resources::LoadTemplate(kItemTemplate, &error);
    // The browser still opens without a template, but AddEntry then returns null and the list
    // stays empty.
    if (!browserItem) engine::log::Error("The music browser has no entry template: " + error);
    engine::Ref<BrowserUI> self(this);
    if (engine::UIButton* scan = ScanButton.Get())
        scan->onClick = [self] {
            // A second scan would replace the worker of the first, so the button is ignored until
            // the running one has finished.
            if (BrowserUI* b = self.Get(); b && !b->scanning_ && !b->closing_) b->ScanForFiles();
        };
    if (engine::UIButton* close = CloseButton.Get())
        close->onClick = [self] {
            if (BrowserUI* b = self.Get()) b->Close();
        };
}

void BrowserUI::Start() { StartCoroutine(Open()); }

// The back key: from a scan's results back to the folder shown before it, else out of the
// browser. Not while a box is up (the scan's, the permission's, an ad's): the box is answered first.
void BrowserUI::Update() {
    if (!engine::Input::BackPressed() || scanning_ || closing_) return;
    if (MessageBoxManager* manager = MessageBoxManager::Instance(); manager && manager->AnyShown()) return;
    // Scan leaves currentDirectory alone, so it still names the folder that was on screen before
    // the search.
    if (showingScan_)
        UpdateExplorer(currentDirectory);
    else
        Close();
}

void BrowserUI::OnDestroy() {
    // Cleared only if it still points here, so that a newer browser's registration is not wiped by
    // an older one going away.
    if (instance.Get() == this) instance = {};
    // A scan still running ends on its own and its result is dropped with the worker.
    worker_.reset();
}

// Hides the menu at once, so every way out must go through Close, whose routine shows it again.
// With the permission already held the root is listed directly; otherwise the listing waits for
// the box and then for the system's answer, and a refusal closes the browser.
engine::Routine BrowserUI::Open() {
    MenuUI::Hide();
    PlaySound("fx-interface-change");
    const std::string permission = sdk::permissions::kReadExternalStorage;
    if (sdk::permissions::HasPermission(permission)) {
        UpdateExplorer(StorageRoot());
        co_return;
    }
    MessageBoxManager* manager = MessageBoxManager::Instance();
    if (!manager) {
        Close();
        co_return;
    }
    engine::Ref<BrowserUI> self(this);
    manager->Open("Permission Needed",
                  "Ravlune needs to access to device's storage in order to load local songs.\n"
                  "Please grant permission to -storage",
                  MessageBoxType::OkButton, [self, permission](MessageBoxResult) {
                      sdk::permissions::RequestPermission(permission, [self](bool granted) {
                          BrowserUI* b = self.Get();
                          // The answer can come after the browser is gone, hence the Ref and this
                          // test.
                          if (!b) return;
                          if (granted)
                              b->UpdateExplorer(StorageRoot());
                          else
                              b->Close();
                      });
                  });
}

void BrowserUI::UpdateExplorer(const std::string& requested) {
    const std::string root = StorageRoot();
    // With root "/m/", a request for "/m/Rock/" becomes "/m/Rock" and one for "/x" becomes "/m".
    // This copy is taken before anything else changes, because `requested` may refer to
    // currentDirectory itself or to the StoragePath of a row that ClearEntries destroys.
    const std::string path = Ravlune::Browser::IsInsideRoot(requested, root)
                                 ? Ravlune::Browser::WithoutTrailingSlash(requested)
                                 : Ravlune::Browser::WithoutTrailingSlash(root);
    currentDirectory = path;
    showingScan_ = false;
    ClearEntries();
    // The up row carries the folder being shown, not its parent; the row works out the parent when
    // tapped and removes itself at the root.
    AddEntry(path, static_cast<int>(ItemType::GoUp));
    currentDirectories.clear();
    Ravlune::Browser::FolderListing listing = Ravlune::Browser::ListFolder(path, root);
    // An unreadable folder is not fatal: the up row is already in place, so the player can still
    // leave it.
    if (!listing.readable) engine::log::Warning("The folder " + path + " cannot be read");
    // Folder rows are also remembered in currentDirectories, which lets SetCurrentDirectoriesState
    // hide or show them without touching the files.
    for (const std::string& folder : listing.folders)
        if (engine::GameObject* entry = AddEntry(folder, static_cast<int>(ItemType::Directory)))
            currentDirectories.emplace_back(entry);
    for (const std::string& file : listing.files) AddEntry(file, static_cast<int>(ItemType::File));
    ShowFolderLabel(path);
    if (engine::UIScrollList* list = scrollRect.Get()) list->ScrollTo(0);
}

void BrowserUI::ShowFolderLabel(const std::string& path) {
    engine::UIText* label = FolderLabel.Get();
    if (!label) return;
    const std::string root = Ravlune::Browser::WithoutTrailingSlash(StorageRoot());
    // For root "/m" and path "/m/Rock/Live" this is "/Rock/Live", shown as "Music/Rock/Live"; at
    // the root it is empty and the label is just "Music".
    const std::string below = path.size() > root.size() ? path.substr(root.size()) : std::string();
    label->text = below.empty() ? "Music" : "Music" + below;
}

void BrowserUI::SetCurrentDirectoriesState(bool show) {
    for (auto& entry : currentDirectories)
        if (engine::GameObject* go = entry.Get()) go->SetActive(show);
}

void BrowserUI::ScanForFiles() { StartCoroutine(Scan()); }

engine::Routine BrowserUI::Scan() {
    // Set before the first wait, so the back key and the scan button are already blocked while the
    // notice is up and the worker does not exist yet.
    scanning_ = true;
    showingScan_ = true;
    ClearEntries();
    currentDirectories.clear();
    if (engine::UIText* label = FolderLabel.Get()) label->text = "All MP3 files";
    if (MessageBoxManager* manager = MessageBoxManager::Instance())
        popup = engine::Ref<MessageBoxUI>(
            manager->Open("Scanning...", "System is filtering files \nThis may take a while\n\n. . .",
                          MessageBoxType::Mask, nullptr));
    // The search starts only after this second, so the notice stays readable even when the search
    // itself is very quick.
    co_await engine::WaitForSeconds(1.0f);
    worker_ = std::make_unique<BackgroundWorker>();
    // Read here and captured by value, so the background job uses nothing that belongs to the
    // browser. The job passes the worker's cancel state on to FindMp3Files, which checks it
    // between folders.
    const std::string root = StorageRoot();
    worker_->AddDoWork([root](DoWorkEventArgs& e) {
        e.Result = Ravlune::Browser::FindMp3Files(root, [&e] { return e.IsCanceled(); });
    });
    engine::Ref<BrowserUI> self(this);
    worker_->AddRunWorkerCompleted([self](BackgroundWorker&, const RunWorkerCompletedEventArgs& e) {
        if (BrowserUI* b = self.Get()) b->OnScanCompleted(e);
    });
    worker_->RunWorkerAsync();
    StartCoroutine(PollWorker());
}

engine::Routine BrowserUI::PollWorker() {
    while (worker_ && worker_->IsBusy()) {
        co_await engine::WaitForEndOfFrame();
        // Tested again because OnDestroy may have dropped the worker during the wait.
        if (worker_) worker_->Update();
    }
}

void BrowserUI::OnScanCompleted(const RunWorkerCompletedEventArgs& e) {
    // The error is checked before the result is read. The pointer form of any_cast gives null for
    // a result of another type or none at all, so such a run adds no rows. Whatever the outcome,
    // the notice closes and scanning_ is cleared below, or the browser would stay locked.
    if (e.Error) {
        engine::log::Error("The search for MP3 files failed: " + e.ErrorMessage());
    } else if (const auto* found = std::any_cast<std::vector<std::string>>(&e.Result)) {
        // Only file rows are added, with no up row; the back key leads from the results to the
        // folder.
        for (const std::string& path : *found) AddEntry(path, static_cast<int>(ItemType::File));
        engine::log::Info("The search found " + std::to_string(found->size()) + " MP3 files");
    }
    if (MessageBoxUI* box = popup.Get()) box->Close(MessageBoxResult::Ok);
    popup = {};
    scanning_ = false;
    if (engine::UIScrollList* list = scrollRect.Get()) list->ScrollTo(0);
}

void BrowserUI::Close() {
    // closing_ is not reset, so a back press or a second tap during the closing animation cannot
    // start another CloseRoutine.
    if (closing_) return;
    closing_ = true;
    StartCoroutine(CloseRoutine());
}

engine::Routine BrowserUI::CloseRoutine() {
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->interactable = false;
    if (auto* animator = GetComponent<Animator>()) animator->SetTrigger("Close");
    PlaySound("fx-interface-change");
    // Gives the closing animation half a second before the scene and its objects are unloaded.
    co_await engine::WaitForSeconds(0.5f);
    MenuUI::Show();
    engine::SceneManager::UnloadSceneAsync(kSceneName);
}

void BrowserUI::ClearEntries() {
    engine::UIRect* content = ScrollViewContent.Get();
    if (!content) return;
    // Walking up by index relies on Destroy leaving children attached for the moment. If they left
    // at once, removing child 0 would move child 1 into its place and the loop would skip it.
    for (int i = 0; i < content->transform().childCount(); ++i)
        if (engine::Transform* t = content->transform().GetChild(i)) engine::World::Destroy(t->gameObject());
}

engine::GameObject* BrowserUI::AddEntry(const std::string& path, int type) {
    engine::UIRect* content = ScrollViewContent.Get();
    if (!content || !browserItem) return nullptr;
    engine::GameObject* entry =
        engine::World::Instantiate(browserItem, std::nullopt, std::nullopt, &content->transform());
    if (!entry) return nullptr;
    // Filled in straight after Instantiate because the row's Start reads both values.
    if (auto* item = entry->GetComponent<BrowserItemLinker>()) {
        item->StoragePath = path;
        item->EntryType = static_cast<ItemType>(type);
    }
    return entry;
}

// Rows just cleared can still be children of the content, so those marked for destruction are
// filtered out.
std::vector<engine::GameObject*> BrowserUI::Entries() const {
    std::vector<engine::GameObject*> out;
    engine::UIRect* content = ScrollViewContent.Get();
    if (!content) return out;
    for (int i = 0; i < content->transform().childCount(); ++i)
        if (engine::Transform* t = content->transform().GetChild(i);
            t && !t->gameObject()->IsBeingDestroyed())
            out.push_back(t->gameObject());
    return out;
}
