/*
 * Runs a button with text on its face and a square at its right end that is a mouse target of its
 * own. procMove lays that square on the end of the visible part and shows the target only when an
 * icon is set. The icon part draws nothing itself: its mouse events invalidate the button, whose
 * one paint draws text, icon and the icon's hover background.
 */
#include "ui/controls/TextIconButtonControl.h"

#include <algorithm>

#include "platform/draw2d/RenderTarget.h"
#include "ui/controls/ControlInput.h"
#include "ui/controls/ControlText.h"
#include "ui/framework/WindowService.h"

namespace Control {

using Brushes = Window::StyleBrushList;

// The base gets the address of iconRect, which is declared before iconPart in the button and so
// already exists here.
TextIconButtonControl::IconControl::IconControl(TextIconButtonControl& button)
    : WindowMouse(&button.iconRect, 300), button_(button) {}

void TextIconButtonControl::IconControl::procLButtonDown(int32_t, int32_t) {
    // The press stays unclaimed: the icon acts and is done.
    if (button_.iconAction) button_.iconAction(button_);
}

void TextIconButtonControl::IconControl::procMouseHover() {
    Window::ControlInput::showToolTip(button_.iconToolTipText);
}

void TextIconButtonControl::IconControl::procMouseEnter() { button_.invalidate(); }

void TextIconButtonControl::IconControl::procMouseLeave() { button_.invalidate(); }

void TextIconButtonControl::IconControl::procCaptureLost() { button_.invalidate(); }

TextIconButtonControl::TextIconButtonControl(Window::WindowControl& parent, int32_t w, const std::wstring& shown)
    : ButtonControl(parent, 0, 0, w, 0), text(shown), iconPart(*this) {
    // The base constructor runs before iconRect and iconPart exist, so the icon part gets its
    // first placing here.
    TextIconButtonControl::procMove();
}

void TextIconButtonControl::setIcon(StyleBitmap bitmap) {
    if (iconBitmap == bitmap) return;
    iconBitmap = bitmap;
    // Storing the bitmap alone would leave iconPart.visible as it was; procMove brings it in line.
    procMove();
    invalidate();
}

void TextIconButtonControl::procMove() {
    iconPart.visible = iconBitmap.has_value();
    const int32_t side = visibleRect.h;
    // A visible part at (10, 20) of 100 by 24 puts the icon at (86, 20), 24 by 24.
    iconRect = {visibleRect.x + visibleRect.w - side, visibleRect.y, side, side};
}

void TextIconButtonControl::procPaint() {
    if (!canPaint()) return;
    const ControlScope scope(*this);
    const int32_t w = fullRect.w, h = fullRect.h;
    fillRectangle(0, 0, w, h, brush(Window::ControlInput::bodyColour(*this)));
    Window::ControlText laid;
    if (laid.layOut(text)) {
        // Centred on the whole face while that stays clear of the icon; else
        // from the left edge, cut with the ellipsis sign before the icon.
        const int32_t room = w - (iconBitmap ? iconRect.w : 0) - 3;
        int32_t x = std::max((w - laid.width) / 2, 3);
        // With w = 100 and an icon of 24, room is 73. A text 40 wide ends at 70 and stays centred;
        // one 60 wide would end at 80, so it starts at 3 with a limit of 70.
        if (x + laid.width > room) {
            laid.fitTo(static_cast<float>(room - 3));
            x = 3;
        }
        target->drawTextLayout({float(originX + x), float(originY + std::max((h - laid.height) / 2, 3))},
                               *laid.layout.get(), brush(enabled ? Brushes::Text : Brushes::TextDisable));
    }
    if (iconBitmap) {
        // iconRect shares its coordinates with fullRect, while drawing counts from the control's
        // corner.
        const int32_t x = iconRect.x - fullRect.x, y = iconRect.y - fullRect.y;
        const int32_t side = iconRect.w;
        Platform::draw2d::Bitmap& image = Window::WindowService::get()->bitmaps.get(*iconBitmap);
        if (iconPart.hovered) {
            fillRectangle(x, y, x + side, y + side, brush(Window::ControlInput::bodyColour(iconPart)));
            drawBitmap(image, x + 3, y + 3, x + side - 3, y + side - 3, 1.0f);
        } else {
            drawBitmap(image, x + 3, y + 3, x + side - 3, y + side - 3, 0.7f);
        }
    }
    drawOutline();
}

}  // namespace Control
