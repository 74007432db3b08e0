/*
 * Answers the anchor code's questions by passing them on to the edit service, its settings, the
 * view switches or the host. The one state kept here is the section the settings panel shows:
 * tellShownSection stores it in three atomics, and shownKey and shownEndKey read them without a
 * lock.
 */
#include "edit/EditAnchorCommands.h"

#include "edit/EditService.h"
#include "edit/Host.h"
#include "edit/ObjectFlagCommands.h"
#include "edit/Scene.h"

namespace Edit {

void EditAnchorCommands::tellShownSection(const Object* object, int32_t key, bool whole) {
    // The object last: a pass that sees it sees its key.
    shownKey_ = key;
    shownWhole_ = whole;
    shownObject_ = object;
}

void EditAnchorCommands::showSection(const Object& object, int32_t frame) { host().showSection(object, frame); }

int32_t EditAnchorCommands::shownKey(const Object& object) const {
    const int32_t key = shownKey_.load();
    // The stored pointer is only compared, not followed. After a null was told no object matches,
    // and the answer is -1.
    return shownObject_.load() == &object ? key : -1;
}

int32_t EditAnchorCommands::shownEndKey(const Object& object) const {
    const int32_t key = shownKey_.load();
    // The end is the key after the shown one: key 2 with the whole section shown gives 3, without
    // it -1.
    return shownObject_.load() == &object && shownWhole_.load() ? key + 1 : -1;
}

void EditAnchorCommands::setCursorFrame(int32_t frame) { service_.setCursorFrame(frame); }

bool EditAnchorCommands::visibleClippingObject() const {
    return EditCommand::getViewSwitch(EditCommand::ViewSwitch::VisibleClippingObject) != 0;
}

void EditAnchorCommands::setVisibleClippingObject(bool visible) { EditCommand::setVisibleClippingObjectView(visible); }

const void* EditAnchorCommands::clippingIcon(bool visible) const { return host().clippingIcon(visible); }

bool EditAnchorCommands::cameraFreeView() const {
    return EditCommand::getViewSwitch(EditCommand::ViewSwitch::CameraFreeView) != 0;
}

void EditAnchorCommands::setCameraFreeView(bool on) { EditCommand::setCameraFreeView(on); }

const void* EditAnchorCommands::cameraIcon(int32_t kind) const { return host().cameraIcon(kind); }

// The pointer leads into the current scene and is good only as long as that scene lives, so ask
// again rather than keep it.
Effect::DisplayCamera* EditAnchorCommands::sceneCamera() {
    const std::shared_ptr<Scene>& scene = service_.currentScene();
    return scene ? &scene->camera : nullptr;
}

bool EditAnchorCommands::displayObjectMovePoint() const { return service_.settings().displayObjectMovePoint != 0; }

bool EditAnchorCommands::displayObjectCenterAnchor() const {
    return service_.settings().displayObjectCenterAnchor != 0;
}

bool EditAnchorCommands::anchorObjectMoveSnap() const { return service_.settings().anchorObjectMoveSnap != 0; }

}  // namespace Edit
