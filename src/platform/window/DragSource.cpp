#include "platform/window/DragSource.h"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "platform/window/DragDrop.h"
#include "platform/window/KeyMap.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/WindowData.h"

// Xlib last: its macros (None, Status, ...) would reach the headers above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace Platform::window {

namespace {

// A drag handed to the toolkit keeps its files with the drag (its context),
// so a drag whose end is told late (after the next one began) takes only its
// own files along.
constexpr const char* kFilesKey = "velmo-drag-files";
// The toolkit's drag the window runs now: its context, referenced, on the drawing area.
constexpr const char* kCurrentKey = "velmo-drag-current";
constexpr const char* kConnectedKey = "velmo-drag-source";

std::vector<std::string>* filesOf(GdkDragContext* context) {
    return context != nullptr ? static_cast<std::vector<std::string>*>(g_object_get_data(G_OBJECT(context), kFilesKey))
                              : nullptr;
}

GdkDragContext* currentOf(GtkWidget* area) {
    return static_cast<GdkDragContext*>(g_object_get_data(G_OBJECT(area), kCurrentKey));
}

void deleteFiles(gpointer files) { delete static_cast<std::vector<std::string>*>(files); }

void onDataGet(GtkWidget*, GdkDragContext* context, GtkSelectionData* selection, guint, guint, gpointer) {
    const std::vector<std::string>* files = filesOf(context);
    if (files == nullptr) return;
    std::vector<gchar*> uris;
    for (const std::string& file : *files)
        if (gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr)) uris.push_back(uri);
    uris.push_back(nullptr);
    gtk_selection_data_set_uris(selection, uris.data());
    for (gchar* uri : uris) g_free(uri);
}

void onDragEnd(GtkWidget* widget, GdkDragContext* context, gpointer) {
    if (currentOf(widget) == context) g_object_set_data(G_OBJECT(widget), kCurrentKey, nullptr);
}

FileDragHook& dragHook() {
    static FileDragHook hook;
    return hook;
}

// The toolkit's drag, for other programs: it takes the pointer until the button goes up.
Result beginToolkitDrag(WindowHandle window, const std::vector<std::string>& files) {
    GtkWidget* area = window->area;
    if (g_object_get_data(G_OBJECT(area), kConnectedKey) == nullptr) {
        g_signal_connect(area, "drag-data-get", G_CALLBACK(onDataGet), nullptr);
        g_signal_connect(area, "drag-end", G_CALLBACK(onDragEnd), nullptr);
        g_object_set_data(G_OBJECT(area), kConnectedKey, GINT_TO_POINTER(1));
    }
    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(targets, 0);
    GdkDragContext* context = gtk_drag_begin_with_coordinates(area, targets, GDK_ACTION_COPY, 1, nullptr, -1, -1);
    gtk_target_list_unref(targets);
    if (context == nullptr) return kFail;
    g_object_set_data_full(G_OBJECT(context), kFilesKey, new std::vector<std::string>(files), deleteFiles);
    g_object_set_data_full(G_OBJECT(area), kCurrentKey, g_object_ref(context), g_object_unref);
    // The toolkit's drag looks for the window under the pointer at its next
    // move. A quick stroke that left the window and rests there brings none
    // before its release, so the drag is told at once where the pointer is.
    GdkScreen* screen = nullptr;
    gint x = 0, y = 0;
    gdk_device_get_position(gdk_drag_context_get_device(context), &screen, &x, &y);
    GdkWindow* dest = nullptr;
    GdkDragProtocol protocol = GDK_DRAG_PROTO_NONE;
    gdk_drag_find_window_for_screen(context, gdk_drag_context_get_drag_window(context), screen, x, y, &dest,
                                    &protocol);
    if (dest != nullptr) {
        (void)gdk_drag_motion(context, dest, protocol, x, y, GDK_ACTION_COPY, GDK_ACTION_COPY,
                              gtk_get_current_event_time());
        g_object_unref(dest);
    }
    return kOk;
}

// Whether the window's own top-level window is what the screen shows at the
// point (no other window lies over it there).
bool onTopAt(WindowHandle window, Point screen) {
    GdkWindow* own = window->toplevel != nullptr ? gtk_widget_get_window(window->toplevel) : nullptr;
    if (own == nullptr || !GDK_IS_X11_WINDOW(own)) return false;
    Display* display = GDK_WINDOW_XDISPLAY(own);
    const ::Window root = DefaultRootWindow(display);
    ::Window top = 0;
    int x = 0, y = 0;
    GdkDisplay* gdkDisplay = gdk_window_get_display(own);
    // A frame may go while it is looked at: no error of the program's.
    gdk_x11_display_error_trap_push(gdkDisplay);
    bool found = false;
    if (XTranslateCoordinates(display, root, root, screen.x, screen.y, &x, &y, &top) && top != 0) {
        // The window found is ours, or the frame a window manager put around it.
        for (::Window at = GDK_WINDOW_XID(own); at != 0 && at != root && !found;) {
            found = at == top;
            ::Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, at, &rootReturn, &parent, &children, &count)) break;
            if (children != nullptr) XFree(children);
            at = parent;
        }
    }
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    return found;
}

