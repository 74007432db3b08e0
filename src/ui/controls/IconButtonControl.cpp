/*
 * Paints a button in layers: the body fill, then the glyph scaled to the button's size, then the
 * outline when framed. The constructors hand the placement to ButtonControl and keep the glyph and
 * the frame flag. setGlyph requests a repaint through invalidate, and paintsOpaque tells the paint
 * queue whether procPaint covers the old pixels itself or the panel beneath has to paint first.
 */
#include "ui/controls/IconButtonControl.h"

#include "media/gpu/ResourceService.h"
#include "ui/controls/ControlInput.h"

namespace Control {

using Brushes = Window::StyleBrushList;

IconButtonControl::IconButtonControl(Window::WindowControl& parent, int32_t x, int32_t w, const IconGlyph& shape,
                                     bool frame)
    : ButtonControl(parent, x, 0, w, 0), glyph(shape), framed(frame) {}

IconButtonControl::IconButtonControl(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h,
                                     const IconGlyph& shape, bool frame)
    : ButtonControl(parent, x, y, w, h), glyph(shape), framed(frame) {}

IconButtonControl::IconButtonControl(Window::ControlContainer& container, int32_t x, int32_t y, int32_t w, int32_t h,
                                     const IconGlyph& shape, bool frame)
    : ButtonControl(container, x, y, w, h), glyph(shape), framed(frame) {}

void IconButtonControl::setGlyph(const IconGlyph& shape) {
    // Shapes are compared by the address of their arrays, not by coordinates, so a copy of the
    // current glyph causes no repaint.
    if (glyph.triangle == shape.triangle && glyph.rectangle == shape.rectangle &&
        glyph.lines.data() == shape.lines.data())
        return;
    glyph = shape;
    invalidate();
}

bool IconButtonControl::paintsOpaque() const {
    if (framed || iconBrush) {
        // Has to choose the same brush as the fill in procPaint. Answering true for a fill that
        // lets pixels through would make the queue skip the panel and leave old pixels showing.
        const bool atRest = backgroundBrush && iconBrush && !hovered && !dragging;
        return opaqueBrush(atRest ? *backgroundBrush : Window::ControlInput::bodyColour(*this));
    }
    return backgroundBrush && opaqueBrush(*backgroundBrush);
}

void IconButtonControl::procPaint() {
    if (!canPaint()) return;
    const ControlScope scope(*this);
    const float w = static_cast<float>(fullRect.w), h = static_cast<float>(fullRect.h);
    const Brushes::Index body = Window::ControlInput::bodyColour(*this);
    if (framed || iconBrush) {
        // The background brush serves only at rest and together with an icon brush; hovering or
        // dragging brings the body colour back.
        const bool atRest = backgroundBrush && iconBrush && !hovered && !dragging;
        fillRectangle(0, 0, fullRect.w, fullRect.h, brush(atRest ? *backgroundBrush : body));
    } else if (backgroundBrush) {
        fillRectangle(0, 0, fullRect.w, fullRect.h, brush(*backgroundBrush));
    }
    // An icon brush wins over the other choices. Without one, a framed glyph takes the text
    // colour, since in the body colour it would vanish into the fill.
    const Brushes::Index inkIndex = iconBrush ? *iconBrush
                                    : framed  ? (enabled ? Brushes::Text : Brushes::TextDisable)
                                              : body;
    Platform::draw2d::Brush& ink = brush(inkIndex);
    if (glyph.triangle != nullptr) {
        const float* t = glyph.triangle;
        // On a 40 by 20 button, GlyphTriangleUp becomes (8, 14), (32, 14), (20, 5).
        const float points[6] = {t[0] * w, t[1] * h, t[2] * w, t[3] * h, t[4] * w, t[5] * h};
        fillPath(points, ink);
    }
    if (glyph.rectangle != nullptr) {
        const float* r = glyph.rectangle;
        fillRectangleF(r[0] * w, r[1] * h, r[2] * w, r[3] * h, ink);
    }
    if (!glyph.lines.empty()) {
        Platform::draw2d::StrokeStyle* round = nullptr;
        if (Resource::ResourceService* resources = Resource::ResourceService::get())
            round = resources->strokeStyles.get(2);
        // Thickness follows the height alone: a width of 0.1 on a 20 pixel high button gives 2
        // pixels, however wide the button is.
        for (const IconLine& line : glyph.lines)
            drawLineF(line.x1 * w, line.y1 * h, line.x2 * w, line.y2 * h, ink, line.width * h, round);
    }
    if (framed) drawOutline();
}

}  // namespace Control
