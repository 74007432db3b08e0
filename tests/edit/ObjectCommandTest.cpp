// The object commands on a real edit service: each one as a table of cases
// against the scene's state text, with one undo step that brings back the
// exact text before it and a redo that brings back the text after it. The
// model invariants are checked whenever an edit scope closes.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Clipboard.h"
#include "edit/EditCommandTargets.h"
#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/Object.h"
#include "edit/ObjectClipboard.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/ObjectSplitCommands.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "edit/support/CommandFixture.h"
#include "edit/support/ModelFixture.h"
#include "support/LogCapture.h"
#include "support/TestEditHost.h"

namespace {

using namespace EditTest;
using Edit::Object;
namespace Cmd = Edit::EditCommand;

// Base of both suites here: single tests use it directly, while ObjectCommandTable adds the table
// runner. What it overrides decides which state counts as equal after undo and what each case
// starts from.
class ObjectCommandTest : public CommandFixture {
public:
    // Undo takes objects back but never hands the focus back: the focus is
    // left out of the text undo and redo must restore.
    std::string stateText() override {
        std::string text = describe(scene());
        // Six characters are erased out of a seven-character match, so the newline stays and the
        // lines of the text remain separate. Each pass removes one match, which ends the loop.
        for (size_t at; (at = text.find(" focus\n")) != std::string::npos;) text.erase(at, 6);
        return text;
    }
    // A fresh service, and nothing left on the desktop clipboard from the case before.
    void restart() {
        CommandFixture::restart();
        System::Clipboard::setText(L"");
    }
    Edit::ObjectClipboard& clipboard() { return Cmd::editClipboard(); }
    // Lays the copies out in a scratch scene so that the clipboard can be compared in the same
    // notation as the real scene. Only layer, start and end are carried over, so midpoints and
    // groups of the copies do not show in the result.
    std::string clipboardFrames() {
        Edit::Scene copies(9, 9);
        for (const auto& o : clipboard().objects) copies.createObject(o->layer, o->start, o->end);
        copies.update();
        return frames(copies);
    }
};

class ObjectCommandTable : public ObjectCommandTest {
protected:
    // Fixes the template argument, so the tables below can be passed as plain braced lists. The
    // inner call has to be qualified, as the bare name would find this member instead.
    void runCases(const std::vector<CommandCase<ObjectCommandTest>>& cases) {
        EditTest::runCases<ObjectCommandTest>(*this, cases);
    }
};

// Spans are written with both ends included. A new object ends 80 frames after its start at zoom
// 10000 and 8 frames after it at zoom 100000, so ten times the zoom gives a tenth of the length.
TEST_F(ObjectCommandTable, CreateObjectFindsTheFirstFreeSpan) {
    // The position is captured by value because these parameters are gone by the time the case
    // runs.
    const auto at = [](int32_t layer, int32_t frame) {
        return [=](auto&) { Cmd::createObject(kImage, layer, frame); };
    };
    runCases({
        {"empty layer, zoom 10000", [](auto&) {}, at(0, 100), "L0: 100..180"},
        {"zoom 100000", [](auto& t) { t.scene().displayZoom.value = 100000; }, at(0, 100), "L0: 100..108"},
        {"behind the object covering the frame", [](auto& t) { t.add(0, 90, 120); }, at(0, 100),
         "L0: 90..120 121..201"},
        {"cut short by the next object",
         [](auto& t) {
             // Frame 100 is covered up to 120, so the new object starts at 121. It would end at
             // 201, but the next object starts at 150, which leaves 121..149.
             t.add(0, 90, 120);
             t.add(0, 150, 170);
         },
         at(0, 100), "L0: 90..120 121..149 150..170"},
        {"behind back-to-back objects",
         [](auto& t) {
             // Frame 121, the first one behind the covering object, is taken as well, so the
             // search goes on to 201.
             t.add(0, 90, 120);
             t.add(0, 121, 200);
         },
         at(0, 100), "L0: 90..120 121..200 201..281"},
        {"slots made up to the layer", [](auto& t) { t.add(2, 0, 9); }, at(7, 0), "L2: 0..9; L7: 0..80"},
    });
}

TEST_F(ObjectCommandTest, CreateObjectFocusesTheNewObjectAndUnknownEffectsThrow) {
    auto made = Cmd::createObject(kMovie, 1, 5);
    EXPECT_EQ(scene().focusObject, made);
    ASSERT_EQ(made->effects.size(), 2u);
    EXPECT_EQ(made->effects[0]->name, std::wstring(kMovie));
    EXPECT_EQ(made->effects[1]->name, std::wstring(kPlayBoth));
    // Counted after the successful creation, so that the throwing one must add neither an object
    // nor an undo record.
    const size_t records = undo().history()->records.size();
    EXPECT_THROW(Cmd::createObject(L"無い効果", 0, 0), std::exception);
    EXPECT_EQ(frames(scene()), "L1: 5..85");
    EXPECT_EQ(undo().history()->records.size(), records);
}

TEST_F(ObjectCommandTest, PassingAFileSendsItToTheSourceAfterSorting) {
    add(0, 0, 9);
    auto made = Cmd::createObject(kImage, 0, 0, Cmd::passFile(L"/tmp/a.png"));
    // The unchecked cast relies on the fixture building its effects as TestEffect. The file has to
    // be the last event the source saw, so anything sent to it afterwards would fail here.
    EXPECT_EQ(static_cast<TestEffect&>(*made->effects[0]).lastEvent, Effect::ItemEvent::kFileGiven);
    EXPECT_EQ(frames(scene()), "L0: 0..9 10..90");
}

TEST_F(ObjectCommandTable, DeleteRemovesTheTargets) {
    runCases({
        {"the selection, not the focus object",
         [](auto& t) {
             // With a selection present the focus object is no target: it survives on layer 1. The
             // next case shows that it is used once nothing is selected.
             auto a = t.add(0, 0, 9);
             auto b = t.add(1, 0, 9);
             t.select({a});
             t.scene().focusObject = b;
         },
         [](auto&) { Cmd::deleteObject(); }, "L1: 0..9"},
        {"the focus object alone", [](auto& t) { t.scene().focusObject = t.add(0, 0, 9); },
         [](auto&) { Cmd::deleteObject(); }, ""},
        {"a focus object off the model",
         [](auto& t) {
             auto a = t.add(0, 0, 9);
             t.add(0, 20, 29);
             t.scene().focusObject = a;
             // The section is a local of this setup, so it closes before the command runs. The
             // command then meets an object that was given the focus but no longer lies on a
             // layer, and must leave the other object alone.
             auto scope = t.service().openSection();
             scope->layersChanged = true;
             Cmd::takeOutObject(*scope->scene, *a);
         },
         [](auto&) { Cmd::deleteObject(); }, "L0: 20..29"},
    });
    EXPECT_TRUE(scene().selection.objects.empty());
}

TEST_F(ObjectCommandTest, LoadObjectReadsSavedObjectsAndReportsBadFiles) {
    // The frame line holds start, midpoint and end. Asked for at frame 0, where 0..4 is taken, the
    // object lands at 5..35 with its length of 30 kept; the 10 in braces is the midpoint counted
    // from the object's start.
    writeFile(appData() / "a.object", "[Object]\r\nframe=0,10,30\r\n[Object.0]\r\neffect.name=画像ファイル\r\n");
    writeFile(appData() / "none.object", "[Effect.0]\r\neffect.name=画像ファイル\r\n");
    writeFile(appData() / "b.effect", "[Effect.0]\r\neffect.name=ぼかし\r\n");
    add(0, 0, 4);
    const auto path = [&](const char* name) { return System::utf8ToWide((appData() / name).string()); };
    expectCommand(
        "object file", [&] { Cmd::loadObject(path("a.object"), 0, 0); }, "L0: 0..4 5..35{10}");
    // An effect file holds no frames, so the object gets the same default length as a newly
    // created one, 0..80.
    expectCommand(
        "effect file", [&] { Cmd::loadObject(path("b.effect"), 1, 0); }, "L0: 0..4 5..35{10}; L1: 0..80");
    EXPECT_EQ(scene().getLayer(1).objects[0]->effects[0]->name, std::wstring(kBlur));
    expectCommand(
        "no object section", [&] { Cmd::loadObject(path("none.object"), 2, 0); }, "L0: 0..4 5..35{10}; L1: 0..80");
    expectCommand(
        "missing file", [&] { Cmd::loadObject(path("gone.object"), 2, 0); }, "L0: 0..4 5..35{10}; L1: 0..80");
    // One message for each failed load, the file without an object section and the missing one;
    // the two loads that worked post nothing.
    EXPECT_EQ(posted, (std::vector<std::wstring>(2, L"エイリアスの読み込みに失敗しました")));
}

// A cut at a frame ends the first piece one frame earlier and starts the second on it. The frame
// must therefore lie after the object's start and may be its end: cutting 0..99 at 99 leaves a
// second piece of a single frame.
TEST_F(ObjectCommandTable, SplitCutsTargetsHoldingTheFrame) {
    const auto splitAt = [](int32_t frame) { return [=](auto&) { Cmd::splitObject(frame); }; };
    runCases({
        {"only the object the frame lies after the start of",
         [](auto& t) {
             // The second object starts exactly at 50, so a cut there would leave nothing in front
             // of it and it stays whole.
             t.select({t.add(0, 0, 99), t.add(1, 50, 149)});
         },
         splitAt(50), "L0: 0..49 50..99; L1: 50..149"},
        {"at the end frame", [](auto& t) { t.select({t.add(0, 0, 99)}); }, splitAt(99), "L0: 0..98 99..99"},
        {"grouped objects give two new groups",
         [](auto& t) {
             // The first pieces form one group and the second pieces another. The third member was
             // not selected, so it is not cut, and it ends up without a group.
             auto a = t.add(0, 0, 99), b = t.add(1, 0, 99), c = t.add(2, 0, 99);
             t.group({a, b, c});
             t.select({a, b});
         },
         splitAt(50), "L0: 0..49[a] 50..99[b]; L1: 0..49[a] 50..99[b]; L2: 0..99[c]"},
        {"midpoints stay with their pieces",
         [](auto& t) {
             // Midpoint 10 stays in the first piece. Midpoint 20 goes to the second, which starts
             // at 15, and is therefore shown as 5.
             auto a = t.add(0, 0, 30);
             a->addSection(10);
             a->addSection(20);
             t.scene().focusObject = a;
         },
         splitAt(15), "L0: 0..14{10} 15..30{5}"},
        {"a midpoint next to the frame leaves both pieces",
         [](auto& t) {
             // The first piece ends at frame 10, right on the midpoint, so the midpoint has
             // nothing left to divide and disappears.
             auto a = t.add(0, 0, 30);
             a->addSection(10);
             t.scene().focusObject = a;
         },
         splitAt(11), "L0: 0..10 11..30"},
        {"no target holds the frame", [](auto& t) { t.select({t.add(0, 10, 20)}); }, splitAt(10), "L0: 10..20"},
        {"no targets", [](auto& t) { t.add(0, 0, 99); }, splitAt(50), "L0: 0..99"},
    });
}

TEST_F(ObjectCommandTest, SplitHandsTheFocusToTheFirstPieceAndTellsTheSource) {
    auto a = add(0, 0, 99);
    scene().focusObject = a;
    Cmd::splitObject(40);
    ASSERT_NE(scene().focusObject, nullptr);
    EXPECT_EQ(scene().focusObject->end, 39);
    for (const auto& o : scene().getLayer(0).objects)
        EXPECT_EQ(static_cast<TestEffect&>(*o->effects[0]).lastEvent, Effect::ItemEvent::kSplit);
    // The original is replaced by two new objects instead of being shortened. Layer -1 marks it as
    // off the timeline, so a pointer kept from before a split no longer leads to a piece.
    EXPECT_EQ(a->layer, -1);
}

TEST_F(ObjectCommandTable, CutRemovesObjectsOrAFrameRange) {
    const auto cut = [](auto&) { Cmd::cutObject(); };
    // Both ends belong to the range: 100..199 is 100 frames, and that is how far back the objects
    // behind it move.
    const auto range = [](ObjectCommandTest& t, int32_t s, int32_t e) {
        t.scene().selectedStart = s;
        t.scene().selectedEnd = e;
    };
    runCases({
        {"without a range: copy and delete",
         [](auto& t) {
             t.select({t.add(0, 0, 99)});
             t.add(1, 0, 9);
         },
         cut, "L1: 0..9"},
        {"the middle of one object",
         [=](auto& t) {
             // The object loses 100..199, and its rest, 200..299, closes the gap by moving to
             // 100..199.
             t.select({t.add(0, 0, 299)});
             range(t, 100, 199);
         },
         cut, "L0: 0..99 100..199"},
        {"a tail and a head, the rest moved back",
         [=](auto& t) {
             // The first object keeps its head, 50..99. The second loses its first 50 frames, and
             // the remaining 200..249 moves back to 100..149.
             t.select({t.add(0, 50, 149), t.add(1, 150, 249)});
             range(t, 100, 199);
         },
         cut, "L0: 50..99; L1: 100..149"},
        {"an object inside the range goes to the clipboard",
         [=](auto& t) {
             // The first object lies wholly inside the range and disappears from the scene; the
             // second moves back by the full 100 frames.
             t.select({t.add(0, 120, 130), t.add(0, 300, 399)});
             range(t, 100, 199);
         },
         cut, "L0: 200..299"},
        {"an object in the gap stops the move behind it",
         [=](auto& t) {
             // Moving back by 100 would give 200..299, which overlaps the unselected object at
             // 250..260. The moved object stops right behind it, at 261, and keeps its length.
             t.add(0, 250, 260);
             t.select({t.add(0, 300, 399)});
             range(t, 100, 199);
         },
         cut, "L0: 250..260 261..360"},
        {"a blocked move that cannot go back leaves the objects",
         [=](auto& t) {
             // The unselected object ends at 299, directly in front of the selected one, so there
             // is no room to move at all and 300..399 stays.
             t.add(0, 290, 299);
             t.select({t.add(0, 300, 399)});
             range(t, 100, 199);
         },
         cut, "L0: 290..299 300..399"},
        {"grouped pieces stay in the group",
         [=](auto& t) {
             // Unlike a split, a range cut makes no new group: both pieces stay with the
             // unselected member.
             auto a = t.add(0, 0, 299), b = t.add(1, 0, 50);
             t.group({a, b});
             t.select({a});
             range(t, 100, 199);
         },
         cut, "L0: 0..99[a] 100..199[a]; L1: 0..50[a]"},
    });
}

TEST_F(ObjectCommandTest, RangeCutFillsTheClipboardMovesTheCursorAndClearsTheRange) {
    auto a = add(0, 0, 299);
    select({a});
    scene().focusObject = a;
    scene().selectedStart = 100;
    scene().selectedEnd = 199;
    scene().cursorFrame = 250;
    Cmd::cutObject();
    // The clipboard holds just the part that was cut out, at its original frames; the cursor then
    // goes to the start of the range.
    EXPECT_EQ(clipboardFrames(), "L0: 100..199");
    EXPECT_EQ(scene().cursorFrame, 100);
    EXPECT_EQ(scene().selectedStart, -1);
    EXPECT_EQ(scene().selectedEnd, -1);
    EXPECT_TRUE(scene().selection.objects.empty());
    // The focus goes to the piece in front of the range.
    ASSERT_NE(scene().focusObject, nullptr);
    EXPECT_EQ(scene().focusObject->end, 99);
}

TEST_F(ObjectCommandTest, CutWithoutARangeLogsItsOwnLineAndTheCopyAndDelete) {
    select({add(0, 0, 99)});
    LogCapture log;
    Cmd::cutObject();
    std::vector<std::string> messages;
    // Keeps the lines whose scope begins with the command namespace, since rfind from position 0
    // can only match at the start. Lines logged by other parts would otherwise upset the exact
    // list below.
    for (const auto& line : log.lines)
        if (line.scope.rfind("Edit::EditCommand::", 0) == 0) messages.push_back(line.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"cut object num=1", "copy object num=1", "delete object num=1"}));
    EXPECT_EQ(clipboardFrames(), "L0: 0..99");
}

