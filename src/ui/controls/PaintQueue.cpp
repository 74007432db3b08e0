#include "ui/controls/PaintQueue.h"

#include <algorithm>
#include <vector>

#include "core/Timer.h"
#include "ui/controls/WindowControl.h"
#include "ui/framework/WindowClient.h"
#include "ui/framework/WindowService.h"

namespace Window {

namespace {

std::vector<WindowControl*>& queued() {
    static std::vector<WindowControl*> list;
    return list;
}

// Lives as long as the process: static objects may go after the queue it is set on.
System::Timer& flushTimer() {
    static auto* timer = new System::Timer;
    return *timer;
}

// The shown panel whose area holds the whole rectangle, or null.
WindowClient* panelUnder(WindowService& service, const MouseRect& r) {
    for (WindowClient* client : service.clients) {
        const MouseRect& c = client->clientRect;
        if (client->shown() && r.x >= c.x && r.y >= c.y && r.x + r.w <= c.x + c.w && r.y + r.h <= c.y + c.h)
            return client;
    }
    return nullptr;
}

void paintOne(WindowService& service, WindowControl& control) {
    const MouseRect r = control.visibleRect;
    WindowClient* panel =
        control.paintsOpaque() || r.w <= 0 || r.h <= 0 || service.target == nullptr ? nullptr : panelUnder(service, r);
    if (panel == nullptr) {
        control.procPaint();
        return;
    }
    const Media::RenderTarget::DrawScope clip(service, r.x, r.y, r.x + r.w, r.y + r.h, true);
    panel->procPaint();
}

}  // namespace

void PaintQueue::invalidate(WindowControl* control) {
    if (control == nullptr || isQueued(control)) return;
    queued().push_back(control);
    if (flushTimer().id() == 0) flushTimer().set(0, [] { flush(); });
}

void PaintQueue::forget(WindowControl* control) {
    std::erase(queued(), control);
    if (queued().empty()) flushTimer().clear();
}

void PaintQueue::flush() {
    flushTimer().clear();
    // A control drawn may ask again or go: take the list first.
    std::vector<WindowControl*> list;
    list.swap(queued());
    WindowService* service = WindowService::get();
    if (service == nullptr) return;
    for (WindowControl* control : list) paintOne(*service, *control);
}

bool PaintQueue::isQueued(const WindowControl* control) {
    return std::find(queued().begin(), queued().end(), control) != queued().end();
}

size_t PaintQueue::size() { return queued().size(); }

}  // namespace Window
