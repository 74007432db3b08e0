/*
 * Sets text with Pango and measures it in pixels. A format checks its arguments and keeps a
 * finished Pango font description; a layout copies what it needs from it, so the format may go
 * away afterwards. The layouts share one Pango context, so creating, changing, measuring and
 * freeing them takes the layer's lock. Changes of width or trimming go through applyWidth(), and
 * Pango lays the text out again when its extents are next asked for. Showing and describing a
 * layout work on the caller's cairo context and take no lock themselves.
 */
#include "platform/draw2d/Text.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/draw2d/Internal.h"
#include "platform/draw2d/Lock.h"

namespace Platform::draw2d {

namespace {

// One Pango context for all layouts, used under the layer's lock: grey
// anti-aliasing, no hinting, fractional positions, so measures do not depend
// on the pixel grid.
PangoContext* sharedContext() {
    // The lambda runs once, on the first call, and its context is kept until the process ends.
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* c = pango_font_map_create_context(map);
        // The context holds its own reference to the font map, so the map lives on.
        g_object_unref(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(c, 96);
        // Pango rounds glyph positions to whole units by default, so switching off metric hinting
        // alone would not keep them fractional.
        pango_context_set_round_glyph_positions(c, FALSE);
        return c;
    }();
    return context;
}

// Covers the ideographic space and the Unicode line and paragraph separators too. A no-break space
// is not in the list and so counts as visible width.
bool isTrailingBlank(gunichar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000 || c == 0x2028 || c == 0x2029;
}

// Pango counts 1024 units to a pixel: 1536 units are 1.5 pixels.
float pixels(int pangoUnits) { return float(pangoUnits) / PANGO_SCALE; }

}  // namespace

// Takes no lock, so the caller has to hold the layer's lock while the shared context is in use.
void showLayout(cairo_t* cr, const TextLayout& layout) {
    pango_cairo_show_layout(cr, static_cast<PangoLayout*>(layout.layout()));
}

DrawnText describeDrawnText(cairo_t* cr, Point2F origin, const TextLayout& layout) {
    PangoLayout* laid = static_cast<PangoLayout*>(layout.layout());
    DrawnText out;
    out.text = pango_layout_get_text(laid);
    out.ellipsized = pango_layout_is_ellipsized(laid) != FALSE;
    PangoRectangle logical;
    pango_layout_get_extents(laid, nullptr, &logical);
    // The box's corners and the clip's, from user space to device pixels.
    const auto bounds = [cr](double x0, double y0, double x1, double y1, float& l, float& t, float& r, float& b) {
        // Under a rotation or skew any corner can become the outermost one, so all four are mapped
        // and the smallest and largest values taken. With a quarter turn, for example, the box's
        // width becomes its height on the device.
        double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
        l = float(std::min({xs[0], xs[1], xs[2], xs[3]}));
        r = float(std::max({xs[0], xs[1], xs[2], xs[3]}));
        t = float(std::min({ys[0], ys[1], ys[2], ys[3]}));
        b = float(std::max({ys[0], ys[1], ys[2], ys[3]}));
    };
    bounds(origin.x + pixels(logical.x), origin.y + pixels(logical.y), origin.x + pixels(logical.x + logical.width),
           origin.y + pixels(logical.y + logical.height), out.left, out.top, out.right, out.bottom);
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    // cairo gives the clip in user space as well, so it takes the same way to device pixels and
    // can be compared with the text's box.
    bounds(cx0, cy0, cx1, cy1, out.clipLeft, out.clipTop, out.clipRight, out.clipBottom);
    return out;
}

Result TextFormat::create(std::string_view family, int32_t weight, FontStyle style, int32_t stretch, float size,
                          std::string_view locale, std::unique_ptr<TextFormat>& out) {
    // The destructor of an old format takes the layer's lock itself, so it runs before the lock is
    // taken below.
    out.reset();
    // Written as !(size > 0) so that a not-a-number size fails too; infinity needs the separate
    // test.
    if (family.empty() || !(size > 0) || !std::isfinite(size) || weight < 1 || weight > 999 || stretch < 1 ||
        stretch > 9)
        return kInvalidArg;
    std::unique_ptr<TextFormat> f(new TextFormat());
    f->family_ = family;
    f->size_ = size;
    f->weight_ = weight;
    f->style_ = style;
    f->stretch_ = stretch;
    f->locale_ = locale;
    std::lock_guard lock(layerLock());
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, f->family_.c_str());
    // An absolute size is in device units, not points, so 16 gives 16 pixels whatever the
    // context's resolution.
    pango_font_description_set_absolute_size(d, double(size) * PANGO_SCALE);
    pango_font_description_set_weight(d, PangoWeight(weight));
    pango_font_description_set_style(d, style == FontStyle::Italic    ? PANGO_STYLE_ITALIC
                                        : style == FontStyle::Oblique ? PANGO_STYLE_OBLIQUE
                                                                      : PANGO_STYLE_NORMAL);
    // Pango's stretches run from 0 to 8 and the format's from 1 to 9, so 5 becomes 4, Pango's
    // normal stretch.
    pango_font_description_set_stretch(d, PangoStretch(stretch - 1));
    f->description_ = d;
    out = std::move(f);
    return kOk;
}

TextFormat::~TextFormat() {
    std::lock_guard lock(layerLock());
    if (description_ != nullptr) pango_font_description_free(static_cast<PangoFontDescription*>(description_));
}

