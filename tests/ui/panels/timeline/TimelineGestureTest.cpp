// The timeline's mouse gestures through the input router, on the real main
// window: where a press lands in frames and layers at several zooms, moving
// objects with collisions, snapping and the drag threshold, trimming, the
// rubber band, the header column, the ruler, the wheel and the scroll range,
// each object gesture one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/EventService.h"
#include "core/ServiceHolder.h"
#include "edit/EditDialogs.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "effect/EffectBase.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "platform/window/TopLevel.h"
#include "support/EditListener.h"
#include "support/PumpMessages.h"
#include "support/ScriptedDialogs.h"
#include "ui/dialogs/EditServiceDialogs.h"
#include "ui/controls/ZoomGaugeControl.h"
#include "ui/framework/DockFixture.h"
#include "ui/framework/ToolTips.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"
#include "ui/panels/timeline/EditLayerHeaderControl.h"
#include "ui/panels/timeline/SceneButtonControl.h"
#include "ui/panels/timeline/TimeGaugeControl.h"
#include "support/TestEditHost.h"

namespace {

namespace W = Platform::window;

// One fixed kind is enough here, since the gestures are checked by place and not by colour; new
// instances need no state handed on.
class KindEffect : public Effect::EffectBase {
public:
    KindEffect() {
        name = L"kind";
        role = kInput;
        media = kVideo;
    }
    std::shared_ptr<Effect::EffectBase> createInstance() const override { return std::make_shared<KindEffect>(); }
};

// A modifier key held down as the window layer sees it, until the end of the scope.
class Held {
public:
    // The key counts as down from here to the end of the enclosing block, so the block's extent
    // decides which gestures see it.
    explicit Held(uint32_t vk) : vk_(vk) { note(true); }
    ~Held() { note(false); }
    // A copy would report the key's release a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    // Reports the key to KeyMap both as an event and as a retrieved message. A release is also
    // dispatched to the router, so that controls can react to it, as when letting go of Ctrl
    // clears a band's selection. A press is not dispatched.
    void note(bool down) {
        W::KeyMap::noteEvent(vk_, down);
        W::Message m;
        m.message = down ? W::kWmKeyDown : W::kWmKeyUp;
        m.wParam = vk_;
        W::KeyMap::noteRetrieved(m);
        if (!down)
            if (Window::WindowMouseService* router = Window::WindowMouseService::get())
                router->dispatch(router->window, W::kWmKeyUp, vk_, 0);
    }
    uint32_t vk_;
};

// Where an object lies.
struct Place {
    // Both frames are included: 20..29 is ten frames long, and the next object may start at 30.
    int32_t layer, start, end;
    bool operator==(const Place&) const = default;
};

// Drives the panel by handing messages straight to the mouse router with a clock of its own, so
// timing does not depend on the machine. Tests add objects, call show() to bring scene and view in
// line, and then send gestures in client pixels.
class TimelineGestures : public DockWindow {
protected:
    void SetUp() override {
        // Leaves edit empty, which TearDown takes as the sign that there is little to undo.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display";
        DockWindow::SetUp();
        stopServices();
        // Read from the working directory, as are the icons below. If it is missing, SetUp ends
        // here with the services stopped and edit still empty.
        std::ifstream style("style.conf");
        ASSERT_TRUE(style) << "the program's style.conf next to the test";
        std::stringstream text;
        text << style.rdbuf();
        writeFile(install() / "style.conf", text.str());
        // The style's pictures (the padlock of a locked layer).
        std::filesystem::copy("icons", install() / "icons", std::filesystem::copy_options::recursive);
        writeFile(appData() / "velmo2.ini",
                  "[Window]\r\nx=60\r\ny=60\r\nw=900\r\nh=500\r\nzoom=0\r\n"
                  "[Window.edit]\r\nleft=0\r\ntop=0\r\nright=1\r\nbottom=1\r\narea=4\r\nhide=0\r\n");
        startServices();
        // The fixture keeps its own pointer to these dialogs, so that a test can queue answers
        // before the command that asks.
        TestSupport::EditHost::setDialogs(dialogs);
        // The undo service is created before the edit service and goes after it in TearDown.
        undo.emplace();
        edit.emplace();
        panel = std::make_unique<Component::EditComponent>();
        // The router belongs to the panel, so it can be set only once the panel exists, and
        // TearDown takes it back before the panel goes.
        TestSupport::EditHost::setKeyHoldRouter(panel->keyHoldRouter());
        service->updateLayout();
        W::showWindow(service->window, W::kSwShow);
    }
    void TearDown() override {
        // SetUp was skipped or failed before the edit service was made, so just the base fixture
        // is left to take down.
        if (!edit) return DockWindow::TearDown();
        TestSupport::EditHost::setKeyHoldRouter(nullptr);
        panel.reset();
        edit.reset();
        undo.reset();
        TestSupport::EditHost::setDialogs(nullptr);
        DockWindow::TearDown();
    }

    Edit::Scene& scene() { return *edit->get()->currentScene(); }
    // Takes every object off the scene.
    void resetScene() {
        // Selection and focus are dropped first, so that neither still refers to an object taken
        // off its layer.
        scene().selection.clear();
        scene().focusObject.reset();
        for (const auto& slot : scene().layers) {
            // A layer of -1 marks an object as off the scene; deleting a layer leaves the same
            // mark. The undo history is not touched, so tests that loop compare record counts with
            // one taken in the same round.
            for (const auto& o : slot->objects) o->layer = -1;
            slot->objects.clear();
            slot->controlRanges.clear();
        }
        scene().update();
    }
    Edit::EditService& editService() { return *edit->get(); }
    // Call show() after the last add: it updates the scene and hands it to the panel.
    std::shared_ptr<Edit::Object> add(int32_t layer, int32_t start, int32_t end) {
        auto object = scene().createObject(layer, start, end);
        object->effects.push_back(std::make_shared<KindEffect>());
        return object;
    }
    // Puts the scene in order and shows it at the zoom from the left frame and top layer.
    void show(int32_t zoom, int32_t left = 0, int32_t top = 0) {
        // The view's position is written to the scene, and showScene takes it over from there. The
        // scene is updated first, so that the panel sees its objects in order.
        scene().update();
        scene().displayZoom = Edit::FrameZoom(zoom);
        scene().displayFrame = left;
        scene().displayLayer = top;
        panel->showScene(edit->get()->currentScene());
        // Catches a zoom or left frame that the panel did not take over as given. A failure here
        // leaves just this helper, and the test goes on. The top layer is not checked.
        ASSERT_EQ(panel->view.zoom, zoom);
        ASSERT_EQ(panel->view.displayFrame, left);
    }

    // Client pixels of an object area point.
    int32_t ax(int32_t x) const { return panel->objectArea->fullRect.x + x; }
    int32_t ay(int32_t y) const { return panel->objectArea->fullRect.y + y; }
    int32_t rowHeight() const { return panel->view.metrics.layerHeight; }
    // The middle of a row's bar, in area pixels.
    int32_t rowY(int32_t row) const { return row * rowHeight() + rowHeight() / 2 + 3; }

