/*
 * Drives two kinds of timer from the test's own thread: System::Timer, whose callback runs when
 * its timer message is dispatched, and Sync::Timer, whose handle a loop waits on together with
 * input. No callback runs by itself; a loop has to pump messages or wait on the handle, and the
 * callbacks end these loops with a quit message, a counter or a click. The periods are real time,
 * so the tests check counts and lower bounds instead of exact moments.
 */
#include "core/Timer.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/TimerSync.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"

namespace {
namespace W = Platform::window;

// A plain loop over the thread's queue until the quit message.
void runUntilQuit() {
    W::Message m;
    // Comparing with 1, rather than testing for non-zero, also ends the loop on an error result
    // such as -1.
    while (W::getMessage(m, nullptr, 0, 0) == 1) {
        W::translateMessage(m);
        W::dispatchMessage(m);
    }
}

TEST(SystemTimer, ClearingAnUnsetTimerIsHarmless) {
    System::Timer timer;
    EXPECT_NO_THROW(timer.clear());
    EXPECT_NO_THROW(timer.clear());
    EXPECT_EQ(timer.id(), 0u);
}

TEST(SystemTimer, SettingTwiceKeepsOneTimerWithTheSecondCallback) {
    System::Timer timer;
    std::vector<std::string> fired;
    timer.set(5000, [&] { fired.push_back("first"); });
    const uintptr_t id = timer.id();
    ASSERT_NE(id, 0u);
    timer.set(20, [&] {
        fired.push_back("second");
        // Quits at the second tick, which shows that the replaced timer keeps repeating with the
        // new callback.
        if (fired.size() == 2) W::postQuitMessage(0);
    });
    // The same id means that the timer was changed in place and no second one was made.
    EXPECT_EQ(timer.id(), id);
    runUntilQuit();
    EXPECT_EQ(fired, (std::vector<std::string>{"second", "second"}));
    timer.clear();
    EXPECT_EQ(timer.id(), 0u);
}

TEST(SystemTimer, CallbackThatClearsItsOwnTimerRunsOnceAndIntact) {
    System::Timer timer;
    int runs = 0;
    // The callable owns state it still reads after clearing its timer.
    auto state = std::make_shared<std::string>("still here");
    std::string after;
    // After the reset below, this lambda holds the last reference to the string. If clear()
    // destroyed the callable while it runs, *state would be read after being freed.
    timer.set(10, [&, state] {
        ++runs;
        timer.clear();
        after = *state;
        W::postMessage(nullptr, W::kWmNull, 0, 0);
    });
    state.reset();
    // Until it has run (a busy machine runs it late), then ten of its
    // periods more, in which a timer left set would run again.
    const auto pumpFor = [](std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            // Waits 10 ms at most, so the end time is checked again even when no message comes.
            W::msgWaitForMultipleObjects(0, nullptr, false, 10, W::kQsAllInput);
            W::Message m;
            while (W::peekMessage(m, nullptr, 0, 0, W::kPmRemove)) W::dispatchMessage(m);
        }
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (runs == 0 && std::chrono::steady_clock::now() < limit) pumpFor(std::chrono::milliseconds(10));
    ASSERT_EQ(runs, 1) << "the timer never ran";
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(after, "still here");
    EXPECT_EQ(timer.id(), 0u);
}

TEST(SystemTimer, AGoneOwnersTimerNoLongerFires) {
    int runs = 0;
    uintptr_t id = 0;
    {
        System::Timer timer;
        timer.set(10, [&] { ++runs; });
        // Kept for calling timerProc by hand below, as a timer message still under way would do
        // after its owner has gone.
        id = timer.id();
    }
    W::Message m;
    // Allows up to 50 ms, five periods, for a timer message to arrive; the peek below then looks
    // for one without taking it out.
    W::msgWaitForMultipleObjects(0, nullptr, false, 50, W::kQsAllInput);
    EXPECT_FALSE(W::peekMessage(m, nullptr, W::kWmTimer, W::kWmTimer, W::kPmNoRemove));
    System::Timer::timerProc(nullptr, W::kWmTimer, id, 0);  // an unknown id is ignored
    EXPECT_EQ(runs, 0);
}

TEST(SyncTimer, CallbackRunsFiveTimesInsideTheMainLoop) {
    // The main loop's shape: wait on the registered handles and on input,
    // run the callback of a signalled handle, pump messages on input.
    Sync::Timer timer;
    // Keyed by the file descriptor of the handle, which leads from a signalled handle to its
    // callback.
    std::unordered_map<int, std::function<void()>> waitHandles;
    int runs = 0;
    const auto start = std::chrono::steady_clock::now();
    timer.setInterval(200);
    waitHandles[timer.handle().fd] = [&] {
        if (++runs == 5) W::postQuitMessage(0);
    };
    bool quit = false;
    while (!quit) {
        const Platform::os::WaitHandle handles[] = {timer.handle()};
        // With one handle in the list, kWaitObject0 means that the timer's handle is signalled,
        // and kWaitObject0 + 1, one past the last handle, means input in the queue.
        const uint32_t r = W::msgWaitForMultipleObjects(1, handles, false, Platform::os::kInfinite, W::kQsAllInput);
        ASSERT_NE(r, W::kWaitFailed);
        if (r == W::kWaitObject0) {
            waitHandles[timer.handle().fd]();
        } else if (r == W::kWaitObject0 + 1) {
            W::Message m;
            while (W::peekMessage(m, nullptr, 0, 0, W::kPmRemove)) {
                // peekMessage hands over the quit message like any other, so it has to be
                // recognised here; after the fifth run it is what ends the outer loop.
                if (m.message == W::kWmQuit) {
                    quit = true;
                    break;
                }
                W::dispatchMessage(m);
            }
        }
    }
    timer.clear();
    EXPECT_EQ(runs, 5);
    // Five periods of 200 ms. The start was taken before setInterval, so a shorter span would mean
    // that a tick came early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

TEST(SystemTimer, FiresInsideAModalMessageBox) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
    System::Timer timer;
    int ticks = 0;
    // Runs while messageBox below is still blocking, which shows that the dialog's own loop
    // dispatches timer messages. The third tick closes the box; without it the test would wait for
    // a user.
    timer.set(30, [&] {
        if (++ticks != 3) return;
        // Press OK, as the user would.
        GList* all = gtk_window_list_toplevels();
        for (GList* it = all; it != nullptr; it = it->next)
            if (GTK_IS_MESSAGE_DIALOG(it->data))
                if (GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(it->data), W::kIdOk))
                    gtk_button_clicked(GTK_BUTTON(ok));
        // The caller owns the list but not the windows in it, so the list alone is freed.
        g_list_free(all);
    });
    EXPECT_EQ(W::messageBox(nullptr, "Exporting", "Velmo Kirta2", W::kMbOk), W::kIdOk);
    timer.clear();
    EXPECT_EQ(ticks, 3);
}

}  // namespace
