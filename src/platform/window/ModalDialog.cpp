#include "platform/window/ModalDialog.h"

#include <gtk/gtk.h>

#include "platform/window/MessageQueue.h"
#include "platform/window/ModalLoop.h"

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

}  // namespace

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
    // The owner takes the keyboard back at once, so the next click on it is
    // a click, not the one that brings it forward.
    if (GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(dialog)); owner != nullptr) {
        gtk_widget_hide(dialog);
        gtk_window_present(owner);
    }
    return end;
}

}  // namespace Platform::window