    // One router message at a client point; the clock moves by `ms`.
    void send(uint32_t message, int32_t x, int32_t y, uint64_t ms = 1000, uintptr_t wParam = 0) {
        // Advances the clock before dispatching, so `ms` is the time since the event before. The
        // default of a second separates events; a test passes a small value to make them follow
        // quickly.
        Window::WindowMouseService* router = Window::WindowMouseService::get();
        clock_ += ms;
        // The hook reads clock_ through this fixture whenever it is asked, so later changes of the
        // clock count too.
        router->hooks.clock = [this] { return clock_; };
        router->dispatch(router->window, message, wParam, W::makeLParam(x, y));
    }
    // Passes the held button on as the message's key state, which makes this a drag between
    // press() and release() and a plain hover otherwise.
    void move(int32_t x, int32_t y, uint64_t ms = 1000) { send(W::kWmMouseMove, x, y, ms, held_); }
    void press(int32_t x, int32_t y) {
        // Moves there first, so that the router has seen the pointer at this point before the
        // button goes down.
        move(x, y);
        // Set before sending, because the button message itself carries the flag; release() clears
        // it before sending for the same reason.
        held_ = W::kMkLButton;
        send(W::kWmLButtonDown, x, y, 1000, held_);
    }
    void release(int32_t x, int32_t y) {
        held_ = 0;
        send(W::kWmLButtonUp, x, y, 1000);
    }
    // Press, a move to the middle, a move to the end and the release, in area pixels.
    void dragArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        // Equal start and end points make a click: the moves then cover no distance. The test of
        // seeking uses it so.
        press(ax(x0), ay(y0));
        move(ax((x0 + x1) / 2), ay((y0 + y1) / 2));
        move(ax(x1), ay(y1));
        release(ax(x1), ay(y1));
    }
    void wheel(int32_t x, int32_t y, int32_t delta) {
        W::Point p{x, y};
        // A wheel message carries screen coordinates, unlike the button and move messages, which
        // carry client ones.
        W::clientToScreen(service->window, p);
        // The signed delta sits in the upper 16 bits. Going through uint16_t keeps the sign from
        // spreading: -120 becomes 0xFF88 and wParam 0xFF880000.
        const auto wParam = static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16;
        Window::WindowMouseService* router = Window::WindowMouseService::get();
        clock_ += 1000;
        router->dispatch(router->window, W::kWmMouseWheel, wParam, W::makeLParam(p.x, p.y));
    }
    static Place placeOf(const Edit::Object& o) { return {o.layer, o.start, o.end}; }

    std::shared_ptr<Edit::HeadlessDialogs> dialogs = std::make_shared<Edit::HeadlessDialogs>();
    // The services are optional so that SetUp and TearDown decide when each is made and destroyed.
    std::optional<System::ServiceHolder<Undo::UndoService>> undo;
    std::optional<System::ServiceHolder<Edit::EditService>> edit;
    std::unique_ptr<Component::EditComponent> panel;
    uint64_t clock_ = 0;
    uintptr_t held_ = 0;
};

// Lets GoogleTest print a place in words when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Place& p) {
    return out << "layer " << p.layer << " frames " << p.start << ".." << p.end;
}

// The expected frame is left + x * 10000 / zoom with the fraction dropped: x 89 at zoom 30000 is
// 29.67, so frame 29, and x 125 from frame 20 at zoom 100000 is 20 + 12 = 32.
TEST_F(TimelineGestures, APressSeeksToTheFrameUnderItAtEachZoom) {
    add(0, 0, 3999);  // long enough for every cursor below
    struct Case {
        int32_t zoom, left, x;
        int32_t frame;
    };
    // zoom in ten-thousandths of a pixel per frame; the press lands on row 3, which is empty.
    const Case cases[] = {
        {10000, 0, 0, 0},   {10000, 0, 123, 123},  {10000, 37, 123, 160}, {100000, 0, 9, 0},
        {100000, 0, 10, 1}, {100000, 20, 125, 32}, {30000, 0, 91, 30},    {30000, 0, 89, 29},
        {750, 0, 3, 40},    {750, 0, 1, 13},       {20, 0, 1, 500},       {20, 0, 2, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " left " << c.left << " x " << c.x);
        show(c.zoom, c.left);
        // Both ends are the same point, so this is a click on an empty row.
        dragArea(c.x, rowY(3), c.x, rowY(3));
        EXPECT_EQ(scene().cursorFrame, c.frame);
    }
}

// The picked layer is the top layer plus the row: with top 5, a press on row 3 must select the
// object of layer 8. Each layer holds one object at the same frames, so the row alone decides.
TEST_F(TimelineGestures, APressOnARowPicksTheLayerUnderItWhenScrolled) {
    for (int32_t layer = 0; layer < 40; ++layer) add(layer, 10, 19);
    struct Case {
        int32_t top, row;
    };
    for (const Case c : {Case{0, 0}, Case{0, 2}, Case{5, 0}, Case{5, 3}, Case{17, 1}}) {
        SCOPED_TRACE(testing::Message() << "top " << c.top << " row " << c.row);
        show(50000, 0, c.top);
        // show() does not check the top layer, and a clamped one would make the expected sum
        // wrong.
        ASSERT_EQ(panel->view.displayLayer, c.top);
        // Frames 10..19 lie at x 50..100: the press holds the selection until its release.
        press(ax(75), ay(rowY(c.row)));
        // Has to hold before front() is read below.
        ASSERT_EQ(scene().selection.objects.size(), 1u);
        EXPECT_EQ(scene().selection.objects.front()->layer, c.top + c.row);
        release(ax(75), ay(rowY(c.row)));
        EXPECT_TRUE(scene().selection.objects.empty()) << "a click without a drag keeps no selection";
    }
}

