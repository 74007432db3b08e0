// The error, confirmation and exception boxes and the errors posted to the UI thread.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "core/ErrorPresenter.h"
#include "core/EventCommandPost.h"
#include "core/EventService.h"
#include "core/ExceptionPresenter.h"
#include "edit/UpdateSection.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/TopLevel.h"
#include "support/ActiveLanguage.h"
#include "support/LogCapture.h"
#include "support/ScriptedBoxes.h"
#include "ui/dialogs/BoxOwner.h"
#include "ui/dialogs/PostError.h"
#include "ui/dialogs/ShowError.h"
#include "ui/dialogs/ShowException.h"
#include "support/TestEditHost.h"

namespace {
namespace W = Platform::window;

// Counts the calls of countStop. It is a global so that a plain function can reach it, and SetUp
// sets it back to 0 so that one test's count does not carry into the next.
int g_stops = 0;
void countStop() { ++g_stops; }

// Passes kWmUser messages on to the event service and answers 0 to everything else without further
// handling. The service is fetched on each call, so it has to exist whenever messages are
// dispatched to such a window.
intptr_t commandProcedure(W::WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == W::kWmUser) Event::EventService::get()->processEventCommandMessage(wParam, lParam);
    return 0;
}

// A main window whose user messages reach the event service, as the window
// service's does, with the dialogs installed as the program installs them.
class MainWindow {
public:
    // The members are built before this body runs, so the event service and both presenters are in
    // place by the time the window is bound as the target for posted commands.
    MainWindow() {
        W::WindowDesc desc;
        desc.title = "main";
        desc.procedure = commandProcedure;
        window = W::createWindow(desc);
        Event::setCommandWindow(window);
    }
    // Unbinds the window before destroying it, so that the command window is not left pointing at
    // a dead handle. The members are torn down after this body, in reverse order: error presenter,
    // exception presenter, event service.
    ~MainWindow() {
        Event::setCommandWindow(nullptr);
        W::destroyWindow(window);
    }
    // Runs until the queue is empty, so a message posted while another is being dispatched is
    // handled in the same call. It must run on the thread that created the window.
    void pump() {
        W::Message msg;
        while (W::peekMessage(msg, nullptr, 0, 0, W::kPmRemove)) W::dispatchMessage(msg);
    }
    W::WindowHandle window = nullptr;

private:
    System::ServiceHolder<Event::EventService> events_;
    System::ExceptionPresenterScope exceptions_{Dialog::showException};
    // setErrorPresenter returns the presenter it replaces. Keeping that one and setting it again
    // in the destructor leaves later tests with the state they started from.
    struct Errors {
        System::ErrorPresenter previous = System::setErrorPresenter(Dialog::showErrorText);
        ~Errors() { System::setErrorPresenter(previous); }
    } errors_;
};

class Boxes : public ::testing::Test {
protected:
    // Installs the counting stop hook and keeps the one it replaces, which TearDown puts back.
    void SetUp() override {
        g_stops = 0;
        previousStop_ = TestSupport::EditHost::setPlaybackStop(countStop);
    }
    void TearDown() override { TestSupport::EditHost::setPlaybackStop(previousStop_); }
    ScriptedBoxes boxes;
    LogCapture log;

private:
    TestSupport::EditHost::PlaybackStop previousStop_;
};

