/*
 * Builds the menu bar with its services and a window for each test, and takes all of it down again
 * afterwards. A test picks an entry by popup and position, and choose turns that into a command id
 * and runs it through the bar. Questions that come up are answered from a queue and their texts
 * kept. A close posted to the window is counted only once the test dispatches the waiting
 * messages. Enabled states and history lists are brought up to date by the bar's refresh, which
 * the tests call themselves.
 */
#pragma once
// The main window's menu bar over the services its commands use, on a plain
// window that counts the closes posted to it; the file dialogs and questions
// are answered by the tests.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/EventService.h"
#include "core/ServiceHolder.h"
#include "core/TextConvert.h"
#include "edit/EditService.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "platform/window/Menu.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/TopLevel.h"
#include "plugin/OutputService.h"
#include "support/LogCapture.h"
#include "support/ScriptedFiles.h"
#include "support/TestFolders.h"
#include "ui/dialogs/EditServiceDialogs.h"
#include "ui/framework/ShortcutList.h"
#include "ui/framework/WindowMenuManager.h"
#include "ui/menus/MenuBar.h"
#include "support/TestEditHost.h"

namespace MenuTest {

namespace W = Platform::window;
using Window::WindowMenu;
using Window::WindowMenuManager;

// Kept outside the fixture because the window procedure is a plain function with no fixture to
// reach. SetUp sets it back to 0, so counts do not run from one test into the next.
inline int g_closes = 0;

inline intptr_t recordCloses(W::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // The close stops here: default handling would destroy the window, which TearDown still has to
    // do itself and which must last for a second close.
    if (message == W::kWmClose) {
        ++g_closes;
        return 0;
    }
    return W::defWindowProc(window, message, wParam, lParam);
}

// Questions answered from a queue (OK once it is empty), each text kept.
struct AnsweredBoxes {
    std::deque<int> answers;
    std::vector<std::string> texts;
    W::MessageBoxHook previous;
    AnsweredBoxes() {
        // The hook holds this object's address, so the object must stay where it was constructed
        // until the destructor puts the previous hook back.
        previous = W::setMessageBoxHook([this](const W::MessageBoxRequest& r) {
            texts.push_back(r.text);
            if (answers.empty()) return W::kIdOk;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~AnsweredBoxes() { W::setMessageBoxHook(previous); }
};

inline std::string textAt(W::MenuHandle menu, int32_t position) {
    std::string text;
    (void)W::getMenuStringAt(menu, position, text);
    // Without a tab, find gives npos and substr returns the whole text, so entries without a key
    // need no special case.
    return text.substr(0, text.find('\t'));
}

class MenuFixture : public TestFolders {
protected:
    // The bar comes before the menus, which are built on it, and is given to the window only once
    // they exist.
    void SetUp() override {
        TestFolders::SetUp();
        previousDialogs = TestSupport::EditHost::setDialogs(std::make_shared<Dialog::EditServiceDialogs>());
        events.emplace();
        undoService.emplace();
        shortcuts.emplace();
        output.emplace();
        edit.emplace();
        bar.emplace();
        menus.emplace(*bar);
        W::WindowDesc desc;
        desc.title = "Velmo file menu";
        desc.procedure = &recordCloses;
        window = W::createWindow(desc);
        ASSERT_NE(window, nullptr);
        bar->setWindowMenu(window);
        g_closes = 0;
    }
    void TearDown() override {
        // Takes things down in reverse: the menus before the bar they refer to, and both before
        // the services.
        menus.reset();
        bar.reset();
        // The window is null if SetUp failed to create it, since TearDown runs even then.
        if (window) W::destroyWindow(window);
        edit.reset();
        output.reset();
        shortcuts.reset();
        undoService.reset();
        events.reset();
        TestSupport::EditHost::setDialogs(previousDialogs);
        TestFolders::TearDown();
    }

    W::MenuHandle popup(int32_t position) { return bar->windowMenu[position].menu->menu; }
    W::MenuHandle file() { return popup(WindowMenu::File); }
    W::MenuHandle sub(int32_t position) { return W::getSubMenu(file(), position); }
    // The shortcut registered under the name, or null.
    const Window::Shortcut* registered(const std::string& name) {
        // The pointer returned leads into the list itself, so it holds only as long as the entries
        // stay unchanged.
        for (const auto& entry : shortcuts->get()->entries)
            if (entry.name == System::utf8ToWide(name)) return &entry;
        return nullptr;
    }
    // Runs the entry at the position of the menu as choosing it does.
    void choose(W::MenuHandle menu, int32_t position) {
        const int32_t id = W::getMenuItemId(menu, position);
        // A separator or submenu entry fails here. The assertion ends only this helper, and the
        // calling test goes on. Whether the entry is greyed is not looked at.
        ASSERT_GT(id, 0) << "no command at " << position;
        ASSERT_TRUE(bar->runCommand(id));
    }
    void dispatchPosted() {
        W::Message message;
        while (W::peekMessage(message, window, 0, 0, W::kPmRemove)) W::dispatchMessage(message);
    }
    Edit::EditService& service() { return *edit->get(); }
    std::wstring writeProject(const std::string& name) {
        // A separate project is written, so the one open in the edit service is untouched. The
        // name of scene 0 tells the files apart.
        Edit::Project project;
        project.getOrCreateScene(0)->name = System::utf8ToWide(name);
        const std::wstring path = wide(root_ / (name + ".vpj2"));
        project.saveProjectFile(path);
        return path;
    }

    std::shared_ptr<Edit::EditDialogs> previousDialogs;
    std::optional<System::ServiceHolder<Event::EventService>> events;
    std::optional<System::ServiceHolder<Undo::UndoService>> undoService;
    std::optional<System::ServiceHolder<Window::ShortcutList>> shortcuts;
    std::optional<System::ServiceHolder<Plugin::OutputService>> output;
    std::optional<System::ServiceHolder<Edit::EditService>> edit;
    std::optional<WindowMenuManager> bar;
    std::optional<Menu::MenuBar> menus;
    W::WindowHandle window = nullptr;
    // As plain members these exist before SetUp and outlast TearDown, so a question asked while
    // the services start or stop is still answered.
    AnsweredBoxes boxes;
    ScriptedFiles files;
    LogCapture log;
};

}  // namespace MenuTest
