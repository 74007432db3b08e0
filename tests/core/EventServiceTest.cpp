/*
 * Drives EventService::processEventCommandMessage with a kind number and an integer payload, and
 * checks which listener, message box, clipboard write or exception comes out. The early tests call
 * the service directly on the test's own thread. The later ones go through a real window: worker
 * threads post or send WM_USER, and mainProc passes wParam and lParam on as kind and payload.
 * Payloads that are pointers depend on who owns them: posted exceptions and texts are heap objects
 * given away with the message, while a sent image stays with its sender.
 */
#include "core/EventService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Clipboard.h"
#include "core/ExceptionPresenter.h"
#include "core/ServiceStack.h"
#include "platform/window/Clipboard.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/TopLevel.h"
#include "ui/dialogs/ShowException.h"
#include "support/TestFolders.h"
#include "support/ActiveLanguage.h"
#include "support/LogCapture.h"
#include "support/ScriptedBoxes.h"

namespace {
namespace W = Platform::window;
using Event::EventCommandType;
using Event::EventService;

using RenderCalls = std::vector<std::pair<int, int>>;

// The listener keeps a reference to calls, so calls must stay alive for as long as events may call
// its render listeners.
void recordRenderResults(EventService& events, RenderCalls& calls) {
    events.renderResultListeners.add([&calls](int type, int value) { calls.emplace_back(type, value); });
}

TEST(EventService, RenderKindsCallTheRenderListenersWithTheirTaskType) {
    EventService events;
    RenderCalls calls;
    recordRenderResults(events, calls);
    struct Case {
        EventCommandType kind;
        intptr_t payload;
        std::pair<int, int> call;
    };
    // The last payload has 33 bits set. Its low 32 bits are all ones, which read as an int give
    // -1, so the listener gets {3, -1}.
    const Case cases[] = {
        {EventCommandType::RenderPreview, 3, {1, 3}},
        {EventCommandType::RenderPlayer, 7, {2, 7}},
        {EventCommandType::RenderOutput, static_cast<intptr_t>(0x1'FFFF'FFFFLL), {3, -1}},  // low 32 bits
    };
    for (const auto& c : cases) {
        calls.clear();
        events.processEventCommandMessage(static_cast<uintptr_t>(c.kind), c.payload);
        EXPECT_EQ(calls, RenderCalls{c.call});
    }
}

TEST(EventService, UnknownKindIsLoggedAndChangesNothing) {
    EventService events;
    RenderCalls calls;
    recordRenderResults(events, calls);
    LogCapture log;
    // Kind 8 lies just past 7, the highest kind the other tests use.
    events.processEventCommandMessage(8, 5);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, "WARN");
    EXPECT_EQ(log.lines[0].scope, "Event::EventService::processEventCommandMessage");
    EXPECT_EQ(log.lines[0].message, "unknown EventCommandType.");
}

TEST(EventService, TaskExceptionIsRaisedAgainAndItsCopyFreed) {
    EventService events;
    auto* posted = new std::runtime_error("task failed\n\n[Place]\nRender()");
    try {
        // The payload is a bare integer, so the conversion to std::exception* has to happen before
        // the cast, while the compiler still knows the real type. The test does not delete posted
        // afterwards, because the object is given away with the message.
        events.processEventCommandMessage(3, reinterpret_cast<intptr_t>(static_cast<std::exception*>(posted)));
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "task failed\n\n[Place]\nRender()");
    }
}

TEST(EventService, PostedExceptionAndErrorAreShownAsTheyStand) {
    // The presenter has to be in place before kind 4 is processed, since the box and the log line
    // expected below come from Dialog::showException.
    const System::ExceptionPresenterScope presenter(Dialog::showException);  // as the program installs it
    EventService events;
    ScriptedBoxes boxes;
    LogCapture log;
    auto* exception = new std::runtime_error("CreateFile() failed.");
    events.processEventCommandMessage(4, reinterpret_cast<intptr_t>(static_cast<std::exception*>(exception)));
    // The percent signs and quotes would come out changed if the text were ever used as a format
    // string on its way to the box or the log.
    auto* text = new std::wstring(L"100% of \"%s\" done");
    events.processEventCommandMessage(5, reinterpret_cast<intptr_t>(text));

    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "CreateFile() failed.");
    EXPECT_EQ(boxes.shown[0].title, "Velmo Kirta2 : Application Exception");
    EXPECT_EQ(boxes.shown[0].owner, nullptr);  // no main window yet: task-modal
    EXPECT_EQ(boxes.shown[0].style, W::kMbOk | W::kMbIconError | W::kMbTaskModal);
    EXPECT_EQ(boxes.shown[1].text, "100% of \"%s\" done");
    EXPECT_EQ(boxes.shown[1].title, "Velmo Kirta2");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].scope, "Dialog::showException");
    EXPECT_EQ(log.lines[0].message, "show exception dialog.\nCreateFile() failed.");
    EXPECT_EQ(log.lines[1].scope, "Dialog::showError");
    EXPECT_EQ(log.lines[1].message, "show error dialog.\n100% of \"%s\" done");
}

