// The input router fed the window layer's messages directly: hit test,
// capture, drags, double clicks, hover, wheel latching, keys, colour pick,
// drops and the routing guard of nested loops.
#include "ui/framework/WindowMouseService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/ServiceHolder.h"
#include "core/SettingService.h"
#include "platform/window/Window.h"
#include "support/PumpMessages.h"
#include "support/ScreenTools.h"
#include "support/TestFolders.h"
#include "ui/framework/DropFiles.h"
#include "ui/framework/WindowMouse.h"

namespace {

namespace W = Platform::window;
using Window::MouseRect;
using Window::WindowMouse;
using Window::WindowMouseService;
using Cursor = WindowMouseService::MouseCursor;

// One log shared by every probe and the shortcut hook, so its order shows how calls to different
// objects interleave. Fixtures clear it in SetUp; Router::take() empties it between the steps of a
// test.
std::vector<std::string> g_log;

// Logs every handler call as "name:event args".
class Probe : public WindowMouse {
public:
    // How a probe answers a press. Ignore leaves the service alone, so the press stays unclaimed;
    // Claim sets the drag flags by hand without arming a drag; Drag and HiddenDrag arm one through
    // beginDrag and differ only in the cursor.
    enum class Press { Ignore, Claim, Drag, HiddenDrag };
    // The base receives the address of box before that member is constructed, since bases are
    // built first; the rectangle itself is filled in only in the body.
    Probe(std::string name, MouseRect r, int32_t priority) : WindowMouse(&box, priority), name(std::move(name)) {
        box = r;
    }
    void log(const std::string& text) { g_log.push_back(name + ":" + text); }
    // The leading space separates the event name from its arguments, so "move" + xy(5, 5) gives
    // "move 5,5".
    static std::string xy(int32_t x, int32_t y) { return " " + std::to_string(x) + "," + std::to_string(y); }

    void procMouseMove(int32_t x, int32_t y) override { log("move" + xy(x, y)); }
    void procMouseDrag(int32_t x, int32_t y) override { log("drag" + xy(x, y)); }
    void procDragCancel() override { log("dragcancel"); }
    // Takes Escape (27) and refuses the rest, so tests can show both outcomes: a taken key ends
    // the drag, a refused one goes on to the usual key handling.
    bool procDragKey(int32_t key) override {
        log("dragkey " + std::to_string(key));
        return key == 27;
    }
    void procKeyRelease() override { log("keyrelease"); }
    // Reads doubleClick while the handler runs, so the log also proves that the service settles
    // the flag before it delivers the press.
    void procLButtonDown(int32_t x, int32_t y) override {
        log(std::string(service->doubleClick ? "ldouble" : "ldown") + xy(x, y));
        onPress();
    }
    void procLButtonUp(int32_t x, int32_t y) override { log("lup" + xy(x, y)); }
    void procRButtonDown(int32_t x, int32_t y) override {
        log("rdown" + xy(x, y));
        onPress();
    }
    void procRButtonUp(int32_t x, int32_t y) override { log("rup" + xy(x, y)); }
    void procMouseEnter() override { log("enter"); }
    void procMouseLeave() override { log("leave"); }
    void procCaptureLost() override { log("lost"); }
    void procMouseWheel(int32_t x, int32_t y, int32_t delta) override {
        log("wheel" + xy(x, y) + " " + std::to_string(delta));
    }
    // Always consumes the key. A true result from dispatch for a key the shortcut hook refuses
    // therefore shows that the focus holder got it.
    bool procKeyDown(int32_t key) override {
        log("key " + std::to_string(key));
        return true;
    }
    bool procChar(char16_t unit) override {
        log("char " + std::to_string(static_cast<int>(unit)));
        return true;
    }
    // " to" marks a loss caused by another object, as when a press elsewhere moves the focus. A
    // takeFocus() call on another probe or a kill-focus message logs the plain form.
    void procFocusLost(WindowMouse* cause) override { log(std::string("focuslost") + (cause ? " to" : "")); }
    void procContextMenu(int32_t x, int32_t y) override { log("menu" + xy(x, y)); }
    bool procFocusIme(Window::ImeState&) override { return takesText; }
    bool procDragOver(int32_t x, int32_t y, Window::DropFiles&) override {
        log("dragover" + xy(x, y));
        return true;
    }
    bool procDrop(int32_t x, int32_t y, Window::DropFiles& files) override {
        log("drop" + xy(x, y) + " " + std::to_string(files.files.size()));
        return true;
    }
    void procDragLeave() override { log("dragleave"); }
    // A null rgb means the pick was cancelled; otherwise it points at three bytes, which are
    // logged as decimals.
    void procPickColor(const uint8_t* rgb) override {
        log(rgb ? "pick " + std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2])
                : "pick none");
    }
    void procMouseHover() override { log("hover"); }

    // Called after the press is logged, so whatever the press mode or pressAction causes shows up
    // later in the log. pressAction runs last, with the claim or the armed drag already in place.
    void onPress() {
        switch (press) {
        case Press::Ignore: break;
        case Press::Claim:
            // Both flags are set: dragging on the object and dragStarted on the service. With them
            // the press counts as consumed and the release comes back to this probe.
            dragging = true;
            service->dragStarted = true;
            break;
        case Press::Drag: service->beginDrag(0, 0, &Cursor::SizeWE); break;
        case Press::HiddenDrag: service->beginDrag(0, 0, &Cursor::Hidden); break;
        }
        if (pressAction) pressAction();
    }

    MouseRect box;
    std::string name;
    Press press = Press::Ignore;
    bool takesText = false;
    // Extra work inside the press handler, such as a nested message loop or a throw. Empty means
    // none.
    std::function<void()> pressAction;
};

