#include "platform/window/InputHooks.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "platform/os/ThreadSafety.h"
#include "platform/window/ForeignWindows.h"
#include "platform/window/GtkRuntime.h"
#include "platform/window/ModalDialog.h"
#include "platform/window/TopLevel.h"

namespace Platform::window {

namespace {
os::Mutex g_hookMutex;
ModalEntryHook g_modalHook GUARDED_BY(g_hookMutex);
InputLogHook g_logHook GUARDED_BY(g_hookMutex);
}  // namespace

ModalEntryHook setModalEntryHook(ModalEntryHook hook) {
    os::MutexLock lock(g_hookMutex);
    std::swap(g_modalHook, hook);
    return hook;
}

void enterModal() {
    // The capture goes first: its loss reaches the window that held it.
    if (gtk::onUiThread() && getCapture() != nullptr) releaseCapture();
    ModalEntryHook hook;
    {
        os::MutexLock lock(g_hookMutex);
        hook = g_modalHook;
    }
    if (hook) hook();
}

InputLogHook setInputLogHook(InputLogHook hook) {
    os::MutexLock lock(g_hookMutex);
    std::swap(g_logHook, hook);
    return hook;
}

namespace gtk {

namespace {
// Where an event goes: an open menu that holds the input, else the kind of
// window it came to (that of its toplevel), so that the log tells a key the
// menu took from one that reached the window under it.
const char* windowKind(const GdkEvent* event) {
    GtkWidget* grab = gtk_grab_get_current();
    if (grab != nullptr && GTK_IS_MENU_SHELL(grab)) return "menu";
    if (event->any.window == nullptr) return "nowhere";
    switch (gdk_window_get_type_hint(gdk_window_get_toplevel(event->any.window))) {
    case GDK_WINDOW_TYPE_HINT_NORMAL: return "window";
    case GDK_WINDOW_TYPE_HINT_DIALOG: return "dialog";
    case GDK_WINDOW_TYPE_HINT_MENU:
    case GDK_WINDOW_TYPE_HINT_POPUP_MENU:
    case GDK_WINDOW_TYPE_HINT_DROPDOWN_MENU:
    case GDK_WINDOW_TYPE_HINT_COMBO: return "menu";
    case GDK_WINDOW_TYPE_HINT_TOOLTIP: return "tip";
    default: return "other window";
    }
}
}  // namespace

void noteInput(const GdkEvent* event) {
    const char* what = nullptr;
    switch (event->type) {
    case GDK_KEY_PRESS: what = "key press"; break;
    case GDK_KEY_RELEASE: what = "key release"; break;
    case GDK_BUTTON_PRESS: what = "button press"; break;
    case GDK_BUTTON_RELEASE: what = "button release"; break;
    case GDK_SCROLL: what = "scroll"; break;
    case GDK_DELETE: what = "close request"; break;
    default: return;
    }
    InputLogHook hook;
    {
        os::MutexLock lock(g_hookMutex);
        hook = g_logHook;
    }
    if (!hook) return;
    char line[160];
    if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) {
        const char* name = gdk_keyval_name(event->key.keyval);
        std::snprintf(line, sizeof line, "input: %s %s in %s", what, name != nullptr ? name : "?", windowKind(event));
    } else if (event->type == GDK_SCROLL) {
        std::snprintf(line, sizeof line, "input: %s at %d,%d in %s", what, static_cast<int>(event->scroll.x_root),
                      static_cast<int>(event->scroll.y_root), windowKind(event));
    } else if (event->type == GDK_DELETE) {
        std::snprintf(line, sizeof line, "input: %s in %s", what, windowKind(event));
    } else {
        std::snprintf(line, sizeof line, "input: %s %u at %d,%d in %s", what, event->button.button,
                      static_cast<int>(event->button.x_root), static_cast<int>(event->button.y_root),
                      windowKind(event));
    }
    hook(line);
}

void doEvent(GdkEvent* event, void*) {
    noteInput(event);
    if (event->type == GDK_DELETE) {
        // GTK drops a close request for a window while another one holds its
        // grab. A menu open over the window (a popup of its bar, a popup
        // menu) is no reason to lose it: the window's own handler takes it,
        // and its procedure decides.
        GtkWidget* widget = gtk_get_event_widget(event);
        GtkWidget* grab = gtk_grab_get_current();
        if (widget != nullptr && GTK_IS_WINDOW(widget) && grab != nullptr && GTK_IS_MENU_SHELL(grab) &&
            gtk_widget_get_toplevel(grab) != widget) {
            ForeignWindows::RaiseOnClick::noteEvent(event);
            (void)gtk_widget_event(widget, event);
            return;
        }
        // A modal box still blocks its owner, whose close waits for its
        // answer: the box comes to the front, as a click on the owner brings
        // it, so the request is answered by what it waits for instead of
        // nothing. A window of another program the box waits for (a
        // plug-in's) is brought over it in turn.
        // A message box holds the request until it is answered, and the
        // window acts on it then.
        GtkWidget* top = grab != nullptr ? gtk_widget_get_toplevel(grab) : nullptr;
        if (widget != nullptr && top != nullptr && top != widget && GTK_IS_WINDOW(top) &&
            gtk_window_get_modal(GTK_WINDOW(top))) {
            gtk_window_present(GTK_WINDOW(top));
            if (GTK_IS_WINDOW(widget) && GTK_IS_MESSAGE_DIALOG(top)) holdCloseUntilAnswered(widget, top);
        }
    }
    ForeignWindows::RaiseOnClick::noteEvent(event);
    gtk_main_do_event(event);
}

}  // namespace gtk

}  // namespace Platform::window
