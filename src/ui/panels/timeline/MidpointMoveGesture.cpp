/*
 * Drags one midpoint of the single selected object along the timeline. Pointer movement and frame
 * steps both end in moveMidpoint, which keeps the midpoint between its neighbours and updates the
 * time tip. The midpoint is the one under area_.hover, numbered from 1.
 */
#include "ui/panels/timeline/MidpointMoveGesture.h"

#include <algorithm>
#include <memory>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"

namespace Component {

MidpointMoveGesture::MidpointMoveGesture(EditLayerObjectControl& area, int32_t x, int32_t y)
    : ObjectDragGesture(area, x, y) {
    area_.showTimeTip(0);
}

void MidpointMoveGesture::dragTo(int32_t x, int32_t) {
    int32_t delta = panel_.view.frameAt(x) - curFrame_;
    const EditLayerObjectControl::Hover& hover = area_.hover;
    // Midpoints are offsets from the object's start, while snapping works on scene frames: start
    // 100 and midpoint 30 give 130.
    if (hover.object && hover.midpoint >= 1 && hover.midpoint <= int32_t(hover.object->midpoints.size()))
        snapDelta(delta, {hover.object->start + hover.object->midpoints[size_t(hover.midpoint - 1)]});
    moveMidpoint(delta);
    curFrame_ += delta;
}

bool MidpointMoveGesture::stepFrames(int32_t delta) {
    // Adds only the frames really moved, which may be fewer than asked for, or 0.
    curFrame_ += moveMidpoint(delta);
    return true;
}

int32_t MidpointMoveGesture::moveMidpoint(int32_t dF) {
    if (!panel_.scene || panel_.scene->selection.objects.size() != 1) return 0;
    const std::shared_ptr<Edit::Object> object = panel_.scene->selection.objects.front();
    const int32_t k = area_.hover.object == object ? area_.hover.midpoint : -1;
    if (k < 1 || k > int32_t(object->midpoints.size())) return 0;
    const size_t i = size_t(k - 1);
    // Neighbours stay at least one frame apart: in an object from 100 to 200 with midpoints 30 and
    // 60, the first may go from 1 to 59 and the second from 31 to 99.
    const int32_t low = i == 0 ? 1 : object->midpoints[i - 1] + 1;
    const int32_t high =
        i + 1 < object->midpoints.size() ? object->midpoints[i + 1] - 1 : object->end - object->start - 1;
    // std::clamp needs ordered bounds, so a high below low is raised to low.
    const int32_t next = std::clamp(object->midpoints[i] + dF, low, std::max(low, high));
    const int32_t moved = next - object->midpoints[i];
    if (moved != 0) {
        step(false, [&] { object->midpoints[i] = next; });
        panel_.refresh(object->layer);
    }
    area_.showTimeTip(0);
    return moved;
}

}  // namespace Component
