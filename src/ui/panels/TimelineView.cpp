/*
 * Converts between pixels, frames and layers and works out what the two scroll bars show. Both
 * scroll updates follow the same path: how much fits, then the extent, then the position held
 * within that extent, and last a comparison with the bar's stored state that tells the caller
 * whether it has to change.
 */
#include "ui/panels/TimelineView.h"

#include <algorithm>
#include <limits>

namespace Component {

namespace {

int32_t saturate(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A zoom that is not positive would divide by zero: such a view counts as one pixel per frame.
int64_t safeZoom(int32_t zoom) { return zoom > 0 ? zoom : 10000; }

// The left pixel of a frame, which may be one past the last a 32-bit number holds.
int32_t pixelOfFrame(int64_t f, int32_t displayFrame, int32_t zoom) {
    // Adding half the divisor rounds to the nearest pixel: at zoom 15000 from display frame 0,
    // frame 1 gives (15000 + 5000) / 10000 = 2.
    return saturate(((f - displayFrame) * safeZoom(zoom) + 5000) / 10000);
}

bool showOnBar(TimelineView::Bar& bar, int32_t range, int32_t position, int32_t span) {
    if (bar.range == range && bar.position == position && bar.span == span) return false;
    bar = {range, position, span};
    return true;
}

}  // namespace

// At zoom 20000, pixels 50 and 51 both fall on the frame 25 past the left edge.
int32_t TimelineView::frameAt(int32_t x) const { return saturate(int64_t(x) * 10000 / safeZoom(zoom) + displayFrame); }

int32_t TimelineView::pixelOf(int32_t f) const { return pixelOfFrame(f, displayFrame, zoom); }

// Widened before the addition, so the largest 32-bit frame does not overflow.
int32_t TimelineView::pixelAfter(int32_t f) const { return pixelOfFrame(int64_t(f) + 1, displayFrame, zoom); }

int32_t TimelineView::layerAt(int32_t y) const {
    return saturate(int64_t(y) / std::max(1, metrics.layerHeight) + displayLayer);
}

int32_t TimelineView::lastVisibleFrame(int32_t width) const {
    return saturate(int64_t(displayFrame) + int64_t(width) * 10000 / safeZoom(zoom) + 1);
}

bool TimelineView::updateLayerScroll(int32_t panelHeight, int32_t lastLayer, int32_t layer, bool force) {
    const int32_t rowsHeight = panelHeight - metrics.gaugeHeight - metrics.scrollBar;
    const int32_t quotient = rowsHeight / std::max(1, metrics.layerHeight);
    // The extra row is the partly visible one: 280 pixels at 28 per layer give 11. A panel lower
    // than its strips by a layer or more gives 0.
    visibleRows = quotient < 0 ? 0 : quotient + 1;
    // Leaves about half a page below the last layer: 11 rows and last layer 20 give 5 + 20 = 25,
    // so the top row can reach 14.
    const int32_t wanted = std::max(visibleRows, visibleRows / 2 + lastLayer);
    if (force || wanted > layerRange) layerRange = wanted;
    displayLayer = std::clamp(layer, 0, std::max(0, layerRange - visibleRows));
    // The span is what the bar shows; the top row and the extent decide a change.
    const bool changed = layerBar.position != displayLayer || layerBar.range != layerRange;
    if (changed) showOnBar(layerBar, layerRange, displayLayer, visibleRows);
    return changed;
}

bool TimelineView::updateFrameScroll(int32_t panelWidth, int32_t lastFrame, int32_t frame, bool force,
                                     bool& visibleChanged) {
    const int64_t across = int64_t(panelWidth) - metrics.headerWidth - metrics.scrollBar;
    const int32_t frames = across > 0 ? saturate(across * 10000 / safeZoom(zoom) + 1) : 0;
    const int32_t wanted = saturate(std::max<int64_t>(frames, int64_t(frames / 2) + lastFrame));
    if (force || wanted >= frameRange) frameRange = wanted;
    // Clamped against the extent just settled, so this has to follow the frameRange update.
    const int32_t left = std::clamp(frame, 0, std::max(0, frameRange - frames));
    // Compared before the members are overwritten. It is separate from the return value because
    // the extent can change the bar while the visible frames stay the same.
    visibleChanged = left != displayFrame || frames != visibleFrames;
    displayFrame = left;
    visibleFrames = frames;
    return showOnBar(frameBar, frameRange, displayFrame, visibleFrames);
}

}  // namespace Component
