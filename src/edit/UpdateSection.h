#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>

namespace Event {
class EventService;
}

namespace Edit {

class Object;
class Scene;

// The edit scope: holds the project lock exclusively while the model is
// changed and gathers what changed as flags. Closing puts the scene in order,
// commits the undo record, releases the lock and only then calls the event
// service's editListeners once with the set of refresh kinds the flags name
// (Edit::raised); every panel that follows edits reads what it shows from there.
class UpdateSection {
public:
    Event::EventService* eventService;
    std::shared_ptr<Scene> scene;
    bool layersChanged = false;
    bool effectsChanged = false;
    bool sectionsChanged = false;
    bool effectStateChanged = false;
    bool timeSettingChanged = false;
    bool colorSettingChanged = false;
    bool textSettingChanged = false;
    bool objectChanged = false;
    bool layerChanged = false;
    bool sceneChanged = false;
    bool focusChanged = false;
    bool cursorChanged = false;
    std::shared_ptr<Object> changedObject;
    int32_t sceneId = 0;
    bool undoOpen = false;

    // Stops playback first, then waits for every read scope in progress.
    UpdateSection(std::shared_mutex& lock, std::shared_ptr<Scene> scene, Event::EventService* events);
    // A notice that holds no lock and stops nothing: its closing only calls
    // the listeners (EditService::announce).
    UpdateSection(std::shared_ptr<Scene> scene, Event::EventService* events);
    ~UpdateSection();
    UpdateSection(const UpdateSection&) = delete;
    UpdateSection& operator=(const UpdateSection&) = delete;

    bool holdsLock() const { return lock_ != nullptr; }
    // The scene's focus object and cursor frame (none and 0 without a scene),
    // for the listeners of the closed scope.
    std::shared_ptr<Object> focusObject() const;
    int32_t cursorFrame() const;
    // Stops playback through the host (edit/Host.h); dialogs stop it too.
    static void stopPlayback();

private:
    std::shared_mutex* lock_;
};

}  // namespace Edit
