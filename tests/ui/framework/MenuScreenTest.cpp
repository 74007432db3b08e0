// The menu bar on screen, driven with xdotool: opening a popup refreshes it
// first, so a greyed item is passed over and the chosen one runs. Each
// gesture is made once, when a person could.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/TopLevel.h"
#include "support/PumpMessages.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/WindowMenuManager.h"

namespace {

namespace W = Platform::window;
using Window::WindowMenu;
using Window::WindowMenuManager;

WindowMenuManager* g_bar = nullptr;
int g_refreshes = 0;
int g_returns = 0;  // Return pressed in the window itself (no popup took it)

intptr_t procedure(W::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == 0x0117) {
        ++g_refreshes;
        g_bar->refresh();
        return 0;
    }
    if (message == W::kWmCommand && lParam == 0) {
        g_bar->runCommand(static_cast<int32_t>(wParam & 0xFFFF));
        return 0;
    }
    if (message == W::kWmKeyDown && wParam == W::kVkReturn) ++g_returns;
    return W::defWindowProc(window, message, wParam, lParam);
}

// The program's top-level window of the title is on the screen (mapped).
bool windowOnScreen(const char* title) {
    GList* windows = gtk_window_list_toplevels();
    bool shown = false;
    for (GList* w = windows; w != nullptr && !shown; w = w->next) {
        GtkWindow* window = GTK_WINDOW(w->data);
        GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window));
        const char* name = gtk_window_get_title(window);
        shown = own != nullptr && name != nullptr && std::string(name) == title &&
                (gdk_window_get_state(own) & GDK_WINDOW_STATE_WITHDRAWN) == 0;
    }
    g_list_free(windows);
    return shown;
}

// A popup menu of the program is on the screen, holding the pointer and the
// keys.
bool popupMenuShown() {
    GList* windows = gtk_window_list_toplevels();
    bool shown = false;
    for (GList* w = windows; w != nullptr && !shown; w = w->next) {
        GtkWindow* window = GTK_WINDOW(w->data);
        GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window));
        shown = gtk_window_get_window_type(window) == GTK_WINDOW_POPUP &&
                GTK_IS_MENU(gtk_bin_get_child(GTK_BIN(window))) && own != nullptr &&
                (gdk_window_get_state(own) & GDK_WINDOW_STATE_WITHDRAWN) == 0;
    }
    g_list_free(windows);
    return shown;
}

// Runs xdotool with the actions on the window of the title (named "$w" in
// them), once; what the program asked of the display is sent first.
void drive(const char* title, const std::string& actions) {
    gdk_display_sync(gdk_display_get_default());
    const std::string command = std::string("w=$(xdotool search --onlyvisible --name '^") + title +
                                "$' | head -1) && [ -n \"$w\" ] && xdotool " + actions;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Clicks the Edit menu of a window's bar and takes its first enabled item
// with the keys, each once, when a person could: the click once the window
// shows, the keys once the popup shows. With the top menus greyed first, the
// click opens no popup: the keys reach the window, and the menus are then
// enabled again.
void clickTheBar(bool greyedFirst) {
    constexpr const char* kTitle = "Velmo menu probe";
    g_refreshes = 0;
    g_returns = 0;
    WindowMenuManager bar;
    g_bar = &bar;
    W::WindowDesc desc;
    desc.title = kTitle;
    desc.width = 400;
    desc.height = 300;
    desc.procedure = &procedure;
    W::WindowHandle window = W::createWindow(desc);
    ASSERT_NE(window, nullptr);
    bar.setWindowMenu(window);

    std::vector<std::string> ran;
    Window::BaseMenu& edit = *bar.windowMenu[WindowMenu::Edit].menu;
    auto greyed = edit.insertItem(L"元に戻す", [&] { ran.push_back("undo"); });
    auto chosen = edit.insertItem(L"やり直し", [&] { ran.push_back("redo"); });
    bool canUndo = true;
    bar.setEnable(greyed, [&] { return canUndo; });
    canUndo = false;  // only the refresh on opening greys it
    if (greyedFirst) bar.enableTopMenus(false);
    W::showWindow(window, W::kSwShow);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return windowOnScreen(kTitle); }, "the window on the screen"));

    const std::string clickEdit = "mousemove --window \"$w\" 90 12 click 1";
    if (greyedFirst) {
        drive(kTitle, clickEdit + " key Down Return");
        ASSERT_TRUE(TestSupport::pumpUntil([] { return g_returns > 0; }, "Return in the window"));
        EXPECT_TRUE(ran.empty());
        EXPECT_EQ(g_refreshes, 0) << "a greyed popup opened";
        EXPECT_FALSE(popupMenuShown()) << "a greyed popup opened";
        bar.enableTopMenus(true);
    }
    drive(kTitle, clickEdit);
    ASSERT_TRUE(TestSupport::pumpUntil(popupMenuShown, "the Edit popup on the screen"));
    drive(kTitle, "key Down Return");
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !ran.empty(); }, "the chosen command"));

    EXPECT_EQ(ran, std::vector<std::string>{"redo"});
    EXPECT_GE(g_refreshes, 1);
    EXPECT_FALSE(W::isMenuItemEnabled(bar.menu, static_cast<uint32_t>(greyed.id)));
    (void)chosen;
    W::destroyWindow(window);
    g_bar = nullptr;
}

