/*
 * Ties a render target to a window: create refuses a handle that is no window, and present shows
 * what was painted.
 */
#include "platform/draw2d/WindowTarget.h"

#include "platform/window/TopLevel.h"

namespace Platform::draw2d {

Result WindowTarget::create(Platform::window::WindowHandle window, std::unique_ptr<WindowTarget>& out) {
    out.reset();
    if (!Platform::window::isWindow(window)) return kInvalidArg;
    out.reset(new WindowTarget(window));
    return kOk;
}

cairo_surface_t* WindowTarget::acquireSurface() { return Platform::window::windowSurface(window_); }

Result WindowTarget::present(cairo_surface_t*, const PaintedArea& painted) {
    // The window may have gone since create checked it.
    if (!Platform::window::isWindow(window_)) return kFail;
    // Edges become origin and size; an empty area shows nothing and still succeeds.
    if (painted.whole)
        Platform::window::presentWindow(window_);
    else if (!painted.empty())
        Platform::window::presentWindowPart(window_, painted.left, painted.top, painted.right - painted.left,
                                            painted.bottom - painted.top);
    return kOk;
}

}  // namespace Platform::draw2d
