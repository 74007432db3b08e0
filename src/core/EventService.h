#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/EventCommandType.h"
#include "core/EventListenerList.h"
#include "core/ServiceHolder.h"

namespace Edit {
class Object;
class UpdateSection;
enum class Refresh : uint32_t;
}  // namespace Edit

namespace Event {

// The notification hub of the user interface: its listener lists, and the
// dispatcher of the command messages that worker threads post to the main
// window. Everything here runs on the UI thread.
//
// What an edit changed (the objects, layers, the scene, the focus, an effect's
// items, a cursor an edit moved) comes through one list, editListeners: a
// closing edit scope calls it once with the set of refresh kinds its flags
// name (Edit::Refresh, edit/EditGesture.h) and the scope itself (its scene,
// changed object and scene id), after it has released the project lock. Its
// listeners run in the order they subscribed: the caches and the player, made
// before the panels, drop a scene's entries and stop first, and each panel
// reads what it shows after the ones made before it (the object settings
// panel has settled its shown section before the preview asks for anchors).
class EventService {
public:
    EventService() = default;
    EventService(const EventService&) = delete;
    EventService& operator=(const EventService&) = delete;

    static EventService* get() { return System::ServiceSlot<EventService>::instance; }

    using ObjectRef = std::shared_ptr<Edit::Object>;

    // Numbered by their event; the focus (3), scene (5), object (7) and layer
    // (8) lists are the kinds of editListeners.
    EventListenerList<int> cursorFrameListeners;                 // 0: the cursor frame, moved outside an edit
    EventListenerList<int, int> visibleFrameListeners;           // 1: reserved (first and count of visible frames)
    EventListenerList<int, int> frameRangeListeners;             // 2: start and end of the frame-range selection
    EventListenerList<int> settingSectionListeners;              // 4: the section shown by the object settings
    EventListenerList<int, int> renderResultListeners;           // 6: render task type (1, 2, 3) and a value
    EventListenerList<> selectionListeners;                      // 9
    EventListenerList<> bookmarkListeners;                       // 10
    EventListenerList<bool> playStateListeners;                  // 11: whether playback runs
    EventListenerList<> startupListeners;                        // 12
    EventListenerList<> exitListeners;                           // 13
    // A closed edit scope: the kinds it refreshes and the scope.
    EventListenerList<Edit::Refresh, const Edit::UpdateSection&> editListeners;

    // The main window's procedure calls this for its WM_USER message.
    void processEventCommandMessage(uintptr_t kind, intptr_t payload);

    // The output service's end of an export (kind 7); it installs this when it
    // is created. Until then the command does nothing.
    void setOutputFileEnd(std::function<void()> handler) { outputFileEnd_ = std::move(handler); }

private:
    std::function<void()> outputFileEnd_;
};

}  // namespace Event