bool canDrive() { return std::getenv("DISPLAY") != nullptr && std::system("command -v xdotool >/dev/null") == 0; }

TEST(MenuScreen, APopupOpenedWithTheMouseIsRefreshedAndRunsTheChosenItem) {
    if (!canDrive()) GTEST_SKIP() << "needs a display and xdotool";
    clickTheBar(false);
}

TEST(MenuScreen, GreyedTopMenusDoNotOpenUntilEnabledAgain) {
    if (!canDrive()) GTEST_SKIP() << "needs a display and xdotool";
    clickTheBar(true);
}

// Presses the keys once, as soon as a popup menu of the program shows (the
// popup runs a loop of its own, where this is looked at between events).
struct KeysOnPopup {
    const char* title;
    const char* keys;
    guint source = 0;

    void arm() {
        source = g_timeout_add(
            20,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<KeysOnPopup*>(data);
                if (!popupMenuShown()) return G_SOURCE_CONTINUE;
                self->source = 0;
                drive(self->title, std::string("key ") + self->keys);
                return G_SOURCE_REMOVE;
            },
            this);
    }
    ~KeysOnPopup() {
        if (source != 0) g_source_remove(source);
    }
};

TEST(MenuScreen, AContextMenuOpensAtTheCursorAndReturnsTheChosenCommand) {
    if (!canDrive()) GTEST_SKIP() << "needs a display and xdotool";
    constexpr const char* kTitle = "Velmo popup probe";
    W::WindowDesc desc;
    desc.title = kTitle;
    desc.width = 300;
    desc.height = 200;
    desc.procedure = &W::defWindowProc;
    W::WindowHandle window = W::createWindow(desc);
    ASSERT_NE(window, nullptr);
    W::showWindow(window, W::kSwShow);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return windowOnScreen(kTitle); }, "the window on the screen"));

    Window::PopupMenu popup;
    std::vector<std::string> ran;
    auto greyed = popup.insertItem(L"切り取り", [&] { ran.push_back("cut"); });
    popup.insertItem(L"コピー", [&] { ran.push_back(Window::PopupMenu::inMenuCommand ? "copy in menu" : "copy"); });
    W::enableMenuItem(popup.menu, static_cast<uint32_t>(greyed.id), false);
    Window::PopupMenu::owner = window;

    // The first enabled item, taken with Return once the popup shows.
    KeysOnPopup keys{kTitle, "Down Return"};
    keys.arm();
    const int32_t chosen = popup.show();
    Window::PopupMenu::owner = nullptr;

    EXPECT_EQ(chosen, 40001);
    EXPECT_EQ(ran, std::vector<std::string>{"copy in menu"});
    W::destroyWindow(window);
}

}  // namespace
