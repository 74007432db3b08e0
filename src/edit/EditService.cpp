/*
 * Holds the open project and keeps its displayed scene, undo history, selection, backups and
 * recent lists in step while the user edits, loads and saves. Model changes such as loading or
 * renaming run in a scope from openSection, which also raises the count that the automatic backup
 * compares to see whether there is something new to write. setCurrentScene moves the current scene
 * and the undo history together, so code that replaces or deletes scenes has to call it afterwards
 * or before. Opening and creating a project go through clearProject, and the ordinary, backup and
 * resume saves through writeProject. A run marker, begun in the constructor and ended only on an
 * orderly exit, lets the next start offer a backup.
 */
#include "edit/EditService.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <mutex>
#include <thread>
#include <utility>

#include "core/ClipboardImage.h"
#include "core/EventCommandPost.h"
#include "core/EventService.h"
#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/StopRequest.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "core/UserText.h"
#include "edit/EditDialogs.h"
#include "edit/EditGesture.h"
#include "edit/Host.h"
#include "edit/KeyHoldRouter.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/ObjectClipboard.h"
#include "edit/PreviewYield.h"
#include "edit/ProjectConvert.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "media/image/ImageBuffer.h"
#include "platform/os/FileSystem.h"
#include "platform/os/SystemInfo.h"