TEST_F(ObjectCommandTable, PasteAndDuplicatePlaceBlocksWhereTheyFit) {
    // Runs copy and paste as the action of one case, so the expected text shows the originals next
    // to the copies. The second step is captured by value because it outlives this call.
    const auto copyThen = [](std::function<void()> then) {
        return [then](auto&) {
            Cmd::copyObject();
            then();
        };
    };
    runCases({
        {"layers 2 and 5 pasted at layer 0",
         [](auto& t) {
             // The block keeps its shape: its lowest layer, 2, goes to 0, so 5 goes to 3, and its
             // earliest start, 0, goes to 100, so 20..29 becomes 120..129.
             t.select({t.add(2, 0, 9), t.add(5, 20, 29)});
         },
         copyThen([] { Cmd::pasteObject(0, 100); }), "L0: 100..109; L2: 0..9; L3: 120..129; L5: 20..29"},
        {"shifted right past an object",
         [](auto& t) {
             // At 100 the copy would reach 159 and run into 120..130, so it starts behind that
             // object, at 131.
             t.select({t.add(1, 0, 59)});
             t.add(0, 120, 130);
         },
         copyThen([] { Cmd::pasteObject(0, 100); }), "L0: 120..130 131..190; L1: 0..59"},
        {"shifted again for another layer of the block",
         [](auto& t) {
             // Layer 0 pushes the block from 100 to 106, where layer 1 is taken up to 115, so it
             // is pushed on to 116. Both copies shift together, even though layer 0 was already
             // free at 106.
             t.select({t.add(2, 0, 9), t.add(3, 0, 9)});
             t.add(0, 100, 105);
             t.add(1, 106, 115);
         },
         copyThen([] { Cmd::pasteObject(0, 100); }),
         "L0: 100..105 116..125; L1: 106..115 116..125; L2: 0..9; L3: 0..9"},
        {"groups of the copies become new groups",
         [](auto& t) {
             // The two grouped copies share a group of their own instead of joining the originals,
             // and the copy of the ungrouped object stays ungrouped.
             auto a = t.add(0, 0, 9), b = t.add(1, 0, 9), c = t.add(2, 0, 9);
             t.group({a, b});
             t.select({a, b, c});
         },
         copyThen([] { Cmd::pasteObject(0, 50); }), "L0: 0..9[a] 50..59[b]; L1: 0..9[a] 50..59[b]; L2: 0..9 50..59"},
        {"from the menu, cursor inside the block: same frames, next free layers",
         [](auto& t) {
             // Cursor 15 lies within 10..20, so the frames are kept and the block moves down past
             // the occupied layers 0 and 1 to layers 2 and 3.
             t.select({t.add(0, 10, 20), t.add(1, 10, 20)});
             t.scene().cursorFrame = 15;
         },
         copyThen([] { Cmd::pasteObject(); }), "L0: 10..20; L1: 10..20; L2: 10..20; L3: 10..20"},
        {"from the menu, cursor after the block: at the cursor",
         [](auto& t) {
             t.select({t.add(0, 10, 20)});
             t.scene().cursorFrame = 40;
         },
         copyThen([] { Cmd::pasteObject(); }), "L0: 10..20 40..50"},
        {"duplicate one object on the free layer below", [](auto& t) { t.select({t.add(3, 10, 20)}); },
         [](auto&) { Cmd::duplicateObject(); }, "L3: 10..20; L4: 10..20"},
        {"duplicate skips a layer where the block does not fit",
         [](auto& t) {
             // The object at 15..16 blocks layer 1 for a copy at 10..20, so the copy goes on to
             // layer 2 with its frames unchanged. The target here is the focus object, as nothing
             // is selected.
             t.scene().focusObject = t.add(0, 10, 20);
             t.add(1, 15, 16);
         },
         [](auto&) { Cmd::duplicateObject(); }, "L0: 10..20; L1: 15..16; L2: 10..20"},
        {"copy changes nothing", [](auto& t) { t.select({t.add(0, 0, 9)}); }, [](auto&) { Cmd::copyObject(); },
         "L0: 0..9"},
        {"paste of an empty clipboard", [](auto& t) { t.add(0, 0, 9); }, [](auto&) { Cmd::pasteObject(); }, "L0: 0..9"},
    });
}