TEST(EventService, PostedErrorIsLoggedAsBuiltInAndShownInTheActiveLanguageCut) {
    // The key in the Message table is the first text posted below, so its box shows "Scene failed"
    // while the log keeps the posted text. The key "short" stands in the Name table and must not
    // be used.
    ActiveLanguage language(
        "[Message]\n\xe3\x82\xb7\xe3\x83\xbc\xe3\x83\xb3=Scene failed\n[Name]\nshort=Wrong table\n");
    EventService events;
    ScriptedBoxes boxes;
    LogCapture log;
    events.processEventCommandMessage(5, reinterpret_cast<intptr_t>(new std::wstring(L"シーン")));
    events.processEventCommandMessage(5, reinterpret_cast<intptr_t>(new std::wstring(L"short")));
    events.processEventCommandMessage(5, reinterpret_cast<intptr_t>(new std::wstring(2000, L'x')));

    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].text, "Scene failed");
    EXPECT_EQ(boxes.shown[1].text, "short");  // only the Message table counts
    // Of the 2000 characters posted, the box shows the first 1023.
    EXPECT_EQ(boxes.shown[2].text, std::string(1023, 'x'));
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0].message, "show error dialog.\nシーン");
}

TEST(EventService, ExportEndReachesTheOutputServiceOnceItIsThere) {
    EventService events;
    events.processEventCommandMessage(7, 0);  // nobody to tell yet
    int ended = 0;
    // The count ends at 1 and not 2: an end reported before the callback was set is dropped, not
    // kept for later delivery.
    events.setOutputFileEnd([&] { ++ended; });
    events.processEventCommandMessage(7, 0);
    EXPECT_EQ(ended, 1);
}

TEST(EventService, ListenersRunInOrderAndLateOnesFromTheNextCall) {
    EventService events;
    std::vector<std::string> order;
    events.cursorFrameListeners.add([&](int id) { order.push_back("a" + std::to_string(id)); });
    // This listener adds to the list while the list is being called, which must neither disturb
    // the running call nor run the new entry in it. The size is 2 only during the first call, so
    // "c" is added once and first appears as "c2".
    events.cursorFrameListeners.add([&](int id) {
        order.push_back("b" + std::to_string(id));
        if (events.cursorFrameListeners.size() == 2)
            events.cursorFrameListeners.add([&](int later) { order.push_back("c" + std::to_string(later)); });
    });
    events.cursorFrameListeners.call(1);
    events.cursorFrameListeners.call(2);
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "b1", "a2", "b2", "c2"}));

    // An empty listener is accepted when added. The failure comes only when the list is called.
    events.exitListeners.add(nullptr);
    try {
        events.exitListeners.call();
        FAIL() << "no exception";
    } catch (const std::bad_function_call& e) {
        EXPECT_STREQ(e.what(), "bad function call");
    }
}

// A main window whose procedure hands WM_USER to the service, as the window
// service's does.
EventService* g_events = nullptr;
// Exceptions from the service are not caught here, so they travel on through dispatchMessage to
// the loop. The worker exception test relies on this.
intptr_t mainProc(W::WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == W::kWmUser && g_events != nullptr) {
        g_events->processEventCommandMessage(wParam, lParam);
        return 0;
    }
    return W::defWindowProc(w, message, wParam, lParam);
}