// Each row shows one box through a lambda and compares the box and its log line. The "100% of %s"
// and "broken %s" rows carry format characters in finished texts, which must come out unchanged
// because those functions take no arguments to fill them.
TEST_F(Boxes, EachBoxHasItsCaptionIconButtonsAndLogLine) {
    struct Case {
        const char* name;
        void (*show)();
        std::string text, caption;
        uint32_t style;
        std::string logScope, logMessage;  // empty: nothing logged
    };
    const Case cases[] = {
        {"narrow error", [] { Dialog::showError("Failed to register effect. [%s]\n\n%s", "blur", "no file"); },
         "Failed to register effect. [blur]\n\nno file", "Velmo Kirta2", W::kMbOk | W::kMbIconError,
         "Dialog::showError", "show error dialog.\nFailed to register effect. [blur]\n\nno file"},
        {"wide error", [] { Dialog::showError(L"保存に失敗しました [%ls] %d", L"a.vpj2", 3); },
         "保存に失敗しました [a.vpj2] 3", "Velmo Kirta2", W::kMbOk | W::kMbIconError, "Dialog::showError",
         "show error dialog.\n保存に失敗しました [a.vpj2] 3"},
        {"complete error text", [] { Dialog::showErrorText(L"100% of %s"); }, "100% of %s", "Velmo Kirta2",
         W::kMbOk | W::kMbIconError, "Dialog::showError", "show error dialog.\n100% of %s"},
        {"confirmation", [] { Dialog::showConfirm(L"上書きしますか？"); }, "上書きしますか？", "Velmo Kirta2",
         W::kMbOkCancel | W::kMbIconWarning, "", ""},
        {"exception", [] { Dialog::showException(std::runtime_error("broken %s")); }, "broken %s",
         "Velmo Kirta2 : Application Exception", W::kMbOk | W::kMbIconError, "Dialog::showException",
         "show exception dialog.\nbroken %s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorders live as long as the test, so both are emptied for each row; otherwise the
        // size checks and index 0 would refer to earlier rows.
        boxes.shown.clear();
        log.lines.clear();
        c.show();
        // An assertion rather than an expectation, because the lines below index the first entry.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(boxes.shown[0].title, c.caption);
        // No window service yet: unowned and task-modal, playback untouched.
        EXPECT_EQ(boxes.shown[0].owner, nullptr);
        EXPECT_EQ(boxes.shown[0].style, c.style | W::kMbTaskModal);
        if (c.logScope.empty()) {
            EXPECT_TRUE(log.lines.empty());
        } else {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].level, "ERROR");
            EXPECT_EQ(log.lines[0].scope, c.logScope);
            EXPECT_EQ(log.lines[0].message, c.logMessage);
        }
    }
    EXPECT_EQ(g_stops, 0);
}

// The counterpart of the unowned case: with a command window bound, each of the four boxes has it
// as owner and drops the task-modal flag. A count of 4 at the end means one stop per box, the
// confirmation included.
TEST_F(Boxes, WithTheMainWindowBoxesAreOwnedByItAndStopPlaybackFirst) {
    MainWindow main;
    ASSERT_NE(main.window, nullptr);
    Dialog::showError(L"wide");
    Dialog::showError("narrow");
    Dialog::showConfirm(L"sure?");
    Dialog::showException(std::runtime_error("x"));
    ASSERT_EQ(boxes.shown.size(), 4u);
    for (const auto& box : boxes.shown) {
        EXPECT_EQ(box.owner, main.window) << box.text;
        EXPECT_EQ(box.style & W::kMbTaskModal, 0u) << box.text;
    }
    EXPECT_EQ(g_stops, 4);
}

// The limit applies to the formatted result, not to the format string. 1100 letters plus "!" make
// 1101 characters, of which the first 1023 remain, so the "!" is gone in both the wide and the
// narrow form.
TEST_F(Boxes, ErrorTextsAreCutAt1023Characters) {
    Dialog::showError(L"%ls!", std::wstring(1100, L'w').c_str());
    Dialog::showError("%s!", std::string(1100, 'n').c_str());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, std::string(1023, 'w'));
    EXPECT_EQ(boxes.shown[1].text, std::string(1023, 'n'));
}