// The sign keeps its own copy of the family and does not depend on the format's lifetime.
std::unique_ptr<TrimmingSign> TextFormat::createEllipsisTrimmingSign() const {
    return std::make_unique<TrimmingSign>(family_);
}

Result TextLayout::create(std::string_view text, const TextFormat& format, float maxWidth, float maxHeight,
                          std::unique_ptr<TextLayout>& out) {
    out.reset();
    if (!(maxWidth >= 0) || !(maxHeight >= 0)) return kInvalidArg;
    std::unique_ptr<TextLayout> t(new TextLayout());
    t->maxWidth_ = maxWidth;
    t->maxHeight_ = maxHeight;
    // Copied now: a later setWordWrapping() on the format does not reach this layout.
    t->wrapping_ = format.wordWrapping();
    std::lock_guard lock(layerLock());
    PangoLayout* layout = pango_layout_new(sharedContext());
    pango_layout_set_font_description(layout, static_cast<const PangoFontDescription*>(format.description()));
    // The view need not end in a NUL, but the repaired copy does, hence the -1 below. A
    // replacement character takes three bytes, so byte indexes into the layout's text can differ
    // from those in the caller's.
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
    if (!format.localeName().empty()) {
        PangoAttrList* attributes = pango_attr_list_new();
        // A new attribute spans the whole text, and the list takes ownership of it.
        pango_attr_list_insert(attributes,
                               pango_attr_language_new(pango_language_from_string(format.localeName().c_str())));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    // applyWidth() reads layout_, maxWidth_ and wrapping_, so all three must be set before it is
    // called.
    t->layout_ = layout;
    t->applyWidth();
    out = std::move(t);
    return kOk;
}

TextLayout::~TextLayout() {
    std::lock_guard lock(layerLock());
    if (layout_ != nullptr) g_object_unref(static_cast<PangoLayout*>(layout_));
}

// Carries the stored width, wrapping and ellipsis state over to Pango; the caller holds the lock.
void TextLayout::applyWidth() {
    PangoLayout* layout = static_cast<PangoLayout*>(layout_);
    // A width of 100 becomes 102400 units. Very large widths, and infinity, which passes the
    // checks, are held at half the integer range, since converting them directly would overflow.
    const int width = int(std::min(double(maxWidth_) * PANGO_SCALE, double(G_MAXINT / 2)));
    // The ellipsis wins over wrapping: as no layout height is set, Pango keeps each paragraph to
    // one line.
    if (ellipsis_) {
        pango_layout_set_width(layout, width);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    } else if (wrapping_ == WordWrapping::Wrap) {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        pango_layout_set_width(layout, width);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        // A width of -1 means no limit, so lines end only at breaks in the text itself.
        pango_layout_set_width(layout, -1);
    }
}

Result TextLayout::setMaxWidth(float width) {
    if (!(width >= 0)) return kInvalidArg;
    std::lock_guard lock(layerLock());
    maxWidth_ = width;
    applyWidth();
    return kOk;
}

Result TextLayout::setTrimming(TrimmingGranularity granularity, const TrimmingSign* sign) {
    if (granularity != TrimmingGranularity::None && granularity != TrimmingGranularity::Character &&
        granularity != TrimmingGranularity::Word)
        return kInvalidArg;
    std::lock_guard lock(layerLock());
    trimming_ = granularity;
    // Only the sign's presence matters here, so it need not outlive the call. Character and Word
    // lead to the same Pango mode.
    ellipsis_ = granularity != TrimmingGranularity::None && sign != nullptr;
    applyWidth();
    return kOk;
}

// Asking for extents can make Pango do the layout work, so even this const method needs the lock.
Result TextLayout::metrics(TextMetrics& out) const {
    std::lock_guard lock(layerLock());
    PangoLayout* layout = static_cast<PangoLayout*>(layout_);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    out = TextMetrics();
    out.left = pixels(logical.x);
    out.top = pixels(logical.y);
    out.widthIncludingTrailingWhitespace = pixels(logical.width);
    out.height = pixels(logical.height);
    out.layoutWidth = maxWidth_;
    out.layoutHeight = maxHeight_;
    out.lineCount = uint32_t(pango_layout_get_line_count(layout));
    const char* text = pango_layout_get_text(layout);
    const bool ellipsized = pango_layout_is_ellipsized(layout);
    float width = 0;
    for (int i = 0; i < pango_layout_get_line_count(layout); ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
        PangoRectangle lineLogical;
        pango_layout_line_get_extents(line, nullptr, &lineLogical);
        int lineWidth = lineLogical.width;
        // In an ellipsized layout the line's bytes no longer match what is shown, so its full
        // width stands.
        if (!ellipsized) {
            // Step back over the blanks that end the line.
            const char* start = text + line->start_index;
            const char* end = start + line->length;
            const char* cut = end;
            while (cut > start) {
                const char* prev = g_utf8_find_prev_char(start, cut);
                if (prev == nullptr) prev = start;
                if (!isTrailingBlank(g_utf8_get_char(prev))) break;
                cut = prev;
            }
            // A line of nothing but blanks, or an empty one, has no visible width.
            if (cut == start) {
                lineWidth = 0;
            } else if (cut != end) {
                int x = 0;
                // The left edge of the first trailing blank is where the visible text ends. For
                // "ab  " cut stops at byte 2, and x is the width of "ab".
                pango_layout_line_index_to_x(line, int(cut - text), FALSE, &x);
                lineWidth = std::max(0, x);
            }
        }
        width = std::max(width, pixels(lineWidth));
    }
    out.width = width;
    return kOk;
}

}  // namespace Platform::draw2d
