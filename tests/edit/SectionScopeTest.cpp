/*
 * Pins down what closing an edit scope does. The scope holds the lock exclusively while it lives;
 * on closing, its flags become the Refresh kinds passed to the listeners, which run after the lock
 * is released. The fixture's listener turns each call into text through told(), so a test sets
 * flags in a scope inside inner braces and compares the collected strings after them. Read scopes
 * are checked against the same lock.
 */
#include <gtest/gtest.h>

#include "edit/EditGesture.h"
#include "edit/ReadSection.h"
#include "edit/support/EditHarness.h"
#include "support/EditListener.h"

using namespace EditTest;
using Edit::Refresh;

namespace {

// What the edit listeners were told of one closed scope.
std::string told(Refresh kinds, const Edit::UpdateSection& s) {
    // Parts come out in the fixed order of these checks, not in the order the flags were set, so
    // expected strings must follow it.
    std::string text;
    const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (any(kinds, Refresh::Object)) add(s.changedObject ? "object" : "object(none)");
    if (any(kinds, Refresh::LayerHeaders)) add("layer");
    if (any(kinds, Refresh::Scene)) add("scene " + std::to_string(s.sceneId));
    if (any(kinds, Refresh::Focus)) add(s.focusObject() ? "focus" : "focus(none)");
    if (any(kinds, Refresh::Cursor)) add("cursor " + std::to_string(s.cursorFrame()));
    return text.empty() ? "nothing" : text;
}

class ScopeTest : public testing::Test {
protected:
    EditHarness h;
    Event::EventService& events = *h.events.get();
    std::vector<std::string> calls;

    void SetUp() override {
        events.editListeners.add([this](Refresh kinds, const Edit::UpdateSection& s) { calls.push_back(told(kinds, s)); });
    }
};

TEST_F(ScopeTest, ClosingTellsTheEditListenersOnceWithWhatItsFlagsName) {
    {
        auto s = h.open();
        EXPECT_FALSE(h.lock.try_lock_shared());
    }
    // A scope with no flag set still makes one call, with no kind in it.
    EXPECT_EQ(calls, std::vector<std::string>{"nothing"});
    calls.clear();
    {
        auto s = h.open();
        s->cursorChanged = s->focusChanged = s->sceneChanged = s->layerChanged = s->objectChanged = true;
        s->sceneId = 4;
        s->scene->cursorFrame = 12;
    }
    EXPECT_EQ(calls, std::vector<std::string>{"object(none), layer, scene 4, focus(none), cursor 12"});
}

TEST_F(ScopeTest, FocusObjectThatLeftIsCleared) {
    std::shared_ptr<Edit::Object> o;
    {
        auto s = h.open();
        s->layersChanged = true;
        o = s->scene->createObject(kImage, 0, 0, 9);
        s->scene->focusObject = o;
    }
    calls.clear();
    {
        auto s = h.open();
        s->layersChanged = true;
        s->scene->layers[0]->needsCompaction = true;
        // Layer -1 with needsCompaction takes the object out when the scope closes. focusObject
        // still pointed at it, so focus is reported although focusChanged was not set here.
        o->layer = -1;
    }
    EXPECT_EQ(h.scene()->focusObject, nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"focus(none)"});
    EXPECT_EQ(checkScene(*h.scene()), "");
}

TEST_F(ScopeTest, ListenersRunAfterTheLockIsReleased) {
    bool nested = false;
    events.editListeners.add([&](Refresh kinds, const Edit::UpdateSection&) {
        // Closing the inner scope calls this listener again, with Object only; either condition
        // stops further nesting.
        if (nested || !any(kinds, Refresh::LayerHeaders)) return;
        nested = true;
        auto inner = h.open();  // would deadlock while the outer scope held the lock
        inner->objectChanged = true;
    });
    {
        auto s = h.open();
        s->layerChanged = true;
    }
    EXPECT_TRUE(nested);
    // The SetUp listener was added first, so it has recorded "layer" before the second one opens
    // the inner scope, whose close adds "object(none)".
    EXPECT_EQ(calls, (std::vector<std::string>{"layer", "object(none)"}));
}

TEST_F(ScopeTest, ReadScopesShareAndHoldOffEditScopes) {
    {
        Edit::ReadSection a(h.lock, h.scene(), &events);
        Edit::ReadSection b(h.lock, h.scene(), &events);  // shared: no wait
        EXPECT_FALSE(h.lock.try_lock());                  // an edit scope would wait
        EXPECT_EQ(a.scene, h.scene());
    }
    EXPECT_TRUE(h.lock.try_lock());
    h.lock.unlock();
}

TEST_F(ScopeTest, EditListenersRunWithoutTheLock) {
    // Starts true so that a listener that is never called fails the test.
    bool locked = true;
    const TestSupport::EditListener listener([&](Refresh, const Edit::UpdateSection& s) {
        locked = s.holdsLock() || !h.lock.try_lock();
        if (!locked) h.lock.unlock();
    });
    { auto s = h.open(); }
    EXPECT_FALSE(locked);
}

}  // namespace
