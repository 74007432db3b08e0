/*
 * Drags the start or end of the one selected object. dragTo and stepFrames both go through
 * moveEdge, which picks changeStart or changeEnd; these limit the move, apply it as a step and
 * return the frames really moved. With no selection or several objects they return 0. On end() the
 * object's source is told the old position before the undo record is committed.
 */
#include "ui/panels/timeline/ObjectEdgeGesture.h"

#include <algorithm>
#include <memory>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"

namespace Component {

ObjectEdgeGesture::ObjectEdgeGesture(EditLayerObjectControl& area, Edge edge, int32_t x, int32_t y)
    : ObjectDragGesture(area, x, y), edge_(edge) {
    area_.showTimeTip(0);
    if (!panel_.scene) return;
    const Edit::Scene::Selection& selection = panel_.scene->selection;
    if (selection.objects.size() == 1) {
        pressStart_ = selection.objects.front()->start;
        pressEnd_ = selection.objects.front()->end;
    }
}

void ObjectEdgeGesture::dragTo(int32_t x, int32_t) {
    int32_t delta = panel_.view.frameAt(x) - curFrame_;
    // The end frame is inclusive, so the edge that snaps is end + 1.
    if (const auto& o = area_.hover.object) snapDelta(delta, {edge_ == Start ? o->start : o->end + 1});
    moveEdge(delta);
    // Takes the whole snapped delta, even where the edge had to stop; stepFrames adds only what
    // the edge moved.
    curFrame_ += delta;
}

bool ObjectEdgeGesture::stepFrames(int32_t delta) {
    curFrame_ += moveEdge(delta);
    return true;
}

int32_t ObjectEdgeGesture::moveEdge(int32_t delta) { return edge_ == Start ? changeStart(delta) : changeEnd(delta); }

void ObjectEdgeGesture::end() {
    if (panel_.scene && panel_.scene->selection.objects.size() == 1) {
        const std::shared_ptr<Edit::Object> object = panel_.scene->selection.objects.front();
        // The source hears where its start or end was at the press.
        auto scope = Edit::EditService::instance()->openSection();
        Effect::ItemEvent event;
        event.kind = edge_ == Start ? Effect::ItemEvent::kStartMoved : Effect::ItemEvent::kEndMoved;
        event.scope = scope.get();
        event.frame = edge_ == Start ? pressStart_ : pressEnd_;
        object->sendInputEffectEvent(event);
    }
    ObjectDragGesture::end();
}

int32_t ObjectEdgeGesture::changeStart(int32_t dF) {
    if (!panel_.scene || panel_.scene->selection.objects.size() != 1) return 0;
    Edit::Scene& scene = *panel_.scene;
    const std::shared_ptr<Edit::Object> object = scene.selection.objects.front();
    if (object->layer < 0) return 0;
    // Searches the span the object would cover and stops right after the last neighbour in it.
    // With start 10, a neighbour ending at 4 and dF -8, dF becomes 4 + 1 - 10 = -5 and the object
    // starts at 5.
    if (const Edit::Object* o = obstacle(scene.getLayer(object->layer), int64_t(object->start) + dF, object->end, true))
        dF = std::min(0, o->end + 1 - object->start);
    // Midpoints are stored relative to the start, so the first is made absolute here. The start
    // stays at least one frame before it, or no later than the end when there are none.
    const int32_t boundary = object->midpoints.empty() ? object->end + 1 : object->start + object->midpoints.front();
    const int32_t next = std::clamp(object->start + dF, 0, boundary - 1);
    const int32_t moved = next - object->start;
    if (moved != 0) {
        step(true, [&] {
            object->start = next;
            // Shifting the offsets the other way keeps the midpoints on their frames: start 10
            // with offset 20 moved by -5 gives 5 and 25, still frame 30.
            for (int32_t& m : object->midpoints) m -= moved;
        });
        panel_.refresh(scene.selection.controlSelected ? -1 : object->layer);
    }
    area_.showTimeTip(0);
    return moved;
}

int32_t ObjectEdgeGesture::changeEnd(int32_t dF) {
    if (!panel_.scene || panel_.scene->selection.objects.size() != 1) return 0;
    Edit::Scene& scene = *panel_.scene;
    const std::shared_ptr<Edit::Object> object = scene.selection.objects.front();
    if (object->layer < 0) return 0;
    // The end stays past the last midpoint: start 10 with last offset 20 allows no end below 31.
    // Without midpoints the object can shrink to one frame.
    const int32_t lowest = object->midpoints.empty() ? object->start : object->start + object->midpoints.back() + 1;
    if (const Edit::Object* o =
            obstacle(scene.getLayer(object->layer), object->start, int64_t(object->end) + dF, false))
        dF = std::max(0, o->start - 1 - object->end);
    // Applied after the neighbour limit, so a drag to the left cannot take the end below lowest.
    dF = std::max(dF, lowest - object->end);
    if (dF != 0) {
        // Taken before the step, because a changed last frame of the panel calls for more than
        // this layer's refresh.
        const int32_t lastFrameBefore = panel_.lastFrame();
        step(true, [&] { object->end += dF; });
        panel_.refresh(panel_.lastFrame() != lastFrameBefore || scene.selection.controlSelected ? -1 : object->layer);
    }
    area_.showTimeTip(0);
    return dF;
}

}  // namespace Component
