/*
 * Cuts objects at a frame and carries copies of them through an edit clipboard that is also
 * offered as text. Split and range cut share one route: cutInTwo makes two new objects, the pieces
 * that stay are recorded for undo as created, and the old object is recorded as deleted and taken
 * out, with its group and focus handed on. Paste and duplicate look for a free place and leave the
 * insertion to ObjectClipboard. Before a paste, desktop text that differs from the last published
 * text is tried as a replacement for the clipboard.
 */
#include "edit/ObjectSplitCommands.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Clipboard.h"
#include "core/Log.h"
#include "edit/EditCommandTargets.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/Host.h"
#include "edit/Object.h"
#include "edit/ObjectClipboard.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"

namespace Edit::EditCommand {
namespace {

using ObjectPtr = std::shared_ptr<Object>;

EditService& service() { return *EditService::instance(); }
Undo::UndoService* undo() { return Undo::UndoService::get(); }

// One new group for each group met, in the order met.
class NewGroups {
public:
    const std::shared_ptr<Group>& of(const Group* source) {
        auto& group = groups_[source];
        if (!group) group = std::make_shared<Group>();
        return group;
    }

private:
    std::unordered_map<const Group*, std::shared_ptr<Group>> groups_;
};

// The frame becomes the first one of the second piece, so the object's own start is excluded:
// 10..20 can be cut at 11 to 20, while a cut at 10 would leave the first piece empty. 64 bits,
// because cutObject passes the end of its range plus one.
bool holds(const Object& o, int64_t frame) { return o.start < frame && frame <= o.end; }

// Cuts the object at the frame into two new objects on its layer; they get
// the split event. When the split fails both are gone again.
bool cutInTwo(Scene& scene, UpdateSection& scope, const ObjectPtr& object, int32_t frame, ObjectPtr& first,
              ObjectPtr& second) {
    first = scene.createObject(object->layer, object->start, object->start);
    second = scene.createObject(object->layer, object->start, object->start);
    // Callers record the pieces for undo only after success, so a failed split leaves neither
    // pieces nor records of them behind.
    if (!object->split(frame, first, second, scene)) {
        removeNewObject(scene, first);
        removeNewObject(scene, second);
        return false;
    }
    for (const ObjectPtr& piece : {first, second}) {
        Effect::ItemEvent event;
        event.kind = Effect::ItemEvent::kSplit;
        event.scope = &scope;
        event.splitFrom = object;
        piece->sendInputEffectEvent(event);
    }
    return true;
}

void joinGroup(const ObjectPtr& object, const std::shared_ptr<Group>& group) {
    // The old group has to be recorded before setGroup replaces it. Without an undo service the
    // change is made unrecorded.
    if (undo()) undo()->addObjectUndoGroup(object);
    object->setGroup(group);
}

void moveFocus(UpdateSection& scope, const ObjectPtr& from, const ObjectPtr& to) {
    Scene& scene = *scope.scene;
    if (scene.focusObject != from || scene.focusObject == to) return;
    scene.focusObject = to;
    scope.focusChanged = true;
}

void deleteFromScene(Scene& scene, const ObjectPtr& object) {
    if (undo()) undo()->addObjectUndoDelete(object);
    takeOutObject(scene, *object);
}

// Offers the clipboard's copies to other programs as text.
void publish(ObjectClipboard& clipboard) {
    if (clipboard.empty()) return;
    try {
        // Kept so that takeDesktopCopies and canPaste recognise this program's own text. If toText
        // throws, the old text stays and the copies remain in the edit clipboard.
        clipboard.publishedText = clipboard.toText();
    } catch (const std::exception& e) {
        System::Log::error("Edit::EditCommand::copyObject", "%s", e.what());
        return;
    }
    (void)System::Clipboard::setText(clipboard.publishedText.c_str());
}

// Copies another program put on the desktop clipboard replace the edit
// clipboard's; text of our own last copy, or any other text, leaves it.
void takeDesktopCopies(ObjectClipboard& clipboard) {
    std::wstring text;
    if (!System::Clipboard::getText(text) || text == clipboard.publishedText) return;
    // Read into a separate clipboard, so that text loadText rejects leaves the present copies
    // untouched.
    ObjectClipboard read;
    if (read.loadText(text)) clipboard = std::move(read);
}

}  // namespace

ObjectClipboard& editClipboard() {
    EditService& edit = service();
    if (!edit.objectClipboard) edit.objectClipboard = std::make_shared<ObjectClipboard>();
    return *edit.objectClipboard;
}

bool canPaste() {
    const ObjectClipboard& clipboard = editClipboard();
    if (!clipboard.empty()) return true;
    // Copies on the desktop clipboard other than the ones last exchanged.
    std::wstring text;
    // Only the beginning of the text is tested, not the rest, so a paste may still load nothing
    // after this returned true.
    return System::Clipboard::getText(text) && text != clipboard.publishedText &&
           text.rfind(L"[ObjectClipboard]", 0) == 0;
}

bool canSplitAt(const Object& object, int32_t frame) { return object.layer >= 0 && holds(object, frame); }

void splitObject(int32_t frame) {
    const auto targets = getTargets(*service().currentScene());
    if (targets.empty()) return;
    System::Log::info("Edit::EditCommand::splitObject", "split object num=%d frame=%d",
                      static_cast<int32_t>(targets.size()), frame);
    auto scope = EditGesture::openOnce(Refresh::Object | Refresh::LayerOrder);
    Scene& scene = *scope->scene;
    // Each old group gets one new group for the pieces before the cut and another for those after
    // it. With A and B in one group, both cut, the two first pieces belong together and so do the
    // two second pieces; members that aren't cut keep the old group.
    NewGroups firstGroups, secondGroups;
    for (const ObjectPtr& o : targets) {
        if (!canSplitAt(*o, frame)) continue;
        ObjectPtr first, second;
        if (!cutInTwo(scene, *scope, o, frame, first, second)) continue;
        if (undo()) {
            undo()->addObjectUndoCreate(first);
            undo()->addObjectUndoCreate(second);
        }
        if (o->group) {
            joinGroup(first, firstGroups.of(o->group.get()));
            joinGroup(second, secondGroups.of(o->group.get()));
        }
        deleteFromScene(scene, o);
        moveFocus(*scope, o, first);
    }
}

void copyObject() {
    const auto targets = getTargets(*service().currentScene());
    if (targets.empty()) return;
    System::Log::info("Edit::EditCommand::copyObject", "copy object num=%d", static_cast<int32_t>(targets.size()));
    ObjectClipboard& clipboard = editClipboard();
    clipboard.clear();
    for (const ObjectPtr& o : targets) clipboard.addObject(*o);
    publish(clipboard);
}

void cutObject() {
    Scene& current = *service().currentScene();
    const auto targets = getTargets(current);
    if (targets.empty()) return;
    const int32_t s = current.selectedStart;
    const int32_t e = current.selectedEnd;
    if (s < 0 || e < 0) {
        System::Log::info("Edit::EditCommand::cutObject", "cut object num=%d", static_cast<int32_t>(targets.size()));
        copyObject();
        deleteObject();
        return;
    }
    // First frame after the range, whose end is inclusive: 10..19 gives t = 20. Computed in 64
    // bits because e + 1 can overflow int32_t.
    const int64_t t = static_cast<int64_t>(e) + 1;
    System::Log::info("Edit::EditCommand::cutObject", "cut range object num=%d", static_cast<int32_t>(targets.size()));
    ObjectClipboard& clipboard = editClipboard();
    clipboard.clear();
    std::vector<ObjectPtr> moved;
    moved.reserve(targets.size());
    {
        auto scope =
            EditGesture::openOnce(Refresh::Object | Refresh::LayerOrder | Refresh::Sections | Refresh::TimePanel);
        Scene& scene = *scope->scene;
        scene.cursorFrame = scene.length < s ? scene.length : s;
        scope->cursorChanged = true;
        scene.selectedStart = scene.selectedEnd = -1;
        // The clamped value never reaches a split: a t above INT32_MAX lies past any object's end,
        // so holdsEnd is false and t32 goes unused.
        const auto t32 = static_cast<int32_t>(std::min<int64_t>(t, INT32_MAX));

        for (const ObjectPtr& o : targets) {
            if (o->layer < 0) continue;
            // With s = 10 and t = 20, 5..30 loses its middle, 5..15 its tail and 12..30 its head;
            // 12..15 goes whole, 25..30 only moves, and 2..8 matches no branch. An object starting
            // exactly at s isn't cut there, since holds() excludes the start.
            const bool holdsStart = holds(*o, s);
            const bool holdsEnd = holds(*o, t);
            if (holdsStart && holdsEnd) {
                ObjectPtr first, remainder, middle, last;
                if (!cutInTwo(scene, *scope, o, s, first, remainder)) continue;
                if (!cutInTwo(scene, *scope, remainder, t32, middle, last)) {
                    // cutInTwo has already removed middle and last, so the pieces of the first cut
                    // remain to be dropped. The old object is still in place.
                    removeNewObject(scene, first);
                    removeNewObject(scene, remainder);
                    continue;
                }
                // Only the two surviving pieces are recorded. remainder and middle leave the scene
                // again within this branch and so need no undo.
                if (undo()) {
                    undo()->addObjectUndoCreate(first);
                    undo()->addObjectUndoCreate(last);
                }
                deleteFromScene(scene, o);
                if (o->group) {
                    // Unlike in splitObject, both remaining parts join the old group instead of
                    // new ones.
                    joinGroup(first, o->group);
                    joinGroup(last, o->group);
                }
                moveFocus(*scope, o, first);
                clipboard.addObject(*middle);
                takeOutObject(scene, *middle);
                takeOutObject(scene, *remainder);
                moved.push_back(last);
            } else if (holdsStart) {
                ObjectPtr first, rest;
                if (!cutInTwo(scene, *scope, o, s, first, rest)) continue;
                if (undo()) undo()->addObjectUndoCreate(first);
                deleteFromScene(scene, o);
                if (o->group) joinGroup(first, o->group);
                moveFocus(*scope, o, first);
                clipboard.addObject(*rest);
                takeOutObject(scene, *rest);
            } else if (holdsEnd) {
                ObjectPtr head, rest;
                if (!cutInTwo(scene, *scope, o, t32, head, rest)) continue;
                if (undo()) undo()->addObjectUndoCreate(rest);
                deleteFromScene(scene, o);
                if (o->group) joinGroup(rest, o->group);
                moveFocus(*scope, o, rest);
                clipboard.addObject(*head);
                takeOutObject(scene, *head);
                moved.push_back(rest);
            } else if (o->start >= s && o->end < t) {
                clipboard.addObject(*o);
                deleteFromScene(scene, o);
            } else if (o->start >= t) {
                moved.push_back(o);
            }
        }
        clearSelection(scene);

        if (!moved.empty()) {
            // The cuts changed the layer slots, and the search below needs objects ordered by
            // start. Selection then serves as a mark: a selected object belongs to the moving
            // block and can't be in its way.
            scene.update();
            for (const ObjectPtr& o : moved) service().addSelectObject(o, false);
            const ObjectRange range = ObjectClipboard::getObjectRange(moved);
            // The shift that closes the gap, -10 for the range 10..19. All moved objects share it;
            // if it rises to 0 or more, nothing moves.
            int64_t d = static_cast<int64_t>(s) - t;
            while (d < 0) {
                bool blocked = false;
                for (const auto& [l, span] : range.layers) {
                    if (l < 0 || l >= scene.layerCount()) continue;
                    const SceneLayer& slot = scene.getLayer(l);
                    const int64_t p = span.start + d, q = span.end + d;
                    // Walks back from the last object starting at or before q. Stopping at the
                    // first one that ends before p relies on objects of a layer not overlapping. q
                    // fits in 32 bits because d is negative.
                    for (size_t i = slot.upperBoundByStart(static_cast<int32_t>(q)); i-- > 0;) {
                        const Object& other = *slot.objects[i];
                        if (other.end < p) break;
                        if (!other.selected && other.start <= q) {
                            // Puts the block right behind the obstacle: with span.start 20 and an
                            // obstacle ending at 14, d rises from -10 to -5 and the block starts
                            // at 15. Since other.end >= p, d grows each time, so the loop ends.
                            // The new shift is tested on all layers again.
                            d = static_cast<int64_t>(other.end) - span.start + 1;
                            blocked = true;
                            break;
                        }
                    }
                    if (blocked) break;
                }
                if (blocked) continue;
                for (const ObjectPtr& o : moved) {
                    if (undo()) undo()->addObjectUndoUpdate(o);
                    o->start = static_cast<int32_t>(o->start + d);
                    o->end = static_cast<int32_t>(o->end + d);
                    SceneLayer& slot = *scene.layers[static_cast<size_t>(o->layer)];
                    slot.needsSort = true;
                    if (o->layerRangeControl) slot.rangesDirty = true;
                }
                break;
            }
            clearSelection(scene);
        }
    }
    publish(clipboard);
}

void pasteObject(int32_t layer, int32_t frame) {
    ObjectClipboard& clipboard = editClipboard();
    takeDesktopCopies(clipboard);
    if (clipboard.empty()) return;
    System::Log::info("Edit::EditCommand::pasteObject", "paste object num=%d",
                      static_cast<int32_t>(clipboard.objects.size()));
    clipboard.pasteAt(service(), layer, frame);
}

void pasteObject() {
    ObjectClipboard& clipboard = editClipboard();
    takeDesktopCopies(clipboard);
    if (clipboard.empty()) return;
    System::Log::info("Edit::EditCommand::pasteObject", "paste object num=%d",
                      static_cast<int32_t>(clipboard.objects.size()));
    if (const std::optional<PastePoint> point = host().pointerPosition()) {
        clipboard.pasteAt(service(), std::max(point->layer, 0), std::max(point->frame, 0));
        return;
    }
    const Scene& scene = *service().currentScene();
    clipboard.range = ObjectClipboard::getObjectRange(clipboard.objects);
    const ObjectRange& range = clipboard.range;
    const int32_t cursor = scene.cursorFrame;
    // Copies keep their frames while the cursor is inside the block's span; otherwise the earliest
    // start goes to the cursor. For a block 100..200, cursor 150 gives 0, cursor 300 gives 200 and
    // cursor 40 gives -60.
    const int32_t d = cursor < range.lowestStart || cursor > range.highestEnd ? cursor - range.lowestStart : 0;
    int32_t layerOffset = range.highestLayer - range.lowestLayer;
    // The loop has no body, so canPasteAt itself has to advance layerOffset on each refusal; d
    // stays fixed.
    while (!clipboard.canPasteAt(scene, d, layerOffset)) {
    }
    clipboard.paste(layerOffset, d);
}

void duplicateObject() {
    const auto targets = getTargets(*service().currentScene());
    if (targets.empty()) return;
    System::Log::info("Edit::EditCommand::duplicateObject", "duplicate object num=%d",
                      static_cast<int32_t>(targets.size()));
    // A local clipboard leaves the edit clipboard and the published text as they were.
    ObjectClipboard copies;
    for (const ObjectPtr& o : targets) copies.addObject(*o);
    copies.range = ObjectClipboard::getObjectRange(copies.objects);
    int32_t layerOffset = copies.range.highestLayer - copies.range.lowestLayer;
    while (!copies.canPasteAt(*service().currentScene(), 0, layerOffset)) {
    }
    copies.paste(layerOffset, 0);
}

}  // namespace Edit::EditCommand
