/*
 * Moves the whole selection by layers and frames. At the press the constructor reduces the
 * selection to one frame span per layer, and these spans stay fixed; movedLayers_ and movedFrames_
 * hold the distance covered since, and move() adds them to find where the selection is now. dragTo
 * turns the pointer into deltas, applies snapping, Shift and scrolling, then calls move();
 * stepFrames calls it directly. Either way move() has the last word on how far the objects go.
 */
#include "ui/panels/timeline/ObjectMoveGesture.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "platform/window/KeyMap.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"

namespace Component {

namespace {

using Router = Window::WindowMouseService;
namespace W = Platform::window;

bool shiftHeld() { return (W::getKeyState(W::kVkShift) & 0x8000) != 0; }

}  // namespace

ObjectMoveGesture::ObjectMoveGesture(EditLayerObjectControl& area, int32_t x, int32_t y)
    : ObjectDragGesture(area, x, y) {
    if (!panel_.scene) return;
    // Per layer: the smallest start and the largest end of the selected objects.
    bool firstEntry = true;
    // A span includes the gaps inside it: selected objects at 10-20 and 40-50 on one layer give
    // 10-50, so an unselected object between them also counts as in the way. Objects with a
    // negative layer are on no row and are left out.
    for (const auto& object : panel_.scene->selection.objects) {
        if (object->layer < 0) continue;
        auto found = std::find_if(ranges_.begin(), ranges_.end(),
                                  [&](const LayerRange& r) { return r.layer == object->layer; });
        if (found == ranges_.end())
            ranges_.push_back({object->layer, object->start, object->end});
        else {
            found->start = std::min(found->start, object->start);
            found->end = std::max(found->end, object->end);
        }
        // The first object sets both limits outright; their initial 0 would otherwise always win
        // the minimum.
        lowestLayer_ = firstEntry ? object->layer : std::min(lowestLayer_, object->layer);
        highestLayer_ = firstEntry ? object->layer : std::max(highestLayer_, object->layer);
        firstEntry = false;
    }
}

void ObjectMoveGesture::dragTo(int32_t x, int32_t y) {
    if (!panel_.scene) return;
    Edit::Scene& scene = *panel_.scene;
    TimelineView& view = panel_.view;
    const int32_t rowHeight = view.metrics.layerHeight;
    if (scene.selection.objects.empty()) {
        if (Router* router = Router::get()) router->currentCursor = &Router::MouseCursor::No;
        return;
    }
    // Measured from the last pointer position, not from the press. It uses the scroll position
    // before the scrolling below, so a scroll made now counts at the next call.
    int32_t layerDelta = (y - 3) / rowHeight + view.displayLayer - curLayer_;
    int32_t frameDelta = view.frameAt(x) - curFrame_;
    // Either edge of the object under the pointer may snap; the other selected objects are not
    // considered.
    if (const auto& o = area_.hover.object) snapDelta(frameDelta, {o->start, o->end + 1});
    if (shiftHeld()) {
        // Totals since the press, so the axis is chosen anew on each call and can change during
        // the drag.
        const int64_t tf = int64_t(curFrame_) + frameDelta - pressFrame_;
        const int64_t tl = int64_t(curLayer_) + layerDelta - pressLayer_;
        // Compares both ways in pixels. At zoom 5000, 30 frames are (150000 + 5000) / 10000 = 15
        // pixels; against one layer of 20 pixels the layers win, and frameDelta takes the pointer
        // frame back to the press.
        if ((std::llabs(tf) * view.zoom + 5000) / 10000 < std::llabs(tl) * rowHeight)
            frameDelta = pressFrame_ - curFrame_;
        else
            layerDelta = pressLayer_ - curLayer_;
    }
    // Auto-scroll while the pointer is outside the area.
    const int32_t height = area_.fullRect.h, width = area_.fullRect.w;
    if (y < 0)
        view.displayLayer = std::max(0, view.displayLayer + y / rowHeight);
    else if (y >= height - rowHeight)
        view.displayLayer = std::max(0, std::min(view.layerRange - view.visibleRows,
                                                 view.displayLayer + (y - rowHeight - height) / rowHeight + 1));
    // The farther outside, the faster it scrolls: 20 pixels left of the area at zoom 5000 is 40
    // frames per call.
    if (x < 0)
        view.displayFrame = std::max(0, view.displayFrame - int32_t(int64_t(-x) * 10000 / view.zoom));
    else if (x >= width)
        view.displayFrame =
            std::max(0, std::min(view.frameRange - view.visibleFrames,
                                 int32_t(view.displayFrame + int64_t(x - width + 1) * 10000 / view.zoom)));
    // The scene keeps its own copy of the scroll position, so both have to be set.
    scene.displayLayer = view.displayLayer;
    scene.displayFrame = view.displayFrame;
    move(layerDelta, frameDelta);
    // Both follow the pointer by the full deltas, since move() takes them by value and its
    // shortening is not seen here.
    curLayer_ += layerDelta;
    curFrame_ += frameDelta;
}

bool ObjectMoveGesture::stepFrames(int32_t delta) {
    const int32_t before = movedFrames_;
    move(0, delta);
    // Adds only the frames really moved, read from the change in movedFrames_.
    curFrame_ += movedFrames_ - before;
    return true;
}

void ObjectMoveGesture::move(int32_t dL, int32_t dF) {
    if (!panel_.scene) return;
    Edit::Scene& scene = *panel_.scene;
    const std::vector<std::shared_ptr<Edit::Object>> selected = scene.selection.objects;
    if (selected.empty()) return;
    const TimelineView& view = panel_.view;
    const int32_t shift = movedLayers_;
    // Keeps every selected layer in range. With 100 layers, the highest at 95, already moved by 2
    // and dL 5, dL is cut to 99 - 95 - 2 = 2.
    if (dL > 0 && highestLayer_ + shift + dL > view.layerRange - 1)
        dL = std::max(0, view.layerRange - 1 - highestLayer_ - shift);
    if (dL < 0 && lowestLayer_ + shift + dL < 0) dL = -(lowestLayer_ + shift);
    const int32_t shiftFrames = movedFrames_;
    // Kept so that each shorter layer move can be tried with the full frame move again.
    const int32_t f0 = dF;
    // Give way to the unselected objects until a pass finds no conflict.
    for (bool again = true; again;) {
        again = false;
        if (dF == 0 && dL == 0) {
            panel_.scrollTo(view.displayLayer, view.displayFrame, scene.cursorFrame);
            return;
        }
        for (const LayerRange& entry : ranges_) {
            const int64_t a = int64_t(entry.start) + shiftFrames, b = int64_t(entry.end) + shiftFrames;
            const Edit::SceneLayer& slot = scene.getLayer(entry.layer + shift + dL);
            if (dF > 0) {
                if (const Edit::Object* o = obstacle(slot, a + dF, b + dF, false)) {
                    // Stops just before the obstacle: with the span's end at 50 and an object
                    // starting at 55, dF becomes 4. The floor of 0 keeps an obstacle inside the
                    // span from reversing the move.
                    dF = int32_t(std::max<int64_t>(0, o->start - 1 - b));
                    again = true;
                }
            } else if (dF < 0) {
                // The frame 0 limit is handled first; the next pass then looks for objects within
                // the shortened move.
                if (a + dF < 0) {
                    dF = int32_t(-a);
                    again = true;
                } else if (const Edit::Object* o = obstacle(slot, a + dF, b + dF, true)) {
                    dF = int32_t(std::min<int64_t>(0, int64_t(o->end) + 1 - a));
                    again = true;
                }
            } else if (dL != 0 && obstacle(slot, a, b, false) != nullptr) {
                dL += dL > 0 ? -1 : 1;
                dF = f0;
                again = true;
            }
            if (again) break;
        }
    }
    // Read before the step so that the refresh below can tell whether the last frame changed.
    const int32_t lastFrameBefore = panel_.lastFrame();
    step(true, [&] {
        for (const auto& object : selected) {
            if (object->layer < 0) continue;
            if (dL != 0) scene.moveObjectToLayer(object, object->layer + dL);
            object->start += dF;
            object->end += dF;
            // Looked up after the layer move, so that the slot marked is the one object->layer
            // names now.
            Edit::SceneLayer& slot = *scene.layers[size_t(object->layer)];
            slot.needsSort = true;
            if (object->layerRangeControl) slot.rangesDirty = true;
        }
    });
    // Only what was really applied is added, which keeps the spans plus these totals equal to the
    // objects' present position.
    movedLayers_ += dL;
    movedFrames_ += dF;
    bool oneLayer = true;
    for (const auto& object : selected) oneLayer = oneLayer && object->layer == selected.front()->layer;
    // Refreshing a single layer is enough only if nothing changed layer, the selection lies on one
    // layer, the last frame is unchanged and no control object is selected.
    if (dL == 0 && oneLayer && panel_.lastFrame() == lastFrameBefore && !scene.selection.controlSelected)
        panel_.refresh(selected.front()->layer);
    else
        panel_.refresh(-1);
}

}  // namespace Component
