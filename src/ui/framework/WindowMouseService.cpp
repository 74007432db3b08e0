/*
 * Routes one window's mouse, keyboard, input-method and file-drop messages to interface objects.
 * Messages enter through dispatch, a private handler picks the object with findTargetIf or takes
 * one from a stored role (focus, capture, hover, drop, key hold, colour pick), and the object's
 * proc callback runs with coordinates relative to its rectangle. Handlers choose a cursor by
 * setting currentCursor, and applyCursor later brings the window in line with it. A hit test that
 * finds an object sets the static routingBusy, so its caller must put the result in a BusyScope.
 * attachWindow has to run before the default cursor exists.
 */
#include "ui/framework/WindowMouseService.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "platform/window/Cursor.h"
#include "platform/window/InputHooks.h"
#include "platform/window/InputMethod.h"
#include "platform/window/KeyMap.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Pointer.h"
#include "platform/window/TopLevel.h"
#include "ui/framework/DropFiles.h"

namespace Window {
namespace W = Platform::window;

bool WindowMouseService::routingBusy = false;

using MouseCursor = WindowMouseService::MouseCursor;
// The handles start out null and are made at first use in updateWindowCursor. Resource 0 leads to
// the blank cursor there, and the flag tells a system cursor from one drawn by programCursorArt.
MouseCursor MouseCursor::Hidden{0, false};
MouseCursor MouseCursor::Arrow{W::kIdcArrow, true};
MouseCursor MouseCursor::SizeWE{W::kIdcSizeWe, true};
MouseCursor MouseCursor::SizeNS{W::kIdcSizeNs, true};
MouseCursor MouseCursor::SizeAll{W::kIdcSizeAll, true};
MouseCursor MouseCursor::Hand{W::kIdcHand, true};
MouseCursor MouseCursor::IBeam{W::kIdcIBeam, true};
MouseCursor MouseCursor::No{W::kIdcNo, true};
MouseCursor MouseCursor::Wait{W::kIdcWait, true};
MouseCursor MouseCursor::HorizontalArrows{129, false};
MouseCursor MouseCursor::VerticalArrows{143, false};
MouseCursor MouseCursor::Crosshair{130, false};
MouseCursor MouseCursor::SystemCursor32652{W::kIdcPin, true};
MouseCursor MouseCursor::SystemCursor32653{W::kIdcPerson, true};

namespace {

constexpr int kCursorSize = 32;
constexpr int kHotX = 16;
constexpr int kHotY = 9;
// One bit per pixel, so a row of 32 pixels takes 4 bytes and a whole mask 128.
constexpr int kRowBytes = kCursorSize / 8;

// One-bit artwork of the program's own cursors, drawn as black shapes with a
// white outline around the hot spot (16, 9).
class CursorArt {
public:
    CursorArt() {
        // In a monochrome cursor an AND bit of 1 with an XOR bit of 0 leaves the screen as it is,
        // so the art starts fully transparent.
        andMask.fill(0xFF);
        xorMask.fill(0);
    }
    void ink(int x, int y) { set(x, y, false); }
    // A black pixel with a white ring where the ring is still transparent.
    void outlined(int x, int y) {
        // Painting just the transparent neighbours keeps black pixels of earlier points from being
        // whitened by the ring of a later one.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (transparent(x + dx, y + dy)) set(x + dx, y + dy, true);
        ink(x, y);
    }
    std::array<uint8_t, kRowBytes * kCursorSize> andMask{};
    std::array<uint8_t, kRowBytes * kCursorSize> xorMask{};

private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < kCursorSize && y < kCursorSize; }
    // The highest bit of a byte is its leftmost pixel. Points outside the mask count as not
    // transparent, so the ring skips them.
    bool transparent(int x, int y) const {
        return inside(x, y) && (andMask[y * kRowBytes + x / 8] & (0x80 >> (x % 8))) != 0;
    }
    // Clearing the AND bit makes the pixel opaque, and the XOR bit then decides between white (1)
    // and black (0). For the hot spot (16, 9) this is byte 9 * 4 + 2 = 38 and bit 0x80.
    void set(int x, int y, bool white) {
        if (!inside(x, y)) return;
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        andMask[y * kRowBytes + x / 8] &= static_cast<uint8_t>(~bit);
        if (white)
            xorMask[y * kRowBytes + x / 8] |= bit;
        else
            xorMask[y * kRowBytes + x / 8] &= static_cast<uint8_t>(~bit);
    }
};

// Collects points relative to the hot spot and moves them into place at the end. They reach at
// most 7 pixels from it, 8 with the ring, so the art covers rows 1 to 17 at most and fits the
// mask.
CursorArt programCursorArt(uint32_t resource) {
    CursorArt art;
    std::vector<std::pair<int, int>> points;
    if (resource == 129 || resource == 143) {
        // Two arrowheads on a shaft of 15 pixels each way.
        for (int d = -7; d <= 7; ++d) points.emplace_back(d, 0);
        for (int k = 1; k <= 4; ++k)
            for (int s : {-1, 1}) {
                // The heads widen from the tips at -7 and 7 towards the middle: k = 1 gives (-6,
                // ±1) and (6, ±1), k = 4 gives (-3, ±4) and (3, ±4).
                points.emplace_back(-7 + k, s * k);
                points.emplace_back(7 - k, s * k);
            }
        // Exchanging the coordinates turns the horizontal arrow into the vertical one. It works
        // because the points are still relative to the hot spot.
        if (resource == 143)
            for (auto& [a, b] : points) std::swap(a, b);
    } else {
        // An open cross: arms of 5 pixels with a gap of 2 around the hot spot.
        for (int d = 3; d <= 7; ++d)
            for (int s : {-1, 1}) {
                points.emplace_back(s * d, 0);
                points.emplace_back(0, s * d);
            }
    }
    for (auto [x, y] : points) art.outlined(kHotX + x, kHotY + y);
    for (auto [x, y] : points) art.ink(kHotX + x, kHotY + y);
    return art;
}

// Keeps both 16-bit coordinates in one number, so two positions can be compared in one step.
uint32_t packPoint(intptr_t lParam) { return static_cast<uint32_t>(lParam); }

// The right and bottom edges lie outside: x = 10 with w = 5 covers 10 to 14, and an empty
// rectangle contains nothing. Neighbours that share an edge thus never both match.
bool contains(const MouseRect& r, int32_t x, int32_t y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Clears routingBusy when the handler that found a target is done, also when
// it throws.
class BusyScope {
public:
    // A nested message gets a null target while an outer handler runs. Its scope must then leave
    // the flag alone, or the outer handler would lose its protection early.
    explicit BusyScope(const WindowMouse* target) : owns_(target != nullptr) {}
    ~BusyScope() {
        if (owns_) WindowMouseService::routingBusy = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool owns_;
};

}  // namespace

void MouseCursor::updateWindowCursor() {
    WindowMouseService* router = WindowMouseService::get();
    // Comparing the two pointers makes repeated calls cheap, so handlers can call applyCursor at
    // their end without checking for a change.
    if (router == nullptr || router->currentCursor == router->appliedCursor) return;
    MouseCursor* cursor = router->currentCursor;
    if (cursor != nullptr && cursor->handle == nullptr) {
        if (cursor->resource == 0) {
            cursor->handle = W::blankCursor();
        } else if (cursor->system) {
            cursor->handle = W::loadSystemCursor(cursor->resource);
        } else {
            const CursorArt art = programCursorArt(cursor->resource);
            cursor->handle = W::createMonochromeCursor(kCursorSize, kCursorSize, kHotX, kHotY, art.andMask.data(),
                                                       art.xorMask.data());
        }
        // Throwing before appliedCursor is updated leaves the cursor marked as not applied, so the
        // next call tries again.
        if (cursor->handle == nullptr)
            throw System::lastErrorException("LoadCursor",
                                             "Window::WindowMouseService::MouseCursor::updateWindowCursor");
    }
    router->appliedCursor = cursor;
    if (router->window != nullptr) W::setWindowCursor(router->window, cursor != nullptr ? cursor->handle : nullptr);
}

// Fills the hooks with the platform's functions; shortcut and hideToolTip stay empty, which is why
// they are tested before use. The constructing thread is remembered for endInputForModal.
WindowMouseService::WindowMouseService() : thread_(std::this_thread::get_id()) {
    hooks.getCursorPos = [](W::Point& p) { return W::getCursorPos(p); };
    hooks.setCursorPos = [](const W::Point& p) { return W::setCursorPos(p.x, p.y); };
    hooks.screenPixel = [](const W::Point& p, uint8_t rgb[3]) { return W::screenPixel(p.x, p.y, rgb); };
    // The input-method hooks read the window member when called, so they follow a later
    // attachWindow.
    hooks.imeResultString = [this] { return W::compositionResult(window); };
    hooks.imeCompositionString = [this] { return W::compositionText(window); };
    hooks.imeCompositionCursor = [this] { return W::compositionCursor(window); };
    // A steady clock does not jump when the system time is changed, which the double click, drag
    // and wheel intervals rely on.
    const auto start = std::chrono::steady_clock::now();
    hooks.clock = [start] {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };
    W::setModalEntryHook([this] { endInputForModal(); });
    // The arrival of every key and button event, for telling a lost input
    // from one the program received and passed over.
    W::setInputLogHook([](const std::string& line) { System::Log::verbose("Platform::window", "%s", line.c_str()); });
}

WindowMouseService::~WindowMouseService() {
    // The modal hook captures this object and must be gone before the object is.
    W::setModalEntryHook(nullptr);
    W::setInputLogHook(nullptr);
    // Objects that outlive the router must not reach it any more.
    for (WindowMouse* mouse : mice) mouse->service = mouse->secondService = nullptr;
}

void WindowMouseService::attachWindow(W::WindowHandle handle) {
    window = handle;
    defaultCursor = &MouseCursor::Arrow;
    currentCursor = defaultCursor;
    // Forgetting the applied cursor makes the next applyCursor set it on the new window, even if
    // the same cursor was in use before.
    appliedCursor = nullptr;
}

int32_t WindowMouseService::dragWidth() const {
    const Setting::SettingService* settings = Setting::SettingService::get();
    // The lower limit of 1 keeps a setting of zero or less from making the threshold meaningless.
    // Without a setting service the width is 4 pixels.
    return std::max(settings != nullptr ? settings->system.dragWidth : 4, 1);
}
int32_t WindowMouseService::dragHeight() const {
    const Setting::SettingService* settings = Setting::SettingService::get();
    return std::max(settings != nullptr ? settings->system.dragHeight : 4, 1);
}
uint32_t WindowMouseService::doubleClickTime() const {
    const Setting::SettingService* settings = Setting::SettingService::get();
    // The limit is applied before the cast, since a negative setting would otherwise become a huge
    // unsigned interval.
    return static_cast<uint32_t>(std::max(settings != nullptr ? settings->system.doubleClickTime : 500, 1));
}
uint64_t WindowMouseService::now() const { return hooks.clock(); }

void WindowMouseService::applyCursor() { MouseCursor::updateWindowCursor(); }

// Removes an object from the list and from the roles it holds, without calling it back. The last
// entry moves into the gap, so the list order is not stable; findTargetIf falls back on that order
// when priority and distance are both equal.
void WindowMouseService::unregisterMouse(WindowMouse* mouse) {
    auto it = std::find(mice.begin(), mice.end(), mouse);
    if (it != mice.end()) {
        *it = mice.back();
        mice.pop_back();
    }
    // keyHoldKey may keep its old value, because its readers look at keyHoldTarget first.
    for (WindowMouse** role :
         {&focusTarget, &captureTarget, &hoverTarget, &dropTarget, &keyHoldTarget, &colorPickTarget})
        if (*role == mouse) *role = nullptr;
}

WindowMouse* WindowMouseService::findTarget(int32_t x, int32_t y) { return findTargetIf(x, y, nullptr); }

// Returns the object for a point, or null. A non-null result has already set routingBusy, and
// without a BusyScope in the caller later hit tests would find nothing.
WindowMouse* WindowMouseService::findTargetIf(int32_t x, int32_t y, const std::function<bool(WindowMouse&)>& filter) {
    // A captured object wins without any test of position, filter, visibility or enabled state, so
    // it keeps receiving moves and the release when the pointer is outside it.
    WindowMouse* found = captureTarget;
    if (found == nullptr) {
        int64_t bestDistance = 0;
        for (WindowMouse* mouse : mice) {
            if (!mouse->visible || mouse->rect == nullptr || !contains(*mouse->rect, x, y)) continue;
            if (filter && !filter(*mouse)) continue;
            const MouseRect& r = *mouse->rect;
            // Distance is the sum of the horizontal and vertical offsets from the centre, and it
            // decides between equal priorities. With two objects 100 wide at x = 0 and x = 80 on
            // the same row, a pointer at 95 is 45 from the first centre and 35 from the second, so
            // the second wins.
            const int64_t distance = std::llabs(static_cast<int64_t>(x) - (r.x + r.w / 2)) +
                                     std::llabs(static_cast<int64_t>(y) - (r.y + r.h / 2));
            if (found == nullptr || mouse->priority > found->priority ||
                (mouse->priority == found->priority && distance < bestDistance)) {
                found = mouse;
                bestDistance = distance;
            }
        }
        // A disabled object hides whatever lies below it.
        if (found != nullptr && !found->enabled) found = nullptr;
    }
    // While a handler runs, messages it causes, for example by pumping the queue, find no target
    // and so cannot enter a second object through a hit test.
    if (found == nullptr || routingBusy) return nullptr;
    routingBusy = true;
    return found;
}

// Arms a drag for the captured object; mouseMove decides when it really starts. With no capture
// and no armed drag the call does nothing.
void WindowMouseService::beginDrag(int32_t offsetX, int32_t offsetY, MouseCursor* cursor) {
    const bool hadTarget = captureTarget != nullptr;
    if (hadTarget) {
        captureTarget->dragging = true;
        dragArmed = true;
        dragStarted = false;
        // The origin is in window coordinates. With the object at x = 100 and an offset of 5 it is
        // 105, and a pointer at 130 is reported to procMouseDrag as 25.
        dragOriginX = captureTarget->rect->x + offsetX;
        dragOriginY = captureTarget->rect->y + offsetY;
    }
    if (hadTarget || dragArmed) {
        currentCursor = cursor;
        // A drag with a hidden cursor is measured against this position, to which mouseMove keeps
        // returning the pointer.
        if (cursor == &MouseCursor::Hidden) hooks.getCursorPos(savedCursorPos);
    }
}

// Takes the focus away from its holder unless that is the given object. It does not give the focus
// to the argument, which is just passed on to procFocusLost; takeFocus does the giving. Returns
// true when an object lost the focus.
bool WindowMouseService::setFocus(WindowMouse* mouse) {
    if (focusTarget == nullptr || focusTarget == mouse) return false;
    WindowMouse* old = focusTarget;
    old->focused = false;
    // Cleared before the callback, so a nested setFocus call finds no holder and does not report
    // the loss twice.
    focusTarget = nullptr;
    old->procFocusLost(mouse);
    if (imeState.associated) {
        imeState.associated = false;
        if (window != nullptr) W::associateInputContext(window, false);
    }
    // A hold tied to the focus ends with it. Target and key are reset first, so the callback can
    // start a new hold.
    if (keyHoldTarget != nullptr && keyHoldKey == KeyHoldWhileFocused) {
        WindowMouse* holder = keyHoldTarget;
        keyHoldTarget = nullptr;
        keyHoldKey = 0;
        holder->procKeyRelease();
    }
    currentCursor = defaultCursor;
    applyCursor();
    return true;
}

// Gives the focus to an object after the old holder was told of its loss, with null as the
// successor. The input context is attached again here because setFocus detaches it.
void WindowMouseService::takeFocus(WindowMouse* mouse) {
    if (mouse->focused || focusTarget == mouse) return;
    setFocus(nullptr);
    focusTarget = mouse;
    mouse->focused = true;
    if (window != nullptr && W::getFocus() != window) W::setFocus(window);
    if (!imeState.associated) {
        imeState.associated = true;
        if (window != nullptr) W::associateInputContext(window, true);
    }
}

// Ends the hover. hoverTarget is cleared before the callback, so a nested call returns at once.
void WindowMouseService::leaveHover() {
    if (hoverTarget == nullptr) return;
    WindowMouse* old = hoverTarget;
    hoverTarget = nullptr;
    if (old->hovered) {
        old->hovered = false;
        // A hover that fired after the pointer left (a busy loop handles the
        // leave late) may have shown a tip at the cursor: it goes with it.
        if (hooks.hideToolTip) hooks.hideToolTip(true);
        old->procMouseLeave();
        if (window != nullptr) W::trackMouseEvent(window, W::kTmeCancel | W::kTmeHover | W::kTmeLeave, 0);
    }
}

void WindowMouseService::trackHover(WindowMouse* mouse) {
    // A hover request is used up when its message arrives, so an object that wants a further one
    // has to ask again. The request is ignored once the pointer has moved on to something else.
    if (mouse == hoverTarget && window != nullptr)
        W::trackMouseEvent(window, W::kTmeHover | W::kTmeLeave, W::kHoverDefault);
}

// Ends the pick with null, meaning no colour. The cursor is just chosen here, and the caller has
// to apply it.
void WindowMouseService::cancelColorPick() {
    if (colorPickTarget == nullptr) return;
    WindowMouse* picker = colorPickTarget;
    colorPickTarget = nullptr;
    currentCursor = defaultCursor;
    picker->procPickColor(nullptr);
}

// Ends the pick with the pixel under the pointer. Returns true if a pick was running, even when it
// yields no colour; the caller applies the cursor.
bool WindowMouseService::endColorPick() {
    if (colorPickTarget == nullptr) return false;
    WindowMouse* picker = colorPickTarget;
    colorPickTarget = nullptr;
    currentCursor = defaultCursor;
    // The last move supplies the client position, since this can also run on deactivation, which
    // carries no point. The pixel itself is read at the screen position.
    const int32_t x = W::lowWordSigned(static_cast<intptr_t>(lastMovePos));
    const int32_t y = W::highWordSigned(static_cast<intptr_t>(lastMovePos));
    W::Point cursor;
    uint8_t rgb[3] = {0, 0, 0};
    // A pick over the picker's own rectangle, or a failed read of the pointer or the pixel, gives
    // null. The tests stop at the first that applies, so rgb is passed on only when it was filled.
    if (contains(*picker->rect, x, y) || !hooks.getCursorPos(cursor) || !hooks.screenPixel(cursor, rgb))
        picker->procPickColor(nullptr);
    else
        picker->procPickColor(rgb);
    return true;
}

void WindowMouseService::beginColorPick(WindowMouse* mouse) {
    // Pick, capture, drag and hover of earlier input end first, so the new mode starts with no
    // other object in the middle of a gesture.
    cancelColorPick();
    endCapture();
    dragArmed = false;
    leaveHover();
    colorPickTarget = mouse;
    currentCursor = &MouseCursor::Crosshair;
    applyCursor();
}

bool WindowMouseService::holdKey(WindowMouse* mouse, int32_t key) {
    // A different key is refused while one is held. The same key moves to the new object, and the
    // former holder gets no procKeyRelease.
    if (keyHoldTarget != nullptr && keyHoldKey != key) return false;
    keyHoldTarget = mouse;
    keyHoldKey = key;
    return true;
}

// Runs when the window is activated: a key let go while another window was active sent its key-up
// elsewhere. A hold that is still valid stays.
void WindowMouseService::releaseKeyHold() {
    if (keyHoldTarget == nullptr) return;
    if (keyHoldKey == KeyHoldWhileFocused) {
        if (focusTarget != nullptr) return;
    } else if ((W::getAsyncKeyState(static_cast<uint32_t>(keyHoldKey)) & 0x8000) != 0) {
        return;
    }
    WindowMouse* holder = keyHoldTarget;
    keyHoldTarget = nullptr;
    keyHoldKey = 0;
    holder->procKeyRelease();
}

// Tells the object of the loss only if it is still marked as dragging, so code that clears the
// mark first ends the capture silently.
void WindowMouseService::endCapture() {
    if (captureTarget == nullptr) return;
    WindowMouse* old = captureTarget;
    captureTarget = nullptr;
    if (old->dragging) {
        old->dragging = false;
        old->procCaptureLost();
    }
}

// Clears the marks but leaves captureTarget set until the capture changes. As buttonUp and
// endCapture both test dragging, the later release does not reach the object; procDragCancel is
// its one notice.
void WindowMouseService::cancelCaptureForShortcut() {
    if (captureTarget != nullptr) {
        captureTarget->dragging = false;
        if (dragArmed) {
            dragArmed = false;
            captureTarget->procDragCancel();
        }
    }
    currentCursor = defaultCursor;
    applyCursor();
}

void WindowMouseService::endDragByEscape() {
    if (captureTarget != nullptr) captureTarget->dragging = false;
    dragArmed = false;
    currentCursor = defaultCursor;
    applyCursor();
}

void WindowMouseService::endInputForModal() {
    // The input state belongs to the constructing thread, so a modal window opened on another
    // thread leaves it untouched.
    if (std::this_thread::get_id() != thread_) return;
    if (hooks.hideToolTip) hooks.hideToolTip(false);
    endCapture();
    dragArmed = false;
    dragStarted = false;
    // The click after the question is a click of its own, never the second of a double click.
    pressMessage = 0;
    leaveHover();
    // Resetting the last position lets the next move through even if the pointer has not moved, so
    // hover and cursor are worked out afresh.
    lastMovePos = 0xFFFFFFFFu;
    currentCursor = defaultCursor;
    applyCursor();
}

void WindowMouseService::prepareButtonDown(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (hooks.hideToolTip) hooks.hideToolTip(true);
    if (window != nullptr && W::getFocus() != window) W::setFocus(window);
    const uint64_t time = now();
    // A double click needs the same button, the same pixel and less than the set time. The stored
    // press is left as it was, so with 500 ms presses at 0, 200 and 400 all compare with the one
    // at 0, and the third counts as a double click too.
    if (message == pressMessage && time - pressTime < doubleClickTime() && packPoint(lParam) == pressPos) {
        doubleClick = true;
        return;
    }
    pressMessage = message;
    pressTime = time;
    pressPos = packPoint(lParam);
    doubleClick = false;
    // A press at a place no move has reported yet first runs as a move, so the hover is up to date
    // before the press handler runs.
    if (packPoint(lParam) != lastMovePos) dispatch(window, W::kWmMouseMove, wParam, lParam);
}

// Wheel and context menu messages carry screen coordinates, unlike the other mouse messages, and
// must be converted before a hit test.
W::Point WindowMouseService::toClient(intptr_t lParam) const {
    W::Point p{W::lowWordSigned(lParam), W::highWordSigned(lParam)};
    if (window != nullptr) W::screenToClient(window, p);
    return p;
}

bool WindowMouseService::mouseMove(uintptr_t, intptr_t lParam) {
    const int32_t x = W::lowWordSigned(lParam);
    const int32_t y = W::highWordSigned(lParam);
    if (packPoint(lParam) != lastMovePos && hooks.hideToolTip) hooks.hideToolTip(true);
    bool skipSameTest = false;
    if (dragArmed && currentCursor == &MouseCursor::Hidden) {
        W::Point now;
        if (dragStarted && hooks.getCursorPos(now) && (now.x != savedCursorPos.x || now.y != savedCursorPos.y)) {
            // Only the horizontal movement counts; the cursor stays where it was pressed.
            dragOriginX += savedCursorPos.x - now.x;
            hooks.setCursorPos(savedCursorPos);
            return true;
        }
        // The returned pointer reports the same position again and again, and the test for an
        // unchanged position would drop those moves.
        skipSameTest = true;
    }
    if (!skipSameTest) {
        if (packPoint(lParam) == lastMovePos) return true;
        lastMovePos = packPoint(lParam);
    }
    // The position is recorded before this return because endColorPick needs it. No object gets
    // hover or move calls during a pick.
    if (colorPickTarget != nullptr) return true;
    if (dragArmed) {
        if (!dragStarted) {
            const int32_t dx = std::abs(x - W::lowWordSigned(static_cast<intptr_t>(pressPos)));
            const int32_t dy = std::abs(y - W::highWordSigned(static_cast<intptr_t>(pressPos)));
            if (dx == 0 && dy == 0) return true;
            // The drag waits until one axis reaches its threshold or the button has been down long
            // enough. With 4 pixels and 500 ms, (3, 3) after 100 ms is still a click, while (4, 0)
            // at once or (1, 0) after 500 ms starts the drag.
            if (dx < dragWidth() && dy < dragHeight() && static_cast<uint32_t>(now() - pressTime) < doubleClickTime())
                return true;
            dragStarted = true;
        }
        WindowMouse* target = findTarget(x, y);
        BusyScope busy(target);
        if (target != nullptr && target->dragging) target->procMouseDrag(x - dragOriginX, y - dragOriginY);
        applyCursor();
        return true;
    }
    // Starting from the default lets the callbacks below choose a cursor, and the window gets just
    // the final choice.
    currentCursor = defaultCursor;
    WindowMouse* target = findTarget(x, y);
    BusyScope busy(target);
    if (target != hoverTarget) {
        leaveHover();
        if (target != nullptr) {
            hoverTarget = target;
            target->hovered = true;
            target->procMouseEnter();
            if (window != nullptr) W::trackMouseEvent(window, W::kTmeHover | W::kTmeLeave, W::kHoverDefault);
        }
    }
    if (target != nullptr) target->procMouseMove(x - target->rect->x, y - target->rect->y);
    applyCursor();
    return true;
}

bool WindowMouseService::buttonDown(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const bool left = message == W::kWmLButtonDown;
    if (left) {
        // The left press that finishes a colour pick is used up by it and reaches no object. The
        // other button cancels the pick and goes on as a normal press.
        if (endColorPick()) {
            applyCursor();
            return false;
        }
    } else {
        cancelColorPick();
    }
    // Must come before the hit test below: it may dispatch a move, which makes a hit test of its
    // own.
    prepareButtonDown(message, wParam, lParam);
    // With the system capture, moves and the release still arrive when the pointer leaves the
    // window.
    if (window != nullptr) W::setCapture(window);
    const int32_t x = W::lowWordSigned(lParam);
    const int32_t y = W::highWordSigned(lParam);
    WindowMouse* target =
        left ? findTarget(x, y) : findTargetIf(x, y, [](WindowMouse& m) { return m.acceptRightButton; });
    BusyScope busy(target);
    const bool tookFocus = setFocus(target);
    // Kept for buttonUp, which then reports the matching right release as handled.
    if (!left) rightPressTookFocus = tookFocus;
    if (target != captureTarget) {
        endCapture();
        dragArmed = false;
        captureTarget = target;
    }
    // An object already dragging gets no second press when the other button goes down.
    if (target != nullptr && !target->dragging) {
        if (left)
            target->procLButtonDown(x - target->rect->x, y - target->rect->y);
        else
            target->procRButtonDown(x - target->rect->x, y - target->rect->y);
    }
    applyCursor();
    // Dragging is set by beginDrag, so the result is true if the object is in a drag once its
    // handler has run.
    return target != nullptr && target->dragging;
}

bool WindowMouseService::buttonUp(uint32_t message, intptr_t lParam) {
    const bool left = message == W::kWmLButtonUp;
    const int32_t x = W::lowWordSigned(lParam);
    const int32_t y = W::highWordSigned(lParam);
    WindowMouse* target =
        left ? findTarget(x, y) : findTargetIf(x, y, [](WindowMouse& m) { return m.acceptRightButton; });
    bool consumed = false;
    {
        // The inner block clears routingBusy before the capture is released, so the callbacks of
        // the capture change can route again.
        BusyScope busy(target);
        if (target != nullptr && target->dragging) {
            if (left)
                target->procLButtonUp(x - target->rect->x, y - target->rect->y);
            else
                target->procRButtonUp(x - target->rect->x, y - target->rect->y);
        }
        // Read before the release of the capture, because handling the capture change clears the
        // dragging mark.
        consumed = target != nullptr && target->dragging && dragStarted;
        applyCursor();
    }
    // The capture change that follows ends the capture.
    W::releaseCapture();
    // If no capture message came, it is run by hand. If one did, captureTarget is already null and
    // the end is not handled twice.
    if (W::getCapture() == nullptr && captureTarget != nullptr) dispatch(window, W::kWmCaptureChanged, 0, 0);
    if (!left && rightPressTookFocus) return true;
    return consumed;
}

bool WindowMouseService::wheel(uintptr_t wParam, intptr_t lParam) {
    const uint64_t time = now();
    const W::Point p = toClient(lParam);
    const uint32_t latch = doubleClickTime();
    // Steps stay with the object that took the last one, so scrolling does not jump when another
    // object slides under the pointer. With 500 ms, a step 300 ms later over another object finds
    // no target; after a longer pause it is accepted there.
    WindowMouse* target = findTargetIf(p.x, p.y, [&](WindowMouse& m) {
        // Before the first wheel step there is no gesture to stay with.
        return m.acceptWheel && m.isWheelTarget() &&
               (lastWheelTarget == nullptr || &m == lastWheelTarget || time - lastWheelTime > latch);
    });
    BusyScope busy(target);
    // The focus goes away unless its holder is the wheel target, also when there is no target.
    setFocus(target);
    if (target != nullptr) {
        lastWheelTarget = target;
        lastWheelTime = time;
        target->procMouseWheel(p.x - target->rect->x, p.y - target->rect->y,
                               W::highWordSigned(static_cast<intptr_t>(wParam)));
    }
    applyCursor();
    return true;
}

bool WindowMouseService::keyDown(uint32_t message, uintptr_t wParam) {
    W::Message waiting;
    // If the same key press is already waiting in the queue, this one is skipped and the last of
    // the run is handled, so auto-repeat cannot pile up behind slow work.
    if (W::peekMessage(waiting, window, message, message, W::kPmNoRemove) && waiting.wParam == wParam) return false;
    cancelColorPick();
    const int32_t key = static_cast<int32_t>(wParam);
    if (message == W::kWmSysKeyDown) {
        // Stored because the character message that follows a system key returns the same answer.
        sysKeyResult = hooks.shortcut ? hooks.shortcut(key, true) : false;
        return sysKeyResult;
    }
    if (dragArmed && captureTarget != nullptr) {
        // These keys count as movement of the drag, so the later button release is reported as
        // consumed even if the mouse stayed still.
        if (key >= 37 && key <= 40) dragStarted = true;
        if (captureTarget->procDragKey(key)) {
            // Escape taken by the dragged object has put its drag back: the
            // drag is over, and the moves and the release until the button
            // goes up reach it no more.
            if (key == static_cast<int32_t>(W::kVkEscape)) endDragByEscape();
            return true;
        }
    }
    // A focused object's answer is final: shortcuts are asked here only when nothing has the
    // focus.
    if (focusTarget != nullptr) return focusTarget->procKeyDown(key);
    return hooks.shortcut ? hooks.shortcut(key, false) : false;
}

void WindowMouseService::imeComposition(bool start, intptr_t lParam) {
    if (start) {
        // An object that accepts keeps the input context. Otherwise it is detached, so no
        // composition goes on without a receiver.
        if (focusTarget != nullptr && focusTarget->procFocusIme(imeState)) return;
        if (imeState.associated) {
            imeState.associated = false;
            if (window != nullptr) W::associateInputContext(window, false);
        }
        return;
    }
    if ((lParam & kGcsCompStr) != 0 && focusTarget != nullptr && imeState.associated && hooks.imeCompositionString)
        focusTarget->procImeComposition(hooks.imeCompositionString(),
                                        hooks.imeCompositionCursor ? hooks.imeCompositionCursor() : 0);
    // One message can carry both flags, as in 0x0808: the composing text is delivered first, then
    // the committed text. The focus is tested again because the first callback may have changed
    // it.
    if ((lParam & kGcsResultStr) == 0 || focusTarget == nullptr || !imeState.associated || !hooks.imeResultString)
        return;
    const std::u16string text = hooks.imeResultString();
    if (!text.empty()) focusTarget->procImeString(text);
}

void WindowMouseService::dropLeave() {
    if (dropTarget == nullptr) return;
    if (hooks.hideToolTip) hooks.hideToolTip(false);
    WindowMouse* old = dropTarget;
    dropTarget = nullptr;
    old->procDragLeave();
}

// Acceptance is reported through files->accepted, not through the result, which is true on every
// path.
bool WindowMouseService::drop(uint32_t message, intptr_t lParam) {
    auto* files = reinterpret_cast<DropFiles*>(lParam);
    if (files == nullptr || files->files.empty()) return true;
    W::Point p = files->point;
    if (window != nullptr) W::screenToClient(window, p);
    WindowMouse* target = findTargetIf(p.x, p.y, [](WindowMouse& m) { return m.acceptDrop; });
    BusyScope busy(target);
    if (message == kWmDrop && hooks.hideToolTip) hooks.hideToolTip(false);
    // Moving onto another object, or onto none, tells the old one that the files left before the
    // new one is called.
    if (target != dropTarget) {
        dropLeave();
        dropTarget = target;
    }
    if (target == nullptr) return true;
    const int32_t lx = p.x - target->rect->x;
    const int32_t ly = p.y - target->rect->y;
    if (message == kWmDragOver) {
        if (target->procDragOver(lx, ly, *files)) {
            files->accepted = true;
            if (window != nullptr && W::getActiveWindow() != window) W::setForegroundWindow(window);
        }
    } else if (target->procDrop(lx, ly, *files)) {
        files->accepted = true;
    }
    return true;
}

bool WindowMouseService::contextMenu(intptr_t lParam) {
    cancelColorPick();
    const W::Point p = toClient(lParam);
    WindowMouse* target = findTargetIf(p.x, p.y, [](WindowMouse& m) { return m.acceptContextMenu; });
    BusyScope busy(target);
    if (target != nullptr) target->procContextMenu(p.x - target->rect->x, p.y - target->rect->y);
    applyCursor();
    return true;
}

bool WindowMouseService::dispatch(W::WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case W::kWmActivate:
        // A low word of zero means deactivation. A click into another window causes it during a
        // colour pick, which is how a pixel outside this window can be picked.
        if ((wParam & 0xFFFF) != 0)
            releaseKeyHold();
        else if (endColorPick())
            applyCursor();
        return false;
    case W::kWmKillFocus: setFocus(nullptr); return true;
    case W::kWmContextMenu: return contextMenu(lParam);
    case W::kWmNcMouseMove: leaveHover(); return true;
    case W::kWmKeyDown:
    case W::kWmSysKeyDown: return keyDown(message, wParam);
    case W::kWmKeyUp:
        // The hold is reset before the callback, and the message still returns false as for a key
        // nobody held.
        if (keyHoldTarget != nullptr && keyHoldKey == static_cast<int32_t>(wParam)) {
            WindowMouse* holder = keyHoldTarget;
            keyHoldTarget = nullptr;
            keyHoldKey = 0;
            holder->procKeyRelease();
        }
        return false;
    case W::kWmChar: return focusTarget != nullptr && focusTarget->procChar(static_cast<char16_t>(wParam));
    case W::kWmSysChar: return sysKeyResult;
    case kWmImeStartComposition: imeComposition(true, lParam); return false;
    case kWmImeComposition: imeComposition(false, lParam); return false;
    case kWmImeEndComposition:
        // Empty text lets the object remove the composition it was showing.
        if (focusTarget != nullptr) focusTarget->procImeComposition({}, 0);
        return false;
    case W::kWmMouseMove: return mouseMove(wParam, lParam);
    case W::kWmLButtonDown:
    case W::kWmRButtonDown: return buttonDown(message, wParam, lParam);
    case W::kWmLButtonUp:
    case W::kWmRButtonUp: return buttonUp(message, lParam);
    case W::kWmMouseWheel: return wheel(wParam, lParam);
    case W::kWmCaptureChanged:
        // Reached after a normal release as well, so an object still marked as dragging after its
        // button-up callback also gets procCaptureLost.
        endCapture();
        dragArmed = false;
        currentCursor = defaultCursor;
        applyCursor();
        return true;
    // Taken here because committed text already reaches the focused object through imeComposition.
    case kWmImeChar: return true;
    case W::kWmMouseHover:
        if (hoverTarget != nullptr && !hoverTarget->dragging) hoverTarget->procMouseHover();
        return true;
    case W::kWmMouseLeave:
        // The pointer left the window: no tip of its stays behind.
        leaveHover();
        if (hooks.hideToolTip) hooks.hideToolTip(false);
        return true;
    case kWmDragOver:
    case kWmDrop: return drop(message, lParam);
    case kWmDragLeave: dropLeave(); return true;
    default: return false;
    }
}

}  // namespace Window