// Only one MainWindow may exist at a time, because mainProc finds its service through the single
// global g_events. The pointer is set before the window is created, so even messages that arrive
// during creation find the service.
struct MainWindow {
    EventService events;
    W::WindowHandle handle = nullptr;
    MainWindow() {
        g_events = &events;
        W::WindowDesc desc;
        desc.procedure = mainProc;
        handle = W::createWindow(desc);
    }
    // The window goes first, while events is still alive and g_events still points at it. Clearing
    // the pointer earlier would send late WM_USER messages to the default procedure.
    ~MainWindow() {
        W::destroyWindow(handle);
        g_events = nullptr;
    }
    // One pass of a plain main loop.
    void dispatchOne() {
        W::Message m;
        // getMessage blocks until a message arrives and returns 1 for an ordinary one. A failed
        // assertion here leaves only dispatchOne, not the calling test.
        ASSERT_EQ(W::getMessage(m, nullptr, 0, 0), 1);
        W::translateMessage(m);
        W::dispatchMessage(m);
    }
};

TEST(EventService, WorkerPostsArriveOnTheUiThreadInOrderPerThread) {
    MainWindow main;
    ASSERT_NE(main.handle, nullptr);
    std::map<int, std::vector<int>> seen;
    const auto uiThread = std::this_thread::get_id();
    bool offThread = false;
    main.events.renderResultListeners.add([&](int, int value) {
        offThread |= std::this_thread::get_id() != uiThread;
        // A value carries its thread and its sequence number: 2037 is post 37 of thread 2. This
        // works only while kPosts is at most 1000. The map has no lock, as listeners are expected
        // to run on the UI thread alone.
        seen[value / 1000].push_back(value % 1000);
    });
    constexpr int kPosts = 100;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) W::postMessage(main.handle, W::kWmUser, 0, t * 1000 + i);
        });
    int total = 0;
    // Counts the values received rather than the messages dispatched, so a message of another kind
    // would not end the loop early. The workers are joined afterwards and may still be posting
    // while the loop runs.
    while (total < 4 * kPosts) {
        main.dispatchOne();
        total = 0;
        for (const auto& [t, values] : seen) total += static_cast<int>(values.size());
    }
    for (auto& w : workers) w.join();
    EXPECT_FALSE(offThread);
    for (int t = 0; t < 4; ++t) {
        // Order is checked within each thread only, since posts of different threads may
        // interleave in any way.
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPosts));
        for (int i = 0; i < kPosts; ++i) EXPECT_EQ(seen[t][i], i);
    }
}

TEST(EventService, SentImageIsOnTheClipboardWhenTheSendReturns) {
    MainWindow main;
    const uint8_t pixels[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The UI thread keeps handling messages until this is set. Joining the renderer straight away
    // would leave both waiting, because the send returns only after the window's own thread has
    // handled it.
    std::atomic<bool> returned{false};
    std::thread renderer([&] {
        // The image lives on the renderer's stack and is passed by address. That works with
        // sendMessage, which waits for the handler; a posted message could arrive after the image
        // is gone.
        const System::ClipboardImage image{2, 1, true, pixels, 8};
        W::sendMessage(main.handle, W::kWmUser, 6, reinterpret_cast<intptr_t>(&image));
        returned = true;
    });
    while (!returned) W::msgWaitForMultipleObjects(0, nullptr, false, 10, W::kQsAllInput);
    renderer.join();
    ASSERT_TRUE(W::openClipboard(nullptr));
    std::vector<uint8_t> block;
    EXPECT_TRUE(W::getClipboardData(W::kCfDib, block));
    W::closeClipboard();
    EXPECT_EQ(block, System::Clipboard::buildBitmap({2, 1, true, pixels, 8}));
}

TEST(EventService, WorkersTaskExceptionRaisesOnTheUiThread) {
    MainWindow main;
    std::thread worker([&] {
        try {
            throw std::runtime_error("worker task failed");
        } catch (const std::exception& e) {
            // The caught exception ends with its catch block, long before the UI thread handles
            // the message, so a heap copy with the same text is posted.
            auto* copy = new std::runtime_error(e.what());
            W::postMessage(main.handle, W::kWmUser, 3, reinterpret_cast<intptr_t>(static_cast<std::exception*>(copy)));
        }
    });
    // Joining first makes sure the message is already queued, so the single dispatch below has it
    // to handle.
    worker.join();
    try {
        main.dispatchOne();
        FAIL() << "no exception left the dispatch";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "worker task failed");
    }
}

}  // namespace