// Checks where a single object ends when its way is blocked. The last two cases differ in frames
// alone: 20 frames right gives 40..49, which meets 22..40 on layer 2 at frame 40, so the layer is
// kept; 30 frames right gives 50..59, which is free there.
TEST_F(TimelineGestures, MovingGivesWayToOtherObjectsAndTheSceneStart) {
    struct Step {
        int32_t dx, rows;  // from the press: pixels at 10 pixels a frame, and rows
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Place expected;
    };
    // The moved object: layer 1, frames 20..29 (x 200..300). Obstacles: layer 1 at 50..59, layer 2 at 22..40.
    const Case cases[] = {
        {"right by 12 frames", {{60, 0}, {120, 0}}, {1, 32, 41}},
        {"right into the obstacle stops touching it", {{300, 0}}, {1, 40, 49}},
        {"on to the right in small steps stays there", {{300, 0}, {310, 0}, {320, 0}, {330, 0}}, {1, 40, 49}},
        {"left stops at frame 0", {{-200, 0}, {-400, 0}}, {1, 0, 9}},
        {"down onto an occupied layer stays", {{0, 1}}, {1, 20, 29}},
        {"down two layers, where layer 3 is free", {{0, 2}}, {3, 20, 29}},
        {"up one layer", {{0, -1}}, {0, 20, 29}},
        {"down and right where the lower layer is occupied keeps the layer", {{200, 1}}, {1, 40, 49}},
        {"down and right past the lower obstacle", {{300, 1}}, {2, 50, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same three objects; what the case before moved would otherwise
        // be in the way.
        resetScene();
        auto moved = add(1, 20, 29);
        add(1, 50, 59);
        add(2, 22, 40);
        // With snapping on, the edges of the other objects would pull the moved one and change the
        // expected frames.
        editService().settings().layerObjectMoveSnap = 0;
        show(100000);
        const int32_t y0 = rowY(1);
        // Frame 25, the middle of the object, so that the press takes its body and not an edge.
        press(ax(250), ay(y0));
        // Each step is a move of its own, because the result may depend on the way there. A jump
        // of 300 pixels asks for 50..59 and is held at 40..49, touching the obstacle; the small
        // steps after it must not push through.
        for (const Step& step : c.steps) move(ax(250 + step.dx), ay(y0 + step.rows * rowHeight()));
        // Releases where the last step ended, so the release adds no distance.
        release(ax(250 + c.steps.back().dx), ay(y0 + c.steps.back().rows * rowHeight()));
        EXPECT_EQ(placeOf(*moved), c.expected);
    }
}

// The first part compares distances in pixels, so the result of a diagonal drag depends on the row
// height. The second part sends arrow keys while the button is down and the pointer stays still.
TEST_F(TimelineGestures, ShiftLocksTheMoveToTheLongerWayAndArrowKeysStepIt) {
    struct Case {
        const char* what;
        int32_t dx, rows;
        Place expected;
    };
    // 10 pixels a frame; a row counts its height in pixels (more than 20, less than 50).
    const Case cases[] = {
        {"50 pixels across beat one row down", 50, 1, {1, 25, 34}},
        {"one row down beats 20 pixels across", 20, 1, {2, 20, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetScene();
        auto moved = add(1, 20, 29);
        editService().settings().layerObjectMoveSnap = 0;
        show(100000);
        // The two cases hold only if a row is higher than 20 pixels and lower than 50: 50 across
        // must beat a row, and a row must beat 20 across.
        ASSERT_GT(rowHeight(), 20);
        ASSERT_LT(rowHeight(), 50);
        // Held until the end of this round, so press, move and release all see Shift.
        Held shift(W::kVkShift);
        press(ax(250), ay(rowY(1)));
        move(ax(250 + c.dx), ay(rowY(1) + c.rows * rowHeight()));
        release(ax(250 + c.dx), ay(rowY(1) + c.rows * rowHeight()));
        EXPECT_EQ(placeOf(*moved), c.expected);
    }

    // During a drag, Right and Left move the selection a frame each.
    resetScene();
    auto moved = add(1, 20, 29);
    show(100000);
    press(ax(250), ay(rowY(1)));
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    // Three steps right and one left are two frames in all: 20..29 becomes 22..31.
    for (const uint32_t key : {W::kVkRight, W::kVkRight, W::kVkRight, W::kVkLeft})
        router->dispatch(router->window, W::kWmKeyDown, key, 0);
    release(ax(250), ay(rowY(1)));
    EXPECT_EQ(placeOf(*moved), (Place{1, 22, 31}));
    ASSERT_TRUE(undo->get()->undo());
    EXPECT_EQ(placeOf(*moved), (Place{1, 20, 29})) << "the keys' steps are one undo step with the drag";
}

// A selection moves by one common distance, so the object with the least room limits it. The lower
// one, 10..14, can go 15 frames before it touches 30; the upper one is free but also stops after
// 15.
TEST_F(TimelineGestures, AGroupOnTwoLayersStopsWhereTheLowerLayerMeetsItsObstacle) {
    auto upper = add(0, 10, 19);
    auto lower = add(1, 10, 14);
    add(1, 30, 39);
    editService().settings().layerObjectMoveSnap = 0;
    show(100000);
    {
        // Ctrl has to stay down for the band and the move, since letting go of it clears the
        // selection; the block ends after the release.
        Held ctrl(W::kVkControl);
        // A band from the left of both objects over both rows selects them.
        dragArea(20, rowY(0), 170, rowY(1));
        ASSERT_EQ(scene().selection.objects.size(), 2u);
        // Twenty frames right meets the obstacle; the steps after it stay.
        press(ax(150), ay(rowY(0)));
        // Going from x 150 to 350 asks for 20 frames at once. The smaller steps after it check
        // that the group stays where it was held.
        for (const int32_t x : {350, 360, 370, 380}) move(ax(x), ay(rowY(0)));
        release(ax(380), ay(rowY(0)));
    }
    EXPECT_EQ(placeOf(*lower), (Place{1, 25, 29})) << "end + 1 meets the obstacle's start";
    EXPECT_EQ(placeOf(*upper), (Place{0, 25, 34}));
    EXPECT_TRUE(scene().selection.objects.empty()) << "releasing Ctrl clears the band's selection";
    // The whole move is one undo step.
    ASSERT_TRUE(undo->get()->undo());
    EXPECT_EQ(placeOf(*lower), (Place{1, 10, 14}));
    EXPECT_EQ(placeOf(*upper), (Place{0, 10, 19}));
    // The move was the sole record, so selecting with the band leaves none.
    EXPECT_FALSE(undo->get()->canUndo());
}

// At 2 pixels a frame a drag of 92 pixels is 46 frames, which puts the start at 66; the target 70
// is 4 frames away and wins. With 110 pixels the start is 75, 5 frames away, and stays: the
// distance has to be below 5.
TEST_F(TimelineGestures, SnapTakesTheNearestTargetWithinEightPixels) {
    struct Case {
        const char* what;
        int32_t dx;  // pixels at 2 pixels a frame: the snap range is 80000 / 20000 + 1 = 5 frames
        bool snap;
        int32_t cursor;
        int32_t start;
        // False by default, so the cases that do not concern the grid can leave it out.
        bool grid = false;
    };
    // The moved object: layer 1, frames 20..29; the other: layer 0, frames 60..69 (end + 1 = 70).
    // The grid: 120 beats a minute at 30 frames a second, a beat every 15 frames (30 pixels).
    const Case cases[] = {
        {"start 4 frames before the other's end snaps onto it", 92, true, 0, 70},
        {"start 4 frames past it snaps back", 108, true, 0, 70},
        {"end + 1 near the other's start snaps", 56, true, 0, 50},
        {"5 frames away is out of range", 110, true, 0, 75},
        {"snapping off", 92, false, 0, 66},
        {"the cursor is a target", 24, true, 35, 35},
        {"a beat of the grid is a target", 46, true, 0, 45, true},
        {"without the grid the beat is not", 46, true, 0, 43, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetScene();
        auto moved = add(1, 20, 29);
        add(0, 60, 69);
        add(3, 0, 200);  // keeps the scene long
        editService().settings().layerObjectMoveSnap = c.snap ? 1 : 0;
        panel->tempoGrid = c.grid ? 1 : 0;
        // With these values and no offset the beats fall on multiples of 15. A drag of 46 pixels
        // puts the start at 43, from where 45 is in range.
        panel->tempoBeatPerMinute = 120;
        panel->tempoBeatTime = 4;
        panel->tempoOffsetTime = 0;
        // In most cases the cursor is at 0, out of reach of the dragged object. In its own case
        // the start comes to 32 and is drawn to 35.
        scene().cursorFrame = c.cursor;
        show(20000);
        dragArea(50, rowY(1), 50 + c.dx, rowY(1));
        EXPECT_EQ(moved->start, c.start);
        // End minus start is 9 for ten frames; snapping by the end must move the object, not
        // stretch it.
        EXPECT_EQ(moved->end - moved->start, 9);
    }
}

TEST_F(TimelineGestures, ADragStartsOnlyPastTheThresholdOrAfterTheDoubleClickTime) {
    auto object = add(0, 20, 29);
    editService().settings().layerObjectMoveSnap = 0;
    show(100000);
    struct Case {
        const char* what;
        int32_t dx;
        uint64_t ms;  // between the press and the move
        bool drag;
        int32_t start;
    };
    // The drag limits are set here, so that the cases do not depend on the values the service
    // starts with.
    Setting::SettingService::System& system = Setting::SettingService::get()->system;
    system.dragWidth = system.dragHeight = 6;
    // Once this time has passed since the press, a small move is enough: 4 pixels after 600 ms
    // start a drag, while 5 pixels after 10 ms do not.
    system.doubleClickTime = 500;
    const Case cases[] = {
        {"5 pixels at once: still a click", 5, 10, false, 20},
        {"6 pixels: a drag", 6, 10, true, 20},  // 6 pixels at 10 a frame is no whole frame yet
        {"20 pixels: two frames", 20, 10, true, 22},
        {"4 pixels after the double-click time", 4, 600, true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the object back by hand, since a drag of 20 pixels has moved it two frames.
        object->start = 20;
        object->end = 29;
        press(ax(250), ay(rowY(0)));
        move(ax(250 + c.dx), ay(rowY(0)), c.ms);
        // Read while the button is still down, as the flag belongs to the gesture in progress. The
        // start alone would not tell: a drag of 6 pixels moves no whole frame.
        const bool started = Window::WindowMouseService::get()->dragStarted;
        release(ax(250 + c.dx), ay(rowY(0)));
        EXPECT_EQ(started, c.drag);
        EXPECT_EQ(object->start, c.start);
    }
}

// Midpoints are stored relative to the start, so trimming the start has to rewrite them. With the
// start going from 20 to 23, the midpoint 10 must become 7 to stay on frame 30.
TEST_F(TimelineGestures, TrimmingKeepsTheSectionsAndIsOneUndoStep) {
    auto object = add(0, 20, 39);
    object->midpoints = {10};  // absolute 30
    add(0, 50, 59);
    editService().settings().layerObjectMoveSnap = 0;
    show(100000);
    struct Case {
        const char* what;
        // Each press lies one or two pixels inside the object from its edge, or right of the
        // midpoint, close enough to take hold of it.
        int32_t x0, dx;
        int32_t start, end, midpoint;  // midpoint as an absolute frame
    };
    // Edges: start at x 200, end + 1 at x 400, midpoint at x 300.
    const Case cases[] = {
        {"end out by 5", 398, 50, 20, 44, 30},
        {"end into the next object stops before it", 398, 500, 20, 49, 30},
        {"end cannot pass the midpoint", 398, -300, 20, 31, 30},
        {"start in by 3 keeps the midpoint's frame", 202, 30, 23, 39, 30},
        {"start cannot pass the midpoint", 202, 300, 29, 39, 30},
        {"start back to the scene start", 202, -600, 0, 39, 30},
        {"midpoint moved by 4", 301, 40, 20, 39, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Places are written directly, so the scene has to be updated and the panel refreshed
        // before the next press looks for edges.
        object->start = 20;
        object->end = 39;
        object->midpoints = {10};
        scene().update();
        panel->refresh(-1);
        // For the end, 300 pixels left asks for frame 9 and is held at 31, one past the midpoint.
        // For the start, 300 pixels right asks for 50 and is held at 29, one before it.
        dragArea(c.x0, rowY(0), c.x0 + c.dx, rowY(0));
        EXPECT_EQ(object->start, c.start);
        EXPECT_EQ(object->end, c.end);
        ASSERT_EQ(object->midpoints.size(), 1u);
        // Adds the start to get the absolute frame that the table gives.
        EXPECT_EQ(object->start + object->midpoints[0], c.midpoint);
        ASSERT_TRUE(undo->get()->undo());
        EXPECT_EQ(placeOf(*object), (Place{0, 20, 39}));
        EXPECT_EQ(object->midpoints[0], 10);
    }
}

// The same press means two things: released in place it toggles hiding, and dragged on it moves
// the layer.
TEST_F(TimelineGestures, TheHeaderHidesALayerAndMovesItAsOneStep) {
    auto object = add(2, 10, 19);
    show(100000);
    Component::EditLayerHeaderControl& header = *panel->headerColumn;
    const int32_t hx = header.fullRect.x + 10;
    // The middle of the third row, which is layer 2 because show() starts at the top.
    const int32_t hy = header.fullRect.y + 2 * rowHeight() + rowHeight() / 2;
    press(hx, hy);
    release(hx, hy);
    EXPECT_TRUE(scene().getLayer(2).layer->hide);
    ASSERT_TRUE(undo->get()->undo());
    EXPECT_FALSE(scene().getLayer(2).layer->hide);

    // Dragged three rows down: the layer and its object move, one undo step brings them back.
    press(hx, hy);
    // Moves by one row first and then to the goal, so the drag is under way before it reaches
    // layer 5.
    move(hx, hy + rowHeight());
    move(hx, hy + 3 * rowHeight());
    release(hx, hy + 3 * rowHeight());
    EXPECT_EQ(object->layer, 5);
    EXPECT_FALSE(scene().getLayer(5).layer->hide) << "a click that became a drag does not hide";
    ASSERT_TRUE(undo->get()->undo());
    EXPECT_EQ(object->layer, 2);
}

// At 10 pixels a frame, x 55, 125 and 305 are frames 5, 12 and 30. The drag leaves the cursor on
// 12, and the press with Shift then spans the range from that cursor to the new frame.
TEST_F(TimelineGestures, TheRulerSeeksAndShiftSelectsARange) {
    add(0, 0, 299);
    show(100000);
    Component::TimeGaugeControl& ruler = *panel->ruler;
    const int32_t y = ruler.fullRect.y + ruler.fullRect.h / 2;
    press(ax(55), y);
    move(ax(125), y);
    release(ax(125), y);
    EXPECT_EQ(scene().cursorFrame, 12);
    {
        // Shift is let go before the checks, so the range has to outlast the key.
        Held shift(W::kVkShift);
        press(ax(305), y);
        release(ax(305), y);
    }
    EXPECT_EQ(scene().cursorFrame, 30);
    EXPECT_EQ(scene().selectedStart, 12);
    EXPECT_EQ(scene().selectedEnd, 30);
}

TEST_F(TimelineGestures, TheWheelScrollsAndZoomsWithinTheTable) {
    // Long enough that neither scrolling nor the zoom steps run into the end of the scene.
    add(0, 0, 99999);
    show(100000);
    const int32_t x = ax(100), y = ay(rowY(0));
    // One notch towards the user. The frames scrolled depend on the zoom, as the step is a number
    // of pixels.
    wheel(x, y, -120);
    EXPECT_EQ(panel->view.displayFrame, 10) << "100 pixels at 10 pixels a frame";
    {
        Held ctrl(W::kVkControl);
        wheel(x, y, 120);
        EXPECT_EQ(panel->view.zoom, 100000) << "the largest step stays";
        wheel(x, y, -120);
        EXPECT_EQ(panel->view.zoom, 75000);
        // After scrolling, the view starts at frame 10, so x 100 shows 10 + 100 / 10 = frame 20.
        // Zooming has to shift the left frame to keep it there.
        EXPECT_EQ(panel->view.frameAt(100), 20) << "the frame under the pointer stays there";
    }
    // Shows the scene afresh at the smallest zoom; the gauge test below also starts from it.
    show(20);
    {
        Held ctrl(W::kVkControl);
        wheel(x, y, -120);
        EXPECT_EQ(panel->view.zoom, 20) << "the smallest step stays";
    }
    // The zoom gauge takes the wheel itself: up a step in, down a step out.
    const Control::ZoomGaugeControl& gauge = *panel->zoomGauge;
    const int32_t gx = gauge.fullRect.x + gauge.fullRect.w / 2, gy = gauge.fullRect.y + gauge.fullRect.h / 2;
    // Brings the pointer over the gauge before the wheel turns.
    move(gx, gy);
    wheel(gx, gy, 120);
    // The expected value comes from the zoom table itself, one step up from 20, so this line holds
    // if the table's steps change.
    EXPECT_EQ(panel->view.zoom, Edit::FrameZoom(20).getStepZoom(1).value);
    wheel(gx, gy, -120);
    EXPECT_EQ(panel->view.zoom, 20);
}

// Layer 80 is far below the window, so it can be pressed only if the scroll range grew with the
// scene.
TEST_F(TimelineGestures, EveryLayerOfTheSceneIsReachedByScrolling) {
    auto deep = add(80, 10, 19);
    show(100000);
    const int32_t rows = panel->view.visibleRows;
    ASSERT_GT(rows, 2);
    // If all rows up to 80 fitted the window, scrolling would prove nothing.
    ASSERT_LT(rows, 80);
    EXPECT_GE(panel->view.layerRange, 80 + 1);
    // The wheel over the headers scrolls a layer a notch.
    Component::EditLayerHeaderControl& header = *panel->headerColumn;
    // More notches than there are layers to scroll, so this also checks that the view stops at its
    // last position.
    for (int32_t i = 0; i < 200; ++i) wheel(header.fullRect.x + 5, header.fullRect.y + 5, -120);
    EXPECT_EQ(panel->view.displayLayer, panel->view.layerRange - rows);
    // The row on which layer 80 is now shown. The two checks after it make sure that the press
    // falls inside the area.
    const int32_t row = 80 - panel->view.displayLayer;
    ASSERT_GE(row, 0);
    ASSERT_LT(row, rows);
    press(ax(150), ay(rowY(row)));
    ASSERT_EQ(scene().selection.objects.size(), 1u);
    EXPECT_EQ(scene().selection.objects.front(), deep);
    release(ax(150), ay(rowY(row)));
}

}  // namespace

// The context menus of the header column, the ruler and the scene button,
// answered by the menu hook: the labelled item is chosen, and what the menu
// showed of it is kept.
class TimelineMenus : public TimelineGestures {
protected:
    // The hook is set for the whole program and may refer to a test's locals, so it is cleared
    // here too, in case a test ended early with one set.
    void TearDown() override {
        W::setMenuAnswerHook({});
        TimelineGestures::TearDown();
    }
    // The state of the chosen item as it was before its command ran. The labels are those of the
    // top menu; submenus are not entered.
    struct Shown {
        bool found = false, enabled = false, checked = false;
        std::vector<std::string> labels;
    };
    // Opens the context menu at a client point and chooses the item (none for an empty label).
    Shown choose(int32_t x, int32_t y, const std::string& label) {
        Shown shown;
        // Runs in place of the user while the dispatch below is under way, so `shown` is filled by
        // the time the dispatch returns.
        W::setMenuAnswerHook([&](W::MenuHandle menu, const W::Point&) -> uint32_t {
            uint32_t chosen = 0;
            for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
                std::string text;
                W::getMenuStringAt(menu, i, text);
                shown.labels.push_back(text);
                const int32_t id = W::getMenuItemId(menu, i);
                // An answer of 0 chooses nothing, so entries with no id above 0 are passed over;
                // their text is still in the labels.
                if (text != label || id <= 0) continue;
                shown.found = true;
                shown.enabled = W::isMenuItemEnabled(menu, uint32_t(id));
                shown.checked = W::isMenuItemChecked(menu, uint32_t(id));
                // A disabled item is found but not chosen, so a test can ask for it and see that
                // it is grayed.
                if (shown.enabled) chosen = uint32_t(id);
            }
            return chosen;
        });
        // The context menu message takes screen coordinates, while the move before it takes client
        // ones.
        W::Point p{x, y};
        W::clientToScreen(service->window, p);
        move(x, y);
        Window::WindowMouseService* router = Window::WindowMouseService::get();
        router->dispatch(router->window, W::kWmContextMenu, 0, W::makeLParam(p.x, p.y));
        // The hook refers to locals of this call and must not outlive it.
        W::setMenuAnswerHook({});
        return shown;
    }
    // The client point of a layer's header (the view at the top).
    int32_t headerX() const { return panel->headerColumn->fullRect.x + 10; }
    int32_t headerY(int32_t layer) const {
        return panel->headerColumn->fullRect.y + layer * rowHeight() + rowHeight() / 2;
    }
    std::vector<int32_t> hiddenLayers() {
        std::vector<int32_t> hidden;
        for (int32_t i = 0; i < scene().layerCount(); ++i)
            if (scene().getLayer(i).layer->hide) hidden.push_back(i);
        return hidden;
    }
};

// The command depends on the other layers: with none hidden it hides all but the clicked one, and
// with some hidden it shows every layer.
TEST_F(TimelineMenus, SoloHidesTheOthersAndThenShowsAll) {
    add(5, 0, 9);
    show(100000);
    const Shown first = choose(headerX(), headerY(3), "他のレイヤーを表示/非表示");
    ASSERT_TRUE(first.found);
    const std::vector<int32_t> hidden = hiddenLayers();
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), 3), 0);
    // Together with the line above: one layer is visible, and it is layer 3.
    EXPECT_EQ(int32_t(hidden.size()), scene().layerCount() - 1);
    choose(headerX(), headerY(3), "他のレイヤーを表示/非表示");
    EXPECT_TRUE(hiddenLayers().empty()) << "with some hidden, solo shows every layer";
    // The lock item is checked once the layer is locked.
    choose(headerX(), headerY(2), "レイヤーをロック");
    // An empty label opens the menu and chooses nothing, so the lock must still be on afterwards.
    EXPECT_TRUE(choose(headerX(), headerY(2), "").labels.size() > 6);
    EXPECT_TRUE(scene().getLayer(2).layer->lock);
    // The check mark is read before the choice takes effect, so this one call sees the item
    // checked and then unlocks the layer.
    EXPECT_TRUE(choose(headerX(), headerY(2), "レイヤーをロック").checked);
    EXPECT_FALSE(scene().getLayer(2).layer->lock);
}

TEST_F(TimelineMenus, InsertingAndDeletingLayersShiftsTheLayersBelow) {
    std::vector<std::shared_ptr<Edit::Object>> objects;
    // The start frame is ten times the layer, so an object can be told by its start after the
    // layers have shifted.
    for (int32_t layer = 0; layer <= 7; ++layer) objects.push_back(add(layer, 10 * layer, 10 * layer + 5));
    show(100000);
    choose(headerX(), headerY(2), "レイヤーを挿入");
    // Inserting at layer 2 leaves 0 and 1 alone and moves 2..7 to 3..8, which leaves the new layer
    // 2 empty.
    for (int32_t layer = 0; layer <= 7; ++layer)
        EXPECT_EQ(objects[size_t(layer)]->layer, layer < 2 ? layer : layer + 1);
    EXPECT_TRUE(scene().getLayer(2).objects.empty());
    ASSERT_TRUE(undo->get()->undo());
    for (int32_t layer = 0; layer <= 7; ++layer) EXPECT_EQ(objects[size_t(layer)]->layer, layer);

    choose(headerX(), headerY(3), "レイヤーを削除");
    // The object of the deleted layer leaves the scene, and those below move up by one: 4 becomes
    // 3 and 7 becomes 6.
    EXPECT_EQ(objects[3]->layer, -1);
    EXPECT_EQ(objects[4]->layer, 3);
    EXPECT_EQ(objects[7]->layer, 6);
    ASSERT_TRUE(undo->get()->undo());
    ASSERT_EQ(scene().getLayer(3).objects.size(), 1u);
    EXPECT_EQ(scene().getLayer(3).objects.front()->start, 30) << "undo brings the layer and its object back";
    // Start 70 on layer 7 shows that the layers below went back down as well.
    EXPECT_EQ(scene().getLayer(7).objects.front()->start, 70);
}

// Every edit of the header column, by its menu or by dragging, its undo and
// its redo tell the layer headers and the objects' listeners (the object
// area, the lists, the preview) that they changed.
TEST_F(TimelineMenus, EveryHeaderEditItsUndoAndRedoTellTheHeadersAndTheObjects) {
    for (int32_t layer = 0; layer <= 5; ++layer) add(layer, 10 * layer, 10 * layer + 5);
    show(100000);
    struct Told {
        int layers = 0, objects = 0;
    };
    // Shared with the listener, which holds a copy of the pointer, so both count in the same
    // place.
    const auto told = std::make_shared<Told>();
    const TestSupport::EditListener listener([told](Edit::Refresh kinds, const Edit::UpdateSection&) {
        // One notice may carry several kinds, so both counters are checked and not just the first
        // that fits.
        if (any(kinds, Edit::Refresh::LayerHeaders)) ++told->layers;
        if (any(kinds, Edit::Refresh::Object)) ++told->objects;
    });
    const int32_t hx = headerX();
    // The cases run on one scene and each ends with its redo, so each starts from what the ones
    // before have left.
    const struct Case {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"hide", [&] { ASSERT_TRUE(choose(hx, headerY(1), "レイヤーの表示").found); }},
        {"lock", [&] { ASSERT_TRUE(choose(hx, headerY(2), "レイヤーをロック").found); }},
        {"solo", [&] { ASSERT_TRUE(choose(hx, headerY(3), "他のレイヤーを表示/非表示").found); }},
        {"insert", [&] { ASSERT_TRUE(choose(hx, headerY(2), "レイヤーを挿入").found); }},
        {"delete", [&] { ASSERT_TRUE(choose(hx, headerY(3), "レイヤーを削除").found); }},
        {"drag",
         [&] {
             // Takes layer 1 by its header and drops it on row 4, with a stop between so that the
             // drag starts.
             press(hx, headerY(1));
             move(hx, headerY(2));
             move(hx, headerY(4));
             release(hx, headerY(4));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, since the records of the earlier cases remain.
        const size_t records = undo->get()->history()->records.size();
        // Clears the counters before running, so the notices of the edit cannot stand in for those
        // of its undo or redo.
        const auto step = [&](const char* what, const std::function<void()>& run) {
            *told = Told{};
            run();
            EXPECT_GT(told->layers, 0) << what << ": the layer headers were not told";
            EXPECT_GT(told->objects, 0) << what << ": the objects' listeners were not told";
        };
        step("the edit", c.edit);
        ASSERT_EQ(undo->get()->history()->records.size(), records + 1) << "one edit, one undo step";
        step("its undo", [&] { ASSERT_TRUE(undo->get()->undo()); });
        step("its redo", [&] { ASSERT_TRUE(undo->get()->redo()); });
    }
}

// The rename dialog of the program, answered through its fields: an emptied
// name is taken, and the layer shows its default name again.
TEST_F(TimelineMenus, ALayerIsRenamedAndBackToNoName) {
    add(1, 0, 9);
    show(100000);
    // Replaces the fixture's headless dialogs, so that the real rename dialog opens and can be
    // filled in.
    TestSupport::EditHost::setDialogs(std::make_shared<Dialog::EditServiceDialogs>());
    ScriptedDialogs boxes;
    // The answer is queued before the menu command, because the dialog is opened and answered
    // while that command runs. The answer holds its own copy of the text.
    const auto typed = [&](const std::string& text) {
        boxes.answers.push_back([text](W::DialogWindow& d) {
            d.setText(ScriptedDialogs::field(d, "名前"), text);
            d.press(W::kDialogIdOk);
        });
        choose(headerX(), headerY(1), "レイヤー名を変更");
    };
    typed("BG");
    EXPECT_EQ(scene().getLayer(1).layer->name, L"BG");
    typed("");
    EXPECT_EQ(scene().getLayer(1).layer->name, L"");
    ASSERT_EQ(boxes.shown.size(), 2u);
    // The second dialog opens with the name the first one gave, so the current name is offered for
    // editing.
    EXPECT_EQ(boxes.shown[1].fields, (std::vector<std::pair<std::string, std::string>>{{"名前", "BG"}}));
    // Takes back just the emptied name, so each rename is a step of its own.
    ASSERT_TRUE(undo->get()->undo());
    EXPECT_EQ(scene().getLayer(1).layer->name, L"BG");
}

TEST_F(TimelineMenus, ObjectsOnALockedLayerStayWhereTheyAre) {
    auto object = add(1, 20, 29);
    editService().settings().layerObjectMoveSnap = 0;
    show(100000);
    choose(headerX(), headerY(1), "レイヤーをロック");
    ASSERT_TRUE(scene().getLayer(1).layer->lock);
    // From the middle of the object 20 frames right, over free frames, so the lock alone can hold
    // it.
    dragArea(250, rowY(1), 450, rowY(1));
    EXPECT_EQ(placeOf(*object), (Place{1, 20, 29}));
    dragArea(298, rowY(1), 350, rowY(1));  // at the end edge: still the body
    EXPECT_EQ(placeOf(*object), (Place{1, 20, 29}));
}

TEST_F(TimelineMenus, TheRulerClearsTheRangeOnlyWhenThereIsOne) {
    add(0, 0, 99);
    show(100000);
    const int32_t x = panel->ruler->fullRect.x + 50, y = panel->ruler->fullRect.y + 5;
    // Without a range the item is in the menu but grayed, so choose() finds it and picks nothing.
    const Shown none = choose(x, y, "フレーム範囲選択を解除");
    ASSERT_TRUE(none.found);
    EXPECT_FALSE(none.enabled);
    panel->setSelectFrameRange(10, 20);
    const Shown some = choose(x, y, "フレーム範囲選択を解除");
    EXPECT_TRUE(some.enabled);
    // -1 in both fields stands for no range.
    EXPECT_EQ(scene().selectedStart, -1);
    EXPECT_EQ(scene().selectedEnd, -1);
}

TEST_F(TimelineMenus, TheOptionsToggleTheirSettings) {
    show(100000);
    const int32_t x = ax(300), y = ay(rowY(0));
    editService().settings().layerObjectMoveSnap = 1;
    // The options sit in a submenu: the hook sees the top menu first, so the toggle is chosen by its id there.
    W::setMenuAnswerHook([](W::MenuHandle menu, const W::Point&) -> uint32_t {
        for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i)
            if (W::MenuHandle sub = W::getSubMenu(menu, i))
                for (int32_t j = 0; j < W::getMenuItemCount(sub); ++j) {
                    std::string text;
                    W::getMenuStringAt(sub, j, text);
                    if (text == "オブジェクトのスナップ(レイヤー)") return uint32_t(W::getMenuItemId(sub, j));
                }
        // Nothing is chosen if the label is not found in a submenu, and the check of the setting
        // then fails.
        return 0;
    });
    W::Point p{x, y};
    W::clientToScreen(service->window, p);
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    router->dispatch(router->window, W::kWmContextMenu, 0, W::makeLParam(p.x, p.y));
    EXPECT_EQ(editService().settings().layerObjectMoveSnap, 0);
    // This item is in the top menu, so choose() finds it. Its state is read before the toggle:
    // unchecked in the menu, and on afterwards.
    const Shown grid = choose(x, y, "グリッド(BPM)の表示");
    EXPECT_FALSE(grid.checked);
    EXPECT_EQ(panel->tempoGrid, 1);

    // The BPM settings entry asks in its dialog and keeps what OK gives.
    ScriptedDialogs dialogs;
    // Queued before the menu opens, since the dialog is answered while the command runs.
    dialogs.answers.push_back([](W::DialogWindow& d) {
        d.setText(ScriptedDialogs::field(d, "テンポ"), "90");
        d.setText(ScriptedDialogs::field(d, "拍子"), "3");
        d.press(6);
    });
    W::setMenuAnswerHook([](W::MenuHandle menu, const W::Point&) -> uint32_t {
        for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i)
            if (W::MenuHandle sub = W::getSubMenu(menu, i))
                for (int32_t j = 0; j < W::getMenuItemCount(sub); ++j) {
                    std::string text;
                    W::getMenuStringAt(sub, j, text);
                    if (text == "グリッド(BPM)の設定") return uint32_t(W::getMenuItemId(sub, j));
                }
        return 0;
    });
    // Uses the same point and router as the first menu, now with the hook that picks the settings
    // entry.
    router->dispatch(router->window, W::kWmContextMenu, 0, W::makeLParam(p.x, p.y));
    W::setMenuAnswerHook({});
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "グリッド(BPM)の設定");
    EXPECT_EQ(panel->tempoBeatPerMinute, 90.0f);
    EXPECT_EQ(panel->tempoBeatTime, 3);
}

