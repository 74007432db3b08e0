#include "platform/window/ModalDialog.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "platform/window/MessageQueue.h"
#include "platform/window/ModalLoop.h"

// After GTK's: X11 defines names GTK uses.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace Platform::window {

namespace {

void onResponse(GtkDialog*, gint response, gpointer data) {
    auto* end = static_cast<ModalEnd*>(data);
    end->response = response;
    end->answered = true;
    postMessage(nullptr, kWmNull, 0, 0);  // wakes the dialog's loop
}

// Escape and the close box answer through "response"; the dialog itself
// stays for its owner to destroy.
gboolean keepOnDelete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

// Answered modal windows (UI thread only): the X window that went, and the
// window it was modal over (held). The newest few are kept.
struct EndedModal {
    ::Window window;
    GdkWindow* owner;
};
std::vector<EndedModal> g_ended;
constexpr size_t kEndedKept = 8;

GdkFilterReturn lateClose(GdkXEvent* native, GdkEvent* event, gpointer) {
    const auto* x = static_cast<const XEvent*>(native);
    if (x->type != ClientMessage || x->xclient.format != 32 || g_ended.empty()) return GDK_FILTER_CONTINUE;
    const auto ended = std::find_if(g_ended.begin(), g_ended.end(),
                                    [&](const EndedModal& e) { return e.window == x->xclient.window; });
    if (ended == g_ended.end()) return GDK_FILTER_CONTINUE;
    GdkDisplay* display = gdk_window_get_display(ended->owner);
    if (x->xclient.message_type != gdk_x11_get_xatom_by_name_for_display(display, "WM_PROTOCOLS") ||
        static_cast<Atom>(x->xclient.data.l[0]) != gdk_x11_get_xatom_by_name_for_display(display, "WM_DELETE_WINDOW"))
        return GDK_FILTER_CONTINUE;
    if (gdk_window_is_destroyed(ended->owner)) return GDK_FILTER_REMOVE;
    if (event->any.window != nullptr) g_object_unref(event->any.window);
    event->any.window = GDK_WINDOW(g_object_ref(ended->owner));
    event->any.type = GDK_DELETE;
    return GDK_FILTER_TRANSLATE;
}

// Close requests held until a box is answered (UI thread only): the box and
// the window the request was for (held).
struct HeldClose {
    GtkWidget* box;
    GdkWindow* window;
};
std::vector<HeldClose> g_held;

// The requests held for the box go back in the queue, once each.
void releaseHeldCloses(GtkWidget* box) {
    for (auto it = g_held.begin(); it != g_held.end();) {
        if (it->box != box) {
            ++it;
            continue;
        }
        if (!gdk_window_is_destroyed(it->window)) {
            GdkEvent* request = gdk_event_new(GDK_DELETE);
            request->any.window = GDK_WINDOW(g_object_ref(it->window));
            request->any.send_event = TRUE;
            gdk_event_put(request);
            gdk_event_free(request);
        }
        g_object_unref(it->window);
        it = g_held.erase(it);
    }
}

}  // namespace

void holdCloseUntilAnswered(GtkWidget* blocked, GtkWidget* box) {
    GdkWindow* window = gtk_widget_get_window(blocked);
    if (window == nullptr) return;
    // Several requests made while one box is up are one.
    for (const HeldClose& held : g_held)
        if (held.box == box && held.window == window) return;
    g_held.push_back({box, GDK_WINDOW(g_object_ref(window))});
}

void installLateCloseFilter() { gdk_window_add_filter(nullptr, lateClose, nullptr); }

void passLateCloseToOwner(GtkWidget* dialog) {
    GdkWindow* window = gtk_widget_get_window(dialog);
    GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(dialog));
    GdkWindow* ownerWindow = owner != nullptr ? gtk_widget_get_window(GTK_WIDGET(owner)) : nullptr;
    if (window == nullptr || ownerWindow == nullptr || !GDK_IS_X11_WINDOW(window) || !GDK_IS_X11_WINDOW(ownerWindow))
        return;
    const ::Window id = GDK_WINDOW_XID(window);
    for (auto it = g_ended.begin(); it != g_ended.end();)
        if (it->window == id || g_ended.size() >= kEndedKept) {
            g_object_unref(it->owner);
            it = g_ended.erase(it);
        } else {
            ++it;
        }
    g_ended.push_back({id, GDK_WINDOW(g_object_ref(ownerWindow))});
}

ModalEnd runModal(GtkWidget* dialog, const std::function<void()>& shown) {
    ModalEnd end;
    const gulong handler = g_signal_connect(dialog, "response", G_CALLBACK(onResponse), &end);
    const gulong kept = g_signal_connect(dialog, "delete-event", G_CALLBACK(keepOnDelete), nullptr);
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
    if (shown) shown();
    const ModalLoop loop;
    while (!end.answered) {
        Message msg;
        const int r = getMessage(msg, nullptr, 0, 0);
        if (r <= 0) {
            end.quit = r == 0;
            end.quitCode = static_cast<int>(msg.wParam);
            break;
        }
        translateMessage(msg);
        dispatchMessage(msg);
    }
    g_signal_handler_disconnect(dialog, handler);
    g_signal_handler_disconnect(dialog, kept);
    passLateCloseToOwner(dialog);
    releaseHeldCloses(dialog);
    // The owner takes the keyboard back at once, so the next click on it is
    // a click, not the one that brings it forward.
    if (GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(dialog)); owner != nullptr) {
        gtk_widget_hide(dialog);
        gtk_window_present(owner);
    }
    return end;
}

}  // namespace Platform::window
