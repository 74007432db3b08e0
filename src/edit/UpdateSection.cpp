#include "edit/UpdateSection.h"

#include "core/EventService.h"
#include "edit/Host.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"

namespace Edit {
UpdateSection::UpdateSection(std::shared_mutex& lock, std::shared_ptr<Scene> s, Event::EventService* events)
    : eventService(events), scene(std::move(s)), lock_(&lock) {
    // Playback waits for its renders, which hold the lock shared: it stops
    // before the lock is asked for.
    stopPlayback();
    lock.lock();
}

void UpdateSection::stopPlayback() { host().stopPlayback(); }

UpdateSection::~UpdateSection() {
    if (layersChanged && scene) {
        scene->update();
        if (scene->focusObject && scene->focusObject->layer == -1) {
            scene->focusObject.reset();
            focusChanged = true;
        }
    }
    if (undoOpen)
        if (auto* undo = Undo::UndoService::get()) undo->commitRecord();
    if (lock_) {
        lock_->unlock();
        lock_ = nullptr;
    }
    host().refreshPanels(*this);
    if (Event::EventService* events = eventService) {
        if (objectChanged) events->objectChangedListeners.call(changedObject);
        if (layerChanged) events->layerListeners.call();
        if (sceneChanged) events->sceneListeners.call(sceneId);
        if (focusChanged) events->focusObjectListeners.call(scene ? scene->focusObject : nullptr);
        if (cursorChanged) events->cursorFrameListeners.call(scene ? scene->cursorFrame : 0);
    }
    changedObject.reset();
    scene.reset();
}

}  // namespace Edit
