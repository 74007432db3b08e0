/*
 * Edits objects along the time axis: adds and removes midpoints, sets lengths, opens a gap in the
 * timeline, and steps the cursor between section boundaries. Midpoints are stored as offsets from
 * the object's start, so moving an object needs no change to them, and section n begins at
 * midpoint n - 1. Changing commands collect their targets or ask their dialog first, then open a
 * scope and record each object before touching it. Layers are just marked dirty during the work
 * and are put in order when the scope closes. The cursor commands change no object and record no
 * undo.
 */
#include "edit/ObjectSectionCommands.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/Log.h"
#include "edit/EditCommandTargets.h"
#include "edit/EditDialogs.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"

namespace Edit::EditCommand {
namespace {

using ObjectPtr = std::shared_ptr<Object>;

EditService& service() { return *EditService::instance(); }
Undo::UndoService* undo() { return Undo::UndoService::get(); }

// The scope of a midpoint change: what the settings panel shows of sections
// and values has to follow.
std::unique_ptr<UpdateSection> openSectionScope(const ObjectPtr& changed) {
    return EditGesture::openOnce(Refresh::Effects, changed);
}

// The scope of a change of frames: layers, sections and the time panel.
std::unique_ptr<UpdateSection> openFrameScope() {
    return EditGesture::openOnce(Refresh::Object | Refresh::LayerOrder | Refresh::Sections | Refresh::TimePanel);
}

// The midpoint goes in with the values the items have at the frame.
void addSectionKeepingValues(Scene& scene, const ObjectPtr& object, int32_t frame) {
    if (undo()) undo()->addObjectUndoSection(object);
    // The values are read before the midpoint goes in, because the new boundary changes how the
    // items run around this frame.
    const EffectManager::ValueMap values = EffectManager::getItemValuesAt(scene, object, frame, false);
    object->addSection(frame, &values);
}

// The midpoint that lies exactly at the frame (1-based), or 0.
int32_t midpointAt(const Object& object, int32_t frame) {
    // With start 100 and midpoints {20, 50}, frame 150 lies in section 2 and 100 + 50 matches, so
    // the result is 2. Frame 130 lies in section 1, which begins at 120, so the result is 0. The
    // sum is made in 64 bits so that it cannot overflow.
    const int32_t n = object.getSectionIndex(frame);
    if (n > 0 && static_cast<int64_t>(object.start) + object.midpoints[static_cast<size_t>(n - 1)] == frame) return n;
    return 0;
}

// A control's range follows its frames when the scope closes.
void markMoved(Scene& scene, const Object& object, bool sort) {
    // An object on no layer has no slot to mark, and the index below needs a layer inside the
    // scene.
    if (object.layer < 0 || object.layer >= scene.layerCount()) return;
    SceneLayer& slot = *scene.layers[static_cast<size_t>(object.layer)];
    // Asked for when start frames were shifted, as insertNullFrame does; changeObjectLength passes
    // false.
    if (sort) slot.needsSort = true;
    if (object.layerRangeControl) slot.rangesDirty = true;
}

}  // namespace

// The frame is not tested here, so the caller must pass one at which the object can take a
// midpoint; the overload for the targets asks canCreateSection itself.
void createSection(const ObjectPtr& object, int32_t frame) {
    if (!object) return;
    System::Log::info("Edit::EditCommand::createSection", "create section layer=%d frame=%d", object->layer, frame);
    auto scope = openSectionScope(object);
    addSectionKeepingValues(*scope->scene, object, frame);
}

void createSection(int32_t frame) {
    const auto targets = getTargets(*service().currentScene());
    if (targets.empty()) return;
    System::Log::info("Edit::EditCommand::createSection", "create section frame=%d num=%d", frame,
                      static_cast<int32_t>(targets.size()));
    auto scope = openSectionScope(nullptr);
    for (const ObjectPtr& o : targets)
        if (o->canCreateSection(frame)) addSectionKeepingValues(*scope->scene, o, frame);
}

// The index is 1-based, as midpointAt counts: 1 is the first midpoint.
void deleteSection(const ObjectPtr& object, int32_t index) {
    if (!object) return;
    System::Log::info("Edit::EditCommand::deleteSection", "delete section layer=%d frame=%d section=%d", object->layer,
                      object->start, index);
    auto scope = openSectionScope(object);
    if (undo()) undo()->addObjectUndoSection(object);
    object->removeSection(index);
}

void deleteSection(int32_t frame) {
    const auto targets = getTargets(*service().currentScene());
    if (targets.empty()) return;
    System::Log::info("Edit::EditCommand::deleteSection", "delete section frame=%d num=%d", frame,
                      static_cast<int32_t>(targets.size()));
    auto scope = openSectionScope(nullptr);
    for (const ObjectPtr& o : targets) {
        const int32_t n = midpointAt(*o, frame);
        // Objects without a midpoint exactly at the frame stay untouched and get no undo record.
        if (n == 0) continue;
        if (undo()) undo()->addObjectUndoSection(o);
        o->removeSection(n);
    }
}

void changeObjectLength() {
    const Scene& current = *service().currentScene();
    const std::vector<ObjectPtr> targets = getTargets(current);
    if (targets.empty()) return;
    // Both ends count, so 10..39 is 30 frames. The first target's length is what the dialog starts
    // with; the answer is then applied to the other targets as well.
    const int64_t firstLength = static_cast<int64_t>(targets.front()->end) - targets.front()->start + 1;
    int32_t frames = static_cast<int32_t>(std::clamp<int64_t>(firstLength, 0, 2000000000));
    if (!EditService::dialogs().frameLengthDialog(L"オブジェクトの長さを変更", current.videoRate, current.videoScale,
                                                  frames))
        return;
    // An object covers at least one frame, so an answer of 0 becomes 1.
    const int32_t length = std::max(frames, 1);
    System::Log::info("Edit::EditCommand::changeObjectLength", "change object length num=%d length=%d",
                      static_cast<int32_t>(targets.size()), length);
    auto scope = openFrameScope();
    Scene& scene = *scope->scene;
    for (const ObjectPtr& o : targets) {
        // Targets that stand on no layer cannot be stretched against neighbours and are skipped.
        if (o->layer < 0) continue;
        if (undo()) undo()->addObjectUndoUpdate(o);
        scene.stretchObjectLength(*o, length);
        markMoved(scene, *o, false);
    }
}

void insertNullFrame(int32_t frame) {
    const Scene& current = *service().currentScene();
    int32_t n = 0;
    if (!EditService::dialogs().frameLengthDialog(L"空のフレームを挿入", current.videoRate, current.videoScale, n) ||
        n <= 0)
        return;
    System::Log::info("Edit::EditCommand::insertNullFrame", "insert null frame length=%d", n);
    auto scope = openFrameScope();
    Scene& scene = *scope->scene;
    // Bounded by the layers that exist; when this is -1 the loops below do not run.
    const int32_t last = std::min(scene.lastUsedLayer, scene.layerCount() - 1);
    // Frames end at the largest int: a move may not carry any end past it.
    int64_t highestEnd = std::numeric_limits<int32_t>::min();
    for (int32_t l = 0; l <= last; ++l)
        for (const ObjectPtr& o : scene.layers[static_cast<size_t>(l)]->objects)
            if (o->start >= frame) highestEnd = std::max<int64_t>(highestEnd, o->end);
    // With a latest end of 2147483600 there is room for 47 frames, so a request for 100 is cut to
    // 47. When no object starts at or after the frame, highestEnd keeps its minimum and the room
    // is larger than n can be. The limit is found before anything moves, so that all objects shift
    // by the same amount.
    const int64_t room = std::numeric_limits<int32_t>::max() - highestEnd;
    if (room < n) {
        if (room <= 0) return;
        System::Log::warn("Edit::EditCommand::insertNullFrame", "insert null frame limited to %d",
                          static_cast<int32_t>(room));
        n = static_cast<int32_t>(room);
    }
    for (int32_t l = 0; l <= last; ++l) {
        SceneLayer& slot = *scene.layers[static_cast<size_t>(l)];
        // The index is taken once, before the ends change. Sorting is just flagged in the loop,
        // because reordering the list here would make it skip or repeat objects.
        for (size_t i = slot.lowerBoundByEnd(frame); i < slot.objects.size(); ++i) {
            const ObjectPtr& o = slot.objects[i];
            // An object that spans the frame stays whole. With frame 50 and n 10, 40..60 is left
            // alone while 61..80 becomes 71..90; an object starting at 50 moves.
            if (o->start < frame) continue;
            if (undo()) undo()->addObjectUndoUpdate(o);
            o->start += n;
            o->end += n;
            markMoved(scene, *o, true);
        }
    }
}

void showMoveTimeDialog() {
    const Scene& current = *service().currentScene();
    // The dialog starts at the cursor, with a negative cursor shown as 0.
    int32_t frame = std::max(current.cursorFrame, 0);
    if (!EditService::dialogs().frameLengthDialog(L"指定時間に移動", current.videoRate, current.videoScale, frame))
        return;
    service().setCursorFrame(frame);
}

// For an object at 100..199 with midpoints {20, 50}, c 90 gives 100, 130 gives 150 and 160 gives
// 199. At 199 the result equals c, which the caller takes as no move.
int32_t nextSectionFrame(const Object& o, int32_t c) {
    if (c < o.start) return o.start;
    const int32_t k = o.getSectionIndex(c);
    if (k < static_cast<int32_t>(o.midpoints.size())) return o.start + o.midpoints[static_cast<size_t>(k)];
    return o.end;
}

int32_t prevSectionFrame(const Object& o, int32_t c) {
    if (c > o.end) return o.end;
    const int32_t k = o.getSectionIndex(c);
    const int32_t s = o.sectionFirstFrame(k);
    // Inside a section the step goes to its first frame; from that frame it goes to the section
    // before. With the same object, 130 gives 120 and 120 gives 100, where it stops.
    if (s < c) return s;
    return k > 0 ? o.sectionFirstFrame(k - 1) : s;
}

void moveCursorToNextSection() {
    const Scene& scene = *service().currentScene();
    if (!scene.focusObject) return;
    const int32_t target = nextSectionFrame(*scene.focusObject, scene.cursorFrame);
    // An unchanged frame is not sent on, so the service is not called for a step that leads
    // nowhere.
    if (target != scene.cursorFrame) service().setCursorFrame(target);
}

void moveCursorToPrevSection() {
    const Scene& scene = *service().currentScene();
    if (!scene.focusObject) return;
    const int32_t target = prevSectionFrame(*scene.focusObject, scene.cursorFrame);
    if (target != scene.cursorFrame) service().setCursorFrame(target);
}

bool canCreateSectionAt(const Scene& scene, int32_t frame) {
    // One target that can take a midpoint is enough; createSection(frame) skips the others by the
    // same test.
    return scene.anyTargetObject([frame](const ObjectPtr& o) { return o->canCreateSection(frame); });
}

bool canDeleteSectionAt(const Scene& scene, int32_t frame) {
    return scene.anyTargetObject([frame](const ObjectPtr& o) {
        // Both conditions have to hold for the same object: the frame opens one of its sections,
        // and hasMultiFrameSection agrees.
        return o->sectionFirstFrame(o->getSectionIndex(frame)) == frame && o->hasMultiFrameSection(frame);
    });
}

}  // namespace Edit::EditCommand
