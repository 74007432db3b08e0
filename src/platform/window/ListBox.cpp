/*
 * Implements a pop-up list of text rows, drawn with Cairo and Pango and driven by window messages.
 * createListBox makes the window and then files its ListState under the handle; listProc looks
 * that state up for each message, changes it and mostly ends in changed, which bounds the scroll
 * position and repaints. Painting and hit testing use the same row height, border and top row, so
 * a change to the row geometry must be made in both.
 */
#include "platform/window/ListBox.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/window/KeyMap.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/TopLevel.h"

namespace Platform::window {
namespace {

constexpr const char* kFont = "Sans 9";
constexpr int32_t kBorder = 1;
constexpr int32_t kScrollBarWidth = 12;

// The selection is -1 when no row is selected, and top is the index of the first row shown. The
// item height must stay above zero because visibleRows and itemFromPoint divide by it.
struct ListState {
    std::vector<std::string> entries;
    int32_t selected = -1;
    int32_t top = 0;
    int32_t itemHeight = 16;
};

// Lists of the UI thread only.
std::unordered_map<WindowHandle, ListState>& lists() {
    // Adding other lists does not move an entry of an unordered_map, so a ListState pointer holds
    // until its own entry is erased.
    static std::unordered_map<WindowHandle, ListState> table;
    return table;
}

ListState* stateOf(WindowHandle list) {
    if (!isWindow(list)) return nullptr;
    const auto found = lists().find(list);
    return found == lists().end() ? nullptr : &found->second;
}

// The caller must release the layout with g_object_unref. Pango copies the font description, so it
// can be freed at once.
PangoLayout* layoutIn(cairo_t* cr) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(kFont);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    return layout;
}

// Measures text with an ascender and a descender on a throwaway surface, since no list surface is
// needed for it. The two extra pixels leave one above the text, where paint starts it, and one
// below: a text height of 15 gives rows of 17.
int32_t measuredItemHeight() {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoLayout* layout = layoutIn(cr);
    pango_layout_set_text(layout, "Ag", -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return std::max(height + 2, 8);
}

// Counts whole rows only: a client height of 102 with 17-pixel rows gives 100 / 17 = 5. The
// minimum of 1 covers a window too small for a row, such as the 1 by 1 size it is created with.
int32_t visibleRows(WindowHandle list, const ListState& state) {
    Rect client;
    getClientRect(list, client);
    return std::max((client.bottom - 2 * kBorder) / state.itemHeight, 1);
}

void clampTop(WindowHandle list, ListState& state) {
    const int32_t count = static_cast<int32_t>(state.entries.size());
    // The last page stays filled: 20 entries with 5 visible rows allow a top of at most 15. A list
    // that fits is held at 0.
    state.top = std::clamp(state.top, 0, std::max(count - visibleRows(list, state), 0));
}

void paint(WindowHandle list, const ListState& state) {
    cairo_surface_t* surface = windowSurface(list);
    if (surface == nullptr) return;
    Rect client;
    getClientRect(list, client);
    const int32_t count = static_cast<int32_t>(state.entries.size());
    const int32_t rows = visibleRows(list, state);
    const bool scrolls = count > rows;
    const int32_t textRight = client.right - kBorder - (scrolls ? kScrollBarWidth : 0);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    // Fills everything with grey; the white rectangle inset by kBorder then leaves the frame.
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, kBorder, kBorder, client.right - 2 * kBorder, client.bottom - 2 * kBorder);
    cairo_fill(cr);
    PangoLayout* layout = layoutIn(cr);
    // Runs one row past the whole ones, so a row cut off by the bottom edge is still drawn.
    for (int32_t row = 0; row <= rows && state.top + row < count; ++row) {
        const int32_t index = state.top + row;
        const int32_t y = kBorder + row * state.itemHeight;
        if (index == state.selected) {
            cairo_set_source_rgb(cr, 0.0, 0.47, 0.84);
            cairo_rectangle(cr, kBorder, y, textRight - kBorder, state.itemHeight);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
        } else {
            cairo_set_source_rgb(cr, 0, 0, 0);
        }
        pango_layout_set_text(layout, state.entries[size_t(index)].c_str(), -1);
        cairo_move_to(cr, kBorder + 2, y + 1);
        pango_cairo_show_layout(cr, layout);
    }
    g_object_unref(layout);
    // Drawn after the rows, so it covers text that runs past textRight. With 20 entries, 5 rows,
    // top 5 and a track of 100 pixels, the thumb starts 25 pixels down and is 25 high; it never
    // gets shorter than 4.
    if (scrolls) {
        const double trackTop = kBorder, trackHeight = client.bottom - 2 * kBorder;
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_rectangle(cr, textRight, trackTop, kScrollBarWidth, trackHeight);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
        cairo_rectangle(cr, textRight + 2, trackTop + trackHeight * state.top / count, kScrollBarWidth - 4,
                        std::max(trackHeight * rows / count, 4.0));
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    presentWindow(list);
}

// A hidden list only has its top corrected; kWmPaint draws from the stored state later.
void changed(WindowHandle list, ListState& state) {
    clampTop(list, state);
    if (isWindowVisible(list)) paint(list, state);
}

// Packs the row into the low 16 bits and sets 0x10000 when the point is outside the client area or
// below the last entry. With top 3 and 16-pixel rows, y = 40 gives 3 + 39 / 16 = 5. An empty list
// gives row 0 with the flag set.
intptr_t itemFromPoint(WindowHandle list, const ListState& state, int32_t x, int32_t y) {
    Rect client;
    getClientRect(list, client);
    const int32_t count = static_cast<int32_t>(state.entries.size());
    const bool outside = x < 0 || y < 0 || x >= client.right || y >= client.bottom;
    int32_t index = state.top + std::max(y - kBorder, 0) / state.itemHeight;
    bool past = index >= count;
    index = std::clamp(index, 0, std::max(count - 1, 0));
    return static_cast<intptr_t>(static_cast<uint32_t>(index) | ((outside || past) ? 0x10000u : 0u));
}

// Scrolls no further than needed: with 5 rows and top 0, selecting row 7 makes top 3, so the
// selection becomes the bottom row.
void ensureVisible(WindowHandle list, ListState& state) {
    if (state.selected < 0) return;
    const int32_t rows = visibleRows(list, state);
    if (state.selected < state.top) state.top = state.selected;
    if (state.selected >= state.top + rows) state.top = state.selected - rows + 1;
}

intptr_t listProc(WindowHandle list, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ListState* state = stateOf(list);
    // Messages that arrive while createWindow runs, or after kWmDestroy, find no state and get the
    // default handling.
    if (state == nullptr) return defWindowProc(list, message, wParam, lParam);
    const int32_t count = static_cast<int32_t>(state->entries.size());
    switch (message) {
    case kLbAddString:
        state->entries.emplace_back(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        changed(list, *state);
        // The count was taken before the insertion, so it is the index of the new entry.
        return count;
    case kLbResetContent:
        state->entries.clear();
        state->selected = -1;
        state->top = 0;
        changed(list, *state);
        return 0;
    case kLbSetCurSel: {
        const auto index = static_cast<int32_t>(static_cast<intptr_t>(wParam));
        if (index < 0 || index >= count) {
            state->selected = -1;
            changed(list, *state);
            // Any index out of range clears the selection, but only -1 does so without reporting
            // an error.
            return index == -1 ? 0 : kLbErr;
        }
        state->selected = index;
        ensureVisible(list, *state);
        changed(list, *state);
        return index;
    }
    case kLbGetCurSel: return state->selected < 0 ? kLbErr : state->selected;
    case kLbGetCount: return count;
    case kLbGetTopIndex: return state->top;
    case kLbSetTopIndex:
        state->top = static_cast<int32_t>(static_cast<intptr_t>(wParam));
        changed(list, *state);
        return 0;
    case kLbGetItemHeight: return state->itemHeight;
    case kLbItemFromPoint: return itemFromPoint(list, *state, lowWordSigned(lParam), highWordSigned(lParam));
    case kWmMouseMove:
    case kWmLButtonDown: {
        const intptr_t hit = itemFromPoint(list, *state, lowWordSigned(lParam), highWordSigned(lParam));
        // A hit with the flag set is ignored, so the last selection stays when the pointer leaves
        // the rows.
        if (count > 0 && (hit & 0x10000) == 0) {
            state->selected = static_cast<int32_t>(hit & 0xFFFF);
            changed(list, *state);
        }
        return 0;
    }
    case kWmMouseWheel: {
        const auto delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
        // Moves three rows per message whatever the size of the delta; changed brings an overshoot
        // back into range.
        state->top += delta > 0 ? -3 : 3;
        changed(list, *state);
        return 0;
    }
    case kWmKeyDown:
        // Without this return the clamp below would get an upper bound of -1, under its lower
        // bound, which std::clamp does not allow. With nothing selected, Up and Down both select
        // row 0.
        if (count == 0) return 0;
        if (wParam == kVkUp || wParam == kVkDown) {
            state->selected = std::clamp(state->selected + (wParam == kVkUp ? -1 : 1), 0, count - 1);
            ensureVisible(list, *state);
            changed(list, *state);
        }
        return 0;
    case kWmSize: clampTop(list, *state); return 0;
    case kWmPaint:
        paint(list, *state);
        validateRect(list);
        return 0;
    // This destroys the object state points to, so nothing may use it afterwards.
    case kWmDestroy: lists().erase(list); return 0;
    default: return defWindowProc(list, message, wParam, lParam);
    }
}

}  // namespace

WindowHandle createListBox(WindowHandle owner) {
    WindowDesc desc;
    desc.popup = true;
    desc.owner = owner;
    desc.width = 1;
    desc.height = 1;
    desc.procedure = listProc;
    WindowHandle list = createWindow(desc);
    // The state is added only once the window exists; a failed creation leaves no entry and
    // returns null.
    if (list != nullptr) lists()[list] = ListState{{}, -1, 0, measuredItemHeight()};
    return list;
}

// Returns a copy, which later changes to the list do not affect; a handle without list state gives
// an empty vector.
std::vector<std::string> listBoxEntries(WindowHandle list) {
    const ListState* state = stateOf(list);
    return state == nullptr ? std::vector<std::string>{} : state->entries;
}

}  // namespace Platform::window
