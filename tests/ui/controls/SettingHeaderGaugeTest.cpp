// The object settings header's gauge: the mapping between frames and bar
// pixels, presses and drags through the input router moving the scene's
// cursor (a press near a section boundary jumps to it), the boundary tool
// tip, the time texts, and the menu that adds or deletes a midpoint.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EventService.h"
#include "core/ServiceHolder.h"
#include "edit/EditDialogs.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "platform/window/Menu.h"
#include "ui/controls/ControlFixture.h"
#include "ui/controls/ExtraColours.h"
#include "ui/controls/SettingHeaderGaugeControl.h"
#include "ui/framework/ToolTips.h"
#include "support/TestEditHost.h"

namespace {

namespace W = Platform::window;
using Control::SettingHeaderGaugeControl;
using TestSupport::Input;
using TestSupport::RouterStep;

class Gauges : public ControlWindow {
protected:
    void SetUp() override {
        ControlWindow::SetUp();
        // The colours are written between a stop and a start, so that the restarted services work
        // with the extended style file. The layout and the wait for the window follow because the
        // restart comes after the base fixture's own set-up.
        stopServices();
        addStyleColours(install() / "style.conf",
                        "ObjectVideo=304060,6080c0\nObjectVideoSelect=5070a0\nObjectSection=e0c040\n"
                        "BorderSelect=ff8000\nFrameCursor=ff0000\n");
        startServices();
        container.updateChildLayout();
        waitForWindowReady();
        TestSupport::EditHost::setDialogs(dialogs);
        // The undo service is created before the edit service and released after it; the dialogs
        // are in place before both and are taken away last.
        undo.emplace();
        edit.emplace();
        // At 30 frames a second, 30 frames make one second, which the time texts below count on.
        // The length of 1000 leaves room for the object at 200..300 and for cursors on either side
        // of it.
        scene().length = 1000;
        scene().videoRate = 30;
        scene().videoScale = 1;
        // A gauge 60 high whose bar is 101 pixels wide (margins of 15).
        gauge = std::make_unique<SettingHeaderGaugeControl>(container, 10, 10, 131, 60);
        container.updateChildLayout();
    }
    void TearDown() override {
        gauge.reset();
        edit.reset();
        undo.reset();
        TestSupport::EditHost::setDialogs(nullptr);
        ControlWindow::TearDown();
    }
    Edit::Scene& scene() { return *edit->get()->currentScene(); }
    // An object of frames 200..300 with midpoints at the offsets.
    std::shared_ptr<Edit::Object> object(std::vector<int32_t> midpoints) {
        // Both end frames belong to the object, so it is 101 frames long. Midpoints are offsets
        // from its start: 30 means frame 230.
        auto o = std::make_shared<Edit::Object>(0, 200, 300);
        o->midpoints = std::move(midpoints);
        return o;
    }
    // The client x of bar pixel p.
    int32_t at(int32_t p) const { return gauge->fullRect.x + gauge->margin + p; }
    // Half of the gauge's height of 60.
    int32_t y() const { return gauge->fullRect.y + 30; }

