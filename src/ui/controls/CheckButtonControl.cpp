/*
 * Adds an on/off state to the button: the click action flips it, and painting fills the body, lets
 * drawContent show the state and then outlines it when framed.
 */
#include "ui/controls/CheckButtonControl.h"

#include <algorithm>

#include "ui/controls/ControlInput.h"

namespace Control {

using Brushes = Window::StyleBrushList;

CheckButtonControl::CheckButtonControl(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h)
    : ButtonControl(parent, x, y, w, h) {}

CheckButtonControl::CheckButtonControl(Window::ControlContainer& container, int32_t x, int32_t y, int32_t w, int32_t h)
    : ButtonControl(container, x, y, w, h) {}

void CheckButtonControl::setCheckAction(CheckAction action) {
    checkAction = std::move(action);
    // Takes the place of any earlier clickAction. Until setCheckAction is called a press flips
    // nothing. The state changes before the action runs, so the action reads the new value.
    clickAction = [](ButtonControl& button) {
        auto& check = static_cast<CheckButtonControl&>(button);
        check.checkState = !check.checkState;
        check.invalidate();
        if (check.checkAction) check.checkAction(check);
    };
}

void CheckButtonControl::setCheckState(bool on) {
    if (checkState == on) return;
    checkState = on;
    invalidate();
}

Brushes::Index CheckButtonControl::backBrush() const {
    const bool raised = hovered || dragging || (framed && checkState);
    // A framed button that is on and at rest gets ButtonBody; an unframed one keeps its panel
    // brush until it is hovered or pressed.
    return raised ? Window::ControlInput::bodyColour(*this) : checkBrushProvider ? checkBrushProvider() : checkBrush;
}

bool CheckButtonControl::paintsOpaque() const { return opaqueBrush(backBrush()); }

void CheckButtonControl::procPaint() {
    if (!canPaint()) return;
    const ControlScope scope(*this);
    fillRectangle(0, 0, fullRect.w, fullRect.h, brush(backBrush()));
    drawContent();
    if (framed) drawOutline();
}

void CheckButtonControl::drawContent() {
    if (!checkState) return;
    const float s = static_cast<float>(std::min(fullRect.w, fullRect.h));
    Platform::draw2d::Brush& ink = brush(Brushes::Text);
    // The mark scales with the shorter side: at 20 pixels it runs from (4, 10) to (8, 15) and up
    // to (16, 5).
    drawLineF(0.2f * s, 0.5f * s, 0.4f * s, 0.75f * s, ink, 0.11f * s, nullptr);
    drawLineF(0.4f * s, 0.75f * s, 0.8f * s, 0.25f * s, ink, 0.11f * s, nullptr);
}

}  // namespace Control
