/*
 * Finds the X11 windows of other processes by title or process id and asks for them to be brought
 * to the front. The titles come from the program's own window and the dialogs shown over it. raise
 * checks the display and runs raiseOn inside an error trap; raiseOn takes its candidates from the
 * window manager's list or, when that gives nothing, from a walk of the window tree. RaiseOnClick
 * objects form a stack through g_raiseOnClick, and noteEvent hands clicks to the innermost one,
 * which calls raise. They must end in the reverse order of their creation, since each puts back
 * the one before it.
 */
#include "platform/window/ForeignWindows.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/window/GtkRuntime.h"
#include "platform/window/WindowData.h"

// Xlib last: its macros (None, Status, ...) would reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace Platform::window {

namespace {

// Interned once in raiseOn and handed down, so the walk over many windows does not look them up
// again.
struct Atoms {
    Atom utf8, netName, pid, active, supporting;
};

// Gives an empty string when the property is absent, has another type or is not made of bytes.
std::string textProperty(Display* display, ::Window window, Atom property, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length counts 32-bit units, so at most 4096 bytes are read and a longer text is cut
    // there. With a different type on the window the call still returns Success, hence the checks
    // of type and format.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && actual == type && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr) XFree(data);
    return text;
}

// Prefers the UTF-8 name and takes the older WM_NAME only when that is absent or empty.
std::string nameOf(Display* display, ::Window window, const Atoms& atoms) {
    std::string name = textProperty(display, window, atoms.netName, atoms.utf8);
    return name.empty() ? textProperty(display, window, XA_WM_NAME, XA_STRING) : name;
}

// Returns 0 for a window that names no process; the callers read 0 as unknown.
int32_t pidOf(Display* display, ::Window window, const Atoms& atoms) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int32_t pid = 0;
    // Xlib delivers format 32 items as C longs, 8 bytes each on 64-bit systems, so the value is
    // read as unsigned long and then narrowed.
    if (XGetWindowProperty(display, window, atoms.pid, 0, 1, False, XA_CARDINAL, &actual, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && actual == XA_CARDINAL && format == 32 && count == 1)
        pid = static_cast<int32_t>(*reinterpret_cast<const unsigned long*>(data));
    if (data != nullptr) XFree(data);
    return pid;
}

// The client window at or under a child of the root (a window manager's frame
// holds it a level or two down).
::Window clientOf(Display* display, ::Window window, const Atoms& atoms, int depth) {
    XWindowAttributes attributes;
    // A minimised or otherwise unmapped window ends the search here together with all below it. So
    // does one that has gone meanwhile, as its attributes can't be read.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return None;
    // A name or a process id marks the client. A frame that bears neither is searched further
    // down.
    if (!nameOf(display, window, atoms).empty() || pidOf(display, window, atoms) != 0) return window;
    if (depth == 0) return None;
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    ::Window found = None;
    // raiseOn starts with depth 2, so the root's child, its children and its grandchildren are
    // looked at, and the first client found ends the loop.
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == None; ++i) found = clientOf(display, children[i], atoms, depth - 1);
        if (children != nullptr) XFree(children);
    }
    return found;
}

}  // namespace

std::string ForeignWindows::titleOf(WindowHandle window) {
    // Each owner is checked to be live before it is read, and the limit of 8 ends the climb even
    // if the owners form a ring. The first window with a toplevel decides, also when its title is
    // empty.
    for (int hops = 0; hops < 8 && window != nullptr && WindowData::isLive(window); ++hops) {
        if (window->toplevel != nullptr) {
            const char* title = gtk_window_get_title(GTK_WINDOW(window->toplevel));
            return title != nullptr ? title : "";
        }
        window = window->owner;
    }
    return {};
}

