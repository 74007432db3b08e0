/*
 * Draws a button as a style bitmap over an optional background. The fill changes colour while the
 * button is framed, hovered or dragged.
 */
#include "ui/controls/BitmapButtonControl.h"

#include "ui/controls/ControlInput.h"
#include "ui/framework/WindowService.h"

namespace Control {

BitmapButtonControl::BitmapButtonControl(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h,
                                         Window::StyleBitmapList::Index image)
    : ButtonControl(parent, x, y, w, h), bitmap(image) {}

BitmapButtonControl::BitmapButtonControl(Window::ControlContainer& container, int32_t x, int32_t y, int32_t w,
                                         int32_t h, Window::StyleBitmapList::Index image)
    : ButtonControl(container, x, y, w, h), bitmap(image) {}

// Must choose its brush exactly as procPaint does, or the answer would not match what is painted.
// Without a background brush nothing is filled, so the result is false.
bool BitmapButtonControl::paintsOpaque() const {
    const bool lit = framed || hovered || dragging;
    return backgroundBrush && opaqueBrush(lit ? Window::ControlInput::bodyColour(*this) : *backgroundBrush);
}

void BitmapButtonControl::procPaint() {
    if (!canPaint()) return;
    const ControlScope scope(*this);
    if (backgroundBrush) {
        const bool lit = framed || hovered || dragging;
        fillRectangle(0, 0, fullRect.w, fullRect.h,
                      brush(lit ? Window::ControlInput::bodyColour(*this) : *backgroundBrush));
    }
    // Drawn after the fill, which would otherwise cover it; the outline comes last, on top of
    // both.
    drawBitmap(Window::WindowService::get()->bitmaps.get(bitmap), 0, 0, fullRect.w, fullRect.h, 1.0f);
    if (framed) drawOutline();
}

}  // namespace Control