// A drag of files over the window they come from. It follows the window's
// own mouse messages, in the order they were queued, and asks the window's
// drop target as a drag from another program would: a gesture made while
// the program was busy (with the drop before, say) waits in the queue whole,
// press, moves and release, and is still a drag and a drop. Once the pointer
// leaves the window with the button held, the toolkit's drag takes over.
struct OwnDrag {
    WindowHandle window = nullptr;
    std::vector<std::string> files;
    std::unique_ptr<SyntheticDrag> over;  // while over the window's drop target
};

OwnDrag& ownDrag() {
    static OwnDrag drag;
    return drag;
}

void endOwnDrag() {
    OwnDrag& drag = ownDrag();
    std::unique_ptr<SyntheticDrag> over = std::move(drag.over);
    drag.window = nullptr;
    drag.files.clear();
    over.reset();  // leaves the target when it was entered and not dropped on
}

SyntheticDrag& overOf(OwnDrag& drag) {
    if (!drag.over) {
        DragData data;
        data.hasFiles = true;
        data.files = drag.files;
        drag.over = std::make_unique<SyntheticDrag>(drag.window, std::move(data));
    }
    return *drag.over;
}

bool insideAt(WindowHandle window, const Message& msg) {
    const int32_t x = lowWordSigned(msg.lParam), y = highWordSigned(msg.lParam);
    return x >= 0 && y >= 0 && x < window->width && y < window->height && onTopAt(window, msg.pt);
}

}  // namespace

FileDragHook setFileDragHook(FileDragHook hook) {
    FileDragHook previous = std::move(dragHook());
    dragHook() = std::move(hook);
    return previous;
}

Result beginFileDrag(WindowHandle window, const std::vector<std::string>& files) {
    if (files.empty()) return kInvalidArg;
    if (dragHook()) {
        const FileDragHook hook = dragHook();
        hook(window, files);
        return kOk;
    }
    if (!WindowData::isLive(window) || window->destroying || window->area == nullptr || files.empty())
        return kInvalidArg;
    endOwnDrag();
    OwnDrag& drag = ownDrag();
    drag.window = window;
    drag.files = files;
    // Begun by a move (past the drag's threshold), the drag takes that move
    // as its first: the window's moves come merged, and a quick stroke may
    // bring no other before the release, which is then over the target (or
    // outside the window, where only the toolkit's drag still sees it).
    if (const Message* move = dispatchedMouseMove(); move != nullptr && move->window == window)
        (void)takeFileDragMessage(*move);
    return kOk;
}

bool takeFileDragMessage(const Message& msg) {
    OwnDrag& drag = ownDrag();
    if (drag.window == nullptr || msg.window != drag.window) return false;
    if (!WindowData::isLive(drag.window) || drag.window->destroying) {
        endOwnDrag();
        return false;
    }
    WindowHandle window = drag.window;
    switch (msg.message) {
    case kWmMouseMove:
        if ((msg.wParam & kMkLButton) == 0) {
            // The release never came here (another window took it): the drag is over.
            endOwnDrag();
            return false;
        }
        if (insideAt(window, msg)) {
            (void)overOf(drag).moveTo(msg.pt, static_cast<uint32_t>(msg.wParam));
        } else {
            // Out of the window with the button held: to another program.
            const std::vector<std::string> files = drag.files;
            endOwnDrag();
            (void)beginToolkitDrag(window, files);
        }
        return true;
    case kWmLButtonUp:
        if (insideAt(window, msg)) (void)overOf(drag).drop(msg.pt, static_cast<uint32_t>(msg.wParam));
        endOwnDrag();
        return true;
    case kWmKeyDown:
        if (msg.wParam != kVkEscape) return true;
        endOwnDrag();
        return true;
    case kWmLButtonDown:
    case kWmRButtonDown:
    case kWmMButtonDown:
        endOwnDrag();
        return false;
    default: return false;
    }
}

const std::vector<std::string>* fileDragInProgress(WindowHandle window) {
    if (!WindowData::isLive(window) || window->area == nullptr) return nullptr;
    if (ownDrag().window == window) return &ownDrag().files;
    return filesOf(currentOf(window->area));
}

}  // namespace Platform::window