std::vector<std::string> ForeignWindows::titlesOf(WindowHandle window) {
    std::vector<std::string> titles;
    const std::string own = titleOf(window);
    // Empty titles must stay out of the list: nameOf gives an empty string for an unnamed window,
    // so an empty entry would match every such client in raiseOn.
    if (!own.empty()) titles.push_back(own);
    GtkWindow* top = nullptr;
    // The same climb as in titleOf, this time for the widget itself, which the transient chains
    // below are compared with.
    for (int hops = 0; hops < 8 && window != nullptr && WindowData::isLive(window) && top == nullptr; ++hops) {
        if (window->toplevel != nullptr) top = GTK_WINDOW(window->toplevel);
        window = window->owner;
    }
    if (top == nullptr) return titles;
    // The dialogs shown over it (a dialog over a dialog too).
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        GtkWindow* candidate = GTK_WINDOW(item->data);
        if (candidate == top || !gtk_widget_get_visible(GTK_WIDGET(candidate))) continue;
        bool owned = false;
        // Follows the whole chain: for a dialog A over a dialog B over top, the first step gives B
        // and the second top, so A counts as owned.
        for (GtkWindow* at = gtk_window_get_transient_for(candidate); at != nullptr && !owned;
             at = gtk_window_get_transient_for(at))
            owned = at == top;
        const char* title = gtk_window_get_title(candidate);
        if (owned && title != nullptr && *title != '\0' &&
            std::find(titles.begin(), titles.end(), title) == titles.end())
            titles.emplace_back(title);
    }
    // Frees the list cells alone; the windows in it still belong to GTK.
    g_list_free(windows);
    return titles;
}

namespace {

// The window manager's list of the windows it manages, bottom to top; empty
// without one.
std::vector<::Window> managedWindows(Display* display, ::Window root) {
    std::vector<::Window> list;
    // The stacking order is wanted because raiseOn raises in list order: with A below C, A goes up
    // first and C then over it, so the two keep their order. The plain client list, ordered by
    // age, is the fallback.
    for (const char* name : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, root, XInternAtom(display, name, False), 0, 65536, False, XA_WINDOW,
                               &actual, &format, &count, &after, &data) == Success &&
            data != nullptr && actual == XA_WINDOW && format == 32) {
            const auto* windows = reinterpret_cast<const unsigned long*>(data);
            list.assign(windows, windows + count);
        }
        if (data != nullptr) XFree(data);
        if (!list.empty()) break;
    }
    return list;
}

// A window manager that follows EWMH sets this property on the root, naming a window of its own;
// exactly one window id there counts as a running manager.
bool managerRuns(Display* display, ::Window root, Atom supporting) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool runs = XGetWindowProperty(display, root, supporting, 0, 1, False, XA_WINDOW, &actual, &format, &count,
                                         &after, &data) == Success &&
                      data != nullptr && actual == XA_WINDOW && count == 1;
    if (data != nullptr) XFree(data);
    return runs;
}

// The event goes to the root, where the window manager listens through the substructure masks; the
// window field names the window the request is about. Data items not given stay 0.
void sendToRoot(Display* display, ::Window root, ::Window window, Atom type, long a, long b, long c) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    event.xclient.data.l[2] = c;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

namespace {
int32_t raiseOn(GdkDisplay* gdkDisplay, const std::vector<std::string>& titles, int32_t pid);
}  // namespace

// Returns 0 before starting GTK when there is nothing to look for, and also off the main thread or
// on a display that is not X11.
int32_t ForeignWindows::raise(const std::vector<std::string>& titles, int32_t pid) {
    if ((titles.empty() && pid == 0) || !gtk::ensure()) return 0;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (gdkDisplay == nullptr || !GDK_IS_X11_DISPLAY(gdkDisplay)) return 0;
    // Windows of other programs may go while they are looked at: the errors
    // that brings are theirs, not the program's.
    gdk_x11_display_error_trap_push(gdkDisplay);
    // raiseOn is a function of its own so that its early return still comes back here and the trap
    // is popped.
    const int32_t raised = raiseOn(gdkDisplay, titles, pid);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    return raised;
}

