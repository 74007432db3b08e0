#pragma once
#include <cstddef>

// Controls do not draw from their input handlers: they ask to be drawn again
// and the queue draws every control that asked once, after the main loop has
// dispatched the messages already waiting (a zero-delay timer of the UI
// thread's queue fires only when the queue is otherwise empty). A press, a
// move and a release handled in one pass therefore draw the control once.
// A control that does not paint opaque is drawn by the panel it lies in,
// clipped to the control: the panel's background and whatever lies between
// come first, so no old pixels show through. Panels ask the same way for a
// paint of their whole area; a queued panel's paint covers its controls, so
// a control queued inside it is not drawn a second time. UI thread only.
namespace Window {

class WindowClient;
class WindowControl;

class PaintQueue {
public:
    // Queues the control unless it is queued already.
    static void invalidate(WindowControl* control);
    // Queues the panel unless it is queued already. A panel that has left
    // the window service by the time the queue is drawn is not drawn.
    static void invalidate(WindowClient* panel);
    // A control that goes leaves the queue.
    static void forget(WindowControl* control);
    // Draws the queued controls once each, in the order they asked.
    static void flush();
    static bool isQueued(const WindowControl* control);
    static bool isQueued(const WindowClient* panel);
    // Controls and panels queued.
    static size_t size();
};

}  // namespace Window
