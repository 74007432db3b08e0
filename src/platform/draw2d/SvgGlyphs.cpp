#include "platform/draw2d/SvgGlyphs.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OTSVG_H
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <new>

// FreeType finds a glyph's SVG document and places it; these hooks draw it.
// The document is recorded once, unbounded, in the slot's pixel space; its
// ink extents give the bitmap's box, and the recording is played into the
// bitmap FreeType allocates for it.
namespace Platform::draw2d {

namespace {

struct HookState {
    cairo_surface_t* recording = nullptr;
    double x = 0, y = 0;  // the ink box's top-left corner, pixels (y down)
};

void dropRecording(HookState& state) {
    if (state.recording != nullptr) cairo_surface_destroy(state.recording);
    state.recording = nullptr;
}

FT_Error initHooks(FT_Pointer* state) {
    *state = new (std::nothrow) HookState;
    return *state != nullptr ? FT_Err_Ok : FT_Err_Out_Of_Memory;
}

void freeHooks(FT_Pointer* state) {
    auto* s = static_cast<HookState*>(*state);
    if (s != nullptr) dropRecording(*s);
    delete s;
    *state = nullptr;
}

// Records the glyph's drawing; with cache the recording stays for the
// render hook, else only the slot's box and metrics are set.
FT_Error presetSlot(FT_GlyphSlot slot, FT_Bool cache, FT_Pointer* statePointer) {
    const auto document = reinterpret_cast<FT_SVG_Document>(slot->other);
    if (document == nullptr || document->units_per_EM == 0) return FT_Err_Invalid_SVG_Document;
    HookState scratch;
    HookState& state = cache ? *static_cast<HookState*>(*statePointer) : scratch;
    dropRecording(state);

    RsvgHandle* handle = rsvg_handle_new_from_data(document->svg_document, document->svg_document_length, nullptr);
    if (handle == nullptr) return FT_Err_Invalid_SVG_Document;
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength width{}, height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox, &viewBox);
    // A document without a view box is in font units.
    const double svgWidth = hasViewBox ? viewBox.width : document->units_per_EM;
    const double svgHeight = hasViewBox ? viewBox.height : document->units_per_EM;
    const FT_Size_Metrics& metrics = document->metrics;
    if (!(svgWidth > 0) || !(svgHeight > 0)) {
        g_object_unref(handle);
        return FT_Err_Invalid_SVG_Document;
    }

    state.recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(state.recording);
    cairo_scale(cr, metrics.x_ppem / svgWidth, metrics.y_ppem / svgHeight);
    // The face's transform (y up) in the document's space (y down).
    const cairo_matrix_t transform{double(document->transform.xx) / 65536,
                                   -double(document->transform.yx) / 65536,
                                   -double(document->transform.xy) / 65536,
                                   double(document->transform.yy) / 65536,
                                   double(document->delta.x) / 64 * svgWidth / metrics.x_ppem,
                                   -double(document->delta.y) / 64 * svgHeight / metrics.y_ppem};
    cairo_transform(cr, &transform);
    const RsvgRectangle viewport{0, 0, svgWidth, svgHeight};
    gboolean drawn = FALSE;
    if (document->start_glyph_id < document->end_glyph_id) {
        // A document of several glyphs: only this glyph's element.
        char id[32];
        std::snprintf(id, sizeof id, "#glyph%u", slot->glyph_index);
        drawn = rsvg_handle_render_layer(handle, cr, id, &viewport, nullptr);
    } else {
        drawn = rsvg_handle_render_document(handle, cr, &viewport, nullptr);
    }
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        dropRecording(state);
        return FT_Err_Invalid_SVG_Document;
    }

    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(state.recording, &x, &y, &w, &h);
    state.x = std::floor(x);
    state.y = std::floor(y);
    const double right = std::ceil(x + w), bottom = std::ceil(y + h);
    slot->bitmap_left = FT_Int(state.x);
    slot->bitmap_top = FT_Int(-state.y);
    slot->bitmap.width = w > 0 ? static_cast<unsigned>(right - state.x) : 0;
    slot->bitmap.rows = h > 0 ? static_cast<unsigned>(bottom - state.y) : 0;
    slot->bitmap.pitch = int(slot->bitmap.width) * 4;
    slot->bitmap.pixel_mode = FT_PIXEL_MODE_BGRA;
    slot->metrics.width = FT_Pos(slot->bitmap.width) * 64;
    slot->metrics.height = FT_Pos(slot->bitmap.rows) * 64;
    slot->metrics.horiBearingX = FT_Pos(slot->bitmap_left) * 64;
    slot->metrics.horiBearingY = FT_Pos(slot->bitmap_top) * 64;
    slot->metrics.vertBearingX = slot->metrics.horiBearingX - slot->metrics.horiAdvance / 2;
    slot->metrics.vertBearingY = (slot->metrics.vertAdvance - slot->metrics.height) / 2;
    if (!cache) dropRecording(state);
    return FT_Err_Ok;
}

// Plays the recording into the slot's bitmap: premultiplied BGRA, as cairo
// writes it on a little-endian machine.
FT_Error renderSlot(FT_GlyphSlot slot, FT_Pointer* statePointer) {
    HookState& state = *static_cast<HookState*>(*statePointer);
    if (state.recording == nullptr) return FT_Err_Invalid_SVG_Document;
    if (slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
        cairo_surface_t* target =
            cairo_image_surface_create_for_data(slot->bitmap.buffer, CAIRO_FORMAT_ARGB32, int(slot->bitmap.width),
                                                int(slot->bitmap.rows), slot->bitmap.pitch);
        cairo_t* cr = cairo_create(target);
        cairo_translate(cr, -state.x, -state.y);
        cairo_set_source_surface(cr, state.recording, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        cairo_surface_destroy(target);
    }
    slot->bitmap.pixel_mode = FT_PIXEL_MODE_BGRA;
    slot->bitmap.num_grays = 256;
    slot->format = FT_GLYPH_FORMAT_BITMAP;
    dropRecording(state);
    return FT_Err_Ok;
}

}  // namespace

bool installSvgGlyphHooks(void* library) {
    static const SVG_RendererHooks hooks{initHooks, freeHooks, renderSlot, presetSlot};
    return FT_Property_Set(static_cast<FT_Library>(library), "ot-svg", "svg-hooks", &hooks) == 0;
}

}  // namespace Platform::draw2d
