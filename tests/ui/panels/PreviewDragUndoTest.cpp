// Anchor drags on the preview canvas with the edit and undo services behind
// them, driven through the input router: a drag is one undo step however
// many moves it takes, a press without a move records nothing, and dragging
// one selected object's anchor drags every selected object's; Escape before
// the release puts every dragged anchor back and leaves no undo step.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "PreviewDragFixture.h"
#include "core/EventService.h"
#include "core/ServiceHolder.h"
#include "edit/EditDialogs.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/support/DraggedOutput.h"
#include "effect/AnchorEvent.h"
#include "media/image/ImageBuffer.h"
#include "platform/window/KeyMap.h"
#include "support/RouterDriver.h"
#include "ui/controls/ControlContainer.h"
#include "ui/controls/ExtraColours.h"
#include "ui/framework/DockFixture.h"
#include "ui/panels/PreviewControl.h"

namespace {

using Anchor::AnchorItem;
using TestSupport::Input;

// Sets up three objects on layers 0 to 2, each with one output and one anchor on the canvas, then
// sends pointer and key input through the router. The tests read the result back from the outputs'
// x and y values and from the undo service. Objects and outputs must exist before the anchors that
// refer to them, and the anchors must be laid out before a test asks where they are.
class PreviewDrag : public PreviewDragFixture {
protected:
    void SetUp() override {
        DockWindow::SetUp();
        startEditing();
        for (int32_t layer = 0; layer < 3; ++layer) {
            objects.push_back(scene->createObject(layer, 0, 60));
            outputs.push_back(std::make_shared<DraggedOutput>());
            objects.back()->effects = {outputs.back()};
        }
        // showPreview asserts inside itself, which ends only that function; the wrapper makes
        // SetUp stop as well instead of going on with a half-made area.
        ASSERT_NO_FATAL_FAILURE(showPreview());
        // Each object's anchor: a point at its own place, under a plain 320 x 180 projection.
        for (size_t i = 0; i < objects.size(); ++i) {
            // anchorAt finds an anchor by its object's index, so the anchors are added in the
            // objects' order.
            AnchorItem& item = area->anchors().items.emplace_back(
                AnchorItem::kObjectPoint, AnchorItem::kProjected | AnchorItem::kObjectAnchor, outputs[i].get(),
                objects[i], outputs[i], AnchorItem::kCurrentValue);
            // Gives -0.5, 0 and 0.5, which times 160 puts the anchors at -80, 0 and 80, far enough
            // apart for a press to mean one of them.
            const float x = -0.5f + 0.5f * static_cast<float>(i);
            item.points = {{x, 0}};
            Platform::math::Matrix m = Platform::math::identity();
            // The projected range of 2 spans 320 units across a 320 pixel frame, so at 100 % one
            // pixel of drag is one unit of value. The minus on y makes model y grow downwards, as
            // screen y does.
            m.m[0][0] = 2.0f / 320;
            m.m[1][1] = -2.0f / 180;
            item.setPosition(m, x * 160, 0, 0);
        }
        area->canvas().layoutAnchors();
    }
    void TearDown() override {
        // The anchors hold raw pointers to the outputs, so the area goes first; stopEditing resets
        // it again, which does nothing on an empty pointer.
        area.reset();
        objects.clear();
        outputs.clear();
        stopEditing();
        DockWindow::TearDown();
    }
    // The window pixel of object i's anchor.
    std::pair<int32_t, int32_t> anchorAt(size_t i) const {
        const AnchorItem& item = area->anchors().items[i];
        return {area->canvas().fullRect.x + static_cast<int32_t>(item.screenPoints[0].x),
                area->canvas().fullRect.y + static_cast<int32_t>(item.screenPoints[0].y)};
    }
    // Each move is an offset from the press point, not from the move before: {5, 0}, {12, 3}, {20,
    // -4} ends at 20, -4. With no moves the release falls on the press point.
    void drag(size_t i, std::initializer_list<std::pair<int32_t, int32_t>> moves) {
        const auto [x, y] = anchorAt(i);
        driver.run({{Input::Move, x, y}, {Input::Press, x, y}});
        int32_t lx = x, ly = y;
        for (const auto& [dx, dy] : moves) driver.send({Input::Move, lx = x + dx, ly = y + dy});
        driver.send({Input::Release, lx, ly});
    }
    // This is the distance dragged, not the anchor's place: object 0's anchor stands at -80 while
    // its value starts at 0.
    double xOf(size_t i) const { return outputs[i]->x.keyValue(0); }