// The object area's menu: a right-click on an object selects it first and
// offers the selection's commands; on empty space with Ctrl held the
// selection submenu adds every object of the unlocked layers.
TEST_F(TimelineMenus, TheObjectMenuActsOnTheClickedObjectOrTheSelectionSubmenu) {
    auto a = add(0, 0, 9);
    auto b = add(1, 20, 29);
    auto c = add(2, 40, 49);
    show(100000);
    // Frame 5 on layer 0, inside the first object. Nothing is chosen; the labels and the selection
    // are what matters.
    const Shown onObject = choose(ax(50), ay(rowY(0)), "");
    auto listed = [&](const char* label) {
        return std::find(onObject.labels.begin(), onObject.labels.end(), label) != onObject.labels.end();
    };
    EXPECT_TRUE(listed("切り取り"));
    EXPECT_TRUE(listed("エイリアスを作成"));
    EXPECT_FALSE(listed("オブジェクトを追加"));
    EXPECT_TRUE(a->selected) << "the clicked object is selected before the menu shows";
    // Drops what the right-click selected, so the next part starts from an empty selection.
    scene().selection.clear();
    scene().getLayer(2).layer->lock = true;

    // The submenu's items are chosen by their id, found below the top menu.
    auto pickInSubmenu = [&](const std::string& label, bool& enabled) {
        W::setMenuAnswerHook([&](W::MenuHandle menu, const W::Point&) -> uint32_t {
            for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i)
                if (W::MenuHandle sub = W::getSubMenu(menu, i))
                    for (int32_t j = 0; j < W::getMenuItemCount(sub); ++j) {
                        std::string text;
                        W::getMenuStringAt(sub, j, text);
                        const int32_t id = W::getMenuItemId(sub, j);
                        if (text != label) continue;
                        // Written only when the label is found. The first call starts with true
                        // and expects false, so a missing item fails the test instead of passing
                        // as grayed.
                        enabled = W::isMenuItemEnabled(sub, uint32_t(id));
                        return enabled ? uint32_t(id) : 0;
                    }
            return 0;
        });
        // Frame 70 on row 4, clear of the three objects, so the menu for empty space opens.
        W::Point p{ax(700), ay(rowY(4))};
        W::clientToScreen(service->window, p);
        move(ax(700), ay(rowY(4)));
        Window::WindowMouseService* router = Window::WindowMouseService::get();
        router->dispatch(router->window, W::kWmContextMenu, 0, W::makeLParam(p.x, p.y));
        W::setMenuAnswerHook({});
    };
    bool enabled = true;
    pickInSubmenu("全てのオブジェクトを選択", enabled);
    EXPECT_FALSE(enabled) << "without Ctrl the selection commands are grayed";
    EXPECT_TRUE(scene().selection.objects.empty());
    // Checked while Ctrl is still held: the area holds the key, and its release is the area's to handle.
    Held ctrl(W::kVkControl);
    pickInSubmenu("全てのオブジェクトを選択", enabled);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(a->selected);
    EXPECT_TRUE(b->selected);
    EXPECT_FALSE(c->selected) << "a locked layer's object is not added";
    EXPECT_EQ(Window::WindowMouseService::get()->keyHoldTarget, panel->objectArea.get());
}