namespace {
int32_t raiseOn(GdkDisplay* gdkDisplay, const std::vector<std::string>& titles, int32_t pid) {
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    const Atoms atoms{XInternAtom(display, "UTF8_STRING", False), XInternAtom(display, "_NET_WM_NAME", False),
                      XInternAtom(display, "_NET_WM_PID", False), XInternAtom(display, "_NET_ACTIVE_WINDOW", False),
                      XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False)};
    const ::Window root = DefaultRootWindow(display);
    const int32_t own = static_cast<int32_t>(getpid());
    const bool managed = managerRuns(display, root, atoms.supporting);
    // The clients: the window manager's list, else the root's children (or the client under each).
    std::vector<std::pair<::Window, ::Window>> clients;  // client, the root's child that holds it
    if (managed) {
        for (const ::Window client : managedWindows(display, root)) clients.emplace_back(client, client);
    }
    // Also reached when a manager runs but lists no windows; the clients found by the walk are
    // then still raised through messages to it.
    if (clients.empty()) {
        ::Window rootReturn = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return 0;
        for (unsigned int i = 0; i < count; ++i)
            if (const ::Window client = clientOf(display, children[i], atoms, 2); client != None)
                clients.emplace_back(client, children[i]);
        if (children != nullptr) XFree(children);
    }
    const Atom restack = XInternAtom(display, "_NET_RESTACK_WINDOW", False);
    const long time = static_cast<long>(gdk_x11_display_get_user_time(gdkDisplay));
    int32_t raised = 0;
    for (const auto& [client, holder] : clients) {
        // Our own windows (GDK knows them, or they bear our process id) stay where they are.
        const int32_t owner = pidOf(display, client, atoms);
        // The process id alone would miss a window of ours that bears none; the GDK lookup catches
        // that one, by its frame or by itself.
        if (owner == own || gdk_x11_window_lookup_for_display(gdkDisplay, holder) != nullptr ||
            gdk_x11_window_lookup_for_display(gdkDisplay, client) != nullptr)
            continue;
        // The test for 0 matters: a client without a process id has owner 0, and a search by
        // titles alone (pid 0) would otherwise match all of those.
        const bool matches =
            (pid != 0 && owner == pid) ||
            std::find(titles.begin(), titles.end(), nameOf(display, client, atoms)) != titles.end();
        if (!matches) continue;
        if (managed) {
            // As a pager asks (source 2): not refused as focus stealing, and
            // handled after the window manager's own answer to the click.
            sendToRoot(display, root, client, atoms.active, 2, time != 0 ? time : CurrentTime, 0);
            // Above with no sibling named asks for the top of the whole stack.
            sendToRoot(display, root, client, restack, 2, None, Above);
        } else {
            // The root's child is raised, not the client: inside a frame the client would move
            // only among the frame's own children.
            XRaiseWindow(display, holder);
        }
        // Counts requests made; whether the window manager follows them is not known here.
        ++raised;
    }
    // The requests above are only buffered by Xlib; this sends them without waiting for an answer.
    XFlush(display);
    return raised;
}
}  // namespace

namespace {
// The innermost live scope, null when there is none. It is not owned and has no lock, so it
// belongs to the UI thread.
ForeignWindows::RaiseOnClick* g_raiseOnClick = nullptr;

// A window of this program (one GDK made).
bool ownWindow(GdkWindow* window) { return window != nullptr && gdk_window_get_window_type(window) != GDK_WINDOW_FOREIGN; }
}  // namespace

// The titles are collected once, here: a title changed or a dialog opened later is not followed.
// outer_ takes the previous scope before the body replaces it.
ForeignWindows::RaiseOnClick::RaiseOnClick(WindowHandle window, int32_t pid)
    : titles_(titlesOf(window)), pid_(pid), outer_(g_raiseOnClick) {
    g_raiseOnClick = this;
}

// With A outside B, ending A first would leave B to restore a pointer to the destroyed A.
ForeignWindows::RaiseOnClick::~RaiseOnClick() { g_raiseOnClick = outer_; }

// The click is counted whether or not a window was found to raise.
void ForeignWindows::RaiseOnClick::clicked() {
    ++clicks_;
    (void)raise(titles_, pid_);
}

void ForeignWindows::RaiseOnClick::noteEvent(const GdkEvent* event) {
    RaiseOnClick* scope = g_raiseOnClick;
    if (scope == nullptr || event == nullptr || !ownWindow(event->any.window)) return;
    // A press only arms the flag, as the focus may arrive before the release. Press, focus in,
    // release then asks twice, once for the focus and once for the release, and leaves the flag
    // set for one more focus in.
    if (event->type == GDK_BUTTON_PRESS) {
        scope->afterClick_ = true;
    } else if (event->type == GDK_BUTTON_RELEASE || event->type == GDK_DELETE) {
        // Seen here, before a modal dialog's grab drops a click (or a close
        // request) on its owner.
        scope->afterClick_ = true;
        scope->clicked();
    } else if (event->type == GDK_FOCUS_CHANGE && event->focus_change.in && scope->afterClick_) {
        // The window manager answered the click by focusing (and raising) the
        // program's window after the raise was asked: asked again, once.
        scope->afterClick_ = false;
        scope->clicked();
    }
}

}  // namespace Platform::window