    std::shared_ptr<Edit::HeadlessDialogs> dialogs = std::make_shared<Edit::HeadlessDialogs>();
    std::optional<System::ServiceHolder<Undo::UndoService>> undo;
    std::optional<System::ServiceHolder<Edit::EditService>> edit;
    std::unique_ptr<SettingHeaderGaugeControl> gauge;
};

TEST_F(Gauges, TheSizesFollowTheHeightAndFramesMapOntoTheBar) {
    EXPECT_EQ(10, gauge->markerSize);
    EXPECT_EQ(15, gauge->margin);
    EXPECT_EQ(13, gauge->top);
    gauge->setObject(object({}));
    // Brings barWidth and length up to date before they are read. With 101 frames on 101 pixels a
    // frame is a pixel wide, so the tables below can be checked by subtraction alone.
    gauge->layoutGauge();
    ASSERT_EQ(101, gauge->barWidth);
    EXPECT_EQ(101, gauge->length);
    // Frames outside the object give -1 instead of the nearest edge, which lets a caller tell that
    // there is nothing to draw.
    const struct {
        int32_t frame, x;
    } toX[] = {{200, 0}, {300, 100}, {250, 50}, {199, -1}, {301, -1}};
    for (const auto& c : toX) EXPECT_EQ(c.x, gauge->frameToX(c.frame)) << c.frame;
    // xToFrame takes an x counted from the gauge's edge, margin included, whereas frameToX returns
    // a pixel of the bar without it: 65 - 15 = 50 leads to frame 250, and frame 250 leads back to
    // 50.
    const struct {
        int32_t local, frame;
    } toFrame[] = {{15, 200}, {115, 300}, {65, 250}, {16, 201}};
    for (const auto& c : toFrame) EXPECT_EQ(c.frame, gauge->xToFrame(c.local)) << c.local;
    // Too short an object or too narrow a bar maps everything to the start.
    gauge->length = 1;
    EXPECT_EQ(0, gauge->frameToX(200));
    EXPECT_EQ(200, gauge->xToFrame(80));
}

TEST_F(Gauges, PressesAndDragsMoveTheSceneCursorAndBoundariesCatchThePointer) {
    // A boundary is the object's start or a midpoint here, and it catches a press from 8 pixels
    // away or less: 55 is 5 from 60 and jumps to frame 260, while 50 is 10 away and stays at 250.
    // At 32 both 30 and 34 are 2 pixels off, and the earlier wins. The drag holds pixel 150 at
    // frame 300 and pixel -30 at frame 200. The leading 0 in each list shows that hovering alone
    // leaves the cursor where it was.
    const struct {
        const char* what;
        std::vector<int32_t> midpoints;
        std::vector<RouterStep> steps;  // x in bar pixels
        std::vector<int32_t> cursor;    // after each step
    } cases[] = {
        {"a press away from a boundary", {30, 60}, {{Input::Move, 50}, {Input::Press, 50}, {Input::Release, 50}},
         {0, 250, 250}},
        {"a press within 8 pixels of a midpoint jumps to it", {30, 60},
         {{Input::Move, 55}, {Input::Press, 55}, {Input::Release, 55}}, {0, 260, 260}},
        {"a press near the start", {}, {{Input::Move, 3}, {Input::Press, 3}, {Input::Release, 3}}, {0, 200, 200}},
        {"exactly between two boundaries takes the earlier", {30, 34},
         {{Input::Move, 32}, {Input::Press, 32}, {Input::Release, 32}}, {0, 230, 230}},
        {"a drag follows the pointer and is clamped into the object", {30, 60},
         {{Input::Move, 10}, {Input::Press, 10}, {Input::Move, 40}, {Input::Move, 150}, {Input::Move, -30},
          {Input::Release, -30}},
         {0, 210, 240, 300, 200, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Frame 0 lies outside the object, so a cursor that was moved cannot be mistaken for one
        // left alone.
        scene().cursorFrame = 0;
        gauge->setObject(object(c.midpoints));
        std::vector<int32_t> cursor;
        for (RouterStep step : c.steps) {
            step.x = at(step.x), step.y = y();
            // Steps go out one at a time, not as a whole run, so that the cursor can be noted
            // after each of them.
            driver.send(step);
            cursor.push_back(scene().cursorFrame);
        }
        EXPECT_EQ(c.cursor, cursor);
        EXPECT_FALSE(gauge->dragging);
        // Takes the pointer off the gauge, which starts at (10, 10), so the next case does not
        // begin with it hovering there.
        driver.send({Input::Move, 5, 5});
    }
}

TEST_F(Gauges, WithoutAnObjectOrRoomTheCursorStays) {
    // In each case one thing needed for the mapping is absent: the object, the bar's width (31
    // less two margins of 15 is 1 pixel) or the object's length (200..200 is one frame).
    const struct {
        const char* what;
        bool withObject;
        int32_t width;
        int32_t end;
    } cases[] = {
        {"no object", false, 131, 300},
        {"a bar of one pixel", true, 31, 300},
        {"an object of one frame", true, 131, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh gauge replaces the fixture's, since the width is given at construction. It also
        // starts without an object, which the first case relies on.
        gauge = std::make_unique<SettingHeaderGaugeControl>(container, 10, 10, c.width, 60);
        container.updateChildLayout();
        if (c.withObject) gauge->setObject(std::make_shared<Edit::Object>(0, 200, c.end));
        // 7 is outside the object's frames, so a press that was mapped to a frame would show.
        scene().cursorFrame = 7;
        driver.run({{Input::Move, at(0), y()}, {Input::Press, at(0), y()}, {Input::Move, at(20), y()},
                    {Input::Release, at(20), y()}});
        EXPECT_EQ(7, scene().cursorFrame);
        driver.send({Input::Move, 5, 5});
    }
}

TEST_F(Gauges, TheTimeTextsAndTheBoundaryToolTip) {
    gauge->setObject(object({30, 60}));
    EXPECT_EQ(L" 00:03.36", gauge->durationText()) << "101 frames at 30 per second";
    // Times count from the object's start and are cut, not rounded, to hundredths: 301 is 101
    // frames in, 3.366 seconds, shown as 03.36. Before the start the text gets a minus sign: 170
    // is 30 frames early and reads -00:01.00. Frame 301 counts as outside because 300 is the last
    // one.
    const struct {
        int32_t cursor;
        const wchar_t* text;
        bool inside;
    } cases[] = {{230, L"00:01.00 /", true}, {200, L"00:00.00 /", true}, {170, L"-00:01.00 /", false},
                 {301, L"00:03.36 /", false}};
    for (const auto& c : cases) {
        gauge->cursorFrame = c.cursor;
        EXPECT_EQ(c.text, gauge->cursorText()) << c.cursor;
        EXPECT_EQ(c.inside, gauge->cursorInside()) << c.cursor;
    }
    gauge->cursorFrame = 170;
    EXPECT_EQ(-1, gauge->frameToX(gauge->cursorFrame)) << "no cursor line before the object";
    // Draws once with the cursor in front of the object, where frameToX has no pixel to offer.
    gauge->invalidate();
    EXPECT_TRUE(TestSupport::RouterDriver::drawQueued());
    // Resting on the first midpoint (frame 230) shows its time in the scene and in the object.
    driver.run({{Input::Move, at(30), y()}, {Input::Hover, at(30), y()}});
    // Boundary 0 is the object's start, so the first midpoint is number 1. In the tool tip, frame
    // 230 of the scene is 7.666 seconds, cut to 07.66, and 30 frames into the object is 01.00.
    EXPECT_EQ(1, gauge->hoveredBoundary);
    EXPECT_EQ(L"00:00:07.66 ( 00:01.00 )", Window::ToolTips::text);
    driver.send({Input::Leave});
    EXPECT_EQ(-1, gauge->hoveredBoundary);
}

TEST_F(Gauges, MidpointsOnOnePixelDrawOneMark) {
    gauge->setObject(object({30, 60}));
    gauge->layoutGauge();
    EXPECT_EQ((std::vector<int32_t>{30, 60}), gauge->markPositions());
    // 1001 frames on 101 pixels: offsets 500 and 505 share pixel 50.
    auto wide = std::make_shared<Edit::Object>(0, 0, 1000);
    wide->midpoints = {500, 505, 900};
    gauge->setObject(wide);
    // Marks that fall on the same pixel are listed once; offset 900 of 1000 lands on pixel 90.
    EXPECT_EQ((std::vector<int32_t>{50, 90}), gauge->markPositions());
    gauge->invalidate();
    EXPECT_TRUE(TestSupport::RouterDriver::drawQueued());
}

TEST_F(Gauges, TheMenuOffersToAddOrDeleteAMidpointAsTheCursorAndSectionAllow) {
    int32_t section = 0;
    std::vector<std::string> asked;
    // The callbacks read and write locals by reference, so a case changes the shown section by
    // assigning to the variable, without installing the callback again.
    gauge->panel.shownSection = [&] { return section; };
    gauge->panel.addMidpoint = [&](const std::shared_ptr<Edit::Object>&, int32_t frame) {
        asked.push_back("add " + std::to_string(frame));
    };
    gauge->panel.deleteMidpoint = [&](const std::shared_ptr<Edit::Object>&, int32_t s) {
        asked.push_back("delete " + std::to_string(s));
    };
    // Used when the gauge has no object: the menu then holds this single item, as the last case
    // expects.
    gauge->panel.panelMenu = [](Window::BaseMenu& menu) { menu.insertItem(L"パネル", [] {}); };
    struct Shown {
        std::vector<std::string> labels;
        std::vector<bool> enabled;
    } shown;
    int32_t choose = -1;
    // Answers the menu in place of a user. It notes the labels and the enabled states, then
    // returns the id of the item at index choose. With choose at -1 no index matches and 0 is
    // returned, which picks nothing.
    W::setMenuAnswerHook([&](W::MenuHandle menu, const W::Point&) -> uint32_t {
        shown = {};
        uint32_t chosen = 0;
        for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
            std::string text;
            W::getMenuStringAt(menu, i, text);
            const auto id = static_cast<uint32_t>(W::getMenuItemId(menu, i));
            shown.labels.push_back(text);
            shown.enabled.push_back(W::isMenuItemEnabled(menu, id));
            if (i == choose) chosen = id;
        }
        return chosen;
    });
    // Adding depends on the cursor: it must be inside the object and not on a midpoint, so 240
    // allows it while 230 and 100 do not. Deleting depends on the shown section: with two
    // midpoints, sections 1 and 2 have one to delete, and 0 and 3 do not.
    const struct {
        const char* what;
        bool withObject;
        int32_t cursor, section, choose;
        std::vector<bool> enabled;
        std::vector<std::string> asked;
    } cases[] = {
        {"cursor inside a section, section 0", true, 240, 0, 0, {true, false}, {"add 240"}},
        {"cursor on a midpoint", true, 230, 1, 1, {false, true}, {"delete 1"}},
        {"cursor outside the object", true, 100, 2, -1, {false, true}, {}},
        {"past the last midpoint's section", true, 250, 3, -1, {true, false}, {}},
        {"no object: the panel's menu", false, 250, 0, -1, {true}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gauge->setObject(c.withObject ? object({30, 60}) : nullptr);
        gauge->cursorFrame = c.cursor;
        section = c.section;
        choose = c.choose;
        asked.clear();
        gauge->showMenu();
        EXPECT_EQ(c.enabled, shown.enabled);
        if (c.withObject)
            EXPECT_EQ((std::vector<std::string>{"カーソル位置に中間点を追加", "中間点を削除"}), shown.labels);
        EXPECT_EQ(c.asked, asked);
    }
    // The hook holds references to this test's locals, so it has to be gone before they are.
    W::setMenuAnswerHook(nullptr);
}

}  // namespace