// On empty rows the menu inserts empty frames at the pointer's frame: what
// starts there or later moves right by the count asked for.
TEST_F(TimelineMenus, TheEmptyRowsMenuInsertsEmptyFramesAtThePointer) {
    // Ends before the pointer's frame 30 and must stay, while the other starts after it and must
    // move by the five frames answered.
    auto before = add(0, 0, 9);
    auto after = add(1, 50, 59);
    show(100000);
    dialogs->frameAnswers.push_back(5);
    // Five pixels into frame 30, its middle at this zoom, so rounding cannot pick a neighbour.
    const Shown shown = choose(ax(panel->view.pixelOf(30) + 5), ay(rowY(3)), "空のフレームを挿入");
    ASSERT_TRUE(shown.found);
    EXPECT_TRUE(shown.enabled);
    EXPECT_EQ(placeOf(*before), (Place{0, 0, 9}));
    EXPECT_EQ(placeOf(*after), (Place{1, 55, 64}));
    EXPECT_TRUE(dialogs->frameAnswers.empty()) << "the count was asked for";
}

TEST_F(TimelineMenus, TheSceneButtonListsTheScenesWithTheCurrentChecked) {
    show(100000);
    Window::WindowControl& button = *panel->sceneButton;
    Shown shown;
    // Has its own hook because this menu opens on a left click, while choose() sends a context
    // menu message. It returns 0, so the scene stays the same.
    W::setMenuAnswerHook([&](W::MenuHandle menu, const W::Point&) -> uint32_t {
        for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
            std::string text;
            W::getMenuStringAt(menu, i, text);
            shown.labels.push_back(text);
            shown.checked = W::isMenuItemChecked(menu, uint32_t(W::getMenuItemId(menu, i)));
        }
        return 0;
    });
    const int32_t x = button.fullRect.x + button.fullRect.w / 2, y = button.fullRect.y + button.fullRect.h / 2;
    press(x, y);
    release(x, y);
    // With a single entry, the state kept by the loop is that entry's.
    ASSERT_EQ(shown.labels.size(), 1u);
    EXPECT_EQ(shown.labels[0], "Root");
    EXPECT_TRUE(shown.checked);
}

