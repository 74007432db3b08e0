/*
 * Grows the scene's selection while a rubber band is dragged, and can put it back. The constructor
 * keeps a copy of the selection at the press; each dragTo rebuilds the band in the area's
 * rubberBand, and selectInBand reads it from there to find the touched objects. Objects are added
 * without notice, and the selection listeners are called once per pass.
 */
#include "ui/panels/timeline/BandSelectGesture.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/EventService.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"

namespace Component {

BandSelectGesture::BandSelectGesture(EditLayerObjectControl& area, int32_t x, int32_t y)
    : area_(area), pressX_(x), pressY_(y) {
    area_.rubberBand = {x, y, 0, 0};
    if (area_.panel().scene) pressSelection_ = area_.panel().scene->selection.objects;
}

void BandSelectGesture::cancel() {
    Edit::EditService* edit = Edit::EditService::instance();
    EditComponent& panel = area_.panel();
    if (edit == nullptr || !panel.scene || edit->currentScene() != panel.scene) return;
    // As the band never removes an object, equal sizes mean that nothing was added and the
    // listeners need no call.
    if (panel.scene->selection.objects.size() == pressSelection_.size()) return;  // the band only adds
    edit->clearSelectObject(false);
    for (const auto& object : pressSelection_)
        if (object->layer >= 0) (void)edit->addSelectObject(object, false);
    if (Event::EventService* events = Event::EventService::get()) events->selectionListeners.call();
}

void BandSelectGesture::dragTo(int32_t x, int32_t y) {
    // The band may be pulled in any direction: pressed at (100, 50) and dragged to (40, 80) it
    // becomes x 40, y 50, w 60, h 30.
    const int32_t l = std::min(pressX_, x), t = std::min(pressY_, y);
    area_.rubberBand = {l, t, std::abs(x - pressX_), std::abs(y - pressY_)};
    selectInBand();
    area_.invalidate();
}

void BandSelectGesture::selectInBand() {
    Edit::EditService* edit = Edit::EditService::instance();
    EditComponent& panel = area_.panel();
    if (edit == nullptr || !panel.scene) return;
    const TimelineView& view = panel.view;
    const Window::MouseRect& band = area_.rubberBand;
    const int32_t left = std::max(0, band.x), top = std::max(0, band.y);
    const int32_t right = std::min(area_.fullRect.w, band.x + band.w);
    const int32_t bottom = std::min(area_.fullRect.h, band.y + band.h);
    // After clipping, a band wholly outside the area has its edges reversed: x -30 with w 10 gives
    // left 0 and right -20.
    if (right < left || bottom < top) return;
    const int32_t a = view.frameAt(left), b = view.frameAt(right);
    bool added = false;
    for (int32_t layer = view.layerAt(top); layer <= view.layerAt(bottom); ++layer) {
        const Edit::SceneLayer& slot = panel.scene->getLayer(layer);
        for (size_t i = slot.lowerBoundByEnd(a); i < slot.objects.size(); ++i) {
            const std::shared_ptr<Edit::Object>& object = slot.objects[i];
            // Ending the row here relies on the slot's objects being ordered by start.
            if (object->start > b) break;
            if (object->selected || object->layer != layer) continue;
            // The call stands left of the ||, otherwise the first success would keep later objects
            // from being added.
            added = edit->addSelectObject(object, false) || added;
        }
    }
    if (added)
        if (Event::EventService* events = Event::EventService::get()) events->selectionListeners.call();
}

}  // namespace Component
