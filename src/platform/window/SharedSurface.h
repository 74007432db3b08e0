#pragma once
#include <gtk/gtk.h>

#include <cstdint>

// A window's drawing surface in memory the X server reads itself: a part of it
// goes on screen by one request, with no copy of its pixels made in this
// process. Where the display cannot share memory with the program (another
// kind of display, a server on another machine, a scaled or unusual visual)
// none is made and the window is shown through the toolkit as before.
namespace Platform::window {

class SharedSurface {
public:
    // An image surface of width x height (32-bit premultiplied, as the
    // window's own) shared with the X server that shows the realized area;
    // null where that cannot be. Destroying the surface frees what it holds.
    static cairo_surface_t* create(GtkWidget* area, int32_t width, int32_t height);
    // Puts the part (surface coordinates, clipped to the surface) on the
    // area's window and returns once the server has read it, so the surface
    // may be drawn on again at once. False when the surface is not one of
    // these or the area has no window on the display: nothing was shown.
    static bool present(cairo_surface_t* surface, GtkWidget* area, int32_t x, int32_t y, int32_t width,
                        int32_t height);
    static bool isShared(cairo_surface_t* surface);
};

}  // namespace Platform::window
