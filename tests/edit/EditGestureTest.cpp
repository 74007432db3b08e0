/*
 * Checks how a gesture gathers its steps into one undo record and which refreshes its scopes
 * raise. A test opens a gesture with a memento of one object's first effect, changes that effect's
 * x through steps, and ends it by commit, by rollback or by letting the gesture go. A listener
 * notes the flags of each closing scope and whether the record was still open, in a list that
 * tests clear just before the part they count.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "edit/EditGesture.h"
#include "edit/support/CommandFixture.h"
#include "edit/support/ModelFixture.h"

using namespace EditTest;
using Edit::EditGesture;
using Edit::Refresh;

namespace {

// What a closing scope told the panels, and whether the record was still open then.
struct Closed {
    Refresh flags;
    bool recording;
};

class EditGestureTest : public CommandFixture {
protected:
    std::vector<Closed> closed;
    std::shared_ptr<Edit::Object> object;

    void SetUp() override {
        CommandFixture::SetUp();
        object = add(0, 0, 30);
        // Heard after the fixture's own check of each closing scope.
        heard_.emplace([this](Refresh kinds, const Edit::UpdateSection&) {
            closed.push_back({kinds, undo().recording});
        });
    }
    // The listener reads undo(), so it goes before the base fixture is torn down.
    void TearDown() override {
        heard_.reset();
        CommandFixture::TearDown();
    }
    // A reference into the effect itself: steps write the model through it and the checks read the
    // same value, with no copy to go stale.
    int32_t& x() { return xItem(object->effects[0]).values[0]; }
    EditGesture::Mementos memento() {
        return [this](Undo::UndoService& u) { u.addEffectUndoUpdate(object->effects[0]); };
    }
    EditGesture::Change setX(int32_t value) {
        return [this, value](Edit::UpdateSection&) { x() = value; };
    }

private:
    std::optional<TestSupport::EditListener> heard_;
};

TEST_F(EditGestureTest, StepsShareOneRecordThatTheReleaseCommits) {
    const int32_t start = x();
    const size_t before = records();
    // Two different flags tell the phases apart: EffectValues is expected of each step, Layer of
    // the commit alone.
    EditGesture gesture(Refresh::EffectValues, Refresh::Layer);
    gesture.setChangedObject(object);
    ASSERT_TRUE(gesture.begin(memento()));
    EXPECT_FALSE(gesture.begin(memento())) << "a second press while open";
    // Cleared after both begin() calls, so the count of three below is that of the steps.
    closed.clear();
    for (const int32_t value : {10, 20, 30}) gesture.step(setX(value));
    EXPECT_EQ(records(), before) << "no record before the release";
    ASSERT_EQ(closed.size(), 3u);
    for (const Closed& c : closed) {
        EXPECT_EQ(c.flags, Refresh::EffectValues);
        EXPECT_TRUE(c.recording) << "a step's scope closed the record";
    }
    closed.clear();
    gesture.commit();
    EXPECT_FALSE(gesture.isOpen());
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].flags, Refresh::Layer) << "the release's own refresh";
    EXPECT_FALSE(closed[0].recording) << "the record is committed before the panels follow";
    ASSERT_EQ(records(), before + 1) << "one gesture, one undo step";
    ASSERT_TRUE(undo().undo());
    // Undo goes from 30 straight to the start value, not to 20 or 10: the steps in between leave
    // no undo points of their own.
    EXPECT_EQ(x(), start);
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(x(), 30);
}

TEST_F(EditGestureTest, RollbackPutsTheStepsBackAndKeepsNoRecord) {
    const int32_t start = x();
    // An earlier edit to redo stays redoable after a rolled back gesture.
    EditGesture::once(Refresh::ItemValue, object, memento(), setX(5));
    ASSERT_TRUE(undo().undo());
    // Taken after the undo and still expected after the redo below, so the count must include
    // records that are undone at the moment.
    const size_t before = records();
    EditGesture gesture(Refresh::ItemValue);
    ASSERT_TRUE(gesture.begin(memento()));
    gesture.step(setX(40));
    gesture.step(setX(50));
    closed.clear();
    gesture.rollback();
    EXPECT_EQ(x(), start);
    EXPECT_FALSE(undo().recording);
    EXPECT_EQ(records(), before);
    ASSERT_EQ(closed.size(), 1u);
    // The gesture's own refresh, besides what putting the effect back raises.
    EXPECT_TRUE(Edit::any(closed[0].flags, Refresh::ItemValue)) << "the panels read the old values again";
    ASSERT_TRUE(undo().redo());
    EXPECT_EQ(x(), 5);
    gesture.commit();  // nothing open: no record
    EXPECT_EQ(records(), before);

    // A gesture whose steps tell only the sections (a timeline drag): what it
    // put back is told to the objects' listeners as an undo would.
    EditGesture sections(Refresh::Sections | Refresh::TimePanel);
    ASSERT_TRUE(sections.begin(memento()));
    sections.step(setX(60));
    closed.clear();
    sections.rollback();
    // The redo above left x at 5, so that is the value this gesture found and must put back, not
    // the value from the start of the test.
    EXPECT_EQ(x(), 5);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_TRUE(Edit::any(closed[0].flags, Refresh::Object));
    EXPECT_TRUE(Edit::any(closed[0].flags, Refresh::Sections));
    EXPECT_EQ(records(), before);
}

TEST_F(EditGestureTest, OpenGestureCommitsWhenItGoes) {
    const size_t before = records();
    {
        EditGesture gesture(Refresh::ItemValue);
        ASSERT_TRUE(gesture.begin(memento()));
        gesture.step(setX(70));
    }
    // The block ended without commit(), so the destructor must have closed the record and kept it.
    EXPECT_FALSE(undo().recording);
    EXPECT_EQ(records(), before + 1);
}

TEST_F(EditGestureTest, OnceIsOneScopeWithItsRecordAndFlags) {
    const size_t before = records();
    closed.clear();
    EditGesture::once(Refresh::Effects, object, memento(), setX(90));
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].flags, Refresh::Effects);
    EXPECT_FALSE(closed[0].recording);
    EXPECT_EQ(records(), before + 1);
    // A step outside a gesture changes without a record.
    EditGesture gesture(Refresh::ItemValue);
    gesture.step(setX(95));
    EXPECT_EQ(x(), 95);
    EXPECT_EQ(records(), before + 1);
}

TEST_F(EditGestureTest, EveryRefreshRaisesItsOwnFlag) {
    // The bit doubles from 1 up to Cursor, each raised in a fresh scope so that no earlier flag
    // mixes in. A flag placed above Cursor would not be tried until this limit is moved.
    for (uint32_t bit = 1; bit <= static_cast<uint32_t>(Refresh::Cursor); bit <<= 1) {
        const auto refresh = static_cast<Refresh>(bit);
        auto scope = service().openSection();
        Edit::raise(*scope, refresh);
        EXPECT_EQ(Edit::raised(*scope), refresh) << "bit " << bit;
    }
}

}  // namespace