    std::vector<std::shared_ptr<Edit::Object>> objects;
    std::vector<std::shared_ptr<DraggedOutput>> outputs;
};

TEST_F(PreviewDrag, ADragOfManyMovesIsOneUndoStep) {
    // The setup must leave no undo step of its own, or the last check could not show that the drag
    // made just one.
    ASSERT_FALSE(undo->get()->canUndo());
    drag(0, {{5, 0}, {12, 3}, {20, -4}});
    EXPECT_NEAR(20, xOf(0), 0.011);
    EXPECT_NEAR(-4, outputs[0]->y.keyValue(0), 0.011) << "screen y downwards is model y downwards here";
    ASSERT_TRUE(undo->get()->canUndo());
    EXPECT_TRUE(undo->get()->undo());
    EXPECT_NEAR(0, xOf(0), 0.011);
    EXPECT_NEAR(0, outputs[0]->y.keyValue(0), 0.011);
    EXPECT_FALSE(undo->get()->canUndo()) << "the whole drag was one record";
}

TEST_F(PreviewDrag, APressWithoutAMoveRecordsNothing) {
    drag(1, {});
    EXPECT_NEAR(0, xOf(1), 0.011);
    EXPECT_FALSE(undo->get()->canUndo());
}

TEST_F(PreviewDrag, DraggingASelectedObjectsAnchorMovesEverySelectedObject) {
    edit->get()->addSelectObject(objects[0], true);
    edit->get()->addSelectObject(objects[2], true);
    drag(2, {{10, 0}});
    EXPECT_NEAR(10, xOf(0), 0.011);
    EXPECT_NEAR(0, xOf(1), 0.011) << "not selected";
    EXPECT_NEAR(10, xOf(2), 0.011);
    // One undo has to bring back both objects.
    EXPECT_TRUE(undo->get()->undo());
    EXPECT_NEAR(0, xOf(0), 0.011);
    EXPECT_NEAR(0, xOf(2), 0.011);
}

TEST_F(PreviewDrag, EscapePutsTheDraggedAnchorsBackAndLeavesTheHistoryAsBeforeThePress) {
    struct Case {
        const char* what;
        std::vector<size_t> selected;
        size_t dragged;
        std::vector<size_t> moved;  // the anchors the drag moves
    };
    const Case cases[] = {
        {"one anchor", {}, 0, {0}},
        {"the selected objects' anchors", {0, 2}, 2, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives the history a record that Escape must leave alone, on an anchor neither case
        // drags.
        drag(1, {{5, 0}});  // the earlier edit
        ASSERT_NEAR(5, xOf(1), 0.011);
        const size_t records = scene->undoHistory.records.size();
        for (const size_t i : c.selected) edit->get()->addSelectObject(objects[i], true);
        const auto [x, y] = anchorAt(c.dragged);
        // Sent by hand because drag() would release the button, and Escape has to arrive while it
        // is still held.
        driver.run({{Input::Move, x, y}, {Input::Press, x, y}, {Input::Move, x + 6, y}, {Input::Move, x + 12, y + 2}});
        // Without this check a drag that moved nothing would pass the Escape check below.
        for (const size_t i : c.moved) ASSERT_NEAR(12, xOf(i), 0.011) << "the drag moved anchor " << i;
        Window::WindowMouseService* router = Window::WindowMouseService::get();
        router->dispatch(router->window, Platform::window::kWmKeyDown, Platform::window::kVkEscape, 0);
        for (const size_t i : c.moved) EXPECT_NEAR(0, xOf(i), 0.011) << "Escape put anchor " << i << " back";
        // A further move and the release must not take the cancelled drag up again.
        driver.run({{Input::Move, x + 30, y}, {Input::Release, x + 30, y}});
        for (const size_t i : {size_t{0}, size_t{2}}) {
            EXPECT_NEAR(0, xOf(i), 0.011) << "after the release, anchor " << i;
            EXPECT_NEAR(0, outputs[i]->y.keyValue(0), 0.011);
        }
        EXPECT_EQ(scene->undoHistory.records.size(), records) << "the drag left no undo step";
        ASSERT_TRUE(undo->get()->undo());
        EXPECT_NEAR(0, xOf(1), 0.011) << "the undo takes back the edit before the drag";
        // Both cases share one fixture, so the undo and this clearing give the next one anchor 1
        // at 0 and no selection.
        edit->get()->clearSelectObject(true);
    }
}

}  // namespace
