/*
 * Builds the file popup: project entries, two history submenus, an export submenu and the exits.
 * The handlers look up the edit or output service at each click and skip the work when it is
 * absent. Both histories run through the same functions, told apart by an accessor passed as a
 * function pointer, and both exits post a close message to the window instead of closing it
 * directly.
 */
#include "ui/menus/FileMenu.h"

#include <string>
#include <vector>

#include "core/TranslateService.h"
#include "edit/EditService.h"
#include "edit/FileHistory.h"
#include "edit/Project.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Message.h"
#include "platform/window/MessageQueue.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/framework/Shortcut.h"
#include "ui/framework/WindowMenuManager.h"

namespace Menu {

namespace {

namespace W = Platform::window;
using Window::WindowMenuManager;

using Window::Shortcut;
constexpr int32_t kCtrlN = Shortcut::keyCode(W::keyOf('N'), Shortcut::CtrlFlag);
constexpr int32_t kCtrlO = Shortcut::keyCode(W::keyOf('O'), Shortcut::CtrlFlag);
constexpr int32_t kCtrlS = Shortcut::keyCode(W::keyOf('S'), Shortcut::CtrlFlag);
constexpr int32_t kCtrlShiftS = Shortcut::keyCode(W::keyOf('S'), Shortcut::CtrlFlag | Shortcut::ShiftFlag);

Edit::EditService* edit() { return Edit::EditService::instance(); }

// Asks about discarding the current project before showing the file dialog, so a refusal ends it
// early. The path starts as the current project's and is passed to the dialog, which is expected
// to replace it; a cancelled dialog loads nothing.
void openProject() {
    Edit::EditService* service = edit();
    if (!service || !service->confirmDiscard()) return;
    std::wstring path = service->project().path;
    if (!Dialog::openFileDialog(path, Edit::EditService::kProjectFilter)) return;
    (void)service->loadProject(path, false, true);
}

// Opens entry index of a history; the load reports a file that is gone, and
// an entry the list no longer holds (an empty path names no file) the same way
// rather than doing nothing.
void openFromHistory(Edit::FileHistory& (*history)(Edit::EditService&), int32_t index) {
    Edit::EditService* service = edit();
    if (!service) return;
    (void)service->loadProject(history(*service).getItem(index), true, true);
}

// Gives an empty list without the edit service, so the submenu has no texts to show.
std::vector<std::wstring> historyTexts(Edit::FileHistory& (*history)(Edit::EditService&)) {
    Edit::EditService* service = edit();
    return service ? history(*service).getItemList() : std::vector<std::wstring>{};
}

// These two give the histories one signature, which lets the submenu loop in createMenu choose
// between them by pointer.
Edit::FileHistory& projects(Edit::EditService& service) { return service.projectHistory(); }
Edit::FileHistory& backups(Edit::EditService& service) { return service.backupHistory(); }

// The close goes through the window's own path, which asks about unsaved changes.
void closeWindow(const WindowMenuManager& bar) {
    // Posting only queues the message, so the menu handler returns before the window starts to
    // close.
    if (bar.menuWindow) (void)W::postMessage(bar.menuWindow, W::kWmClose, 0, 0);
}

}  // namespace

void FileMenu::createMenu() {
    WindowMenuManager& owner = bar();

    auto item = menu.insertItem(L"プロジェクトを新規作成", [] {
        if (Edit::EditService* service = edit()) (void)service->createProject();
    });
    WindowMenuManager::setShortcut(item, kCtrlN);
    item = menu.insertItem(L"プロジェクトを開く", openProject);
    WindowMenuManager::setShortcut(item, kCtrlO);

    // The pointer is captured by value, since the loop variable is gone by the time an entry is
    // clicked. Comparing it with &projects picks the title.
    for (auto history : {&projects, &backups}) {
        Window::BaseMenu sub(menu, history == &projects ? L"最近使ったプロジェクト" : L"バックアップしたプロジェクト");
        owner.insertItemList(
            sub, kHistoryCount, [history](int32_t index) { openFromHistory(history, index); },
            [history] { return historyTexts(history); });
    }
    menu.insertSeparator();

    item = menu.insertItem(L"プロジェクトを保存", [] {
        if (Edit::EditService* service = edit()) (void)service->saveProjectOverwrite();
    });
    WindowMenuManager::setShortcut(item, kCtrlS);
    item = menu.insertItem(L"プロジェクトを別名で保存", [] {
        if (Edit::EditService* service = edit()) (void)service->saveProjectAs();
    });
    WindowMenuManager::setShortcut(item, kCtrlShiftS);
    menu.insertSeparator();

    {
        // The plug-ins known now, in the service's order; the list keeps them
        // until the bar is built again.
        std::vector<std::wstring> names;
        // The position in names is the index later given to outputFile, so no plug-in may be
        // skipped or reordered here: the third name runs outputFile(2).
        if (const Plugin::OutputService* output = Plugin::OutputService::get())
            for (const auto& plugin : output->plugins()) {
                const Translate::TranslateService* translate = Translate::TranslateService::get();
                names.push_back(translate ? translate->getMenuText(plugin->name) : plugin->name);
            }
        Window::BaseMenu sub(menu, L"ファイル出力");
        auto& list = owner.insertItemList(
            sub, static_cast<int32_t>(names.size()),
            [](int32_t index) {
                Plugin::OutputService* output = Plugin::OutputService::get();
                // The names date from the last build, so the index is checked against the present
                // plug-in count; one past the end does nothing.
                if (output && index < static_cast<int32_t>(output->plugins().size())) output->outputFile(index);
            },
            [names] { return names; });
        // Registers the export entries' keys with the top popup, a step the history lists don't
        // take.
        owner.registerShortcuts(list, menu);
    }
    menu.insertSeparator();

    // The bar is captured by reference and must outlive the entry. The save is called first and
    // the close is posted after it returns.
    item = menu.insertItem(L"プロジェクトを保存して終了", [&owner] {
        // A failed or cancelled save still closes: the close asks about the changes.
        if (Edit::EditService* service = edit()) (void)service->saveProjectOverwrite();
        closeWindow(owner);
    });
    WindowMenuManager::setShortcut(item, 0);
    item = menu.insertItem(L"終了", [&owner] { closeWindow(owner); });
    WindowMenuManager::setShortcut(item, 0);
}

}  // namespace Menu
