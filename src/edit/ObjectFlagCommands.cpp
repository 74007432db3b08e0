/*
 * Switches attributes of objects and effects, and stores the preview's display switches through
 * the host. Model changes follow one order: pick the objects, open a scope whose refresh bits name
 * the panels concerned, record the old state for undo, then write the flag. The "OrSelection"
 * commands widen one object to the targets and pass the list to the list commands. The display
 * switches take another path, through storeViewSwitch, which uses a scope just to get the preview
 * redrawn and records no undo.
 */
#include "edit/ObjectFlagCommands.h"

#include <algorithm>
#include <utility>

#include "core/Log.h"
#include "core/TextConvert.h"
#include "edit/EditCommandTargets.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/Host.h"
#include "edit/KeyHoldRouter.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"

namespace Edit::EditCommand {
namespace {

using ObjectPtr = std::shared_ptr<Object>;
using EffectPtr = std::shared_ptr<Effect::EffectBase>;

EditService& service() { return *EditService::instance(); }
Undo::UndoService* undo() { return Undo::UndoService::get(); }

// The scope of a group change: the timeline shows the groups.
std::unique_ptr<UpdateSection> openPlainScope() {
    return EditGesture::openOnce(Refresh::Object);
}

// The scope of a disable or lock flag: the effect blocks and the colour
// panel show them.
std::unique_ptr<UpdateSection> openStateScope(const ObjectPtr& changed) {
    // `changed` names the one object concerned; the list commands pass null because they may touch
    // several.
    return EditGesture::openOnce(Refresh::EffectValues, changed);
}

// The stored flag is the inverse of the argument: enable true writes disabled 0. The undo record
// comes first so that it keeps the old flag.
void setDisabled(const EffectPtr& effect, bool enable) {
    if (undo()) undo()->addEffectUndoUpdate(effect);
    effect->disabled = enable ? 0 : 1;
}

// Records the effect before the write, as setDisabled does, but stores the argument without
// inverting it.
void setLocked(const EffectPtr& effect, bool lock) {
    if (undo()) undo()->addEffectUndoUpdate(effect);
    effect->locked = lock ? 1 : 0;
}

// The object alone, or the targets when Ctrl is held and it is one of them.
ObjectList objectOrSelection(const ObjectPtr& object) {
    if (EditService::isKeyDown(KeyHoldRouter::kControlKey)) {
        ObjectList targets = getTargets(*service().currentScene());
        // Ctrl on an object outside the targets does not pull them in; the command then acts on
        // that object alone.
        if (std::find(targets.begin(), targets.end(), object) != targets.end()) return targets;
    }
    return {object};
}

// The names serve the log line in storeViewSwitch. VisibleClippingObject is handled by the default
// branch, so a new enumerator needs its own case.
const char* switchName(ViewSwitch which) {
    switch (which) {
    case ViewSwitch::CameraGrid: return "CameraGrid";
    case ViewSwitch::CameraFreeView: return "CameraFreeView";
    default: return "VisibleClippingObject";
    }
}

// The format must take exactly one %d, which receives 1 or 0.
void logViewSwitch(const char* command, const char* format, bool enable) {
    System::Log::info(command, format, enable ? 1 : 0);
}

}  // namespace

void setGroup() {
    // A copy of the list, so the loop below does not depend on the scene's selection staying
    // unchanged.
    const ObjectList selected = service().currentScene()->selection.objects;
    if (selected.size() < 2) return;
    System::Log::info("Edit::EditCommand::setGroup", "set group object num=%d", static_cast<int32_t>(selected.size()));
    auto scope = openPlainScope();
    auto group = std::make_shared<Group>();
    for (const ObjectPtr& o : selected) {
        if (undo()) undo()->addObjectUndoGroup(o);
        // The object leaves its old group before it joins the new one, and the undo record above
        // is taken while it still has the old one.
        o->removeFromGroup();
        o->setGroup(group);
    }
}

void clearGroup() {
    System::Log::info("Edit::EditCommand::clearGroup", "clear group object");
    // Targets without a group are recorded too. Whether there is a group to clear is for
    // canClearGroup to answer beforehand.
    const ObjectList targets = getTargets(*service().currentScene());
    auto scope = openPlainScope();
    for (const ObjectPtr& o : targets) {
        if (undo()) undo()->addObjectUndoGroup(o);
        o->removeFromGroup();
    }
}

bool canClearGroup(const Scene& scene) {
    const ObjectList& selected = scene.selection.objects;
    // A focus object with layer -1 stands on no layer and does not count. With a selection the
    // focus object is ignored, and one ungrouped object among the selected ones makes the answer
    // false.
    if (selected.empty()) return scene.focusObject && scene.focusObject->layer != -1 && scene.focusObject->group;
    return std::all_of(selected.begin(), selected.end(), [](const ObjectPtr& o) { return o->group != nullptr; });
}

void setEnableEffect(const ObjectPtr& object, const EffectPtr& effect, bool enable) {
    if (!object || !effect) return;
    System::Log::info("Edit::EditCommand::setEnableEffect", "set enable effect [%s] layer=%d frame=%d enable=%d",
                      System::wideToUtf8(effect->name).c_str(), object->layer, object->start, enable ? 1 : 0);
    // The scope stays open until the function returns, so the flag is written inside it.
    auto scope = openStateScope(object);
    setDisabled(effect, enable);
}

void setEnableObjectOrSelection(const ObjectPtr& object, bool enable) {
    if (object) setEnableObject(objectOrSelection(object), enable);
}

void setEnableObject(const ObjectList& objects, bool enable) {
    if (objects.empty()) return;
    System::Log::info("Edit::EditCommand::setEnableObject", "set enable effect num=%d enable=%d",
                      static_cast<int32_t>(objects.size()), enable ? 1 : 0);
    auto scope = openStateScope(nullptr);
    for (const ObjectPtr& o : objects) {
        // An object without effects has no front() to read and is passed over.
        if (o->effects.empty()) continue;
        // The head effect stands for the whole object unless it is a filter. A chain headed by an
        // input with two filters behind it gets one flag written, on the input; a chain of three
        // filters gets three.
        if (o->effects.front()->role != Effect::EffectBase::kFilter) {
            setDisabled(o->effects.front(), enable);
            continue;
        }
        for (const EffectPtr& e : o->effects) setDisabled(e, enable);
    }
}

void setLockEffect(const ObjectPtr& object, const EffectPtr& effect, bool lock) {
    if (!object || !effect) return;
    System::Log::info("Edit::EditCommand::setLockEffect", "set lock effect [%s] layer=%d frame=%d lock=%d",
                      System::wideToUtf8(effect->name).c_str(), object->layer, object->start, lock ? 1 : 0);
    auto scope = openStateScope(object);
    setLocked(effect, lock);
    // The partner is found by position, not by role: it is the second effect of the chain. An
    // input effect that stands alone is locked by itself.
    if (effect->role == Effect::EffectBase::kInput && object->effects.size() > 1) setLocked(object->effects[1], lock);
}

void setLockObjectOrSelection(const ObjectPtr& object, bool lock) {
    if (object) setLockObject(objectOrSelection(object), lock);
}

// Differs from setEnableObject in that the head gets no special treatment: the lock goes to the
// entire chain of whatever kind.
void setLockObject(const ObjectList& objects, bool lock) {
    if (objects.empty()) return;
    System::Log::info("Edit::EditCommand::setLockObject", "set lock effect num=%d lock=%d",
                      static_cast<int32_t>(objects.size()), lock ? 1 : 0);
    auto scope = openStateScope(nullptr);
    for (const ObjectPtr& o : objects)
        for (const EffectPtr& e : o->effects) setLocked(e, lock);
}

namespace {

std::unique_ptr<UpdateSection> openFlagScope(const ObjectPtr& object) {
    auto scope = EditGesture::openOnce(Refresh::Effects, object);
    // One record covers both the camera and the clipping flag, so it has to be taken before either
    // is written.
    if (undo()) undo()->addObjectUndoFlag(object);
    return scope;
}

}  // namespace

void setEnableCameraObject(const ObjectPtr& object, bool enable) {
    if (!object) return;
    System::Log::info("Edit::EditCommand::setEnableCameraObject", "set enable camera layer=%d frame=%d enable=%d",
                      object->layer, object->start, enable ? 1 : 0);
    auto scope = openFlagScope(object);
    object->camera = enable;
    // Switching the camera flag on clears clipping; switching it off leaves clipping as it is.
    if (enable) object->clipping = false;
}

void setEnableClippingObject(const ObjectPtr& object, bool enable) {
    if (!object) return;
    System::Log::info("Edit::EditCommand::setEnableClippingObject", "set enable clipping layer=%d frame=%d enable=%d",
                      object->layer, object->start, enable ? 1 : 0);
    auto scope = openFlagScope(object);
    object->clipping = enable;
    // The mirror of setEnableCameraObject: just setting the flag clears the other one.
    if (enable) object->camera = false;
}

bool canAdjustTargetLayerRange(const Scene& scene) {
    return scene.selection.controlSelected && scene.selection.objects.size() >= 2;
}

void adjustTargetLayerRange() {
    // Tested before the scope opens, so an unsuitable selection causes no refresh.
    if (!canAdjustTargetLayerRange(*service().currentScene())) return;
    auto scope = EditGesture::openOnce(Refresh::EffectValues | Refresh::LayerOrder);
    Scene& scene = *scope->scene;
    const int32_t h = scene.selection.highestLayer;
    for (const ObjectPtr& o : ObjectList(scene.selection.objects)) {
        // A control on or past the highest selected layer has nothing to reach, and a negative
        // layer must not get to the index below. The check for an empty chain guards front().
        if (!o->layerRangeControl || o->layer < 0 || o->layer >= h || o->effects.empty()) continue;
        Effect::EffectItemInteger* range = o->effects.front()->getLayerRange();
        if (!range) continue;
        if (undo()) undo()->addObjectUndoLayerRange(o);
        // The value counts layers from the control's own: a control on layer 2 with 7 as the
        // highest selected layer gets 5.
        range->value = h - o->layer;
        // The layer's stored ranges no longer match the new value and have to be worked out again.
        scene.layers[static_cast<size_t>(o->layer)]->rangesDirty = true;
    }
}

void storeViewSwitch(ViewSwitch which, bool enable) {
    // The scope stops playback and takes the lock; its object-changed
    // listeners redraw the preview.
    auto scope = service().openSection();
    scope->objectChanged = true;
    // A host that cannot keep the switch is no error: the command leaves a verbose log line and
    // goes on.
    if (!host().storeViewSwitch(which, enable ? 1 : 0))
        System::Log::verbose("Edit::EditCommand::storeViewSwitch", "no renderer keeps %s", switchName(which));
}

int32_t getViewSwitch(ViewSwitch which) {
    // The test is whether a value is stored, not whether it is nonzero, so a stored 0 is returned
    // as 0.
    if (const std::optional<int32_t> stored = host().readViewSwitch(which)) return *stored;
    // With nothing stored, the free view is off while the grid and the clipping objects are on.
    return which == ViewSwitch::CameraFreeView ? 0 : 1;
}

void setCameraGrid(bool enable) {
    // Logged here because storeViewSwitch writes no command line of its own.
    logViewSwitch("Edit::EditCommand::setCameraGrid", "set camera grid enable=%d", enable);
    storeViewSwitch(ViewSwitch::CameraGrid, enable);
}

void setCameraFreeView(bool enable) {
    logViewSwitch("Edit::EditCommand::setCameraFreeView", "set camera free view enable=%d", enable);
    storeViewSwitch(ViewSwitch::CameraFreeView, enable);
}

void setVisibleClippingObjectView(bool enable) {
    logViewSwitch("Edit::EditCommand::setVisibleClippingObjectView", "set visible clipping object enable=%d", enable);
    storeViewSwitch(ViewSwitch::VisibleClippingObject, enable);
}

}  // namespace Edit::EditCommand
