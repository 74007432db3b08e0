/*
 * Shows a track with a draggable knob, a marked range and a selected span. The setters clamp their
 * values, turn them into fractions with fractionOf and call layoutBar, which turns the fractions
 * into pixels and the knob's mouse rectangle. User input takes another path: a press or drag ends
 * in changePosition, which stores nothing and only hands the wanted value to changeAction. The
 * knob follows once setPosition is called, so an owner that ignores the action leaves it where it
 * is.
 */
#include "ui/controls/TrackBarControl.h"

#include <algorithm>
#include <cmath>

#include "ui/controls/ControlInput.h"

namespace Control {

using Brushes = Window::StyleBrushList;

TrackBarControl::BarMouse::BarMouse(TrackBarControl& bar) : WindowMouse(&bar.knobRect, bar.priority + 1), bar_(bar) {}

void TrackBarControl::BarMouse::procLButtonDown(int32_t x, int32_t y) {
    Window::ControlInput::armDrag(*this, x, y);
    // Each drag step is worked out from this position and not from the previous step, so the
    // truncation does not add up along the drag.
    bar_.dragStartPosition = bar_.position;
    bar_.invalidate();
}

void TrackBarControl::BarMouse::procMouseDrag(int32_t dx, int32_t) {
    // A bar no wider than its knob has no travel, and the division below needs one.
    if (bar_.barLength <= 0) return;
    // With a range of 0 to 1000 and a barLength of 200, a dx of 15 is 75 steps. The subtraction is
    // done in double, since it could overflow 32 bits.
    const double moved = (static_cast<double>(bar_.maximum) - bar_.minimum) * dx / bar_.barLength;
    const double to = std::trunc(moved) + bar_.dragStartPosition;
    // Clamped while still a double, because converting one outside the 32-bit range is undefined.
    bar_.changePosition(static_cast<int32_t>(std::clamp(to, double(bar_.minimum), double(bar_.maximum))));
}

void TrackBarControl::BarMouse::procMouseEnter() { bar_.invalidate(); }

void TrackBarControl::BarMouse::procMouseLeave() { bar_.invalidate(); }

void TrackBarControl::BarMouse::procCaptureLost() { bar_.invalidate(); }

TrackBarControl::TrackBarControl(Window::ControlContainer& container, int32_t x, int32_t y, int32_t w, int32_t h)
    : WindowControlRenderTarget(container, x, y, w, h), knob(*this) {
    layoutBar();
}

TrackBarControl::TrackBarControl(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h)
    : WindowControlRenderTarget(parent, x, y, w, h), knob(*this) {
    layoutBar();
}

// The added 1 keeps the divisor above zero when minimum equals maximum. It also puts the maximum
// just short of the end: in 0 to 99, 50 gives 0.5 and 99 gives 0.99.
float TrackBarControl::fractionOf(int32_t value) const {
    // In 64 bits: the range may span every 32-bit value.
    return static_cast<float>(static_cast<double>(int64_t(value) - minimum) / (int64_t(maximum) - minimum + 1));
}

// A negative n makes a range that ends at 0: -50 spans -50 to 0. The limits are set first because
// every clamp after them uses them, including those in setRange and setSelectRange, which fit the
// old ends into the new limits. A position moved by this is not reported to changeAction.
void TrackBarControl::setLength(int32_t n) {
    minimum = std::min(n, 0);
    maximum = std::max(n, 0);
    position = std::clamp(position, minimum, maximum);
    positionFraction = fractionOf(position);
    layoutBar();
    setRange(rangeStart, rangeEnd);
    setSelectRange(selectStart, selectEnd);
}

// It does not call changeAction, so the action itself can call it without looping.
void TrackBarControl::setPosition(int32_t p) {
    const int32_t clamped = std::clamp(p, minimum, maximum);
    if (clamped != position) invalidate();
    position = clamped;
    positionFraction = fractionOf(position);
    layoutBar();
}

void TrackBarControl::setRange(int32_t a, int32_t b) {
    rangeStart = std::clamp(a, minimum, maximum);
    // The start is the lower limit here, so the ends cannot cross: (30, 10) becomes 30 to 30,
    // which procPaint treats as no range.
    rangeEnd = std::clamp(b, rangeStart, maximum);
    rangeStartFraction = fractionOf(rangeStart);
    rangeEndFraction = fractionOf(rangeEnd);
    layoutBar();
    invalidate();
}

void TrackBarControl::setSelectRange(int32_t a, int32_t b) {
    selectStart = std::clamp(a, minimum, maximum);
    selectEnd = std::clamp(b, selectStart, maximum);
    selectStartFraction = fractionOf(selectStart);
    selectEndFraction = fractionOf(selectEnd);
    layoutBar();
    invalidate();
}

void TrackBarControl::changePosition(int32_t p) {
    const int32_t clamped = std::clamp(p, minimum, maximum);
    if (clamped == position) return;
    if (changeAction) changeAction(*this, clamped);
}

void TrackBarControl::layoutBar() {
    const float h = static_cast<float>(visibleRect.h);
    // For a visible part 212 wide and 40 high, margin is 5, knobSize is 6 (half the knob's width)
    // and barLength is 200. At fraction 0.5 positionPixel is 100, the knob's left edge, while a
    // range or select end lands on 106, the knob's centre.
    margin = h * 0.125f;
    knobSize = std::max((h - 2 * margin) * 0.2f, 3.0f);
    barLength = visibleRect.w - static_cast<int32_t>(std::lround(2 * knobSize));
    const float length = static_cast<float>(barLength);
    positionPixel = length * positionFraction;
    rangeStartPixel = length * rangeStartFraction + knobSize;
    rangeEndPixel = length * rangeEndFraction + knobSize;
    selectStartPixel = length * selectStartFraction + knobSize;
    selectEndPixel = length * selectEndFraction + knobSize;
    knobRect = {visibleRect.x + static_cast<int32_t>(std::lround(positionPixel)), visibleRect.y,
                static_cast<int32_t>(std::lround(2 * knobSize)), visibleRect.h};
    knob.visible = visible;
}

void TrackBarControl::procMove() { layoutBar(); }

void TrackBarControl::procLButtonDown(int32_t x, int32_t y) {
    if (barLength > 0) {
        const double at = (static_cast<double>(maximum) - minimum) * (x - knobSize) / barLength;
        changePosition(static_cast<int32_t>(std::trunc(at)));
    }
    // The press goes on as a drag of the knob, from where the owner put it.
    if (Window::ControlInput::passCapture(*this, knob))
        knob.procLButtonDown(x + visibleRect.x - knobRect.x, y + visibleRect.y - knobRect.y);
}

void TrackBarControl::procPaint() {
    if (!canPaint()) return;
    const ControlScope scope(*this);
    // The pixels from layoutBar count from the visible part's corner, so the drawing origin is
    // moved there before the first fill.
    originX = visibleRect.x, originY = visibleRect.y;
    const float w = static_cast<float>(visibleRect.w), h = static_cast<float>(visibleRect.h);
    fillRectangle(0, 0, visibleRect.w, visibleRect.h, brush(Brushes::Background));
    if (rangeEnd != rangeStart) {
        fillRectangleF(rangeStartPixel, 1, rangeEndPixel, h - 1, brush(Brushes::TrackBarRange));
        Platform::draw2d::Brush& mark = brush(Brushes::ButtonBodyDisable);
        for (const float x : {rangeStartPixel, rangeEndPixel}) {
            drawLineF(x, 0, x, h, mark, 1.0f, nullptr);
            // Bars up to 8 pixels high get the lines without the triangles.
            if (margin > 1) {
                const float top[6] = {x - margin, 0, x + margin, 0, x, margin};
                const float bottom[6] = {x - margin, h, x + margin, h, x, h - margin};
                fillPath(top, mark);
                fillPath(bottom, mark);
            }
        }
    }
    // The track starts and ends half a knob inside the bar. The selected span is painted over it
    // and the knob last, on top of both.
    fillRectangleF(knobSize, (h - knobSize) * 0.5f, w - knobSize, (h + knobSize) * 0.5f,
                   brush(Brushes::ButtonBodyDisable));
    if (selectEnd != selectStart)
        fillRectangleF(selectStartPixel, (h - knobSize) * 0.5f, selectEndPixel, (h + knobSize) * 0.5f,
                       brush(Brushes::FrameRangeSelect));
    fillRectangleF(positionPixel, margin - 1, positionPixel + 2 * knobSize, h - margin + 1,
                   brush(Window::ControlInput::bodyColour(knob)));
}

}  // namespace Control
