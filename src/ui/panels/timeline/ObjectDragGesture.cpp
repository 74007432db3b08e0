/*
 * Shared base of the drags that change selected objects. The constructor notes the press position
 * and opens one undo record, step() applies each change in its own edit scope, and end() commits
 * or cancel() rolls back the whole.
 */
#include "ui/panels/timeline/ObjectDragGesture.h"

#include <cstdlib>

#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"

namespace Component {

ObjectDragGesture::ObjectDragGesture(EditLayerObjectControl& area, int32_t x, int32_t y)
    : area_(area), panel_(area.panel()) {
    pressLayer_ = curLayer_ = panel_.view.layerAt(y);
    pressFrame_ = curFrame_ = panel_.view.frameAt(x);
    if (!panel_.scene) return;
    (void)record_.begin([this](Undo::UndoService& undo) {
        for (const auto& object : panel_.scene->selection.objects) undo.addObjectUndoUpdate(object);
    });
}

void ObjectDragGesture::cancel() { record_.rollback(); }

void ObjectDragGesture::end() { record_.commit(); }

// At zoom 20000, r is 80000 / 20000 + 1 = 5 frames. range starts at r, meaning no target; once its
// absolute value is below r it is the signed correction, so delta 12 with range -2 becomes 10.
void ObjectDragGesture::snapDelta(int32_t& delta, std::initializer_list<int32_t> frames) const {
    Edit::EditService* edit = Edit::EditService::instance();
    if (edit == nullptr || edit->settings().layerObjectMoveSnap == 0) return;
    const int32_t r = 80000 / panel_.view.zoom + 1;
    int32_t range = r;
    for (const int32_t frame : frames) area_.snapFrame(frame + delta, range);
    if (std::abs(range) < r) delta += range;
}

void ObjectDragGesture::step(bool resort, const std::function<void()>& change) {
    record_.step([&](Edit::UpdateSection& scope) {
        if (resort) Edit::raise(scope, Edit::Refresh::LayerOrder);
        change();
    });
}

// Both ends are inclusive: an object ending at 9 is clear of [10, 20], one ending at 10 is not.
// Without last, the slot's order decides, which gives the nearest object only while the slot is
// sorted by start. The bounds are 64-bit so that adding a delta cannot overflow.
const Edit::Object* ObjectDragGesture::obstacle(const Edit::SceneLayer& slot, int64_t a, int64_t b, bool last) {
    const Edit::Object* found = nullptr;
    for (const auto& o : slot.objects) {
        if (o->selected || o->layer < 0 || o->start > b || o->end < a) continue;
        if (!last) return o.get();
        if (found == nullptr || o->start > found->start) found = o.get();
    }
    return found;
}

}  // namespace Component