namespace {

// The first time is the edge's place in the scene, the second its distance from the object's
// start. The end's edge is at end + 1, frame 40: 40 / 30 = 1.33 s, and 30 / 30 = 1.00 s from the
// start.
TEST_F(TimelineGestures, DraggingAnEdgeShowsItsTimeFromTheSceneAndTheObjectStart) {
    add(0, 10, 39);  // 30 frames a second
    editService().settings().layerObjectMoveSnap = 0;
    show(100000);
    panel->showMoveObjectTime = 1;
    press(ax(398), ay(rowY(0)));  // the end edge: end + 1 is frame 40
    EXPECT_TRUE(Window::ToolTips::shown);
    EXPECT_EQ(Window::ToolTips::text, L"00:00:01.33 ( 00:01.00 )");
    move(ax(423), ay(rowY(0)));
    move(ax(448), ay(rowY(0)));
    // Five frames on, the edge is at 45: 1.50 s in the scene and 35 / 30 = 1.1667 s from the
    // start, shown cut to 1.16 and not rounded.
    EXPECT_EQ(Window::ToolTips::text, L"00:00:01.50 ( 00:01.16 )");
    release(ax(448), ay(rowY(0)));
    EXPECT_FALSE(Window::ToolTips::shown);
}

}  // namespace

