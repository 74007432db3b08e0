/*
 * Draws shapes, bitmaps and text with cairo on an image surface that a subclass supplies.
 * beginDraw gets the surface, has the subclass prepare it and opens a context; endDraw closes the
 * context, flushes and has the subclass present the pixels. In between, each drawing call takes
 * the layer's lock, puts the stored transform and antialiasing on the context and notes the area
 * it may change, then builds its path or image and paints. Drawing calls return nothing: one made
 * outside a drawing, or a pop without a push, sets a mark that endDraw turns into kWrongState.
 */
#include "platform/draw2d/RenderTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/draw2d/DrawnText.h"
#include "platform/draw2d/Internal.h"
#include "platform/draw2d/Lock.h"

namespace Platform::draw2d {

namespace {

constexpr uint32_t kMaxSize = 16384;
// Cairo keeps device coordinates in 24.8 fixed point and its rasteriser
// multiplies them; points much past the surface wrap around (or crash it), so
// they are held at a million pixels, far beyond any target.
constexpr double kCoordinateLimit = double(1 << 20);

// In device pixels with the transform already applied, so a later setTransform does not move a
// clip that was pushed before it.
struct DeviceRect {
    double left, top, right, bottom;
};

}  // namespace

// Cairo takes the x and y parts of the first axis, then of the second, then the offset; this is
// the same mapping that DevicePath::toDevice computes by hand.
cairo_matrix_t toCairo(const Matrix3x2F& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
    return c;
}

// Cairo ties a pattern to the matrix in force when it becomes the source, so this must run with
// the target's transform on the context, after DevicePath::finish. Opacity goes into alpha alone,
// because cairo takes colours that are not premultiplied.
void setSource(cairo_t* cr, const Brush& brush) {
    if (brush.kind() == Brush::Kind::Solid) {
        const ColorF c = static_cast<const SolidColorBrush&>(brush).color;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * brush.opacity);
        return;
    }
    // Whatever is not solid is cast to a linear gradient without a check, so another kind of brush
    // would need its own branch first.
    const auto& g = static_cast<const LinearGradientBrush&>(brush);
    cairo_pattern_t* p = cairo_pattern_create_linear(g.start.x, g.start.y, g.end.x, g.end.y);
    for (const GradientStop& s : g.stops)
        cairo_pattern_add_color_stop_rgba(p, s.position, s.color.r, s.color.g, s.color.b, s.color.a * brush.opacity);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_matrix_t m = toCairo(brush.transform);
    // Cairo's pattern matrix leads from the drawing to the pattern, hence the inverse: for a brush
    // shifted right by 10, the point at x 10 looks up the gradient at 0. A transform that cannot
    // be inverted is left out.
    if (cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS) cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    // The context keeps its own reference to the pattern.
    cairo_pattern_destroy(p);
}

namespace {

cairo_line_cap_t capOf(CapStyle cap) {
    switch (cap) {
    case CapStyle::Square: return CAIRO_LINE_CAP_SQUARE;
    // Cairo has no triangle; the round cap covers the same length.
    case CapStyle::Round:
    case CapStyle::Triangle: return CAIRO_LINE_CAP_ROUND;
    default: return CAIRO_LINE_CAP_BUTT;
    }
}

}  // namespace

