/*
 * Turns a pointer position into a scroll of the panel, reckoned from the layer and frame saved at
 * construction, so rounding does not add up over a drag.
 */
#include "ui/panels/timeline/PanGesture.h"

#include <algorithm>

#include "edit/Scene.h"
#include "ui/panels/EditComponent.h"

namespace Component {

PanGesture::PanGesture(EditComponent& panel)
    : panel_(panel), pressDisplayLayer_(panel.view.displayLayer), pressDisplayFrame_(panel.view.displayFrame) {}

void PanGesture::dragTo(int32_t x, int32_t y) {
    if (!panel_.scene) return;
    const TimelineView& view = panel_.view;
    const int32_t rowHeight = view.metrics.layerHeight;
    const int32_t layer =
        std::clamp(pressDisplayLayer_ - y / rowHeight, 0, std::max(0, view.layerRange - view.visibleRows));
    // Zoom counts pixels per 10000 frames: x 100 at zoom 20000 takes off 50 frames.
    const int64_t frame = int64_t(pressDisplayFrame_) - int64_t(x) * 10000 / view.zoom;
    panel_.scrollTo(layer, int32_t(std::clamp<int64_t>(frame, 0, std::max(0, view.frameRange - view.visibleFrames))),
                    panel_.scene->cursorFrame);
}

}  // namespace Component