namespace {

// An object's place and midpoints, what an object drag changes.
struct Shape {
    // Compared as one value, so a drag that changes the place or just a midpoint is noticed.
    Place place;
    std::vector<int32_t> midpoints;
    bool operator==(const Shape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shape& s) {
    out << s.place << " midpoints";
    for (const int32_t m : s.midpoints) out << " " << m;
    return out;
}

// Each way of dragging an object is broken off halfway. An earlier edit is made first, so that the
// final undo shows which record is on top: it must take back that edit and not a remnant of the
// drag.
TEST_F(TimelineGestures, EscapePutsAnObjectDragBackAndLeavesTheHistoryAsBeforeThePress) {
    struct Case {
        const char* what;
        int32_t x0, dx, rows;  // the press in area pixels, the drag in pixels and rows
    };
    // After the earlier move below: frames 30..49 on layer 1 at 10 pixels a
    // frame, the start at x 300, the end's edge at x 500, the midpoint at x 400.
    const Case cases[] = {
        {"move", 350, 60, 1},
        {"start edge", 302, 40, 0},
        {"end edge", 498, 50, 0},
        {"midpoint", 401, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetScene();
        auto object = add(1, 20, 39);
        object->midpoints = {10};
        editService().settings().layerObjectMoveSnap = 0;
        show(100000);
        const int32_t y0 = rowY(1);
        dragArea(250, y0, 350, y0);  // the earlier edit: 10 frames right
        // The midpoint is still 10, since it is relative to the start and a move carries it along.
        const Shape pressed{{1, 30, 49}, {10}};
        const auto shape = [&] { return Shape{placeOf(*object), object->midpoints}; };
        ASSERT_EQ(shape(), pressed);
        const Undo::UndoHistory& history = scene().undoHistory;
        // Taken after the earlier edit. Records of former cases may still be in the history, so
        // only the difference counts.
        const size_t records = history.records.size();

        press(ax(c.x0), ay(y0));
        move(ax(c.x0 + c.dx / 2), ay(y0 + c.rows * rowHeight()));
        move(ax(c.x0 + c.dx), ay(y0 + c.rows * rowHeight()));
        // Without a change before Escape, the checks after it would hold for a drag that never
        // began.
        ASSERT_NE(shape(), pressed) << "the drag changed the object";
        Window::WindowMouseService* router = Window::WindowMouseService::get();
        router->dispatch(router->window, W::kWmKeyDown, W::kVkEscape, 0);
        EXPECT_EQ(shape(), pressed) << "Escape put it back";
        EXPECT_TRUE(panel->objectArea->dragMode == Component::EditLayerObjectControl::None);
        // The button is still down after Escape. Further moves, an arrow key and the release
        // belong to a gesture that has ended and must change nothing.
        move(ax(c.x0 + 2 * c.dx), ay(y0 + c.rows * rowHeight()));
        router->dispatch(router->window, W::kWmKeyDown, W::kVkRight, 0);
        release(ax(c.x0 + 2 * c.dx), ay(y0 + c.rows * rowHeight()));
        EXPECT_EQ(shape(), pressed) << "the moves, keys and release after Escape changed it";
        EXPECT_EQ(history.records.size(), records) << "the drag left no undo step";
        // An undo step left open would take in the edits that follow.
        EXPECT_FALSE(undo->get()->recording);
        ASSERT_TRUE(undo->get()->undo());
        EXPECT_EQ(shape(), (Shape{{1, 20, 39}, {10}})) << "the undo takes back the edit before the drag";
    }
}

TEST_F(TimelineGestures, EscapeEndsABandSelectionWithTheSelectionOfThePress) {
    auto first = add(0, 20, 29);
    auto second = add(1, 40, 49);
    show(100000);
    {
        Held ctrl(W::kVkControl);
        // From empty row 3 up over both objects.
        press(ax(150), ay(rowY(3)));
        move(ax(300), ay(rowY(1)));
        // The band now spans x 150..520 and rows 0..3, which takes in 200..300 on row 0 and
        // 400..500 on row 1.
        move(ax(520), ay(rowY(0)));
        ASSERT_EQ(scene().selection.objects.size(), 2u) << "the band selected both";
        Window::WindowMouseService* router = Window::WindowMouseService::get();
        router->dispatch(router->window, W::kWmKeyDown, W::kVkEscape, 0);
        EXPECT_TRUE(scene().selection.objects.empty()) << "the band selects nothing after Escape";
        EXPECT_EQ(panel->objectArea->rubberBand.w, 0);
        // The pointer moves on with the button and Ctrl still down, which must not start the band
        // again.
        move(ax(600), ay(rowY(0)));
        release(ax(600), ay(rowY(0)));
        EXPECT_TRUE(scene().selection.objects.empty());
    }
    EXPECT_FALSE(first->selected);
    EXPECT_FALSE(second->selected);
}

TEST_F(TimelineGestures, EscapePutsALayerDraggedByItsHeaderBack) {
    auto object = add(2, 10, 19);
    auto earlier = add(0, 10, 19);
    show(100000);
    // Gives the history a record of its own, which the undo at the end has to find on top.
    dragArea(150, rowY(0), 250, rowY(0));  // the earlier edit: 10 frames right
    ASSERT_EQ(earlier->start, 20);
    const size_t records = scene().undoHistory.records.size();
    Component::EditLayerHeaderControl& header = *panel->headerColumn;
    const int32_t hx = header.fullRect.x + 10;
    const int32_t hy = header.fullRect.y + 2 * rowHeight() + rowHeight() / 2;
    press(hx, hy);
    move(hx, hy + rowHeight());
    move(hx, hy + 3 * rowHeight());
    ASSERT_EQ(object->layer, 5) << "the drag moved the layer";
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    router->dispatch(router->window, W::kWmKeyDown, W::kVkEscape, 0);
    EXPECT_EQ(object->layer, 2) << "Escape put it back";
    // Goes on dragging after Escape and lets go over another row; the layer must not follow, and
    // the release must not count as a click that hides it.
    move(hx, hy + 4 * rowHeight());
    release(hx, hy + 4 * rowHeight());
    EXPECT_EQ(object->layer, 2);
    EXPECT_FALSE(scene().getLayer(2).layer && scene().getLayer(2).layer->hide) << "the release is no click";
    EXPECT_EQ(scene().undoHistory.records.size(), records);
    ASSERT_TRUE(undo->get()->undo());
    // The object on layer 0 returns to its first place, while the layer dragged and put back stays
    // on 2.
    EXPECT_EQ(earlier->start, 10) << "the undo takes back the edit before the drag";
    EXPECT_EQ(object->layer, 2);
}

}  // namespace