// The width is in target units; cairo scales it by the matrix in force when the stroke is made.
bool setStroke(cairo_t* cr, float width, const StrokeStyle* style) {
    // The negated comparison refuses NaN as well as zero and negative widths.
    if (!(width > 0) || !std::isfinite(width)) return false;
    width = std::min<float>(width, float(kCoordinateLimit));
    cairo_set_line_width(cr, width);
    if (style == nullptr) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        // The same as a limit of 10 in a style, which is halved below.
        cairo_set_miter_limit(cr, 5);
        cairo_set_dash(cr, nullptr, 0, 0);
        return true;
    }
    const StrokeStyleDesc& d = style->desc();
    const auto& dashes = style->dashes();
    // Cairo has one cap setting for line ends and dashes alike, so a dashed stroke uses the dash
    // cap at its ends too.
    cairo_set_line_cap(cr, capOf(dashes.empty() ? d.startCap : d.dashCap));
    switch (d.lineJoin) {
    case LineJoin::Bevel: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
    case LineJoin::Round: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
    default: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
    }
    // The limit is given against half the stroke width; cairo's is against the whole.
    cairo_set_miter_limit(cr, d.miterLimit / 2);
    // Dash lengths are in multiples of the stroke width. With dashes 2 and 1 and width 4 the
    // period is 3, and cairo gets 8 and 4.
    double period = 0;
    for (float dash : dashes) period += dash;
    // A pattern finer than a quarter pixel shows as a solid line (and would cost a dash per step).
    if (dashes.empty() || period * width < 0.25 || !std::isfinite(double(d.dashOffset))) {
        cairo_set_dash(cr, nullptr, 0, 0);
    } else {
        // A zero period went to the solid branch, so the fmod below never divides by zero. An
        // offset of 7 with period 3 leaves 1, which at width 4 becomes 4.
        std::vector<double> scaled(dashes.size());
        for (size_t i = 0; i < dashes.size(); ++i) scaled[i] = double(dashes[i]) * width;
        cairo_set_dash(cr, scaled.data(), static_cast<int>(scaled.size()),
                       std::fmod(double(d.dashOffset), period) * width);
    }
    return true;
}

// Works in doubles so that large floats do not overflow on the way. False means a coordinate is
// infinite or not a number; one that is merely far out is clamped and accepted.
bool DevicePath::toDevice(Point2F p, double& x, double& y) const {
    x = double(p.x) * m_.m11 + double(p.y) * m_.m21 + m_.dx;
    y = double(p.x) * m_.m12 + double(p.y) * m_.m22 + m_.dy;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    x = std::clamp(x, -kCoordinateLimit, kCoordinateLimit);
    y = std::clamp(y, -kCoordinateLimit, kCoordinateLimit);
    return true;
}

// Drops any path left on the context. The identity matrix keeps cairo from transforming the points
// a second time, so finish has to be called on every way out.
DevicePath::DevicePath(cairo_t* cr, const Matrix3x2F& m) : cr_(cr), m_(m) {
    cairo_new_path(cr_);
    cairo_identity_matrix(cr_);
}

// One bad point spoils the whole path: later points may still be added, but finish throws them all
// away.
void DevicePath::move(Point2F p) {
    double x, y;
    if (toDevice(p, x, y))
        cairo_move_to(cr_, x, y);
    else
        ok_ = false;
}

void DevicePath::line(Point2F p) {
    double x, y;
    if (toDevice(p, x, y))
        cairo_line_to(cr_, x, y);
    else
        ok_ = false;
}

void DevicePath::curve(Point2F a, Point2F b, Point2F c) {
    double x1, y1, x2, y2, x3, y3;
    if (toDevice(a, x1, y1) && toDevice(b, x2, y2) && toDevice(c, x3, y3))
        cairo_curve_to(cr_, x1, y1, x2, y2, x3, y3);
    else
        ok_ = false;
}

void DevicePath::close() { cairo_close_path(cr_); }

// Cairo keeps the path in device space, so setting the matrix back does not move it. The matrix
// then applies to the pen and the brush, which is why a stroke widens with the transform.
bool DevicePath::finish() {
    const cairo_matrix_t m = toCairo(m_);
    cairo_set_matrix(cr_, &m);
    if (!ok_) cairo_new_path(cr_);
    return ok_;
}

