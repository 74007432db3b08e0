/*
 * Paints a button face with one line of text and, for the drop-down alignment, a triangle at the
 * right. A paint fills the body, lays the text out afresh, cuts it to its room and ends with the
 * outline. No measurement is kept between paints, so a new text or size needs no more than a
 * repaint.
 */
#include "ui/controls/TextButtonControl.h"

#include <algorithm>

#include "platform/draw2d/RenderTarget.h"
#include "ui/controls/ControlInput.h"
#include "ui/controls/ControlText.h"

namespace Control {

using Brushes = Window::StyleBrushList;

TextButtonControl::TextButtonControl(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h,
                                     int32_t align)
    : ButtonControl(parent, x, y, w, h), alignment(align) {}

TextButtonControl::TextButtonControl(Window::ControlContainer& container, int32_t x, int32_t y, int32_t w, int32_t h,
                                     int32_t align)
    : ButtonControl(container, x, y, w, h), alignment(align) {}

void TextButtonControl::setText(const std::wstring& shown) {
    if (text == shown) return;
    text = shown;
    invalidate();
}

void TextButtonControl::procPaint() {
    if (!canPaint()) return;
    const ControlScope scope(*this);
    const int32_t w = fullRect.w, h = fullRect.h;
    fillRectangle(0, 0, w, h, brush(Window::ControlInput::bodyColour(*this)));
    Window::ControlText laid;
    if (laid.layOut(text)) {
        const int32_t th = laid.height;
        int32_t x = 0, y = 0;
        // A text wider than the face ends in the ellipsis sign before the
        // edge (before the triangle of a drop-down face).
        switch (alignment) {
        case Centred:
        case CentredEllipsis:
            // The cut comes before the centring because x is taken from laid.width after it. The 6
            // leaves 3 pixels at each side, so a face 100 wide gives the text at most 94.
            laid.fitTo(static_cast<float>(w - 6));
            x = (w - laid.width) / 2, y = (h - th) / 2;
            break;
        case DropDown:
            x = th / 6, y = (h - th) / 2;
            // With w = 100 and th = 16, x is 2 and the limit is 100 - 2 - 13.6 - 3 = 81.4, while
            // the triangle below starts at 96 - 9.6 = 86.4.
            laid.fitTo(static_cast<float>(w - x) - static_cast<float>(th) * 0.85f - 3.0f);
            break;
        default: break;
        }
        // This also places top-left text, whose x and y are still 0 here, and keeps text taller
        // than the face from starting above it.
        x = std::max(x, 3), y = std::max(y, 3);
        target->drawTextLayout({float(originX + x), float(originY + y)}, *laid.layout.get(),
                               brush(enabled ? Brushes::Text : Brushes::TextDisable));
        if (alignment == DropDown) {
            const float s = static_cast<float>(th) / 5.0f;
            const float cx = static_cast<float>(w) - static_cast<float>(th) * 0.25f;
            const float cy = static_cast<float>(h) * 0.5f;
            const float points[6] = {cx, cy - s, cx - 3 * s, cy - s, cx - 1.5f * s, cy + s};
            fillPath(points, brush(Brushes::Text));
        }
    }
    drawOutline();
}

}  // namespace Control
