#include "edit/UpdateSection.h"

#include "core/EventService.h"
#include "edit/EditGesture.h"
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

UpdateSection::UpdateSection(std::shared_ptr<Scene> s, Event::EventService* events)
    : eventService(events), scene(std::move(s)), lock_(nullptr) {}

void UpdateSection::stopPlayback() { host().stopPlayback(); }

std::shared_ptr<Object> UpdateSection::focusObject() const { return scene ? scene->focusObject : nullptr; }

int32_t UpdateSection::cursorFrame() const { return scene ? scene->cursorFrame : 0; }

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
    // One call, after the lock is released: every panel that follows edits reads the set.
    if (Event::EventService* events = eventService) events->editListeners.call(raised(*this), *this);
    changedObject.reset();
    scene.reset();
}

}  // namespace Edit
