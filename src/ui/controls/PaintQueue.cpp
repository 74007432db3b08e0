#include "ui/controls/PaintQueue.h"

#include <algorithm>
#include <vector>

#include "core/Timer.h"
#include "ui/controls/WindowControl.h"
#include "ui/framework/WindowClient.h"
#include "ui/framework/WindowService.h"

namespace Window {

namespace {

// Lives as long as the process: static objects may go after the queue it is set on.
System::Timer& flushTimer() {
    static auto* timer = new System::Timer;
    return *timer;
}

std::vector<WindowControl*>& queued() {
    static std::vector<WindowControl*> list;
    return list;
}

std::vector<WindowClient*>& queuedPanels() {
    static std::vector<WindowClient*> list;
    return list;
}

void armFlush() {
    if (flushTimer().id() == 0) flushTimer().set(0, [] { PaintQueue::flush(); });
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

void paintOne(WindowService& service, WindowControl& control, const std::vector<WindowClient*>& painted) {
    const MouseRect r = control.visibleRect;
    // Drawn already with the whole panel it lies in.
    if (r.w > 0 && r.h > 0 && !painted.empty() && std::ranges::find(painted, panelUnder(service, r)) != painted.end())
        return;
    WindowClient* panel =
        control.paintsOpaque() || r.w <= 0 || r.h <= 0 || service.target == nullptr ? nullptr : panelUnder(service, r);
    if (panel == nullptr) {
        control.paintQueued();
        return;
    }
    const Media::RenderTarget::DrawScope clip(service, r.x, r.y, r.x + r.w, r.y + r.h, true);
    panel->procPaint();
}

}  // namespace

void PaintQueue::invalidate(WindowControl* control) {
    if (control == nullptr || isQueued(control)) return;
    queued().push_back(control);
    armFlush();
}

void PaintQueue::invalidate(WindowClient* panel) {
    if (panel == nullptr || isQueued(panel)) return;
    queuedPanels().push_back(panel);
    armFlush();
}

void PaintQueue::forget(WindowControl* control) {
    std::erase(queued(), control);
    if (size() == 0) flushTimer().clear();
}

void PaintQueue::flush() {
    flushTimer().clear();
    // A control drawn may ask again or go: take the list first.
    std::vector<WindowControl*> list;
    list.swap(queued());
    std::vector<WindowClient*> panels;
    panels.swap(queuedPanels());
    WindowService* service = WindowService::get();
    if (service == nullptr) return;
    // A panel that went is no longer among the service's panels.
    std::erase_if(panels, [service](WindowClient* panel) {
        return std::ranges::find(service->clients, panel) == service->clients.end() || !panel->shown();
    });
    for (WindowClient* panel : panels) panel->procPaint();
    for (WindowControl* control : list) paintOne(*service, *control, panels);
}

bool PaintQueue::isQueued(const WindowControl* control) {
    return std::find(queued().begin(), queued().end(), control) != queued().end();
}

bool PaintQueue::isQueued(const WindowClient* panel) {
    return std::find(queuedPanels().begin(), queuedPanels().end(), panel) != queuedPanels().end();
}

size_t PaintQueue::size() { return queued().size() + queuedPanels().size(); }

}  // namespace Window
