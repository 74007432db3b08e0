/*
 * Carries out the cursor, focus, selection and frame range commands on the current scene. Each
 * first gets the service from editing() and gives up on null. The scene is only read here; the
 * changes go through the edit service.
 */
#include "edit/CursorCommands.h"

#include <algorithm>
#include <memory>

#include "core/EventService.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"

namespace Edit::EditCommand {
namespace {

// The edit service while it has a current scene, else null.
EditService* editing() {
    EditService* edit = EditService::instance();
    return edit && edit->currentScene() ? edit : nullptr;
}

// Moves the cursor to the frame the function gives for the current scene.
void moveCursor(int32_t (*to)(const Scene& scene)) {
    if (EditService* edit = editing()) edit->setCursorFrame(to(*edit->currentScene()));
}

// Sets the current scene's frame range; a negative end is left to the range's rules.
void setFrameRange(int32_t start, int32_t end) {
    if (EditService* edit = editing()) edit->setFrameRange(start, end);
}

}  // namespace

void moveCursorByFrame(int32_t step) {
    if (EditService* edit = editing()) edit->setCursorFrame(edit->currentScene()->cursorFrame + step);
}

void moveCursorToFirstFrame() {
    moveCursor([](const Scene&) { return 0; });
}

void moveCursorToLastFrame() {
    moveCursor([](const Scene& s) { return std::max(s.length, 0); });
}

void focusObjectAtCursor() {
    EditService* edit = editing();
    if (!edit) return;
    const Scene& scene = *edit->currentScene();
    // lastUsedLayer is an index, hence the + 1. When it is -1 the count is 0, and the return below
    // keeps the modulo from dividing by zero.
    const int32_t count = std::min(scene.lastUsedLayer, scene.layerCount() - 1) + 1;
    if (count <= 0) return;
    const int32_t cursor = scene.cursorFrame;
    const Object* focus = scene.focusObject.get();
    int32_t first = 0;
    // Both ends of an object are inclusive. With the focus on layer 2 and a count of 4 the loop
    // visits 3, 0, 1, 2, so the focus object's own layer comes last.
    if (focus && focus->layer >= 0 && focus->start <= cursor && cursor <= focus->end) first = focus->layer + 1;
    for (int32_t i = 0; i < count; ++i) {
        const SceneLayer& layer = scene.getLayer((first + i) % count);
        const size_t at = layer.lowerBoundByEnd(cursor);
        // The search goes by end alone; in a gap it finds an object that starts after the cursor,
        // which this check turns away.
        if (at < layer.objects.size() && layer.objects[at]->start <= cursor) {
            edit->setFocusObject(layer.objects[at]);
            return;
        }
    }
}

void focusNeighbourObject(int32_t step) {
    EditService* edit = editing();
    if (!edit) return;
    const Scene& scene = *edit->currentScene();
    if (!scene.focusObject || scene.focusObject->layer < 0) return;
    const Object& focus = *scene.focusObject;
    const SceneLayer& layer = scene.getLayer(focus.layer);
    std::shared_ptr<Object> next;
    if (step > 0) {
        // Searching one frame past the focus object's own end leaves that object out: for 10 to 20
        // the search starts at 21, and backwards at 9.
        const size_t at = layer.lowerBoundByEnd(focus.end + 1);
        if (at < layer.objects.size()) next = layer.objects[at];
    } else {
        const size_t at = layer.upperBoundByStart(focus.start - 1);
        if (at > 0 && at <= layer.objects.size()) next = layer.objects[at - 1];
    }
    if (!next) return;
    edit->setFocusObject(next);
    // Read from next, which holds its own reference, because the focus has just been replaced.
    edit->setCursorFrame(next->start);
}

bool selectObjectsByCursor(CursorSpan span) {
    EditService* edit = editing();
    if (!edit) return false;
    const Scene& scene = *edit->currentScene();
    const int32_t cursor = scene.cursorFrame;
    for (int32_t layer = 0; layer <= scene.lastUsedLayer && layer < scene.layerCount(); ++layer) {
        const SceneLayer& slot = scene.getLayer(layer);
        if (slot.layer && slot.layer->lock) continue;
        for (const auto& o : slot.objects) {
            // An object taken out by takeOutObject has layer -1 but can still be in the slot's
            // list, so the layer is compared too.
            if (o->selected || o->layer != layer) continue;
            // With the cursor at 20 an object from 10 to 30 fails both tests, so only All takes
            // it.
            if ((span == CursorSpan::FromCursor && o->start < cursor) || (span == CursorSpan::ToCursor && o->end > cursor))
                continue;
            edit->addSelectObject(o, false);
        }
    }
    // Objects selected before the call count too, so the result can be true though the loop added
    // none.
    if (scene.selection.objects.empty()) return false;
    if (Event::EventService* events = Event::EventService::get()) events->selectionListeners.call();
    return true;
}

void setFrameRangeStartAtCursor() {
    if (EditService* edit = editing()) setFrameRange(edit->currentScene()->cursorFrame, -1);
}

void setFrameRangeEndAtCursor() {
    if (EditService* edit = editing()) setFrameRange(-1, edit->currentScene()->cursorFrame);
}

void clearFrameRange() { setFrameRange(-1, -1); }

bool hasFrameRange(const Scene& scene) { return scene.selectedStart >= 0 && scene.selectedEnd >= 0; }

}  // namespace Edit::EditCommand
