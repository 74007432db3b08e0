#include "platform/window/ForeignWindows.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstring>

#include "platform/window/GtkRuntime.h"
#include "platform/window/WindowData.h"

// Xlib last: its macros (None, Status, ...) would reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace Platform::window {

namespace {

struct Atoms {
    Atom utf8, netName, pid, active, supporting;
};

std::string textProperty(Display* display, ::Window window, Atom property, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && actual == type && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr) XFree(data);
    return text;
}

std::string nameOf(Display* display, ::Window window, const Atoms& atoms) {
    std::string name = textProperty(display, window, atoms.netName, atoms.utf8);
    return name.empty() ? textProperty(display, window, XA_WM_NAME, XA_STRING) : name;
}

int32_t pidOf(Display* display, ::Window window, const Atoms& atoms) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int32_t pid = 0;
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
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return None;
    if (!nameOf(display, window, atoms).empty() || pidOf(display, window, atoms) != 0) return window;
    if (depth == 0) return None;
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    ::Window found = None;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == None; ++i) found = clientOf(display, children[i], atoms, depth - 1);
        if (children != nullptr) XFree(children);
    }
    return found;
}

}  // namespace

std::string ForeignWindows::titleOf(WindowHandle window) {
    for (int hops = 0; hops < 8 && window != nullptr && WindowData::isLive(window); ++hops) {
        if (window->toplevel != nullptr) {
            const char* title = gtk_window_get_title(GTK_WINDOW(window->toplevel));
            return title != nullptr ? title : "";
        }
        window = window->owner;
    }
    return {};
}

int32_t ForeignWindows::raise(const std::string& title, int32_t pid) {
    if ((title.empty() && pid == 0) || !gtk::ensure()) return 0;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (gdkDisplay == nullptr || !GDK_IS_X11_DISPLAY(gdkDisplay)) return 0;
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    const Atoms atoms{XInternAtom(display, "UTF8_STRING", False), XInternAtom(display, "_NET_WM_NAME", False),
                      XInternAtom(display, "_NET_WM_PID", False), XInternAtom(display, "_NET_ACTIVE_WINDOW", False),
                      XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False)};
    const ::Window root = DefaultRootWindow(display);
    const int32_t own = static_cast<int32_t>(getpid());
    ::Window rootReturn = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return 0;
    int32_t raised = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const ::Window client = clientOf(display, children[i], atoms, 2);
        if (client == None) continue;
        // Our own windows (GDK knows them, or they bear our process id) stay where they are.
        const int32_t owner = pidOf(display, client, atoms);
        if (owner == own || gdk_x11_window_lookup_for_display(gdkDisplay, children[i]) != nullptr ||
            gdk_x11_window_lookup_for_display(gdkDisplay, client) != nullptr)
            continue;
        const bool matches = (pid != 0 && owner == pid) || (!title.empty() && nameOf(display, client, atoms) == title);
        if (!matches) continue;
        // Raised directly, and asked of a window manager that keeps the stacking.
        XRaiseWindow(display, children[i]);
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = client;
        event.xclient.message_type = atoms.active;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager: not refused as focus stealing
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        ++raised;
    }
    if (children != nullptr) XFree(children);
    XFlush(display);
    return raised;
}

}  // namespace Platform::window