// With flags true, false, true a fill gets the first and third figures, while a stroke gets all
// three. A figure without a flag counts as filled.
bool appendPath(cairo_t* cr, const Geometry& geometry, bool forFill, const Matrix3x2F& transform) {
    DevicePath path(cr, transform);
    const auto& filled = geometry.filledFigures();
    size_t figure = 0;
    bool skip = false;
    for (const PathElement& e : geometry.elements()) {
        if (e.op == PathElement::Op::Move) {
            // Decided at each Move and kept until the next one, so the segments and the Close of a
            // hollow figure are left out with it.
            skip = forFill && figure < filled.size() && !filled[figure];
            ++figure;
        }
        if (skip) continue;
        switch (e.op) {
        case PathElement::Op::Move: path.move(e.p[0]); break;
        case PathElement::Op::Line: path.line(e.p[0]); break;
        case PathElement::Op::Cubic: path.curve(e.p[0], e.p[1], e.p[2]); break;
        case PathElement::Op::Close: path.close(); break;
        }
    }
    // Matters for fills; a stroke ignores the rule.
    cairo_set_fill_rule(cr,
                        geometry.fillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    return path.finish();
}

struct RenderTarget::State {
    // Not null exactly while a drawing is going on; the other methods test this.
    cairo_t* cr = nullptr;
    // Borrowed from acquireSurface and never destroyed here.
    cairo_surface_t* surface = nullptr;
    bool prepared = false;
    bool misuse = false;  // a call outside begin/end since the last end
    // Kept from one drawing to the next, as are the antialias modes; beginDraw resets just the
    // clips and the painted area.
    Matrix3x2F transform;
    AntialiasMode antialias = AntialiasMode::PerPrimitive;
    TextAntialiasMode textAntialias = TextAntialiasMode::Default;
    // Outermost first; what shows is the intersection of them all.
    std::vector<DeviceRect> clips;
    PaintedArea painted;
};

RenderTarget::RenderTarget() : state_(std::make_unique<State>()) {}

// A target destroyed in the middle of a drawing frees its context without presenting.
RenderTarget::~RenderTarget() {
    if (state_->cr != nullptr) cairo_destroy(state_->cr);
}

namespace {

// Re-applies the clip stack (the intersection of all rectangles) in device space.
void applyClips(cairo_t* cr, const std::vector<DeviceRect>& clips) {
    // A cairo clip can shrink but not grow, so taking one off means starting again from none. The
    // matrix is left as the identity; the next call on the target sets its own.
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    for (const DeviceRect& r : clips) {
        // Not-a-number edges clip everything away; the others are held within cairo's range.
        auto held = [](double v) {
            return std::isfinite(v) ? std::clamp(v, -kCoordinateLimit, kCoordinateLimit) : 0.0;
        };
        const double left = held(r.left), top = held(r.top), right = held(r.right), bottom = held(r.bottom);
        cairo_new_path(cr);
        // A rectangle turned inside out gets size zero and so clips everything away.
        cairo_rectangle(cr, left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
        cairo_clip(cr);
    }
}

}  // namespace

// A second begin leaves the running drawing alone and marks misuse for its endDraw. Without a
// surface no context is made, and the drawing calls that follow count as misuse.
void RenderTarget::beginDraw() {
    std::lock_guard lock(layerLock());
    State& s = *state_;
    if (s.cr != nullptr) {
        s.misuse = true;
        return;
    }
    s.surface = acquireSurface();
    if (s.surface == nullptr) return;
    if (!s.prepared) {
        // Runs before the context exists, since a subclass may write the pixels directly.
        prepare(s.surface);
        s.prepared = true;
    }
    s.cr = cairo_create(s.surface);
    s.clips.clear();
    s.painted = PaintedArea{};
}

// Presents even after misuse or with clips left over, so what was drawn still arrives. Misuse is
// reported ahead of unbalanced clips, and both ahead of the result of present.
Result RenderTarget::endDraw() {
    std::lock_guard lock(layerLock());
    State& s = *state_;
    if (s.cr == nullptr) {
        // An end without a begin reports the misuse right here, so the mark is not carried into
        // the next drawing.
        s.misuse = false;
        return kWrongState;
    }
    const bool unbalanced = !s.clips.empty();
    s.clips.clear();
    cairo_destroy(s.cr);
    s.cr = nullptr;
    // Cairo requires a flush before its pixels are read directly, as present may do.
    cairo_surface_flush(s.surface);
    Result r = present(s.surface, s.painted);
    s.prepared = false;
    if (s.misuse) {
        s.misuse = false;
        return kWrongState;
    }
    if (unbalanced) return kPushPopUnbalanced;
    return r;
}

bool RenderTarget::isDrawing() const { return state_->cr != nullptr; }

// During a drawing this is the surface in use; otherwise the subclass is asked, and no surface
// gives 0.
uint32_t RenderTarget::pixelWidth() {
    cairo_surface_t* s = state_->cr != nullptr ? state_->surface : acquireSurface();
    return s != nullptr ? static_cast<uint32_t>(cairo_image_surface_get_width(s)) : 0;
}

uint32_t RenderTarget::pixelHeight() {
    cairo_surface_t* s = state_->cr != nullptr ? state_->surface : acquireSurface();
    return s != nullptr ? static_cast<uint32_t>(cairo_image_surface_get_height(s)) : 0;
}

cairo_surface_t* RenderTarget::surface() { return state_->cr != nullptr ? state_->surface : acquireSurface(); }

// Only stored here; the next drawing or clip call puts it on the context.
void RenderTarget::setTransform(const Matrix3x2F& matrix) { state_->transform = matrix; }
Matrix3x2F RenderTarget::transform() const { return state_->transform; }
void RenderTarget::setAntialiasMode(AntialiasMode mode) { state_->antialias = mode; }
AntialiasMode RenderTarget::antialiasMode() const { return state_->antialias; }
void RenderTarget::setTextAntialiasMode(TextAntialiasMode mode) { state_->textAntialias = mode; }
TextAntialiasMode RenderTarget::textAntialiasMode() const { return state_->textAntialias; }
uint32_t RenderTarget::clipDepth() const { return static_cast<uint32_t>(state_->clips.size()); }

namespace {

// Adds what a drawing call may change to the painted area: the intersection of
// the clips it is made in, or all of the surface without one.
void notePainted(std::vector<DeviceRect>& clips, PaintedArea& painted) {
    // Once the whole surface is marked, nothing can narrow it until the next beginDraw.
    if (painted.whole) return;
    if (clips.empty()) {
        painted.whole = true;
        return;
    }
    double left = clips.front().left, top = clips.front().top;
    double right = clips.front().right, bottom = clips.front().bottom;
    for (const DeviceRect& r : clips) {
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        right = std::min(right, r.right);
        bottom = std::min(bottom, r.bottom);
    }
    // Not-a-number edges clip everything away (the comparisons fail).
    if (!(right > left) || !(bottom > top)) return;
    constexpr double kLimit = 1 << 30;
    // Rounded outwards so that pixels covered in part are counted: 10.3 to 20.2 becomes 10 to 21.
    const auto l = static_cast<int32_t>(std::floor(std::max(left, -kLimit)));
    const auto t = static_cast<int32_t>(std::floor(std::max(top, -kLimit)));
    const auto r = static_cast<int32_t>(std::ceil(std::min(right, kLimit)));
    const auto b = static_cast<int32_t>(std::ceil(std::min(bottom, kLimit)));
    // Nothing noted yet: the first area is taken as it is, since a union with an empty rectangle
    // would stretch it to that rectangle's corner.
    if (painted.right <= painted.left || painted.bottom <= painted.top) {
        painted.left = l;
        painted.top = t;
        painted.right = r;
        painted.bottom = b;
        return;
    }
    // The union is one bounding box, so two small areas in opposite corners cover everything
    // between them.
    painted.left = std::min(painted.left, l);
    painted.top = std::min(painted.top, t);
    painted.right = std::max(painted.right, r);
    painted.bottom = std::max(painted.bottom, b);
}

}  // namespace

// The lock, a context or the misuse mark, and the target's transform and
// antialiasing on the context: the clip calls.
#define DRAW2D_STATE()                                                                                               \
    std::lock_guard lock(layerLock());                                                                               \
    State& s = *state_;                                                                                              \
    if (s.cr == nullptr) {                                                                                           \
        s.misuse = true;                                                                                             \
        return;                                                                                                      \
    }                                                                                                                \
    cairo_t* cr = s.cr;                                                                                              \
    {                                                                                                                \
        cairo_matrix_t m = toCairo(s.transform);                                                                     \
        cairo_set_matrix(cr, &m);                                                                                    \
        cairo_set_antialias(cr,                                                                                      \
                            s.antialias == AntialiasMode::Aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT); \
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);                                                                 \
    }

// Every drawing call: the same, and what it may change noted as painted.
#define DRAW2D_CONTEXT() \
    DRAW2D_STATE();      \
    notePainted(s.clips, s.painted)

// Uses the transform of this moment. A rotated rectangle clips to its bounding box: a square of 10
// turned by 45 degrees clips to about 14.1 each way. No pixels change, so nothing is noted as
// painted.
void RenderTarget::pushAxisAlignedClip(const RectF& rect, AntialiasMode mode) {
    DRAW2D_STATE();
    // The bounds of the transformed corners.
    const Point2F corners[4] = {s.transform.apply({rect.left, rect.top}), s.transform.apply({rect.right, rect.top}),
                                s.transform.apply({rect.left, rect.bottom}),
                                s.transform.apply({rect.right, rect.bottom})};
    DeviceRect d{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Point2F& p : corners) {
        d.left = std::min<double>(d.left, p.x);
        d.top = std::min<double>(d.top, p.y);
        d.right = std::max<double>(d.right, p.x);
        d.bottom = std::max<double>(d.bottom, p.y);
    }
    // Edges at 2.5 and 4.5 become 2 and 4: pixel 2, centred on 2.5, is in, and pixel 4, centred on
    // 4.5, is out. Two clips that share an edge therefore never share a pixel.
    if (mode == AntialiasMode::Aliased) {
        // Whole pixels whose centres lie inside.
        d.left = std::ceil(d.left - 0.5);
        d.top = std::ceil(d.top - 0.5);
        d.right = std::ceil(d.right - 0.5);
        d.bottom = std::ceil(d.bottom - 0.5);
    }
    s.clips.push_back(d);
    applyClips(cr, s.clips);
}

// A pop on an empty stack changes no clip and makes endDraw return kWrongState.
void RenderTarget::popAxisAlignedClip() {
    DRAW2D_STATE();
    if (s.clips.empty()) {
        s.misuse = true;
        return;
    }
    s.clips.pop_back();
    applyClips(cr, s.clips);
}

void RenderTarget::clear(ColorF color) {
    DRAW2D_CONTEXT();
    // Replaces pixels instead of blending, so a transparent colour erases. It still stays within
    // the clips, and the next call sets the operator back.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_paint(cr);
}

namespace {

// The corners are mapped one by one, so a rotated or skewed transform gives the right shape.
// Closing gives a stroke a join at the first corner instead of two caps.
bool rectanglePath(cairo_t* cr, const RectF& r, const Matrix3x2F& m) {
    DevicePath path(cr, m);
    path.move({r.left, r.top});
    path.line({r.right, r.top});
    path.line({r.right, r.bottom});
    path.line({r.left, r.bottom});
    path.close();
    return path.finish();
}

}  // namespace

// The order matters here and in the other shapes: the path first, as finish puts the transform
// back, then the brush, which needs that transform.
void RenderTarget::fillRectangle(const RectF& r, const Brush& brush) {
    DRAW2D_CONTEXT();
    if (!rectanglePath(cr, r, s.transform)) return;
    setSource(cr, brush);
    cairo_fill(cr);
}

// The stroke lies half on each side of the edge: width 2 around a rectangle 10 wide covers 12. If
// setStroke refuses the width, the path stays on the context until the next DevicePath drops it.
void RenderTarget::drawRectangle(const RectF& r, const Brush& brush, float width, const StrokeStyle* style) {
    DRAW2D_CONTEXT();
    if (!rectanglePath(cr, r, s.transform) || !setStroke(cr, width, style)) return;
    setSource(cr, brush);
    cairo_stroke(cr);
}

// The path is left open, so the style's cap shows at both ends.
void RenderTarget::drawLine(Point2F from, Point2F to, const Brush& brush, float width, const StrokeStyle* style) {
    DRAW2D_CONTEXT();
    DevicePath path(cr, s.transform);
    path.move(from);
    path.line(to);
    if (!path.finish() || !setStroke(cr, width, style)) return;
    setSource(cr, brush);
    cairo_stroke(cr);
}

namespace {

// Four quarter arcs as cubic curves.
bool ellipsePath(cairo_t* cr, const Ellipse& e, const Matrix3x2F& m) {
    DevicePath path(cr, m);
    // A zero, negative or NaN radius draws nothing, even for a stroke. finish is still called to
    // put the transform back.
    if (!(e.radiusX > 0) || !(e.radiusY > 0)) {
        cairo_new_path(cr);
        path.finish();
        return false;
    }
    // 4/3 * tan(pi/8), the same handle length that arcToCubics works out for a quarter turn.
    constexpr float k = 0.5522847498f;
    const float cx = e.point.x, cy = e.point.y, rx = e.radiusX, ry = e.radiusY;
    // Starts at the rightmost point and runs through the bottom, left and top back to it, y
    // pointing down.
    path.move({cx + rx, cy});
    path.curve({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
    path.curve({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
    path.curve({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
    path.curve({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
    path.close();
    return path.finish();
}

}  // namespace

void RenderTarget::fillEllipse(const Ellipse& e, const Brush& brush) {
    DRAW2D_CONTEXT();
    if (!ellipsePath(cr, e, s.transform)) return;
    setSource(cr, brush);
    cairo_fill(cr);
}

void RenderTarget::drawEllipse(const Ellipse& e, const Brush& brush, float width, const StrokeStyle* style) {
    DRAW2D_CONTEXT();
    if (!ellipsePath(cr, e, s.transform) || !setStroke(cr, width, style)) return;
    setSource(cr, brush);
    cairo_stroke(cr);
}

// Hollow figures are left out, and cairo closes open figures for the fill by itself.
void RenderTarget::fillGeometry(const Geometry& geometry, const Brush& brush) {
    DRAW2D_CONTEXT();
    if (!appendPath(cr, geometry, true, s.transform)) return;
    setSource(cr, brush);
    cairo_fill(cr);
}

// Strokes hollow figures too, and open figures stay open.
void RenderTarget::drawGeometry(const Geometry& geometry, const Brush& brush, float width, const StrokeStyle* style) {
    DRAW2D_CONTEXT();
    if (!appendPath(cr, geometry, false, s.transform) || !setStroke(cr, width, style)) return;
    setSource(cr, brush);
    cairo_stroke(cr);
}

void RenderTarget::drawBitmap(const Bitmap& bitmap, const RectF* destination, float opacity,
                              Interpolation interpolation, const RectF* source) {
    DRAW2D_CONTEXT();
    // Without a source the whole bitmap is drawn; without a destination it goes to the origin at
    // the source's size, one bitmap pixel per target unit.
    const RectF src = source != nullptr ? *source : RectF{0, 0, float(bitmap.width()), float(bitmap.height())};
    const RectF dst = destination != nullptr ? *destination : RectF{0, 0, src.right - src.left, src.bottom - src.top};
    const double sw = src.right - src.left, sh = src.bottom - src.top;
    const double dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    // Empty, inverted and NaN rectangles stop here, which also keeps the scale below from dividing
    // by zero.
    if (!(sw > 0) || !(sh > 0) || !(dw > 0) || !(dh > 0)) return;
    // Rectangles past cairo's coordinate range are not drawn.
    for (const double v : {double(src.left), double(src.top), sw, sh, double(dst.left), double(dst.top), dw, dh})
        if (!(std::fabs(v) < kCoordinateLimit)) return;
    // An opaque bitmap is given as one without alpha: drawn over anything, its
    // pixels are copied where it covers a pixel whole instead of blended.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        const_cast<uint8_t*>(bitmap.data()), bitmap.opaque() ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
        int(bitmap.width()), int(bitmap.height()), int(bitmap.stride()));
    // The image wraps the bitmap's own memory without a copy, so both it and the pattern are
    // released before this returns.
    cairo_pattern_t* p = cairo_pattern_create_for_surface(image);
    // Pattern space is the bitmap's pixels: destination -> source.
    cairo_matrix_t m;
    // Each call acts on a point before those above it, so read them from the bottom: take off the
    // destination corner, scale, add the source corner. With source 0 to 100 and destination 50 to
    // 250, x 150 gives (150 - 50) * 0.5 = 50.
    cairo_matrix_init_translate(&m, src.left, src.top);
    cairo_matrix_scale(&m, sw / dw, sh / dh);
    cairo_matrix_translate(&m, -dst.left, -dst.top);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_filter(p, interpolation == Interpolation::Linear ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    // Repeats the edge pixels outwards, so linear filtering does not fade the border into
    // transparency.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_new_path(cr);
    cairo_rectangle(cr, dst.left, dst.top, dw, dh);
    // Saved so that the clip to the destination ends with this call and the pushed clips come back
    // as they were.
    cairo_save(cr);
    cairo_clip(cr);
    cairo_set_source(cr, p);
    cairo_paint_with_alpha(cr, std::clamp(opacity, 0.0f, 1.0f));
    cairo_restore(cr);
    cairo_pattern_destroy(p);
    cairo_surface_destroy(image);
}

// Draws no path: the DevicePath is there just to map the origin, and finish must follow on both
// ways out because its constructor set the identity matrix.
void RenderTarget::drawTextLayout(Point2F origin, const TextLayout& layout, const Brush& brush) {
    DRAW2D_CONTEXT();
    DevicePath at(cr, s.transform);
    double x, y;
    // toDevice clamps to the limit, so a value at the limit means an origin at or past it. Such
    // text is dropped, not moved.
    if (!at.toDevice(origin, x, y) || std::fabs(x) >= kCoordinateLimit || std::fabs(y) >= kCoordinateLimit) {
        at.finish();
        return;
    }
    at.finish();
    cairo_new_path(cr);
    // showLayout puts the layout's top-left corner here, in target units with the transform in
    // force.
    cairo_move_to(cr, origin.x, origin.y);
    setSource(cr, brush);
    showLayout(cr, layout);
    // The description is made just when someone is watching.
    if (watchingTexts()) tellDrawnText(describeDrawnText(cr, origin, layout));
}

// Uses nothing of the target's state, so it works outside a drawing as well.
Result RenderTarget::createBitmap(uint32_t width, uint32_t height, std::unique_ptr<Bitmap>& out) {
    return Bitmap::create(width, height, nullptr, 0, 87, AlphaMode::Premultiplied, out);
}

// Each side must be 1 to 16384 pixels. On failure out is null.
Result MemoryTarget::create(uint32_t width, uint32_t height, std::unique_ptr<MemoryTarget>& out) {
    out.reset();
    if (width == 0 || height == 0 || width > kMaxSize || height > kMaxSize) return kInvalidArg;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return kOutOfMemory;
    }
    out.reset(new MemoryTarget(s));
    return kOk;
}

MemoryTarget::~MemoryTarget() { cairo_surface_destroy(surface_); }

// Outside the surface, or without one, the answer is 0, the same as a transparent pixel. It works
// during a drawing too, as the flush brings pending work into memory.
uint32_t RenderTarget::pixel(int32_t x, int32_t y) {
    std::lock_guard lock(layerLock());
    cairo_surface_t* s = surface();
    if (s == nullptr) return 0;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    cairo_surface_flush(s);
    uint32_t v;
    // ARGB32 pixels are words in the machine's byte order with alpha on top and premultiplied
    // colour, so opaque red reads as 0xFFFF0000.
    std::memcpy(&v, cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s) + x * 4, 4);
    return v;
}

}  // namespace Platform::draw2d