// Drives the service without a real window: messages go straight to dispatch with a null handle,
// and the hooks replace the clock, the pointer, the screen pixels and the shortcut list with
// values the test controls.
class Router : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        // The router looks at the thread's message queue when it collapses repeated keys, so
        // messages left by an earlier test could change the result.
        drainQueue();
        // The holder must exist before WindowMouseService::get() is called, and before any probe
        // is added.
        holder_ = std::make_unique<System::ServiceHolder<WindowMouseService>>();
        router = WindowMouseService::get();
        router->attachWindow(nullptr);
        // Reads the member on each call, so a test moves time on simply by changing clock; nothing
        // waits in real time.
        router->hooks.clock = [this] { return clock; };
        router->hooks.getCursorPos = [this](W::Point& p) {
            p = cursor;
            return true;
        };
        // Writes to the same point that getCursorPos reads, so a pointer warp by the router is
        // visible to the test and to the router's next query.
        router->hooks.setCursorPos = [this](const W::Point& p) {
            cursor = p;
            return true;
        };
        // Derives the colour from the position, so the log reveals which pixel was read: point
        // 33,44 gives 33,44,7.
        router->hooks.screenPixel = [](const W::Point& p, uint8_t rgb[3]) {
            rgb[0] = static_cast<uint8_t>(p.x);
            rgb[1] = static_cast<uint8_t>(p.y);
            rgb[2] = 7;
            return true;
        };
        // Logs every key offered but consumes only 65, so a test can tell "offered and refused"
        // from "never offered".
        router->hooks.shortcut = [](int32_t key, bool system) {
            g_log.push_back(std::string(system ? "sysshortcut " : "shortcut ") + std::to_string(key));
            return key == 65;
        };
    }
    void TearDown() override {
        // Probes go before the service because their destructors unregister them from it.
        probes.clear();
        holder_.reset();
        // The guard is static and outlives the service, so a value left set here would make the
        // next test's messages find nobody.
        WindowMouseService::routingBusy = false;
        drainQueue();
    }
    static void drainQueue() {
        W::Message left;
        while (W::peekMessage(left, nullptr, 0, 0, W::kPmRemove)) {
        }
    }
    Probe& add(const std::string& name, MouseRect r, int32_t priority) {
        // Each probe is held by pointer because the service and the returned references depend on
        // its address, which must not change when the vector grows.
        probes.push_back(std::make_unique<Probe>(name, r, priority));
        return *probes.back();
    }
    bool send(uint32_t message, int32_t x = 0, int32_t y = 0, uintptr_t wParam = 0) {
        return router->dispatch(nullptr, message, wParam, W::makeLParam(x, y));
    }
    bool move(int32_t x, int32_t y) { return send(W::kWmMouseMove, x, y); }
    bool key(uint32_t message, int32_t vk) { return router->dispatch(nullptr, message, vk, 0); }
    // Swapping hands over the entries and leaves the log empty, so each call returns only what
    // happened since the last one. Tests also call it just to discard set-up noise.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(g_log);
        return out;
    }

    using Log = std::vector<std::string>;
    uint64_t clock = 1000;
    // The pointer position the hooks report. It is independent of the coordinates in the messages,
    // so a test that needs both to move must change both.
    W::Point cursor{500, 400};
    WindowMouseService* router = nullptr;
    std::vector<std::unique_ptr<Probe>> probes;

private:
    std::unique_ptr<System::ServiceHolder<WindowMouseService>> holder_;
};

