#include "platform/window/SharedSurface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>

namespace Platform::window {

namespace {

// What a shared surface holds besides its pixels; freed with the surface.
struct Shared {
    GdkDisplay* display = nullptr;  // a reference held
    Display* xdisplay = nullptr;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    int depth = 0;
    GC gc = nullptr;
};

const cairo_user_data_key_t kSharedKey{};

Shared* sharedOf(cairo_surface_t* surface) {
    return surface != nullptr ? static_cast<Shared*>(cairo_surface_get_user_data(surface, &kSharedKey)) : nullptr;
}

void release(void* data) {
    auto* s = static_cast<Shared*>(data);
    // A display already closed took the server's side with it.
    if (!gdk_display_is_closed(s->display)) {
        if (s->gc != nullptr) XFreeGC(s->xdisplay, s->gc);
        XShmDetach(s->xdisplay, &s->segment);
        XFlush(s->xdisplay);
    }
    if (s->image != nullptr) {
        s->image->data = nullptr;  // the segment's, detached below
        XDestroyImage(s->image);
    }
    shmdt(s->segment.shmaddr);
    g_object_unref(s->display);
    delete s;
}

// The visual's pixels are the surface's bytes as they stand: B, G, R and a
// fourth byte the server ignores or takes as alpha.
bool sameLayout(GdkVisual* visual) {
    if (visual == nullptr || std::endian::native != std::endian::little) return false;
    guint32 red = 0, green = 0, blue = 0;
    gdk_visual_get_red_pixel_details(visual, &red, nullptr, nullptr);
    gdk_visual_get_green_pixel_details(visual, &green, nullptr, nullptr);
    gdk_visual_get_blue_pixel_details(visual, &blue, nullptr, nullptr);
    const int depth = gdk_visual_get_depth(visual);
    return red == 0xff0000 && green == 0xff00 && blue == 0xff && (depth == 24 || depth == 32);
}

// The window on the display the area's window is drawn in, and where the
// area's window lies inside it.
GdkWindow* nativeWindow(GdkWindow* window, int32_t& dx, int32_t& dy) {
    double x = 0, y = 0;
    while (window != nullptr && !gdk_window_has_native(window)) {
        gdk_window_coords_to_parent(window, x, y, &x, &y);
        window = gdk_window_get_parent(window);
    }
    dx = static_cast<int32_t>(x);
    dy = static_cast<int32_t>(y);
    return window;
}

}  // namespace

cairo_surface_t* SharedSurface::create(GtkWidget* area, int32_t width, int32_t height) {
    GdkWindow* window = area != nullptr ? gtk_widget_get_window(area) : nullptr;
    if (window == nullptr || width <= 0 || height <= 0) return nullptr;
    GdkDisplay* display = gdk_window_get_display(window);
    if (!GDK_IS_X11_DISPLAY(display) || gdk_window_get_scale_factor(window) != 1) return nullptr;
    GdkVisual* visual = gdk_window_get_visual(window);
    if (!sameLayout(visual)) return nullptr;
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    if (!XShmQueryExtension(xdisplay)) return nullptr;

    auto* s = new Shared;
    s->display = GDK_DISPLAY(g_object_ref(display));
    s->xdisplay = xdisplay;
    s->depth = gdk_visual_get_depth(visual);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    s->image = XShmCreateImage(xdisplay, gdk_x11_visual_get_xvisual(visual), static_cast<unsigned>(s->depth), ZPixmap,
                               nullptr, &s->segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    const auto fail = [s]() -> cairo_surface_t* {
        if (s->image != nullptr) XDestroyImage(s->image);
        g_object_unref(s->display);
        delete s;
        return nullptr;
    };
    if (s->image == nullptr || s->image->bits_per_pixel != 32 || s->image->byte_order != LSBFirst ||
        s->image->bytes_per_line != stride)
        return fail();
    s->segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(stride) * static_cast<size_t>(height), IPC_CREAT | 0600);
    if (s->segment.shmid < 0) return fail();
    void* memory = shmat(s->segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(s->segment.shmid, IPC_RMID, nullptr);
        return fail();
    }
    s->segment.shmaddr = static_cast<char*>(memory);
    s->segment.readOnly = True;
    // A server that cannot reach the memory (on another machine) refuses it only once asked.
    gdk_x11_display_error_trap_push(display);
    const Bool attached = XShmAttach(xdisplay, &s->segment);
    XSync(xdisplay, False);
    const bool refused = gdk_x11_display_error_trap_pop(display) != 0 || !attached;
    // Marked for removal now: the segment goes once both sides let go, whatever ends the program.
    shmctl(s->segment.shmid, IPC_RMID, nullptr);
    if (refused) {
        shmdt(memory);
        return fail();
    }
    s->image->data = s->segment.shmaddr;

    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(memory),
                                                                   CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kSharedKey, s, release) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        release(s);
        return nullptr;
    }
    return surface;
}

bool SharedSurface::isShared(cairo_surface_t* surface) { return sharedOf(surface) != nullptr; }

bool SharedSurface::present(cairo_surface_t* surface, GtkWidget* area, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
    Shared* s = sharedOf(surface);
    GdkWindow* window = area != nullptr ? gtk_widget_get_window(area) : nullptr;
    if (s == nullptr || window == nullptr || gdk_display_is_closed(s->display)) return false;
    int32_t dx = 0, dy = 0;
    GdkWindow* native = nativeWindow(window, dx, dy);
    if (native == nullptr || gdk_window_get_display(native) != s->display ||
        gdk_visual_get_depth(gdk_window_get_visual(native)) != s->depth)
        return false;
    // Only what lies on the surface and on the area's window.
    const int32_t right = std::min({x + width, cairo_image_surface_get_width(surface), gdk_window_get_width(window)});
    const int32_t bottom =
        std::min({y + height, cairo_image_surface_get_height(surface), gdk_window_get_height(window)});
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (right <= x || bottom <= y) return true;
    const Window xid = gdk_x11_window_get_xid(native);
    if (s->gc == nullptr) s->gc = XCreateGC(s->xdisplay, xid, 0, nullptr);
    cairo_surface_flush(surface);
    XShmPutImage(s->xdisplay, xid, s->gc, s->image, x, y, x + dx, y + dy, static_cast<unsigned>(right - x),
                 static_cast<unsigned>(bottom - y), False);
    // The server reads the pixels while it carries the request out: drawing
    // waits until it has.
    XSync(s->xdisplay, False);
    return true;
}

}  // namespace Platform::window
