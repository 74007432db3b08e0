/*
 * Keeps a text, a width limit and a position for each tip window in one table, and turns them into
 * a small bordered popup drawn with Pango and cairo. Creating a tip adds its entry, and the calls
 * that act on a tip look that entry up first and fail without it. A change of text or width limit
 * measures the text again and resizes the window at its stored position. Drawing goes to the
 * window's surface and is then presented, from the paint message or straight from the calls.
 */
#include "platform/window/ToolTip.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "platform/window/TopLevel.h"
#include "platform/window/WindowData.h"

namespace Platform::window {
namespace {

constexpr int32_t kPadding = 4;  // inside the border
constexpr const char* kFont = "Sans 9";

struct TipState {
    std::string text;
    int32_t maxWidth = -1;  // pixels; negative: no limit
    Point position;
};

// Tips of the UI thread only.
std::unordered_map<WindowHandle, TipState>& tips() {
    static std::unordered_map<WindowHandle, TipState> table;
    return table;
}

// The pointer stays good while other tips are added, as the map never moves its elements, but not
// past the erase in kWmDestroy.
TipState* stateOf(WindowHandle tip) {
    if (!isWindow(tip)) return nullptr;
    const auto found = tips().find(tip);
    return found == tips().end() ? nullptr : &found->second;
}

// Measuring and painting both use this, so lines break the same way in both. The caller owns the
// layout and must unref it.
PangoLayout* layoutFor(cairo_t* cr, const TipState& state) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(kFont);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    if (state.maxWidth > 0) {
        // The limit covers the whole window: 200 leaves 200 - 8 - 2 = 190 pixels for text. The
        // floor of 1 matters because Pango takes a negative width as no wrapping.
        pango_layout_set_width(layout, std::max(state.maxWidth - 2 * kPadding - 2, 1) * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(layout, state.text.c_str(), -1);
    return layout;
}

// The window's size for its text: the text, the padding and a one-pixel border.
void fitToText(WindowHandle tip, const TipState& state) {
    // Measuring needs a cairo context but draws nothing, so one pixel is enough.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = layoutFor(cr, state);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    // A text of 50 x 14 gives a window of 60 x 24.
    moveWindow(tip, state.position.x, state.position.y, width + 2 * kPadding + 2, height + 2 * kPadding + 2);
}

void paint(WindowHandle tip, const TipState& state) {
    cairo_surface_t* surface = windowSurface(tip);
    if (surface == nullptr) return;
    Rect client;
    getClientRect(tip, client);
    cairo_t* cr = cairo_create(surface);
    // The dark fill covers everything; the light rectangle, inset by one pixel, leaves it showing
    // as the border.
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 0.88);
    cairo_rectangle(cr, 1, 1, client.right - 2, client.bottom - 2);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, kPadding + 1, kPadding + 1);
    PangoLayout* layout = layoutFor(cr, state);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    presentWindow(tip);
}

intptr_t tipProc(WindowHandle tip, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case kWmPaint:
        if (const TipState* state = stateOf(tip)) paint(tip, *state);
        validateRect(tip);
        return 0;
    case kWmSize: invalidateRect(tip); return 0;
    // Erased by handle, since stateOf already returns null for a window being destroyed.
    case kWmDestroy: tips().erase(tip); return 0;
    default: return defWindowProc(tip, message, wParam, lParam);
    }
}

}  // namespace

WindowHandle createToolTipWindow(WindowHandle owner) {
    WindowDesc desc;
    desc.popup = true;
    desc.owner = owner;
    desc.width = 1;
    desc.height = 1;
    desc.procedure = tipProc;
    WindowHandle tip = createWindow(desc);
    if (tip == nullptr) return nullptr;
    // Added only after createWindow returns, so messages handled during creation find no state.
    tips()[tip] = TipState{};
    if (tip->toplevel != nullptr) {
        // A tip takes no pointer input: a click, a release or a drop where it
        // lies goes to the window under it, and the screen's window at a point
        // (what a drag asks when it comes back down) is never the tip.
        cairo_region_t* none = cairo_region_create();
        // An empty region lets all input through, while a null one would remove the shape and
        // restore normal input.
        gtk_widget_input_shape_combine_region(tip->toplevel, none);
        cairo_region_destroy(none);
    }
    return tip;
}

bool setToolTipText(WindowHandle tip, const std::string& text) {
    TipState* state = stateOf(tip);
    if (state == nullptr) return false;
    state->text = text;
    fitToText(tip, *state);
    if (isWindowVisible(tip)) paint(tip, *state);
    return true;
}

std::string getToolTipText(WindowHandle tip) {
    const TipState* state = stateOf(tip);
    return state == nullptr ? std::string() : state->text;
}

bool setToolTipMaxWidth(WindowHandle tip, int32_t width) {
    TipState* state = stateOf(tip);
    if (state == nullptr) return false;
    state->maxWidth = width;
    fitToText(tip, *state);
    return true;
}

bool trackToolTipPosition(WindowHandle tip, Point point) {
    TipState* state = stateOf(tip);
    if (state == nullptr) return false;
    state->position = point;
    Rect client;
    getClientRect(tip, client);
    // Passing the current size back moves the tip without remaking its surface.
    return moveWindow(tip, point.x, point.y, client.right, client.bottom);
}

bool trackToolTipActivate(WindowHandle tip, bool activate) {
    TipState* state = stateOf(tip);
    if (state == nullptr) return false;
    // Shown before painting, because presenting does nothing while the area is unmapped.
    showWindow(tip, activate ? kSwShow : kSwHide);
    if (activate) paint(tip, *state);
    return true;
}

}  // namespace Platform::window