TEST_F(Router, HitTestPicksByPriorityThenCentreDistanceAndStopsAtDisabled) {
    struct Case {
        const char* what;
        int32_t x, y;
        bool disableTop;
        bool hideTop;
        const char* winner;  // "" for none
    };
    const Case cases[] = {
        {"higher priority wins over the panel", 30, 30, false, false, "top"},
        {"same priority: nearer centre wins (left)", 12, 30, false, false, "left"},
        {"same priority: nearer centre wins (right)", 48, 30, false, false, "right"},
        {"only the panel", 90, 90, false, false, "panel"},
        {"outside every object", 500, 500, false, false, ""},
        {"right edge is outside", 100, 30, false, false, ""},
        {"disabled top hides the panel below", 30, 30, true, false, ""},
        {"invisible top is skipped", 30, 30, false, true, "left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        probes.clear();
        // left covers x 0 to 39 with its centre at 20, right covers 20 to 59 with its centre at
        // 40. At x = 30 both contain the point at distance 10, and left, which was added first, is
        // the expected winner once top is invisible.
        add("panel", {0, 0, 100, 100}, 100);
        add("left", {0, 20, 40, 20}, 101);
        add("right", {20, 20, 40, 20}, 101);
        Probe& top = add("top", {25, 25, 10, 10}, 200);
        // Disabled and invisible differ: a disabled object still wins the hit test and blocks what
        // lies below, giving no target, while an invisible one is passed over.
        top.enabled = !c.disableTop;
        top.visible = !c.hideTop;
        WindowMouse* found = router->findTarget(c.x, c.y);
        // findTarget is called directly here rather than through dispatch, so the static guard is
        // cleared by hand before the next row.
        WindowMouseService::routingBusy = false;
        EXPECT_EQ(found ? static_cast<Probe*>(found)->name : "", c.winner);
    }
}

TEST_F(Router, DisabledControlTakesNoPressAndHidesThePanel) {
    Probe& panel = add("panel", {0, 0, 100, 100}, 100);
    Probe& control = add("control", {10, 10, 20, 20}, 101);
    control.enabled = false;
    // The control has the higher priority, so it hides the panel at 15,15. Neither object gets so
    // much as an enter, and both messages are left unconsumed.
    EXPECT_FALSE(send(W::kWmLButtonDown, 15, 15));
    EXPECT_FALSE(send(W::kWmLButtonUp, 15, 15));
    (void)panel;
    EXPECT_EQ(take(), Log{});
}

TEST_F(Router, HandlersGetLocalCoordinatesAndHoverFollows) {
    add("a", {10, 20, 30, 30}, 100);
    add("b", {50, 20, 30, 30}, 100);
    // Entering an object logs enter and then the move in its own coordinates: 15,25 minus the
    // origin 10,20 is 5,5.
    EXPECT_TRUE(move(15, 25));
    EXPECT_TRUE(move(16, 25));
    EXPECT_TRUE(move(16, 25));  // same point: nothing
    EXPECT_TRUE(move(55, 30));
    // Hover and leave messages go to the object last entered, here b; the leave also clears
    // hoverTarget.
    EXPECT_TRUE(router->dispatch(nullptr, W::kWmMouseHover, 0, 0));
    EXPECT_TRUE(router->dispatch(nullptr, W::kWmMouseLeave, 0, 0));
    EXPECT_EQ(take(),
              (Log{"a:enter", "a:move 5,5", "a:move 6,5", "a:leave", "b:enter", "b:move 5,10", "b:hover", "b:leave"}));
    EXPECT_EQ(router->hoverTarget, nullptr);
}

TEST_F(Router, LeavingTheWindowHidesATipTheHoverShowedAtTheCursor) {
    add("a", {10, 20, 30, 30}, 100);
    std::vector<bool> hidden;
    router->hooks.hideToolTip = [&hidden](bool cursorBoundOnly) { hidden.push_back(cursorBoundOnly); };
    EXPECT_TRUE(move(15, 25));
    // Drops whatever the move recorded, so that the final list holds only the calls made by the
    // leave message.
    hidden.clear();
    EXPECT_TRUE(router->dispatch(nullptr, W::kWmMouseHover, 0, 0));
    EXPECT_TRUE(hidden.empty());
    EXPECT_TRUE(router->dispatch(nullptr, W::kWmMouseLeave, 0, 0));
    // The hover's tip with the hover, then any tip left, whatever showed it.
    EXPECT_EQ(hidden, (std::vector<bool>{true, false}));
}

TEST_F(Router, UnclaimedPressKeepsMovesOnThePressedObjectButConsumesNothing) {
    add("a", {0, 0, 20, 20}, 100);
    add("b", {40, 0, 20, 20}, 100);
    // The press arrives without an earlier move, so the router first delivers enter and move for
    // that point. The handler runs, but since it claims nothing dispatch returns false.
    EXPECT_FALSE(send(W::kWmLButtonDown, 5, 5));
    move(45, 5);  // over b, but a holds the press
    EXPECT_FALSE(send(W::kWmLButtonUp, 45, 5));
    // There is no enter for b, and no lup or lost for a: an unclaimed press keeps the moves on a,
    // yet its release is not reported.
    EXPECT_EQ(take(), (Log{"a:enter", "a:move 5,5", "a:ldown 5,5", "a:move 45,5"}));
    EXPECT_EQ(router->captureTarget, nullptr);
}

TEST_F(Router, ClaimedPressGetsReleaseAndCaptureLoss) {
    Probe& a = add("a", {10, 10, 20, 20}, 100);
    a.press = Probe::Press::Claim;
    EXPECT_TRUE(send(W::kWmLButtonDown, 12, 13));
    // Far outside the box, but the claim keeps the release with a: 80,90 minus 10,10 gives 70,80.
    // The capture loss follows the release, and the router clears dragging itself.
    EXPECT_TRUE(send(W::kWmLButtonUp, 80, 90));
    EXPECT_EQ(take(), (Log{"a:enter", "a:move 2,3", "a:ldown 2,3", "a:lup 70,80", "a:lost"}));
    EXPECT_FALSE(a.dragging);
    EXPECT_EQ(router->captureTarget, nullptr);
}

// The press is at 10,10. A move to x = 14 is 4 pixels away and already counts as past a 4-pixel
// box, while x = 12 does not. At 600 ms, over the 500 ms limit, the 2-pixel move to 12 is enough.
TEST_F(Router, DragStartsPastTheThresholdOrAfterTheDoubleClickTime) {
    struct Step {
        int32_t x, y;
        uint64_t after;  // ms since the press
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Log drags;
        bool releaseConsumed;
    };
    // Defaults without a settings service: drag box 4 x 4, double-click time
    // 500 ms. With offsets (0, 0) the drag reports local coordinates.
    const Case cases[] = {
        {"press and release in place", {}, {}, false},
        {"small move within the time", {{12, 11, 10}}, {}, false},
        {"past the width", {{12, 11, 10}, {14, 11, 20}}, {"a:drag 14,11"}, true},
        {"past the height", {{10, 14, 10}}, {"a:drag 10,14"}, true},
        {"small move after the time", {{11, 10, 10}, {12, 10, 600}}, {"a:drag 12,10"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        probes.clear();
        Probe& a = add("a", {0, 0, 100, 100}, 100);
        a.press = Probe::Press::Drag;
        // Each row presses at the same point, so without this gap the press would count as a
        // double click with the previous row's.
        clock += 10000;
        const uint64_t start = clock;
        EXPECT_TRUE(send(W::kWmLButtonDown, 10, 10));
        // The drag's cursor shows from the press on, before the threshold is passed; the release
        // puts the arrow back.
        EXPECT_EQ(router->currentCursor, &Cursor::SizeWE);
        take();
        for (const Step& s : c.steps) {
            clock = start + s.after;
            move(s.x, s.y);
        }
        EXPECT_EQ(take(), c.drags);
        // The release is consumed only if the drag really started. The object gets lup and lost
        // either way, because arming the drag already tied the press to it.
        EXPECT_EQ(send(W::kWmLButtonUp, 20, 20), c.releaseConsumed);
        EXPECT_EQ(take(), (Log{"a:lup 20,20", "a:lost"}));
        EXPECT_FALSE(router->dragArmed);
        EXPECT_EQ(router->currentCursor, &Cursor::Arrow);
    }
}

TEST_F(Router, HiddenCursorDragAccumulatesOnlyHorizontalMovement) {
    Probe& a = add("a", {100, 100, 200, 50}, 100);
    a.press = Probe::Press::HiddenDrag;
    cursor = {600, 500};
    send(W::kWmLButtonDown, 130, 120);
    // The pointer's position is saved when the hidden drag is armed; it is the point the cursor is
    // put back to on every later move.
    EXPECT_EQ(router->savedCursorPos.x, 600);
    // Five pixels right, beyond the 4-pixel box. These pixels do not count towards the drag: the
    // first value logged below is 32, not 37.
    move(135, 120);  // past the threshold: the drag starts where the pointer is
    take();
    for (int i = 0; i < 5; ++i) {
        // The press was at local 30,20. Each pass adds 2 to x, giving 32, 34 and so on to 40,
        // while the 3 pixels down are discarded and y stays 20.
        cursor = {cursor.x + 2, cursor.y + 3};  // right and down
        move(130 + 2 * (i + 1), 120 + 3 * (i + 1));
        EXPECT_EQ(cursor.x, 600);  // put back each time
        EXPECT_EQ(cursor.y, 500);
        // Must log nothing. If the move caused by the warp were counted as real movement, it would
        // undo the step just made.
        move(130, 120);  // the message that follows the warp back
    }
    // 10 pixels to the right in all: the press point's local x plus 10.
    EXPECT_EQ(take(), (Log{"a:drag 32,20", "a:drag 34,20", "a:drag 36,20", "a:drag 38,20", "a:drag 40,20"}));
}

// The limit is exclusive: with a time of 500 ms, a gap of exactly 500 is already too late. The
// point has to match exactly, as one pixel off is a single click.
TEST_F(Router, SecondPressAtTheSamePointWithinTheTimeIsADoubleClick) {
    struct Case {
        const char* what;
        int32_t secondX;
        uint64_t gap;
        bool doubleClick;
    };
    const Case cases[] = {
        {"same point, in time", 5, 100, true},
        {"one pixel off", 6, 100, false},
        {"too late", 5, 500, false},
    };
    add("a", {0, 0, 50, 50}, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps the first press of each row from pairing with the last press of the row before.
        clock += 10000;
        send(W::kWmLButtonDown, 5, 5);
        send(W::kWmLButtonUp, 5, 5);
        clock += c.gap;
        send(W::kWmLButtonDown, c.secondX, 5);
        send(W::kWmLButtonUp, c.secondX, 5);
        EXPECT_EQ(router->doubleClick, c.doubleClick);
    }
    // A third press within the time of the first also counts.
    clock += 10000;
    send(W::kWmLButtonDown, 5, 5);
    clock += 200;
    send(W::kWmLButtonDown, 5, 5);
    clock += 200;
    // Comes 400 ms after the first press and 200 ms after the second, so it is within 500 ms of
    // both.
    send(W::kWmLButtonDown, 5, 5);
    EXPECT_TRUE(router->doubleClick);
}

TEST_F(Router, WheelStaysWithTheLastTargetUntilItRests) {
    Probe& list = add("list", {0, 0, 100, 100}, 100);
    Probe& nested = add("nested", {50, 50, 20, 20}, 101);
    list.acceptWheel = nested.acceptWheel = true;
    // The wheel delta travels in the high word as a signed 16-bit value. Going through uint32_t
    // makes the shift well defined: -120 becomes 0xFF88 in the upper half.
    const uintptr_t down = static_cast<uintptr_t>(static_cast<uint32_t>(-120) << 16);
    router->dispatch(nullptr, W::kWmMouseWheel, down, W::makeLParam(10, 10));
    clock += 100;
    router->dispatch(nullptr, W::kWmMouseWheel, down, W::makeLParam(55, 55));  // over nested: list keeps it
    // 600 ms of rest exceeds the 500 ms double-click time, so the latch on list ends and the next
    // wheel goes to nested, where 55,55 is local 5,5.
    clock += 600;
    router->dispatch(nullptr, W::kWmMouseWheel, down, W::makeLParam(55, 55));
    clock += 100;
    // nested still holds the latch after 100 ms but the point is outside it. The message is
    // dropped rather than given to list, so the log has three lines for four messages.
    router->dispatch(nullptr, W::kWmMouseWheel, down, W::makeLParam(10, 10));  // off nested: nobody
    EXPECT_EQ(take(), (Log{"list:wheel 10,10 -120", "list:wheel 55,55 -120", "nested:wheel 5,5 -120"}));
}

TEST_F(Router, FirstWheelRightAfterStartUpIsNotLatchedToNobody) {
    clock = 10;  // well within the double-click time of the clock's start
    Probe& list = add("list", {0, 0, 100, 100}, 100);
    list.acceptWheel = true;
    // A last-wheel time that starts at 0 would make this first message look like one following 10
    // ms after another, whose target is null.
    router->dispatch(nullptr, W::kWmMouseWheel, static_cast<uintptr_t>(120u << 16), W::makeLParam(10, 10));
    EXPECT_EQ(take(), (Log{"list:wheel 10,10 120"}));
}

TEST_F(Router, KeysGoToTheFocusHolderElseToTheShortcutList) {
    Probe& editor = add("editor", {0, 0, 10, 10}, 100);
    // With no focus holder the shortcut list decides: it takes 65 and refuses 66, and dispatch
    // passes that answer on.
    EXPECT_TRUE(key(W::kWmKeyDown, 65));
    EXPECT_FALSE(key(W::kWmKeyDown, 66));
    editor.takeFocus();
    EXPECT_TRUE(key(W::kWmKeyDown, 66));
    EXPECT_TRUE(key(W::kWmChar, 'x'));
    // System keys go to the shortcut list even though editor has the focus, and a system character
    // reaches nobody.
    EXPECT_FALSE(key(W::kWmSysKeyDown, 66));
    EXPECT_FALSE(key(W::kWmSysChar, 'b'));
    // A press elsewhere takes the focus away.
    add("other", {50, 50, 10, 10}, 100);
    send(W::kWmLButtonDown, 55, 55);
    send(W::kWmLButtonUp, 55, 55);
    EXPECT_FALSE(key(W::kWmChar, 'y'));
    // The old holder hears of its loss before the pressed object gets its press. The later
    // character 'y' has no holder and leaves no line.
    EXPECT_EQ(take(), (Log{"shortcut 65", "shortcut 66", "editor:key 66", "editor:char 120", "sysshortcut 66",
                           "other:enter", "other:move 5,5", "editor:focuslost to", "other:ldown 5,5"}));
    EXPECT_FALSE(editor.focused);
}

TEST_F(Router, AutoRepeatCollapsesToTheLastWaitingKey) {
    Probe& editor = add("editor", {0, 0, 10, 10}, 100);
    editor.takeFocus();
    // Posted but not dispatched, so it waits in the queue while the next line delivers the same
    // key directly. The older press then gives way: the handler is not called and dispatch returns
    // false.
    ASSERT_TRUE(W::postMessage(nullptr, W::kWmKeyDown, 40, 0));
    EXPECT_FALSE(key(W::kWmKeyDown, 40));  // a newer one waits
    EXPECT_TRUE(key(W::kWmKeyDown, 38));   // a different key does not collapse
    // Removes the waiting key, so the following press is the newest one and is delivered.
    drainQueue();
    EXPECT_TRUE(key(W::kWmKeyDown, 40));
    EXPECT_EQ(take(), (Log{"editor:key 38", "editor:key 40"}));
}

TEST_F(Router, KeysDuringADragGoToTheDragFirst) {
    Probe& a = add("a", {0, 0, 100, 100}, 100);
    a.press = Probe::Press::Drag;
    send(W::kWmLButtonDown, 10, 10);
    take();
    EXPECT_FALSE(key(W::kWmKeyDown, 37));  // arrow: starts the drag, not consumed; no focus, shortcut says no
    EXPECT_TRUE(router->dragStarted);
    // Ends the drag that the key started: the object gets procDragCancel and the drag is disarmed.
    router->cancelCaptureForShortcut();
    EXPECT_EQ(take(), (Log{"a:dragkey 37", "shortcut 37", "a:dragcancel"}));
    EXPECT_FALSE(router->dragArmed);
}

TEST_F(Router, EscapeTakenByTheDragEndsItUntilTheRelease) {
    Probe& a = add("a", {0, 0, 100, 100}, 100);
    a.press = Probe::Press::HiddenDrag;
    send(W::kWmLButtonDown, 10, 10);
    // The hook's pointer is moved along with the message, 20 pixels right like the move from 10 to
    // 30, so that the hidden drag really starts.
    cursor = {520, 400};
    move(30, 10);
    take();
    ASSERT_TRUE(router->dragArmed);
    // The probe returns true for 27, so the key stops there and the router disarms the drag and
    // clears a.dragging itself, without calling procDragCancel.
    EXPECT_TRUE(key(W::kWmKeyDown, 27));
    EXPECT_FALSE(router->dragArmed);
    EXPECT_FALSE(a.dragging);
    EXPECT_EQ(router->currentCursor, router->defaultCursor) << "the hidden cursor of the drag shows again";
    // The moves after it are plain moves over the pressed object; the release
    // and the end of the capture reach nothing, and keys go their usual way.
    move(60, 20);
    EXPECT_FALSE(key(W::kWmKeyDown, 39));
    EXPECT_FALSE(send(W::kWmLButtonUp, 60, 20));
    // No drag is left to cancel, so this adds nothing to the log.
    router->cancelCaptureForShortcut();
    EXPECT_EQ(take(), (Log{"a:dragkey 27", "a:move 60,20", "shortcut 39"}));

    // A key the drag does not take leaves it armed.
    send(W::kWmLButtonDown, 10, 10);
    take();
    EXPECT_FALSE(key(W::kWmKeyDown, 66));
    EXPECT_TRUE(router->dragArmed);
    EXPECT_TRUE(a.dragging);
    EXPECT_EQ(take(), (Log{"a:dragkey 66", "shortcut 66"}));
}

// A hold belongs to one key at a time. While 17 is held, a request for 16 is refused, but a
// request for 17 by another object succeeds and takes the hold over, so b rather than a hears the
// release.
TEST_F(Router, KeyHoldEndsOnItsKeyOrWhenTheFocusGoes) {
    Probe& a = add("a", {0, 0, 10, 10}, 100);
    Probe& b = add("b", {20, 0, 10, 10}, 100);
    EXPECT_TRUE(router->holdKey(&a, 17));
    EXPECT_FALSE(router->holdKey(&b, 16));
    EXPECT_TRUE(router->holdKey(&b, 17));  // same key: kept
    key(W::kWmKeyUp, 16);
    key(W::kWmKeyUp, 17);
    a.takeFocus();
    // A hold tied to the focus instead of a key. releaseKeyHold leaves it alone while the focus
    // lasts; the kill-focus message ends it, with the focus loss reported first.
    router->holdKey(&a, WindowMouseService::KeyHoldWhileFocused);
    router->releaseKeyHold();  // the focus is still held
    router->dispatch(nullptr, W::kWmKillFocus, 0, 0);
    EXPECT_EQ(take(), (Log{"b:keyrelease", "a:focuslost", "a:keyrelease"}));
}

TEST_F(Router, RightClickMovingTheFocusShowsNoContextMenu) {
    Probe& editor = add("editor", {0, 0, 50, 50}, 100);
    Probe& list = add("list", {60, 0, 50, 50}, 100);
    list.acceptRightButton = list.acceptContextMenu = true;
    editor.takeFocus();
    send(W::kWmRButtonDown, 70, 10);
    // Consuming the release keeps it from the default handling, which is what would raise the
    // context menu.
    EXPECT_TRUE(send(W::kWmRButtonUp, 70, 10));
    // Without a focus to move the release is left to the default handling,
    // whose context-menu message reaches the list.
    send(W::kWmRButtonDown, 70, 10);
    EXPECT_FALSE(send(W::kWmRButtonUp, 70, 10));
    // The menu point is made local like other mouse positions: 71,12 minus list's origin 60,0 is
    // 11,12.
    EXPECT_TRUE(router->dispatch(nullptr, W::kWmContextMenu, 0, W::makeLParam(71, 12)));
    EXPECT_EQ(take(), (Log{"list:enter", "list:move 10,10", "editor:focuslost to", "list:rdown 10,10",
                           "list:rdown 10,10", "list:menu 11,12"}));
}

TEST_F(Router, HandlersRunningANestedLoopSeeNoMouseMessages) {
    Probe& a = add("a", {0, 0, 50, 50}, 100);
    Probe& b = add("b", {60, 0, 50, 50}, 100);
    a.pressAction = [&] {
        // A popup's loop: its mouse messages find nobody.
        EXPECT_TRUE(WindowMouseService::routingBusy);
        // The point lies inside b, yet b gets no enter. Since the move finds no target, a is left,
        // which is the a:leave at the end of the log.
        move(70, 10);
        send(W::kWmLButtonDown, 70, 10);
        send(W::kWmLButtonUp, 70, 10);
    };
    send(W::kWmLButtonDown, 10, 10);
    EXPECT_FALSE(WindowMouseService::routingBusy);
    (void)b;
    EXPECT_EQ(take(), (Log{"a:enter", "a:move 10,10", "a:ldown 10,10", "a:leave"}));
}

TEST_F(Router, ThrowingHandlerLeavesTheRouterFree) {
    Probe& a = add("a", {0, 0, 50, 50}, 100);
    a.pressAction = [] { throw std::runtime_error("boom"); };
    // The exception passes out through dispatch, so the guard has to be released while the stack
    // unwinds. Otherwise later mouse messages would find nobody.
    EXPECT_THROW(send(W::kWmLButtonDown, 10, 10), std::runtime_error);
    EXPECT_FALSE(WindowMouseService::routingBusy);
}

TEST_F(Router, ColourPickEndsWithThePixelOrCancels) {
    Probe& picker = add("picker", {0, 0, 20, 20}, 100);
    add("other", {40, 0, 20, 20}, 100);
    move(45, 5);
    router->beginColorPick(&picker);
    EXPECT_EQ(router->currentCursor, &Cursor::Crosshair);
    // Discards the enter and move of the set-up, so the log starts with the pick.
    take();
    // The pixel is read at the pointer position from the hook, not at the message's 46,5, so the
    // pick reports 33,44,7.
    cursor = {33, 44};
    move(46, 5);  // the pick cursor stays, nobody gets the move
    EXPECT_FALSE(send(W::kWmLButtonDown, 46, 5));
    router->beginColorPick(&picker);
    move(5, 5);
    send(W::kWmLButtonDown, 5, 5);  // on the picker itself: cancelled
    send(W::kWmLButtonUp, 5, 5);
    router->beginColorPick(&picker);
    // A key cancels the pick but is not swallowed by it: it still goes on to the shortcut list.
    key(W::kWmKeyDown, 90);
    EXPECT_EQ(take(), (Log{"picker:pick 33,44,7", "picker:pick none", "picker:pick none", "shortcut 90"}));
    EXPECT_EQ(router->colorPickTarget, nullptr);
}

TEST_F(Router, DropsReachObjectsThatTakeThem) {
    Probe& timeline = add("timeline", {0, 0, 100, 100}, 100);
    add("button", {10, 10, 10, 10}, 101);
    timeline.acceptDrop = true;
    Window::DropFiles files{{L"/tmp/a.mp4", L"/tmp/b.png"}, {50, 60}, false};
    EXPECT_TRUE(router->dispatch(nullptr, Window::kWmDragOver, 0, reinterpret_cast<intptr_t>(&files)));
    // Set by the router because the probe's procDragOver returned true.
    EXPECT_TRUE(files.accepted);
    // Drops look past objects that do not accept them, unlike presses: button has the higher
    // priority, but the drop lands on timeline.
    files.point = {15, 15};  // over the button, which takes no drops
    // Reset so that the last check proves the drop itself set the flag again.
    files.accepted = false;
    router->dispatch(nullptr, Window::kWmDrop, 0, reinterpret_cast<intptr_t>(&files));
    Window::DropFiles empty;
    // An empty file list must not produce a procDrop call, so the log shows only the drop of two
    // files.
    router->dispatch(nullptr, Window::kWmDrop, 0, reinterpret_cast<intptr_t>(&empty));
    router->dispatch(nullptr, Window::kWmDragLeave, 0, 0);
    EXPECT_EQ(take(), (Log{"timeline:dragover 50,60", "timeline:drop 15,15 2", "timeline:dragleave"}));
    EXPECT_TRUE(files.accepted);
}

TEST_F(Router, InputMethodTextGoesToAHolderThatTakesText) {
    Probe& editor = add("editor", {0, 0, 10, 10}, 100);
    Probe& button = add("button", {20, 0, 10, 10}, 100);
    // One procChar call is made per UTF-16 unit: U+3042 is 12354 and 'b' is 98.
    router->hooks.imeResultString = [] { return std::u16string(u"\u3042b"); };
    editor.takesText = true;
    editor.takeFocus();
    router->dispatch(nullptr, Window::kWmImeStartComposition, 0, 0);
    router->dispatch(nullptr, Window::kWmImeComposition, 0, Window::kGcsResultStr);
    router->dispatch(nullptr, Window::kWmImeComposition, 0, 0);  // no result yet
    button.takeFocus();
    router->dispatch(nullptr, Window::kWmImeStartComposition, 0, 0);
    // button's procFocusIme returns false, so the input method is detached and the result string
    // that follows reaches nobody.
    EXPECT_FALSE(router->imeState.associated);
    router->dispatch(nullptr, Window::kWmImeComposition, 0, Window::kGcsResultStr);
    EXPECT_EQ(take(), (Log{"editor:char 12354", "editor:char 98", "editor:focuslost"}));
}

TEST_F(Router, UnregisteringClearsEveryRoleSilently) {
    auto doomed = std::make_unique<Probe>("doomed", MouseRect{0, 0, 10, 10}, 100);
    doomed->press = Probe::Press::Claim;
    move(5, 5);
    send(W::kWmLButtonDown, 5, 5);
    doomed->takeFocus();
    router->holdKey(doomed.get(), 17);
    take();
    // Destroys the object while it holds the capture, the hover, the focus and the key hold. Every
    // pointer to it must be cleared, and none of its handlers may run, as it is already being
    // destroyed.
    doomed.reset();
    EXPECT_TRUE(router->mice.empty());
    EXPECT_EQ(router->captureTarget, nullptr);
    EXPECT_EQ(router->hoverTarget, nullptr);
    EXPECT_EQ(router->focusTarget, nullptr);
    EXPECT_EQ(router->keyHoldTarget, nullptr);
    // These would have gone to the destroyed object through the capture and the key hold; with
    // both cleared they reach nobody.
    send(W::kWmLButtonUp, 5, 5);
    key(W::kWmKeyUp, 17);
    EXPECT_EQ(take(), Log{});
}

// The drag box and the double-click time come from the settings service,
// which reads them through the reader the program installs.
class RouterSettings : public TestFolders {
protected:
    void SetUp() override {
        // The base set-up comes first, since the file is written below the folder that install()
        // returns. The file must be in place before the test body constructs the setting service.
        TestFolders::SetUp();
        writeFile(install() / "style.conf",
                  "[Layout]\nSettingItemHeight=20\nExplorerHeaderHeight=28\nListItemHeight=24\n");
    }
};

TEST_F(RouterSettings, ThresholdAndDoubleClickTimeComeFromTheDesktop) {
    // The reader is static, so it is installed before the service is constructed and removed at
    // the end, where it would otherwise stay active for later tests.
    Setting::SettingService::setInputTimingsReader([](Platform::os::InputTimings& t) -> Platform::Result {
        t = Platform::os::InputTimings{};
        t.dragWidth = 10;
        t.dragHeight = 10;
        t.doubleClickTime = 2000;
        return Platform::kOk;
    });
    {
        System::ServiceHolder<Setting::SettingService> settings;
        // Constructed after the settings and before the probe. Destruction runs in reverse, so the
        // probe unregisters while the router still exists, and the router goes before the
        // settings.
        System::ServiceHolder<WindowMouseService> holder;
        WindowMouseService* router = WindowMouseService::get();
        uint64_t clock = 0;
        router->hooks.clock = [&] { return clock; };
        g_log.clear();
        Probe a("a", {0, 0, 100, 100}, 100);
        a.press = Probe::Press::Drag;
        router->dispatch(nullptr, W::kWmLButtonDown, 0, W::makeLParam(10, 10));
        clock = 1000;  // past the usual 500 ms but within this desktop's time
        // 8 pixels from the press at 10, under the desktop's 10; the next move to 20 is exactly 10
        // away and starts the drag.
        router->dispatch(nullptr, W::kWmMouseMove, 0, W::makeLParam(18, 10));
        EXPECT_FALSE(router->dragStarted);
        router->dispatch(nullptr, W::kWmMouseMove, 0, W::makeLParam(20, 10));
        EXPECT_TRUE(router->dragStarted);
        router->dispatch(nullptr, W::kWmLButtonUp, 0, W::makeLParam(20, 10));
        // 2500 ms after the first press, beyond the 2000 ms limit, so this click begins a new
        // pair. The press at 4000 is 1500 ms later: a double click here, though not with the
        // default 500 ms.
        clock = 2500;
        router->dispatch(nullptr, W::kWmLButtonDown, 0, W::makeLParam(10, 10));
        router->dispatch(nullptr, W::kWmLButtonUp, 0, W::makeLParam(10, 10));
        clock = 4000;
        router->dispatch(nullptr, W::kWmLButtonDown, 0, W::makeLParam(10, 10));
        EXPECT_TRUE(router->doubleClick);
        router->dispatch(nullptr, W::kWmLButtonUp, 0, W::makeLParam(10, 10));
    }
    Setting::SettingService::setInputTimingsReader(nullptr);
}

// The real window: input injected through the X server reaches the router
// and the registered objects.
WindowMouseService* g_router = nullptr;
// Messages that arrive before attachWindow, such as those sent during window creation, fail the
// handle check and get the default handling. So do messages the router does not consume.
intptr_t routedProc(W::WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (g_router != nullptr && g_router->window == w && g_router->dispatch(w, message, wParam, lParam)) return 0;
    return W::defWindowProc(w, message, wParam, lParam);
}

// Uses a real window on the display with the service's own hooks, so positions, timing and key
// translation come from the system. Skipped where there is no display.
class RealWindow : public testing::Test {
protected:
    void SetUp() override {
        if (!W::hasDisplay()) GTEST_SKIP() << "no display";
        g_log.clear();
        holder_ = std::make_unique<System::ServiceHolder<WindowMouseService>>();
        router = WindowMouseService::get();
        // Set before the window is created, because routedProc may already run during
        // createWindow; the handle check keeps the router out until it is attached.
        g_router = router;
        window = W::createWindow({.x = 200, .y = 150, .width = 300, .height = 200, .procedure = routedProc});
        ASSERT_NE(window, nullptr);
        router->attachWindow(window);
        W::showWindow(window, W::kSwShow);
    }
    void TearDown() override {
        // Probes unregister first. The window is destroyed while the router still lives, and
        // g_router is cleared before the holder frees the service, so routedProc never sees a
        // dangling pointer.
        probes.clear();
        if (window != nullptr) W::destroyWindow(window);
        g_router = nullptr;
        holder_.reset();
    }
    // Pumps the window's messages until the log holds the line; the deadline
    // only keeps a broken run from hanging.
    bool waitFor(const std::string& line) {
        // Searches the whole log since SetUp, so a line logged earlier satisfies it at once. Each
        // step therefore has to wait for a line that no earlier step can have produced.
        if (TestSupport::pumpUntil([&] { return std::find(g_log.begin(), g_log.end(), line) != g_log.end(); }, line))
            return true;
        // On a timeout the log is added to the failure, showing which events did arrive.
        for (const std::string& seen : g_log) ADD_FAILURE() << "seen: " << seen;
        return false;
    }
    static void xdotool(const std::string& actions) { TestSupport::xdotool(actions); }
    std::string at(int32_t x, int32_t y) { return TestSupport::screenPoint(window, x, y); }
    Probe& add(const std::string& name, MouseRect r, int32_t priority) {
        probes.push_back(std::make_unique<Probe>(name, r, priority));
        return *probes.back();
    }

    WindowMouseService* router = nullptr;
    W::WindowHandle window = nullptr;
    std::vector<std::unique_ptr<Probe>> probes;

private:
    std::unique_ptr<System::ServiceHolder<WindowMouseService>> holder_;
};

TEST_F(RealWindow, InjectedInputReachesTheObjects) {
    Probe& panel = add("panel", {0, 0, 300, 200}, 100);
    Probe& button = add("button", {20, 20, 40, 30}, 101);
    Probe& list = add("list", {150, 100, 100, 80}, 101);
    panel.press = Probe::Press::Drag;
    button.press = Probe::Press::Claim;
    list.acceptWheel = true;
    // The window is on screen once a pointer move over it arrives.
    xdotool("mousemove " + at(100, 60));
    ASSERT_TRUE(waitFor("panel:move 100,60"));
    xdotool("mousemove " + at(30, 30));
    // The window point 30,30 minus button's origin 20,20 is 10,10.
    ASSERT_TRUE(waitFor("button:move 10,10"));
    xdotool("click 1");
    // The capture loss is the last event of a claimed click, so waiting for it covers the press
    // and the release too.
    ASSERT_TRUE(waitFor("button:lost"));
    xdotool("click --repeat 2 --delay 50 1");
    ASSERT_TRUE(waitFor("button:ldouble 10,10"));
    // A drag on the panel past the threshold.
    xdotool("mousemove " + at(100, 120) + " mousedown 1 mousemove " + at(130, 125) + " mouseup 1");
    ASSERT_TRUE(waitFor("panel:lup 130,125"));
    // The drag is logged before the release, so once lup has arrived the line must be there and no
    // further pumping is needed.
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "panel:drag 130,125"), g_log.end());
    // Keys go to the focus holder.
    panel.takeFocus();
    xdotool("key b");
    ASSERT_TRUE(waitFor("panel:key 66"));
    // The wheel over the list.
    xdotool("mousemove " + at(160, 110) + " click 5");
    ASSERT_TRUE(waitFor("list:wheel 10,10 -120"));
}

TEST(RouterCursors, ProgramCursorsLoadAndApply) {
    System::ServiceHolder<WindowMouseService> holder;
    WindowMouseService* router = WindowMouseService::get();
    for (Cursor* c :
         {&Cursor::HorizontalArrows, &Cursor::VerticalArrows, &Cursor::Crosshair, &Cursor::Hidden, &Cursor::Arrow}) {
        router->currentCursor = c;
        // Works without a window attached. After the call the cursor must be recorded as applied
        // and have a handle, and this includes the hidden one, so hiding is done with a real
        // cursor rather than a null handle.
        router->applyCursor();
        EXPECT_EQ(router->appliedCursor, c);
        EXPECT_NE(c->handle, nullptr);
    }
}

}  // namespace