TEST_F(ObjectCommandTest, PasteTakesThePointerPositionOverTheTimeline) {
    select({add(0, 0, 9)});
    Cmd::copyObject();
    // The pointer gives layer 2 and frame -5, and the copy lands at frame 0, so a negative frame
    // never reaches the scene. The hook is shared with other tests, hence the earlier one is put
    // back.
    auto previous = TestSupport::EditHost::setPointerPosition([] { return std::optional<Cmd::PastePoint>({{2, -5}}); });
    Cmd::pasteObject();
    TestSupport::EditHost::setPointerPosition(std::move(previous));
    EXPECT_EQ(frames(scene()), "L0: 0..9; L2: 0..9");
}

// Objects that leave the timeline while selected leave the selection too, so
// copy, cut and duplicate never carry a copy without a layer.
TEST_F(ObjectCommandTest, ObjectsLeavingTheTimelineLeaveTheSelection) {
    // The first function makes a selected object leave the timeline, the second runs the commands
    // that could still pick it up, and the frames afterwards show what was really copied.
    struct Case {
        const char* name;
        std::function<void(ObjectCommandTest&)> leave;
        std::function<void()> then;
        const char* expected;
    };
    // The focus passes to the first piece, which the commands then take.
    const auto splitSelected = [](ObjectCommandTest& t) {
        auto o = t.add(0, 0, 99);
        t.focus(o);
        t.select({o});
        Cmd::splitObject(50);
    };
    // Undo takes back the only object, so copy finds no target. The clipboard was emptied by the
    // restart, and so the paste adds nothing.
    const auto undoneCreation = [](ObjectCommandTest& t) {
        auto made = Cmd::createObject(kImage, 0, 0);
        t.select({made});
        ASSERT_TRUE(t.undo().undo());
    };
    const std::vector<Case> cases = {
        {"split, then copy and paste", splitSelected,
         [] {
             Cmd::copyObject();
             Cmd::pasteObject(2, 0);
         },
         "L0: 0..49 50..99; L2: 0..49"},
        {"split, then duplicate", splitSelected, [] { Cmd::duplicateObject(); }, "L0: 0..49 50..99; L1: 0..49"},
        {"split, then cut and paste", splitSelected,
         [] {
             Cmd::cutObject();
             Cmd::pasteObject(3, 0);
         },
         "L0: 50..99; L3: 0..49"},
        {"creation undone, then copy and paste", undoneCreation,
         [] {
             Cmd::copyObject();
             Cmd::pasteObject();
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        posted.clear();
        c.leave(*this);
        for (const auto& o : scene().selection.objects) EXPECT_GE(o->layer, 0);
        c.then();
        EXPECT_EQ(frames(scene()), c.expected);
        // A stale copy without a layer would make the paste refuse with a message, so this catches
        // it even where the frames look right.
        EXPECT_TRUE(posted.empty());
    }
}

// A copy whose layer would fall outside the scene is refused as a whole, with
// a message, and nothing is pasted.
TEST_F(ObjectCommandTest, TheClipboardRefusesALayerOutsideTheScene) {
    struct Case {
        const char* name;
        std::vector<int32_t> copyLayers;
        std::function<void()> paste;
    };
    const Case cases[] = {
        {"a copy without a layer, from the menu", {-1}, [] { Cmd::pasteObject(); }},
        {"a block reaching below the last layer, at the pointer", {0, 9999}, [] { Cmd::pasteObject(5, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        posted.clear();
        add(0, 0, 9);
        // The copies are put on the clipboard directly, because copying from the scene could not
        // produce such layers. In the second case layer 0 would fit at 5, but 9999 would land on
        // 10004, and so neither copy is pasted.
        for (const int32_t layer : c.copyLayers) clipboard().addObject(Object(layer, 20, 29));
        const size_t before = records();
        c.paste();
        EXPECT_EQ(frames(scene()), "L0: 0..9");
        EXPECT_EQ(records(), before);
        EXPECT_EQ(posted, std::vector<std::wstring>({L"貼り付け先がシーンのレイヤーの範囲外のため貼り付けできません"}));
    }
}

TEST_F(ObjectCommandTest, ClipboardTextCarriesTheCopiesToAnotherClipboard) {
    auto a = add(0, 0, 30), b = add(1, 5, 9, kAudio), c = add(2, 0, 9);
    a->addSection(10);
    a->clipping = true;
    // Values, text, clipping and camera are all set by hand so that a property lost on the way
    // through the text shows up in the comparison below.
    xItem(a->effects[0]).values = {10, 20, 30};
    static_cast<TestEffect&>(*a->effects[0]).text->text = L"複数の行";
    b->camera = false;
    group({a, b});
    select({a, b, c});
    Cmd::copyObject();
    const std::wstring text = clipboard().publishedText;
    ASSERT_EQ(text.rfind(L"[ObjectClipboard]\r\ncount=3\r\n", 0), 0u);

    // Another program's copies: read from the text, pasted as the originals would be.
    Edit::ObjectClipboard other;
    ASSERT_TRUE(other.loadText(text));
    ASSERT_EQ(other.objects.size(), 3u);
    other.paste(3, 0);
    clipboard().paste(6, 0);
    // Layers are written relative to the first one, so blocks pasted at 3 and at 6 give equal text
    // when their contents match. A group appears only as its member count, because each paste
    // makes its own group.
    auto layerText = [&](int32_t from) {
        std::string out;
        for (int32_t l = from; l < from + 3; ++l)
            for (const auto& o : scene().getLayer(l).objects) {
                out += std::to_string(l - from) + " " + std::to_string(o->start) + ".." + std::to_string(o->end) +
                       (o->clipping ? " clip" : "") + (o->camera ? "" : " nocamera") +
                       (o->group ? " group" + std::to_string(o->group->members.size()) : "") + "\n";
                for (const auto& e : o->effects) {
                    out += "  " + System::wideToUtf8(e->name) + ":";
                    for (const auto* item : e->items) out += " " + item->toString();
                    out += "\n";
                }
            }
        return out;
    };
    EXPECT_EQ(layerText(3), layerText(6));
    EXPECT_EQ(frames(scene()),
              "L0: 0..30{10}[a]; L1: 5..9[a]; L2: 0..9; L3: 0..30{10}[b]; L4: 5..9[b]; L5: 0..9; "
              "L6: 0..30{10}[c]; L7: 5..9[c]; L8: 0..9");

    for (const wchar_t* bad : {L"", L"plain text", L"[ObjectClipboard]\r\ncount=1\r\n[0]\r\nlayer=x\r\n",
                               L"[ObjectClipboard]\r\ncount=0\r\n"}) {
        Edit::ObjectClipboard kept;
        // One object is put in first, so the count of 1 after a refused text shows that loading
        // does not clear the clipboard before it knows the text is good.
        kept.addObject(*a);
        EXPECT_FALSE(kept.loadText(bad)) << System::wideToUtf8(bad);
        EXPECT_EQ(kept.objects.size(), 1u);
    }
}

TEST_F(ObjectCommandTest, ClipboardExtentAndFitting) {
    EXPECT_TRUE(Edit::ObjectClipboard::getObjectRange({}).layers.empty());
    auto a = add(2, 10, 20), b = add(2, 30, 40), c = add(5, 0, 5);
    // The objects are passed out of order, so the extent cannot rest on sorted input. Layers
    // without objects get no entry, and layer 2 spans 10..40 across the gap between its two
    // objects.
    const Edit::ObjectRange range = Edit::ObjectClipboard::getObjectRange({b, c, a});
    EXPECT_EQ(range.lowestLayer, 2);
    EXPECT_EQ(range.highestLayer, 5);
    EXPECT_EQ(range.lowestStart, 0);
    EXPECT_EQ(range.highestEnd, 40);
    ASSERT_EQ(range.layers.size(), 2u);
    EXPECT_EQ(range.layers.at(2).start, 10);
    EXPECT_EQ(range.layers.at(2).end, 40);

    Edit::ObjectClipboard block;
    block.addObject(*a);
    // The offset goes in and comes back. At 0 the copy would lie on its own original on layer 2,
    // so the call fails and raises the offset to 1; layer 3 is free, so the second call succeeds
    // and leaves it there. A caller can repeat the call until it succeeds.
    int32_t layerOffset = 0;
    EXPECT_FALSE(block.canPasteAt(scene(), 0, layerOffset));
    EXPECT_EQ(layerOffset, 1);
    EXPECT_TRUE(block.canPasteAt(scene(), 0, layerOffset));
    EXPECT_EQ(layerOffset, 1);
}

}  // namespace