namespace Edit {
namespace {

constexpr const wchar_t* kExceptionNote = L"\n\nプロジェクトをバックアップしてアプリケーションを終了します";

// The host may have no router, so callers test the result before using it.
KeyHoldRouter* installedRouter() { return host().keyHoldRouter(); }

std::wstring expanded(const std::wstring& path) {
    std::wstring copy = path;
    System::FileName::expandVariable(copy);
    return copy;
}

bool equalIgnoringCase(const std::wstring& a, const std::wstring& b) {
    // The sizes are compared first because std::equal gets no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

// Whether the file lies in the backup folder (which the automatic backup prunes).
bool isInBackupFolder(const std::wstring& file) {
    // Whole directories are compared, not prefixes, so a file in a subfolder does not count as
    // lying in the backup folder. An empty expanded folder matches nothing.
    const std::wstring folder = System::FileName::getExpandedPath(BackupHistory::kFolder);
    const std::wstring directory = System::FileName::getDirectory(file) + System::kPathSeparator;
    return !folder.empty() && equalIgnoringCase(System::FileName::getExpandedPath(directory.c_str()), folder);
}

bool hasFileName(const std::wstring& path) {
    // A path that ends in a separator has no file name. With the separator in the middle of three
    // characters, 1 + 1 < 3 holds; at the end of two characters, 1 + 1 < 2 does not. A path
    // without a separator is a file name unless it is empty.
    const size_t separator = path.find_last_of(System::kPathSeparator);
    return separator == std::wstring::npos ? !path.empty() : separator + 1 < path.size();
}

void showError(const std::wstring& text) { EditService::dialogs().showError(text); }

// An error text shown later on the UI thread, the way the installed dialogs post it.
void postError(const std::wstring& text) { EditService::dialogs().postError(text); }

}  // namespace

EditService::EditService() : events_(Event::EventService::get()), undo_(Undo::UndoService::get()) {
    runMarker_.begin();
    // The parameters keep pointers into settings_, so a loaded value lands directly in the field
    // the rest of the service reads. The fields' present values are handed over too, before the
    // file is read.
    const std::pair<const char*, int32_t*> keys[] = {
        {"EditResume", &settings_.editResume},
        {"AutoBackup", &settings_.autoBackup},
        {"AutoBackupInterval", &settings_.autoBackupInterval},
        {"AutoBackupFileMax", &settings_.autoBackupFileMax},
        {"HistoryFileMax", &settings_.historyFileMax},
        {"LayerObjectMoveSnap", &settings_.layerObjectMoveSnap},
        {"AnchorObjectMoveSnap", &settings_.anchorObjectMoveSnap},
        {"SingleClickFocusLayerObject", &settings_.singleClickFocusLayerObject},
        {"SingleClickFocusAnchorObject", &settings_.singleClickFocusAnchorObject},
        {"ClickLayerObjectSelectGroup", &settings_.clickLayerObjectSelectGroup},
        {"ClickAnchorObjectSelectGroup", &settings_.clickAnchorObjectSelectGroup},
        {"DisplayObjectMovePoint", &settings_.displayObjectMovePoint},
        {"DisplayObjectCenterAnchor", &settings_.displayObjectCenterAnchor},
        {"MouseHoverHideOtherAnchor", &settings_.mouseHoverHideOtherAnchor},
        {"AddSectionSplitByCursorFrame", &settings_.addSectionSplitByCursorFrame},
        {"FixedMovieTimeRange", &settings_.fixedMovieTimeRange},
    };
    for (const auto& [key, target] : keys)
        parameters_.push_back(std::make_unique<System::Config::Int>(group_, key, target, *target));
    System::IniFile* settings = Setting::SettingService::mainSettings();
    if (settings) group_.load(*settings);
    binding_ = std::make_unique<System::Config::ParameterBinding>(group_, settings);

    queries_.setProject(&project_);
    queriesScope_.emplace(Effect::setModelQueries, &queries_);
    anchorCommandsScope_.emplace(Effect::AnchorCommands::setCurrent, &anchorCommands_);

    // The lists are read at their full capacity here. onStartup sets the user's limits and trims
    // them later, once crash recovery has looked through the backups.
    projectHistory_.setMaximum(FileHistory::kMaxItems);
    backupHistory_.setMaximum(FileHistory::kMaxItems);
    projectHistory_.load();
    backupHistory_.load();
    backupHistory_.setSaveProject([this](const std::wstring& path) { saveBackup(path); });
    // A scope opened since the last backup or load counts as a change even if it altered nothing,
    // because only the counts are compared.
    backupHistory_.setHasChanges([this] { return scopeCount_ != backedUpCount_; });
    // Another copy's newest backup stays, whatever this run prunes: it may be
    // all that is left of that copy's work should it not end cleanly.
    backupHistory_.setKept([this](const std::wstring& path) { return runMarker_.namedByAnotherRun(path); });

    if (events_) {
        events_->startupListeners.add([this] { onStartup(); });
        events_->exitListeners.add([this] { onExit(); });
    }
    // Undo opens its sections through this service, so undoing raises scopeCount_ like an edit and
    // the next automatic backup picks it up.
    if (undo_) undo_->setSectionOpener([this] { return openSection(); });
    {
        // setCurrentScene creates scene 0 if needed, which gives currentScene_ a value before the
        // methods that dereference it without a test can be called.
        auto scope = openSection();
        setCurrentScene(0);
    }
    // The scope above was only set-up; taking over its count leaves the automatic backup nothing
    // to write until another scope opens.
    backedUpCount_ = scopeCount_;
}

EditService::~EditService() {
    queriesScope_.reset();
    anchorCommandsScope_.reset();
    // The undo service is not owned here and holds a callback capturing this object and a pointer
    // to a history inside the current scene. Both are taken back before the project goes.
    if (undo_) {
        undo_->setSectionOpener(nullptr);
        undo_->setHistory(nullptr);
    }
    projectHistory_.save();
    backupHistory_.save();
    backupHistory_.stopTimer();
    endRun();
}

EditDialogs& EditService::dialogs() {
    if (EditDialogs* dialogs = host().dialogs()) return *dialogs;
    static HeadlessDialogs headless;
    return headless;
}

bool EditService::isKeyDown(uint32_t virtualKey) {
    const KeyHoldRouter* router = installedRouter();
    return router && router->isKeyDown(virtualKey);
}

std::unique_ptr<UpdateSection> EditService::openSection() {
    // Counted before the lock is waited for, and whether or not a change follows.
    ++scopeCount_;
    // While the section waits for the lock (playback is stopped first, in the
    // section's making), a preview frame that holds it in a script's run gives
    // the project up instead of keeping the gesture waiting.
    const PreviewYield::Wanted wanted;
    return std::make_unique<UpdateSection>(lock_, currentScene_, events_);
}

void EditService::announce(Refresh kinds) {
    // The notice is built without lock_ and not through openSection, so scopeCount_ stays as it
    // is: the listeners hear of the kinds when the notice closes, but the automatic backup sees no
    // new change.
    UpdateSection notice(currentScene_, events_);
    raise(notice, kinds);
    if (any(kinds, Refresh::Scene)) notice.sceneId = project_.displayScene;
}

// ---- current scene

void EditService::setCurrentScene(int32_t id) {
    // An id the project lacks gets a new scene rather than null. The undo history lives inside the
    // scene, so it has to be switched in the same call, or undo would go on working on the scene
    // that was left.
    project_.displayScene = id;
    currentScene_ = project_.getOrCreateScene(id);
    if (undo_) undo_->setHistory(&currentScene_->undoHistory);
}

void EditService::logCurrentScene(const char* scope, const char* what) const {
    System::Log::info(scope, "%s [%s](%d)", what, System::wideToUtf8(currentScene_->name).c_str(), currentScene_->id);
}

void EditService::updateScene(int32_t id) {
    const auto scope = openSceneSection(id);
    setCurrentScene(id);
    logCurrentScene("Edit::EditService::updateScene", "set current scnene");
}

std::wstring EditService::getSceneName(int32_t id) const {
    const auto scene = project_.getScene(id);
    return scene ? scene->name : std::wstring();
}

std::wstring EditService::getLayerName(int32_t index) const {
    // An index outside the scene, a slot without a layer and an empty name all fall through to the
    // translated default, which counts from one: index 0 becomes the word for layer followed by 1.
    if (index >= 0 && index < currentScene_->layerCount())
        if (const auto& layer = currentScene_->getLayer(index).layer; layer && !layer->name.empty()) return layer->name;
    return Translate::translated(Translate::TranslateService::Table::Name, L"Layer") + std::to_wstring(index + 1);
}

std::unique_ptr<UpdateSection> EditService::openSceneSection(int32_t shownId) {
    // shownId is the scene shown once the scope closes, which need not be current yet: updateScene
    // and createScene pass the new id and switch inside the scope.
    std::unique_ptr<UpdateSection> scope = openSection();
    raise(*scope, Refresh::Scene);
    scope->sceneId = shownId;
    return scope;
}

// Scene 0 does not count as another scene whatever otherId is. Scene 2 against 3 gives true, and 2
// against 2 gives false.
bool EditService::isOtherScene(const Scene& scene, int32_t otherId) { return scene.id != 0 && scene.id != otherId; }

// ---- scenes

void EditService::renameScene(int32_t id) {
    const auto scene = project_.getScene(id);
    if (!scene) return;
    // The dialog edits a copy and runs before the scope opens, so Cancel changes nothing and the
    // project lock is not held while the user types.
    std::wstring name = scene->name;
    if (!dialogs().inputName(L"シーン名を変更", name)) return;
    const auto scope = openSceneSection(project_.displayScene);
    if (scene->name != name) markModified();
    scene->name = name;
    System::Log::info("Edit::EditService::renameScene", "update scnene name [%s](%d)",
                      System::wideToUtf8(scene->name).c_str(), scene->id);
}

void EditService::settingScene(int32_t id) {
    const auto scene = project_.getScene(id);
    if (!scene) return;
    const SceneValues before{scene->name,      scene->videoWidth, scene->videoHeight,
                             scene->videoRate, scene->videoScale, scene->audioRate};
    SceneValues values = before;
    if (!dialogs().sceneDialog(L"シーンの設定", true, values)) return;
    const auto scope = openSceneSection(project_.displayScene);
    // Compares all six values with those shown at first. Accepting the dialog unchanged still
    // opens a scope and writes the same values back, but does not mark the project modified.
    if (values != before) markModified();
    scene->name = values.name;
    scene->videoWidth = values.width;
    scene->videoHeight = values.height;
    scene->videoRate = values.rate;
    scene->videoScale = values.scale;
    scene->audioRate = values.audioRate;
    System::Log::info("Edit::EditService::settingScene", "update scnene setting [%s](%d)",
                      System::wideToUtf8(scene->name).c_str(), scene->id);
}

bool EditService::newScene() {
    // The new scene is proposed with the current scene's size, rates and scale. The id asked for
    // here only serves the proposed name; createScene asks again for the one it uses.
    const Scene& current = *currentScene_;
    return createScene(Scene::getDefaultName(project_.getNewSceneId()), current.videoWidth, current.videoHeight,
                       current.videoRate, current.videoScale, current.audioRate);
}

bool EditService::createScene(const std::wstring& name, int32_t width, int32_t height, int32_t rate, int32_t scale,
                              int32_t audioRate) {
    SceneValues values{name, width, height, rate, scale, audioRate};
    if (!dialogs().sceneDialog(L"シーンを作成", true, values)) return false;
    // Asked for once the dialog is accepted, so a cancelled dialog leaves the project without a
    // new scene.
    const int32_t id = project_.getNewSceneId();
    const auto scope = openSceneSection(id);
    // Switching to the unused id is what creates the scene; the accepted values are then written
    // through currentScene_.
    setCurrentScene(id);
    logCurrentScene("Edit::EditService::createScene", "set current scnene (create)");
    Scene& scene = *currentScene_;
    scene.name = values.name;
    scene.videoWidth = values.width;
    scene.videoHeight = values.height;
    scene.videoRate = values.rate;
    scene.videoScale = values.scale;
    scene.audioRate = values.audioRate;
    markModified();
    return true;
}

void EditService::deleteScene(int32_t id) {
    const auto doomed = project_.getScene(id);
    // Scene 0 cannot be deleted: it is the scene the service falls back to when the displayed one
    // goes.
    if (id == 0 || !doomed) return;
    // The question is about the scene that goes: an empty one goes without it.
    if (doomed->length > 0 &&
        !askOkCancel(id == project_.displayScene ? L"現在のシーンを削除しますか？" : L"シーンを削除しますか？"))
        return;
    System::Log::info("Edit::EditService::deleteScene", "delete scnene (%d)", id);
    const bool current = id == project_.displayScene;
    const auto scope = openSceneSection(current ? 0 : project_.displayScene);
    // The switch to scene 0 comes before the deletion, so neither currentScene_ nor the undo
    // history is left with the scene being removed.
    if (current) {
        setCurrentScene(0);
        logCurrentScene("Edit::EditService::updateScene", "set current scnene");
    }
    project_.deleteScene(id);
    markModified();
}

void EditService::setSceneOrder(Scene& scene, int32_t order) {
    // An unchanged order returns before a scope is opened, so it neither marks the project
    // modified nor gives the automatic backup a reason to run.
    if (scene.displayOrder == order) return;
    const auto scope = openSection();
    scene.displayOrder = order;
    markModified();
}

bool EditService::importSceneFromKto(const std::wstring& path) {
    auto scope = openSection();
    // A refused import closes the scope without the scene refresh. After a successful one the
    // display scene is read again and made current, which also binds the undo history to it.
    if (!ProjectConvert::importSceneFromKto(project_, path)) return false;
    raise(*scope, Refresh::Scene);
    scope->sceneId = project_.displayScene;
    setCurrentScene(project_.displayScene);
    markModified();
    return true;
}

// ---- project

bool EditService::askOkCancel(const wchar_t* text) {
    return dialogs().askOkCancel(Translate::translated(Translate::TranslateService::Table::Message, text));
}

void EditService::markModified() {
    if (undo_) undo_->setModified();
}

bool EditService::confirmDiscard() {
    // Without an undo service no modified mark exists, so the project is given up without a
    // question.
    if (!undo_ || !undo_->isModified()) return true;
    return askOkCancel(L"現在の編集データは破棄されますがよろしいですか？");
}

void EditService::clearProject() {
    // The project's renders end first: a script in a loop would keep the
    // read section, and the project, for ever.
    System::StopRequest::Hold scripts;
    auto scope = openSection();
    if (undo_) {
        undo_->setHistory(nullptr);  // the scenes and their histories go
        undo_->setUnmodified();
    }
    if (objectClipboard) objectClipboard->dropCopies();
    recovered_ = false;
    project_.clear();
    host().projectCleared();
    (void)mediaNotices_.scan(project_);
    raise(*scope, Refresh::Scene);
    scope->sceneId = 0;
    // Until this call currentScene_ still refers to a scene of the old project and undo has no
    // history. Both are bound to scene 0 of the emptied project here.
    setCurrentScene(0);
    logCurrentScene("Edit::EditService::updateScene", "set current scnene");
}

bool EditService::createProject() {
    // Nothing is cleared until both this question and the scene dialog are accepted, so Cancel in
    // either leaves the open project as it was.
    if (!confirmDiscard()) return false;
    SceneValues values{{}, 1920, 1080, 30, 1, 44100};
    if (!dialogs().sceneDialog(L"プロジェクトを作成", false, values)) return false;
    clearProject();
    System::Log::info("Edit::EditService::createProject", "create project file");
    const auto scope = openSceneSection(0);
    setCurrentScene(0);
    logCurrentScene("Edit::EditService::updateScene", "set current scnene");
    // The new project is not marked modified: clearProject took the mark away and writing the
    // chosen format does not set it, so closing the project untouched asks nothing.
    Scene& root = *currentScene_;
    root.videoWidth = values.width;
    root.videoHeight = values.height;
    root.videoRate = values.rate;
    root.videoScale = values.scale;
    root.audioRate = values.audioRate;
    updateBackupTimer();
    return true;
}

bool EditService::loadProject(const std::wstring& path, bool ask, bool adoptPath) {
    const std::wstring file = expanded(path);
    // A missing file is refused before the project is cleared, so the open work survives. A file
    // that exists but fails to load is noticed only after the clearing, and leaves an empty
    // project.
    if (!System::File::exists(file)) {
        showError(L"指定のファイルが存在しません");
        return false;
    }
    if (ask && !confirmDiscard()) return false;
    clearProject();
    System::Log::info("Edit::EditService::loadProject", L"load project file : %ls", path.c_str());
    // A backup holds someone's project: it keeps the path it records, and
    // saving must never write into the backup folder, whose rotation deletes.
    const bool fromBackup = isInBackupFolder(file);
    if (fromBackup) adoptPath = false;
    dialogs().setFooterText(L"Loading...");

    bool read = true;
    {
        auto scope = openSection();
        try {
            project_.loadProjectFile(file);
        } catch (const std::exception&) {
            // The exception logged its text when it was made.
            if (undo_) undo_->setHistory(nullptr);
            // Drops whatever the failed load had already put into the project. The history pointer
            // was taken away first because it points into a scene; setCurrentScene below gives the
            // empty project a scene and undo a history again.
            project_.clear();
            postError(L"プロジェクトの読み込みに失敗しました");
            read = false;
        }
        // A file that could not be read lends the project neither its path
        // nor a place in the recent list: a later save must not overwrite it
        // with the empty project.
        if (read && adoptPath) {
            const std::wstring& stored = project_.path;
            // Item paths are adjusted only when the project records a file name that differs from
            // the place it was opened from, as after the file was moved. The project then counts
            // as modified only if the adjustment reports a change.
            if (hasFileName(stored) && !equalIgnoringCase(stored, file) && project_.updateEffectItemFilePath(file))
                markModified();  // the file still names the old places
            project_.path = file;
        }
        raise(*scope, Refresh::Scene);
        scope->sceneId = project_.displayScene;
        setCurrentScene(project_.displayScene);
        logCurrentScene("Edit::EditService::updateScene", "set current scnene");
        dialogs().setFooterText(L"");
        // When the path was not adopted, as with a backup or the resume file, this lists the path
        // the project records, not the file that was read.
        if (read) projectHistory_.addItem(project_.path);
    }
    // Clearing and loading opened scopes of their own; without this line the automatic backup
    // would take the load for an edit.
    backedUpCount_ = scopeCount_;  // the file holds what the model holds
    // Recovered work exists only in the backup folder, so it is marked modified to make closing
    // ask, and recovered_ sends an overwrite through saveProjectAs.
    if (read && fromBackup) {
        recovered_ = true;
        markModified();
    }
    for (const std::wstring& notice : mediaNotices_.scan(project_)) postError(notice);
    return read;
}

bool EditService::saveProject(const std::wstring& path, bool quiet) { return writeProject(path, quiet, false); }

bool EditService::writeProject(const std::wstring& path, bool quiet, bool showAtOnce) {
    // Saves without opening an edit scope. quiet is for backups: it leaves the footer, the recent
    // list and the modified mark alone. showAtOnce is for callers near the program's end, where a
    // posted text might not be shown. A failure is reported to the user even when quiet is set.
    System::Log::info("Edit::EditService::saveProject", L"save project file : %ls", path.c_str());
    const auto started = std::chrono::steady_clock::now();
    bool written = true;
    try {
        // The footer is drawn while the save lists what it writes.
        project_.saveProjectFile(path, Project::SaveThreads::several, [&] {
            if (!quiet) dialogs().setFooterText(L"Saving...");
        });
        // A backup is not the user's save: the work is still unsaved.
        if (!quiet && undo_) undo_->setUnmodified();
    } catch (const std::exception& e) {
        System::Log::error("Edit::EditService::saveProject", "%s", e.what());
        // Under the headline the file and why it was refused; the call that
        // failed and its code are in the log.
        const std::wstring text =
            std::wstring(Translate::translated(Translate::TranslateService::Table::Message,
                                               L"プロジェクトの保存に失敗しました")) +
            L"\n\n" + System::utf8ToWide(System::userText(e.what()));
        if (showAtOnce)
            showError(text);
        else
            postError(text);
        written = false;
    }
    if (!quiet) {
        dialogs().setFooterText(L"");
        if (written) projectHistory_.addItem(project_.path);
    }
    // How long the save took, to the millisecond the log's own stamps lack.
    if (written)
        System::Log::info("Edit::EditService::saveProject", L"project saved in %.1f ms : %ls",
                          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count(),
                          path.c_str());
    return written;
}

bool EditService::saveBackup(const std::wstring& path) {
    // Read before the save, so a scope opened meanwhile still counts as not backed up. If the
    // count is 7 here and 8 afterwards, 7 is stored and the next check finds a change.
    const uint64_t count = scopeCount_;
    if (!saveProject(path, true)) return false;
    backedUpCount_ = count;
    // Noted only after a successful write, so the run marker is not pointed at a backup that
    // failed.
    runMarker_.noteBackup(path);
    return true;
}

bool EditService::saveProjectAs() {
    std::wstring chosen = project_.path;
    if (!dialogs().saveFileDialog(chosen, kProjectFilter)) return false;
    // Choosing the present path again needs no path change, unless that path lies in the backup
    // folder; it then goes on to the refusal below.
    if (chosen == project_.path && !isInBackupFolder(expanded(chosen))) {
        if (!saveProject(chosen, false)) return false;
        recovered_ = false;
        return true;
    }
    const std::wstring previous = project_.path;
    const auto setPath = [this](const std::wstring& path) {
        const auto scope = openSceneSection(project_.displayScene);
        project_.path = path;
    };
    const std::wstring target = expanded(chosen);
    if (isInBackupFolder(target)) {
        showError(L"バックアップフォルダにはプロジェクトを保存できません");
        return false;
    }
    // The path is set before the save because writeProject puts project_.path into the recent
    // list. If the save fails, the path is put back the same way, in a scope that tells the
    // scene's listeners.
    setPath(target);
    if (saveProject(target, false)) {
        // The recovered work now has a file outside the backup folder, so the next overwrite can
        // go straight to it.
        recovered_ = false;
        return true;
    }
    // Nothing was written there: the project stays with the file it came from.
    setPath(previous);
    return false;
}

bool EditService::saveProjectOverwrite() {
    // Recovered work goes where the user says, starting from the path its backup records.
    if (!recovered_ && hasFileName(project_.path)) return saveProject(project_.path, false);
    return saveProjectAs();
}

// ---- selection

bool EditService::addSelectObject(const std::shared_ptr<Object>& object, bool notify) {
    Scene::Selection& selection = currentScene_->selection;
    // An object already selected returns false without telling the listeners, and
    // clickSelectObject then starts no key hold for it.
    if (selection.contains(object.get())) return false;
    selection.add(object, *currentScene_);  // a locked layer adds nothing
    if (notify && events_) events_->selectionListeners.call();
    return true;
}

void EditService::clearSelectObject(bool notify) {
    Scene::Selection& selection = currentScene_->selection;
    if (selection.objects.empty()) return;
    selection.clear();
    if (notify && events_) events_->selectionListeners.call();
}

void EditService::clickSelectObject(Window::WindowControl* control, const std::shared_ptr<Object>& object,
                                    bool withGroup) {
    if (withGroup) {
        if (!currentScene_->selection.addGroup(object, *currentScene_)) return;
        if (events_) events_->selectionListeners.call();
    } else if (!addSelectObject(object, true)) {
        return;
    }
    // A hold that is already running keeps its control and key; only a click made without one ties
    // the control key to this control.
    if (KeyHoldRouter* router = installedRouter(); router && !router->hasKeyHoldTarget())
        router->setKeyHoldTarget(control, KeyHoldRouter::kControlKey);
}

void EditService::clickClearSelection(Window::WindowControl* control) {
    if (currentScene_->selection.objects.empty()) return;
    // Decides whether the click keeps the selection. Control pressed without a hold starts a
    // control hold and keeps it, as does a control hold already running. With a focus target, a
    // focus hold is started or continued and keeps it too. Other cases, such as a hold of some
    // other key or no router, reach the clearing below.
    if (KeyHoldRouter* router = installedRouter()) {
        const bool held = router->hasKeyHoldTarget();
        if (router->isKeyDown(KeyHoldRouter::kControlKey) && !held) {
            router->setKeyHoldTarget(control, KeyHoldRouter::kControlKey);
            return;
        }
        if (held && router->keyHoldCode() == KeyHoldRouter::kControlKey) return;
        if (router->hasFocusTarget()) {
            if (!held) router->setKeyHoldTarget(control, KeyHoldRouter::kFocusHold);
            if (!held || router->keyHoldCode() == KeyHoldRouter::kFocusHold) return;
        }
    }
    clearSelectObject(true);
}

void EditService::setFocusObject(const std::shared_ptr<Object>& object) {
    // Setting the same object again opens no scope, so playback, listeners and the backup count
    // are left alone. A null object is accepted and leaves the scene without a focus.
    if (!currentScene_ || currentScene_->focusObject == object) return;
    const std::unique_ptr<UpdateSection> scope = openSection();
    scope->scene->focusObject = object;
    raise(*scope, Refresh::Focus);
}

// ---- cursor

void EditService::setCursorFrame(int32_t frame) {
    // The cursor may stand on the length itself: a length of 100 allows 0 to 100. A negative
    // length is raised to 0 first, since std::clamp needs an upper bound that is not below the
    // lower one.
    currentScene_->cursorFrame = std::clamp(frame, 0, std::max(currentScene_->length, 0));
    if (events_) events_->cursorFrameListeners.call(currentScene_->cursorFrame);
}

// Setting the cursor to its own frame fits it to a changed length and calls the listeners: a
// cursor at 80 in a scene cut to 50 moves to 50.
void EditService::updateCursorFrame() { setCursorFrame(currentScene_->cursorFrame); }

void EditService::setFrameRange(int32_t start, int32_t end) {
    Scene& scene = *currentScene_;
    // Two negative ends remove the range. One negative end keeps the old one if it still fits,
    // else takes the scene's edge: with a range of 10 to 20, a call with -1 and 15 gives 10 to 15,
    // while -1 and 5 gives 0 to 5.
    if (start < 0 && end < 0) {
        start = end = -1;
    } else if (start < 0) {
        start = scene.selectedStart >= 0 && scene.selectedStart <= end ? scene.selectedStart : 0;
    } else if (end < 0) {
        end = scene.selectedEnd >= 0 && scene.selectedEnd >= start ? scene.selectedEnd : std::max(scene.length, 0);
    }
    // Needed for ends given in reverse and for a start beyond the scene: 120 and -1 in a scene of
    // length 100 without a range becomes 100 to 120.
    if (start > end) std::swap(start, end);
    if (start == scene.selectedStart && end == scene.selectedEnd) return;
    scene.selectedStart = start;
    scene.selectedEnd = end;
    System::Log::verbose("Edit::EditService", "frame range %d to %d", start, end);
    if (events_) events_->frameRangeListeners.call(start, end);
}

// ---- start-up and shutdown

std::wstring EditService::processCommandLine(const std::vector<std::wstring>& arguments) {
    std::wstring result;
    // The first argument is skipped as the program's own name. If several arguments carry the
    // project extension, the last one wins, and it is returned unexpanded because loadProject
    // expands it itself.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        // Options begin with '-'. A leading '/' starts an absolute path here,
        // so it cannot mark an option as well.
        if (argument.empty() || argument[0] == L'-') continue;
        const std::wstring copy = expanded(argument);
        if (System::FileName::getExtension(copy.c_str()) == kProjectExtension) result = argument;
    }
    return result;
}

std::wstring EditService::processCommandLine() const {
    std::vector<std::string> arguments;
    if (!Platform::os::commandLineArguments(arguments))
        throw System::lastErrorException("CommandLineToArgvW", "Edit::EditService::processCommandLine");
    std::vector<std::wstring> wide;
    for (const auto& argument : arguments) wide.push_back(System::utf8ToWide(argument));
    return processCommandLine(wide);
}

void EditService::onStartup() {
    // Recovery is tried first, then the command line, then the resume file. Declining the
    // recovery, or having none to offer, lets the next source have its turn.
    if (runMarker_.lastRunCrashed() && offerCrashRecovery()) {
        // The recovered work is open; neither the command line's project nor the resume file replaces it.
    } else if (const std::wstring path = processCommandLine(); !path.empty()) {
        // No question is asked, as nothing has been edited yet. The command line's file lends the
        // project its path; the resume file below does not, so resumed work keeps the path it
        // records.
        loadProject(path, false, true);
    } else if (settings_.editResume != 0) {
        if (const std::wstring resume = expanded(kResumeFile); System::File::exists(resume))
            loadProject(resume, false, false);
    } else {
        announce(Refresh::Scene);
    }
    // The limits are applied after the recovery, so a small maximum cannot trim a backup away
    // before it has been offered.
    projectHistory_.setMaximum(settings_.historyFileMax);
    projectHistory_.trim();
    backupHistory_.setMaximum(settings_.autoBackupFileMax);
    backupHistory_.trim();
    updateBackupTimer();
}

bool EditService::offerCrashRecovery() {
    // Each run's own newest backup: another copy on the same data folder may
    // have written later ones. A record that names none of its backups (an
    // older version's) is offered the newest of the folder.
    const std::vector<std::wstring> backups = backupHistory_.getItemList();
    struct Offer {
        std::wstring backup;
        size_t order;  // place in the backup list, newest first
        std::vector<const RunMarker::CrashedRun*> runs;
    };
    std::vector<Offer> offers;
    for (const RunMarker::CrashedRun& run : runMarker_.crashedRuns()) {
        const std::wstring backup = run.namesBackup ? run.backup : backups.empty() ? std::wstring() : backups.front();
        // Only a backup still in the list can be offered. A run whose backup has gone from it is
        // forgotten at once, so later starts do not look for it again.
        const auto listed = std::find(backups.begin(), backups.end(), backup);
        if (backup.empty() || listed == backups.end()) {
            runMarker_.forget(run);  // nothing of its work is left to offer
            continue;
        }
        // Runs that point to the same backup share one offer, so the user is asked once: two runs
        // naming one file give a single offer holding both.
        auto offer = std::find_if(offers.begin(), offers.end(), [&](const Offer& o) { return o.backup == backup; });
        if (offer == offers.end())
            offer = offers.insert(offers.end(), {backup, static_cast<size_t>(listed - backups.begin()), {}});
        offer->runs.push_back(&run);
    }
    // order is the place in a list that begins with the newest, so ascending order asks about the
    // newest backup first.
    std::sort(offers.begin(), offers.end(), [](const Offer& a, const Offer& b) { return a.order < b.order; });
    for (const Offer& offer : offers) {
        const bool opened = offerBackup(offer.backup);
        // Asked, or nothing to ask: the run is told no more.
        for (const RunMarker::CrashedRun* run : offer.runs) runMarker_.forget(*run);
        // The first backup opened ends the questions. The runs of the offers after it have not
        // been forgotten here, so their records are left for a later start.
        if (opened) return true;
    }
    return false;
}

bool EditService::offerBackup(const std::wstring& backup) {
    std::wstring recorded;
    {
        System::IniFile ini;
        // A backup that cannot be read is not offered, and the caller forgets its runs as if they
        // had been asked about.
        if (!ini.loadFile(backup)) return false;
        recorded = ini.getSection("project").findValue("file").toString({});
        System::FileName::expandVariable(recorded);
    }
    int64_t backupTime = 0;
    int64_t projectTime = 0;
    if (Platform::failed(Platform::os::lastWriteTime(System::wideToUtf8(backup), backupTime))) return false;
    // The backup is offered only if it is newer than the project file it records. With equal times
    // the project counts as holding the work; a project that was never saved, or whose time cannot
    // be read, does not stop the offer.
    if (hasFileName(recorded) &&
        Platform::succeeded(Platform::os::lastWriteTime(System::wideToUtf8(recorded), projectTime)) &&
        projectTime >= backupTime)
        return false;  // the project file holds the later work
    System::Log::info("Edit::EditService::offerCrashRecovery", L"backup newer than the project : %ls",
                      backup.c_str());
    const auto text = [](const wchar_t* built) {
        return std::wstring(Translate::translated(Translate::TranslateService::Table::Message, built));
    };
    const std::wstring question =
        text(L"前回はアプリケーションが正常に終了しませんでした。\nプロジェクトのバックアップがあります。") + L"\n\n" +
        text(L"プロジェクト") + L" : " + (hasFileName(recorded) ? recorded : text(L"(未保存)")) + L"\n" +
        text(L"バックアップ") + L" : " + BackupHistory::timeText(backup) + L"\n\n" +
        text(L"バックアップを開きますか？");
    if (!dialogs().askOkCancel(question)) return false;
    // The path is not adopted, so the project keeps the one its backup records. loadProject sees
    // that the file lies in the backup folder and marks the work as recovered.
    return loadProject(backup, false, false);
}

void EditService::updateBackupTimer() {
    // The settings are read afresh on each call, so both start-up and the creation of a project
    // restart the timer's set-up with the values of the moment.
    backupHistory_.updateTimer(settings_.autoBackup != 0, settings_.autoBackupInterval, settings_.autoBackupFileMax);
}

void EditService::onExit() {
    backupHistory_.stopTimer();
    // After a failure no resume file is written: the exception backup takes its place, and the
    // next start looks for that.
    if (settings_.editResume == 0 || exceptionExit_) return;
    // The main loop that would show a posted failure has ended.
    writeProject(expanded(kResumeFile), false, true);
}

void EditService::applicationException(const std::exception& e) {
    // Set first, so that onExit and endRun see the failure even if showing the text or writing the
    // backup throws in turn.
    exceptionExit_ = true;
    backupHistory_.stopTimer();
    dialogs().showApplicationException(e.what() + System::wideToUtf8(kExceptionNote));
    const std::wstring name = System::FileName::createTimeStampName(BackupHistory::kFolder,
                                                                    BackupHistory::kExceptionPrefix, kProjectExtension);
    System::Log::info("Edit::EditService::applicationException", L"exception backup : %ls", name.c_str());
    // Naming the backup in the run marker is what lets the next start offer it. The save is quiet,
    // so the project stays marked as unsaved.
    if (writeProject(name, true, true)) runMarker_.noteBackup(name);
    // Without the deletion, a start that declines the backup would go on to open the older state
    // kept in the resume file.
    System::File::deleteFile(expanded(kResumeFile));
}

void EditService::mediaUnreadable(const std::wstring& path, const std::wstring& cause, bool crashed) {
    // No value means there is nothing to tell the user about this file.
    if (const std::optional<std::wstring> notice = mediaNotices_.unreadable(path, cause, crashed)) postError(*notice);
}

void EditService::objectsArrived(const Scene& scene, const std::vector<std::shared_ptr<Object>>& objects) {
    for (const std::wstring& notice : mediaNotices_.arrived(scene, objects)) postError(notice);
}

bool EditService::writeEmergencyBackup(Project::SaveThreads threads) noexcept {
    constexpr const char* kScope = "Edit::EditService::crashBackup";
    // The function is noexcept, so an exception leaving it would end the process; it is turned
    // into false instead.
    try {
        // Only the project as the last closed edit scope left it: an open
        // scope may be half-way through a change. One on another thread is
        // waited for a moment; one that never ends (the failing thread's own)
        // leaves nothing written, and the last automatic backup the newest.
        std::shared_lock lock(lock_, std::defer_lock);
        // Up to 100 tries with 10 ms between them wait about a second in total. A shared lock is
        // enough because the project is only read, and it can be held together with other readers.
        for (int32_t tries = 0; tries < 100 && !lock.try_lock(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!lock.owns_lock()) {
            System::Log::error(kScope, "no exception backup: an edit did not end");
            return false;
        }
        const std::wstring name = System::FileName::createTimeStampName(
            BackupHistory::kFolder, BackupHistory::kExceptionPrefix, kProjectExtension);
        // Written beside its place and renamed into it: a write cut short
        // leaves nothing under the name.
        project_.saveProjectFile(name, threads);
        System::Log::info(kScope, L"exception backup : %ls", name.c_str());
        runMarker_.noteBackup(name);
        return true;
    } catch (...) {
        return false;
    }
}

void EditService::crashBackup() noexcept {
    // Set before the write, so the run marker is left open even when no backup can be written.
    exceptionExit_ = true;
    // A dying process starts no threads.
    if (!writeEmergencyBackup(Project::SaveThreads::one)) return;
    try {
        // Reached only once the backup is written; if it was not, the resume file stays for the
        // next start.
        System::File::deleteFile(expanded(kResumeFile));
    } catch (...) {
        // Nothing more can be done for a dying process.
    }
}

void EditService::endRequested() {
    System::Log::info("Edit::EditService::endRequested", "the program is asked to end");
    // With nothing unsaved no backup is needed, and endRun can still end the run in the normal
    // way.
    if (undo_ == nullptr || !undo_->isModified()) return;
    // The next start offers the backup as after a crash.
    endedUnsaved_ = true;
    writeEmergencyBackup(Project::SaveThreads::several);
}

void EditService::endRun() {
    // After a failure, or an end with unsaved work, the marker is left as it stands, and the next
    // start treats the run as crashed and looks for its backup.
    if (!exceptionExit_ && !endedUnsaved_) runMarker_.end();
}

void EditService::endWithoutTeardown() {
    // The timer is stopped before the run is ended, so it starts no further backup for a run
    // already marked as finished.
    backupHistory_.stopTimer();
    projectHistory_.save();
    endRun();
}

void EditService::copyFrameImage(int32_t format, Media::RenderBuffer& buffer) {
    const std::shared_ptr<Media::ImageBuffer> image = host().readFrameImage(buffer, format);
    // Without an image nothing is sent, so the clipboard keeps what it held.
    if (!image) return;
    System::ClipboardImage clip;
    clip.width = static_cast<int32_t>(image->width);
    clip.height = static_cast<int32_t>(image->height);
    clip.alpha = format == 87;
    // Only a pointer is handed over: the pixels stay in image, which this function holds until the
    // send has returned.
    clip.pixels = image->pixels.data();
    clip.pitch = image->pitch;
    // Sent, not posted: the image must stay alive until it is on the clipboard.
    Event::sendEventCommand(Event::EventCommandType::SetClipboardImage, reinterpret_cast<intptr_t>(&clip));
}

}  // namespace Edit