TEST_F(Boxes, OnlyAWholeTextThatIsAMessageKeyIsTranslated) {
    // The same key stands in two sections with different values, so a lookup in the wrong section
    // would show up as "Wrong table".
    ActiveLanguage language(
        "[Message]\nSave failed=Speichern fehlgeschlagen\nReplace?=Ersetzen?\n"
        "[Dialog]\nSave failed=Wrong table\n");
    // Drops what was logged so far, so that index 0 below belongs to the first showError.
    log.lines.clear();
    Dialog::showError(L"Save failed");
    // The lookup uses the formatted text: "Save failed [a]" is not a key, although it starts with
    // one.
    Dialog::showError(L"Save failed%ls", L" [a]");
    Dialog::showConfirm(L"Replace?");
    Dialog::showError("Save failed");  // the narrow form is never translated
    Dialog::showException(std::runtime_error("Save failed"));
    ASSERT_EQ(boxes.shown.size(), 5u);
    EXPECT_EQ(boxes.shown[0].text, "Speichern fehlgeschlagen");
    EXPECT_EQ(boxes.shown[1].text, "Save failed [a]");
    EXPECT_EQ(boxes.shown[2].text, "Ersetzen?");
    EXPECT_EQ(boxes.shown[3].text, "Save failed");
    EXPECT_EQ(boxes.shown[4].text, "Save failed");
    // The log keeps the text as built.
    EXPECT_EQ(log.lines[0].message, "show error dialog.\nSave failed");
}

TEST_F(Boxes, AConfirmationIsTrueOnlyForOk) {
    for (const int answer : {W::kIdOk, W::kIdCancel, W::kIdNo, 0}) {
        // Replaces the box with a fixed answer for one round. The former hook is set again at the
        // end of the round, so the overrides do not stack up. An answer of 0 matches no button
        // here and counts as a refusal.
        const auto previous = W::setMessageBoxHook([answer](const W::MessageBoxRequest&) { return answer; });
        EXPECT_EQ(Dialog::showConfirm(L"go?"), answer == W::kIdOk) << answer;
        W::setMessageBoxHook(previous);
    }
}

TEST_F(Boxes, ErrorsPostedFromAWorkerAreShownLaterWithPercentSignsIntact) {
    MainWindow main;
    bool posted = false;
    std::thread worker([&] {
        // The argument itself contains %s and %d. Formatting happens once, when posting; a second
        // pass on the way to the box would damage the text.
        posted = Dialog::postError(L"読み込めません: %ls", L"100%s %d.png");
        Dialog::postException(std::runtime_error("worker %s failed"));
    });
    // Joining first makes it safe to read posted here and ensures that both messages are queued
    // before the pump.
    worker.join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(boxes.shown.empty());  // nothing is shown, translated or logged when posting
    EXPECT_TRUE(log.lines.empty());
    // Dispatching on this thread shows the boxes, in the order in which they were posted.
    main.pump();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "読み込めません: 100%s %d.png");
    EXPECT_EQ(boxes.shown[0].title, "Velmo Kirta2");
    EXPECT_EQ(boxes.shown[0].owner, main.window);
    EXPECT_EQ(boxes.shown[1].text, "worker %s failed");
    EXPECT_EQ(boxes.shown[1].title, "Velmo Kirta2 : Application Exception");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].message, "show error dialog.\n読み込めません: 100%s %d.png");
    EXPECT_EQ(log.lines[1].message, "show exception dialog.\nworker %s failed");
}

// Stands in for the post function and reports failure each time, as if the queue had refused the
// message.
bool refusePost(W::WindowHandle, uint32_t, uintptr_t, intptr_t) { return false; }

TEST_F(Boxes, AFailedPostIsLoggedAndShowsNothing) {
    W::WindowDesc desc;
    desc.title = "refusing";
    W::WindowHandle window = W::createWindow(desc);
    // Binds the refusing function together with the window, so the failure path runs without
    // having to fill a real queue.
    Event::bindCommandWindow(window, refusePost);
    EXPECT_FALSE(Dialog::postError(L"lost %d", 1));
    Dialog::postException(std::runtime_error("lost too"));
    Event::setCommandWindow(nullptr);
    W::destroyWindow(window);
    EXPECT_TRUE(boxes.shown.empty());
    // With no box to show the text, the log is where it survives: one line for each lost message,
    // under the scope of the function that tried to post it.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].scope, "Dialog::postError");
    EXPECT_EQ(log.lines[0].message, "failed to post error dialog.\nlost 1");
    EXPECT_EQ(log.lines[1].scope, "Dialog::postException");
    EXPECT_EQ(log.lines[1].message, "failed to post exception dialog.\nlost too");
}

}  // namespace
