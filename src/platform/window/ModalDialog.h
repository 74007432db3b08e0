#pragma once
#include <functional>

typedef struct _GtkWidget GtkWidget;

// The loop of a GTK dialog shown modally (layer-internal): the boxes and the
// file dialogs answer through it while the thread's messages keep flowing.
namespace Platform::window {

// How the dialog's loop ended.
struct ModalEnd {
    bool answered = false;  // the dialog gave a response
    int response = 0;
    bool quit = false;  // a quit message ended the loop first, with its code
    int quitCode = 0;
};

// Shows and presents the dialog, calls `shown`, then dispatches the thread's
// messages until the dialog answers or the loop ends. The dialog stays for
// the caller to read and destroy; its response is no longer listened to.
ModalEnd runModal(GtkWidget* dialog, const std::function<void()>& shown = {});

// Called for a modal window that has been answered, before it is destroyed.
// The window manager may still count it as the active window for a moment
// (its unmapping not yet seen): a close request made then, such as its close
// key pressed at once after the answer, is aimed at the window that is going
// and would be lost with it. Such a request goes to the window it was modal
// over instead, which is the one in front once it has gone.
void passLateCloseToOwner(GtkWidget* dialog);
// A close request for a window that a message box blocks (the window manager
// sends it to the window while the box is up) is acted on once the box is
// answered: hold notes it, and the box's loop puts it back in the queue as it
// ends, for the window's own close handling.
void holdCloseUntilAnswered(GtkWidget* blocked, GtkWidget* box);
// Installs what passes those requests on; called once, before GTK starts, so
// that it sees a request before GTK's own handling drops it.
void installLateCloseFilter();

}  // namespace Platform::window
