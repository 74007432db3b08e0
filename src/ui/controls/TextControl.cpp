/*
 * Draws a static text in a control that leaves mouse handling as soon as it is built. A paint
 * fills the visible part of the background, measures the text, cuts it if its alignment calls for
 * that, places it through placeText and ends with the frame. Background, text and frame colours
 * are each optional, and an unset one leaves its part undrawn. The measurements stay in the drawn
 * fields for owners to read after the paint.
 */
#include "ui/controls/TextControl.h"

#include <cmath>
#include <utility>

#include "media/gpu/TextFormat.h"
#include "platform/draw2d/RenderTarget.h"
#include "ui/framework/WindowMouseService.h"

namespace Control {

TextControl::TextControl(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h, std::wstring shown,
                         int32_t align)
    : WindowControlRenderTarget(parent, x, y, w, h), text(std::move(shown)), alignment(align) {
    service->unregisterMouse(this);
}

TextControl::TextControl(Window::ControlContainer& container, int32_t x, int32_t y, int32_t w, int32_t h,
                         std::wstring shown, int32_t align)
    : WindowControlRenderTarget(container, x, y, w, h), text(std::move(shown)), alignment(align) {
    service->unregisterMouse(this);
}

void TextControl::placeText(int32_t align, int32_t w, int32_t h, int32_t tw, int32_t th, int32_t pad, int32_t& x,
                            int32_t& y) {
    switch (align) {
    case LeftMiddle:
    case LeftEllipsis: x = pad, y = pad + (h - th) / 2; break;
    // The pad is added after the centring: w = 100 and tw = 40 give x = 30 without a frame and 32
    // with one.
    case Centred: x = pad + (w - tw) / 2, y = pad + (h - th) / 2; break;
    default: x = pad, y = pad; break;
    }
}

bool TextControl::paintsOpaque() const { return backgroundBrush && opaqueBrush(*backgroundBrush); }

void TextControl::procPaint() {
    if (!canPaint()) return;
    const ControlScope scope(*this);
    const int32_t w = fullRect.w, h = fullRect.h;
    if (backgroundBrush)
        fillRectangle(visibleRect.x - fullRect.x, visibleRect.y - fullRect.y,
                      visibleRect.x - fullRect.x + visibleRect.w, visibleRect.y - fullRect.y + visibleRect.h,
                      brush(*backgroundBrush));
    Resource::ResourceService* resources = Resource::ResourceService::get();
    Resource::TextFormat* format =
        resources != nullptr && textFormat < resources->textFormats.size() ? resources->textFormats[textFormat].get()
                                                                           : nullptr;
    // Without a format or with an empty text only this flag is reset; the other drawn fields keep
    // the values of an earlier paint.
    drawnTrimmed = false;
    if (format != nullptr && !text.empty()) {
        Resource::TextLayout layout;
        layout.create(*format, text.c_str(), static_cast<int32_t>(text.size()));
        const auto size = layout.getSize();
        drawnWidth = static_cast<int32_t>(std::ceil(size.width));
        drawnHeight = static_cast<int32_t>(std::ceil(size.height));
        const int32_t pad = frameBrush ? 2 : 0;
        if (alignment == LeftEllipsis) {
            // The limit is w - 4 with or without a frame, and drawnWidth keeps the uncut measure
            // here.
            const float limit = static_cast<float>(w - 4);
            drawnTrimmed = size.width > limit;
            layout.setTrimming(limit, format->getTrimmingSign());
        } else if (alignment == LeftMiddle || alignment == Centred) {
            // One line that does not fit ends in the ellipsis sign at the edge.
            const int32_t limit = w - 2 * pad;
            if (drawnWidth > limit) {
                drawnTrimmed = true;
                layout.setTrimming(static_cast<float>(limit), format->getTrimmingSign());
                // placeText has to centre the cut width: an unframed text 140 wide in a control of
                // 100 would otherwise start at -20 instead of 0.
                drawnWidth = limit;
            }
        }
        placeText(alignment, w, h, drawnWidth, drawnHeight, pad, drawnX, drawnY);
        // The text is measured and placed even without a brush, so the drawn fields are filled in
        // either way.
        if (textBrush)
            target->drawTextLayout({float(originX + drawnX), float(originY + drawnY)}, *layout.get(),
                                   brush(*textBrush));
    }
    if (frameBrush) drawRectangle(0, 0, w, h, brush(*frameBrush), 2, nullptr);
}

}  // namespace Control
