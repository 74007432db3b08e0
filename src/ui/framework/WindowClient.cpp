/*
 * Turns a docked panel's placement, four fractions and an area number, into a pixel rectangle, and
 * changes that placement from the panel's context menu. The constructor loads the placement and
 * joins the window service's list of panels. updateRect then derives clientRect, which the mouse
 * router also reads through a pointer, and tells the panel through procMove and procPaint. The
 * menu commands edit fractions, sometimes those of other panels in the same area, and each ends in
 * updateLayout so that the service applies the result.
 */
#include "ui/framework/WindowClient.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/SettingService.h"
#include "platform/window/Menu.h"
#include "ui/framework/BaseMenu.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowService.h"

namespace Window {

namespace W = Platform::window;

namespace {

WindowService* requireService() {
    WindowService* service = WindowService::get();
    if (service == nullptr) throw std::logic_error("Window::WindowClient: the window service does not exist");
    return service;
}

void greyItem(const BaseMenu::Item& item, bool grey) {
    if (grey) W::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
}

}  // namespace

// Members are built in header order, so section_ exists before group_ takes its characters, and
// placement and group_ before the parameters that refer to them. The base class only stores the
// address of clientRect, which is not built yet at that point.
WindowClient::WindowClient(const std::wstring* title, const std::string& name, const DefaultPlacement& defaults)
    : WindowMouse(&clientRect, 100),
      windowService(requireService()),
      title(title),
      section_("Window." + name),
      group_(section_.c_str()),
      left_(group_, "left", &placement.left, defaults.left),
      top_(group_, "top", &placement.top, defaults.top),
      right_(group_, "right", &placement.right, defaults.right),
      bottom_(group_, "bottom", &placement.bottom, defaults.bottom),
      area_(group_, "area", &placement.area, defaults.area),
      hide_(group_, "hide", &placement.hide, defaults.shown ? 0 : 1),
      binding_(group_, Setting::SettingService::mainSettings()) {
    acceptContextMenu = true;
    // The record first: without a settings document nothing is loaded.
    for (System::Config::Parameter* parameter : group_.parameters()) parameter->reset();
    if (System::IniFile* settings = Setting::SettingService::mainSettings()) group_.load(*settings);
    // A fraction read as not-a-number or infinite would poison every
    // rectangle of the layout: such a value takes its default.
    const float fallback[] = {defaults.left, defaults.top, defaults.right, defaults.bottom};
    // edge(k) counts left, top, right, bottom, the same order as fallback.
    for (int32_t k = 0; k < 4; ++k)
        if (!std::isfinite(placement.edge(k))) placement.edge(k) = fallback[k];
    // Starting parked makes the first updateRect of a shown panel find a difference and call
    // procMove and procPaint.
    clientRect = {HiddenPosition, HiddenPosition, 0, 0};
    // Joining comes last, so a constructor that throws earlier leaves no pointer in the service's
    // list.
    windowService->clients.push_back(this);
}

WindowClient::~WindowClient() {
    // The stored pointer is followed only while it is still the current service; otherwise the
    // list it names may be gone.
    if (WindowService::get() == windowService) std::erase(windowService->clients, this);
}

void WindowClient::procMove() {}

// Both edges are truncated the same way, so neighbours sharing a fraction meet on one pixel. At
// width 1000, a panel from 0.25 to 0.5 has x0 = 250 and xr = 500 - WindowSeparatorSize, and the
// next panel starts at 500, which leaves the strip between them to the separator.
WindowClient::PixelSpan WindowClient::pixelSpan(int32_t width, int32_t height) const {
    return {int32_t(double(width) * placement.left), int32_t(double(width) * placement.right) - WindowSeparatorSize,
            int32_t(double(height) * placement.top), int32_t(double(height) * placement.bottom) - WindowSeparatorSize};
}

void WindowClient::updateRect(bool force) {
    if (!shown()) {
        const bool parked =
            clientRect.x == HiddenPosition && clientRect.y == HiddenPosition && clientRect.w == 0 && clientRect.h == 0;
        if (!parked) {
            clientRect = {HiddenPosition, HiddenPosition, 0, 0};
            procMove();
        } else if (force) {
            // A forced update reaches a panel that is already parked too, but a hidden panel is
            // not painted.
            procMove();
        }
        return;
    }
    const PixelSpan s = pixelSpan(windowService->layoutWidth, windowService->layoutHeight);
    // x starts one pixel after x0 while the width stays xr - x0: x0 = 250 and xr = 496 give x =
    // 251 and w = 246. A span narrower than the separator becomes 0, not negative.
    const MouseRect next{s.x0 + 1, s.y0, std::max(s.xr - s.x0, 0), std::max(s.yb - s.y0, 0)};
    const bool changed =
        next.x != clientRect.x || next.y != clientRect.y || next.w != clientRect.w || next.h != clientRect.h;
    // Stored before the calls below, because procMove and procPaint may read clientRect.
    clientRect = next;
    if (changed || force) {
        procMove();
        procPaint();
    }
}

void WindowClient::show(bool visible) {
    // Room is given back while the panel still counts as shown, before hide is set. Showing takes
    // no room here; toggleShown asks for it first.
    if (!visible && shown() && windowService != nullptr) windowService->giveBackRoom(*this);
    placement.hide = visible ? 0 : 1;
    updateRect(false);
}

void WindowClient::procContextMenu(int32_t, int32_t) {
    PopupMenu menu;
    addClientMenu(menu);
    menu.show();
}

void WindowClient::addClientMenu(BaseMenu& menu) {
    BaseMenu placementMenu(menu, L"ウィンドウ配置");
    static const wchar_t* const areaLabels[] = {L"左側エリア", L"右側エリア", L"上側エリア", L"下側エリア",
                                                L"中央エリア"};
    // areaLabels is indexed by the Area values, so its order must follow the enum.
    for (int32_t area = Left; area <= Centre; ++area) {
        // area is captured by value because the command runs after this loop has ended.
        const BaseMenu::Item item = placementMenu.insertItem(areaLabels[area], [this, area] {
            windowService->forgetRoomTaken();
            placement.area = area;
            windowService->updateLayout();
        });
        item.setRadioCheck();
        if (placement.area == area) W::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
    }
    placementMenu.insertSeparator();
    const std::vector<WindowClient*> sorted = windowService->sortedAreaClients(placement.area);
    if (const auto found = std::find(sorted.begin(), sorted.end(), this); found != sorted.end()) {
        const auto n = static_cast<int32_t>(sorted.size());
        const auto i = static_cast<int32_t>(found - sorted.begin());
        // With three panels, index 0 greys the two upward moves, index 2 the two downward ones and
        // index 1 none; a lone panel has all four greyed.
        const bool atStart = n <= 1 || i <= 0;
        const bool atEnd = n <= 1 || i >= n - 1;
        BaseMenu move(placementMenu, L"ウィンドウの移動");
        greyItem(move.insertItem(L"先頭に移動", [this] { moveToFirst(); }), atStart);
        greyItem(move.insertItem(L"上に移動", [this] { swapWithNeighbour(-1); }), atStart);
        greyItem(move.insertItem(L"下に移動", [this] { swapWithNeighbour(1); }), atEnd);
        greyItem(move.insertItem(L"最後に移動", [this] { moveToLast(); }), atEnd);
    }
    placementMenu.insertSeparator();
    placementMenu.insertItem(L"ウィンドウを閉じる", [this] { toggleShown(); });
}

// Panels before this one shift by its size, then it takes the area's first corner. With tops 0,
// 0.2 and 0.5 and this panel at 0.5 to 1.0, the others move to 0.5 and 0.7 and this one to 0 to
// 0.5.
void WindowClient::moveToFirst() {
    windowService->forgetRoomTaken();
    const std::vector<WindowClient*> panels = windowService->areaClients(placement.area);
    if (panels.size() >= 2) {
        float left = placement.left, top = placement.top;
        for (const WindowClient* c : panels) {
            left = std::min(left, c->placement.left);
            top = std::min(top, c->placement.top);
        }
        const float width = placement.right - placement.left;
        const float height = placement.bottom - placement.top;
        for (WindowClient* c : panels) {
            if (c == this) continue;
            auto& p = c->placement;
            if (p.left < placement.left) p.left += width, p.right += width;
            if (p.top < placement.top) p.top += height, p.bottom += height;
        }
        // Written after the loop, which compares every other panel with the old placement.
        placement = {left, top, left + width, top + height, placement.area, placement.hide};
        windowService->arrangeClients();
    }
    windowService->updateLayout();
}

// The mirror of moveToFirst, working from the right and bottom edges: a panel at 0 to 0.5 followed
// by 0.5 to 0.8 and 0.8 to 1.0 ends at 0.5 to 1.0, the others at 0 to 0.3 and 0.3 to 0.5.
void WindowClient::moveToLast() {
    windowService->forgetRoomTaken();
    const std::vector<WindowClient*> panels = windowService->areaClients(placement.area);
    if (panels.size() >= 2) {
        float right = placement.right, bottom = placement.bottom;
        for (const WindowClient* c : panels) {
            right = std::max(right, c->placement.right);
            bottom = std::max(bottom, c->placement.bottom);
        }
        const float width = placement.right - placement.left;
        const float height = placement.bottom - placement.top;
        for (WindowClient* c : panels) {
            if (c == this) continue;
            auto& p = c->placement;
            if (p.right > placement.right) p.left -= width, p.right -= width;
            if (p.bottom > placement.bottom) p.top -= height, p.bottom -= height;
        }
        placement = {right - width, bottom - height, right, bottom, placement.area, placement.hide};
        windowService->arrangeClients();
    }
    windowService->updateLayout();
}

void WindowClient::swapWithNeighbour(int32_t step) {
    windowService->forgetRoomTaken();
    const std::vector<WindowClient*> sorted = windowService->sortedAreaClients(placement.area);
    const auto found = std::find(sorted.begin(), sorted.end(), this);
    if (sorted.size() >= 2 && found != sorted.end()) {
        // The signed index lets a step of -1 from the first panel give -1, which the range check
        // rejects.
        const auto i = found - sorted.begin() + step;
        if (i >= 0 && i < static_cast<std::ptrdiff_t>(sorted.size())) {
            // All four edges change hands, so each panel also takes the other's size; area and
            // hide stay.
            for (int32_t k = 0; k < 4; ++k) std::swap(placement.edge(k), sorted[size_t(i)]->placement.edge(k));
            windowService->arrangeClients();
        }
    }
    windowService->updateLayout();
}

void WindowClient::toggleShown() {
    if (!shown()) {
        // Room is made before show, whose updateRect already computes pixels from the placement.
        windowService->makeRoomForClient(*this);
        show(true);
    } else {
        show(false);
    }
    windowService->updateLayout();
}

}  // namespace Window
