// The cursor, focus, selection and frame-range commands on a real edit
// service: where the cursor goes and who is told, which object takes the
// focus, which objects a selection by the cursor takes, and the frame range
// taken from the cursor. None keeps an undo record.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "edit/CursorCommands.h"
#include "edit/Layer.h"
#include "edit/SceneLayer.h"
#include "edit/support/CommandFixture.h"

namespace {

using namespace EditTest;
namespace Cmd = Edit::EditCommand;
using ObjectPtr = std::shared_ptr<Edit::Object>;

class CursorCommandTest : public CommandFixture {};

TEST_F(CursorCommandTest, CursorMovesStayInTheSceneAndAlwaysTellTheListeners) {
    std::vector<int32_t> told;
    events.get()->cursorFrameListeners.add([&](int32_t frame) { told.push_back(frame); });
    const struct {
        const char* name;
        int32_t length, from;
        void (*move)();
        int32_t to;
    } cases[] = {
        {"a frame on", 30, 0, [] { Cmd::moveCursorByFrame(1); }, 1},
        {"a frame on at the end stays", 30, 30, [] { Cmd::moveCursorByFrame(1); }, 30},
        {"a frame back", 30, 5, [] { Cmd::moveCursorByFrame(-1); }, 4},
        {"a frame back at the start stays", 30, 0, [] { Cmd::moveCursorByFrame(-1); }, 0},
        {"to the first frame", 30, 17, &Cmd::moveCursorToFirstFrame, 0},
        {"to the last frame", 30, 3, &Cmd::moveCursorToLastFrame, 30},
        {"to the last frame of a scene without length", -1, 3, &Cmd::moveCursorToLastFrame, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene().length = c.length;
        scene().cursorFrame = c.from;
        told.clear();
        c.move();
        EXPECT_EQ(scene().cursorFrame, c.to);
        EXPECT_EQ(told, std::vector<int32_t>{c.to});
    }
    EXPECT_EQ(records(), 0u);
}

TEST_F(CursorCommandTest, FocusSteppingCyclesTheObjectsUnderTheCursorAndWalksALayer) {
    const ObjectPtr low = add(2, 10, 40), high = add(5, 0, 20), first = add(2, 0, 5), last = add(2, 50, 60);
    add(3, 30, 35);  // not under the cursor
    scene().cursorFrame = 15;
    int32_t told = 0;
    const TestSupport::EditListener focus([&](Edit::Refresh kinds, const Edit::UpdateSection&) {
        if (any(kinds, Edit::Refresh::Focus)) ++told;
    });
    for (const ObjectPtr& expected : {low, high, low}) {
        Cmd::focusObjectAtCursor();
        EXPECT_EQ(scene().focusObject, expected);
    }
    EXPECT_EQ(told, 3);

    // Along layer 2 from the middle object; at the ends nothing changes.
    const struct {
        int32_t step;
        ObjectPtr focus;
        int32_t cursor;
    } steps[] = {{1, last, 50}, {1, last, 50}, {-1, low, 10}, {-1, first, 0}, {-1, first, 0}};
    for (const auto& step : steps) {
        Cmd::focusNeighbourObject(step.step);
        EXPECT_EQ(scene().focusObject, step.focus);
        EXPECT_EQ(scene().cursorFrame, step.cursor);
    }
    EXPECT_EQ(told, 6) << "a step that keeps the focus tells nobody";

    // Without a focus object, or with one taken off its layer, the neighbours are not looked for.
    scene().focusObject = nullptr;
    Cmd::focusNeighbourObject(1);
    EXPECT_EQ(scene().focusObject, nullptr);
    scene().focusObject = low;
    low->layer = -1;
    Cmd::focusNeighbourObject(1);
    Cmd::focusNeighbourObject(-1);
    EXPECT_EQ(scene().focusObject, low);
    EXPECT_EQ(scene().cursorFrame, 0);
    // An empty scene has nothing to focus.
    restart();
    Cmd::focusObjectAtCursor();
    EXPECT_EQ(scene().focusObject, nullptr);
    EXPECT_EQ(records(), 0u);
}

TEST_F(CursorCommandTest, ASelectionByTheCursorTakesTheUnlockedObjectsOfItsSpan) {
    // Layer 0: 0..9, 10..20, 25..40; layer 1 (locked): 0..30; layer 2: 20..50. The cursor at 20.
    const struct {
        const char* name;
        Cmd::CursorSpan span;
        const char* selected;  // one letter per object in the order made: x selected
    } cases[] = {
        {"all", Cmd::CursorSpan::All, "xxx-x"},
        {"starting at the cursor or later", Cmd::CursorSpan::FromCursor, "--x-x"},
        {"ending at the cursor or earlier", Cmd::CursorSpan::ToCursor, "xx---"},
    };
    // The event service outlives the restarts: one listener counts.
    int32_t told = 0;
    events.get()->selectionListeners.add([&] { ++told; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const std::vector<ObjectPtr> objects = {add(0, 0, 9), add(0, 10, 20), add(0, 25, 40), add(1, 0, 30),
                                                add(2, 20, 50)};
        edit([](Edit::Scene& s) { s.getLayer(1).layer->lock = true; });
        scene().cursorFrame = 20;
        told = 0;
        EXPECT_TRUE(Cmd::selectObjectsByCursor(c.span));
        std::string selected;
        for (const ObjectPtr& o : objects) selected += o->selected ? "x" : "-";
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(told, 1);
        // Again: what is selected stays selected once.
        EXPECT_TRUE(Cmd::selectObjectsByCursor(c.span));
        EXPECT_EQ(scene().selection.objects.size(), static_cast<size_t>(std::count(selected.begin(), selected.end(), 'x')));
        EXPECT_EQ(records(), 0u);
    }
    // Nothing to take: no selection, nobody told.
    restart();
    add(0, 0, 9);
    scene().cursorFrame = 5;
    told = 0;
    EXPECT_FALSE(Cmd::selectObjectsByCursor(Cmd::CursorSpan::FromCursor));
    EXPECT_EQ(told, 0);
}

TEST_F(CursorCommandTest, TheFrameRangeTakesTheCursorAndIsCleared) {
    scene().length = 90;
    EXPECT_FALSE(Cmd::hasFrameRange(scene()));
    const struct {
        void (*command)();
        int32_t cursor;
        std::pair<int32_t, int32_t> range;
    } steps[] = {{&Cmd::setFrameRangeStartAtCursor, 30, {30, 90}},
                 {&Cmd::setFrameRangeEndAtCursor, 45, {30, 45}},
                 {&Cmd::setFrameRangeStartAtCursor, 12, {12, 45}},
                 {&Cmd::setFrameRangeEndAtCursor, 5, {0, 5}},
                 {&Cmd::clearFrameRange, 5, {-1, -1}}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        scene().cursorFrame = steps[i].cursor;
        steps[i].command();
        EXPECT_EQ(std::make_pair(scene().selectedStart, scene().selectedEnd), steps[i].range);
        EXPECT_EQ(Cmd::hasFrameRange(scene()), steps[i].range.first >= 0);
    }
    EXPECT_EQ(records(), 0u);
}

TEST_F(CursorCommandTest, WithoutAnEditServiceNothingHappens) {
    holder.reset();
    Cmd::moveCursorByFrame(1);
    Cmd::moveCursorToFirstFrame();
    Cmd::moveCursorToLastFrame();
    Cmd::focusObjectAtCursor();
    Cmd::focusNeighbourObject(1);
    EXPECT_FALSE(Cmd::selectObjectsByCursor(Cmd::CursorSpan::All));
    Cmd::setFrameRangeStartAtCursor();
    Cmd::setFrameRangeEndAtCursor();
    Cmd::clearFrameRange();
}

}  // namespace
