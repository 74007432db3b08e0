// The UI thread's waits block: while a modal box, a file dialog or the plain
// queue wait has nothing to do, the thread wakes next to never. Every pass of
// a UI-thread wait polls through the main context's poll function, so the
// test counts those polls: a load on the machine cannot add to them, where a
// wait that spins (a poll that returns at once, again and again) makes
// thousands of them.
// Run under xvfb-run; skipped without a display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "platform/window/FileDialog.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/TopLevel.h"

namespace {
namespace W = Platform::window;

// The UI thread's polls, counted while the test measures.
std::atomic<bool> g_counting{false};
std::atomic<long> g_polls{0};
GPollFunc g_realPoll = nullptr;
gint countingPoll(GPollFD* fds, guint count, gint timeoutMs) {
    if (g_counting.load()) g_polls.fetch_add(1);
    return g_realPoll(fds, count, timeoutMs);
}

struct Idle {
    const char* name;
    std::function<void()> wait;  // returns once a quit message arrives
};
void PrintTo(const Idle& idle, std::ostream* out) { *out << idle.name; }

class ModalWait : public ::testing::TestWithParam<Idle> {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr || !W::hasDisplay()) GTEST_SKIP() << "no display: run under xvfb-run";
        // A blinking text cursor and the theme's animations redraw the dialogs
        // now and then: GTK's own work, not the wait's.
        g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, "gtk-enable-animations", FALSE, nullptr);
        GMainContext* context = g_main_context_default();
        g_realPoll = g_main_context_get_poll_func(context);
        g_main_context_set_poll_func(context, countingPoll);
    }
    void TearDown() override {
        if (g_realPoll != nullptr) g_main_context_set_poll_func(g_main_context_default(), g_realPoll);
        g_realPoll = nullptr;
    }
};

// Once the wait runs (its first timer tick), its polls are counted until a
// timer of two seconds ends the count and quits the wait: the two ticks are
// the wait's own work, anything more it does of itself.
void stopMeasuring(W::WindowHandle, uint32_t, uintptr_t id, uint32_t) {
    W::killTimer(nullptr, id);
    g_counting = false;
    W::postQuitMessage(0);
}
void startMeasuring(W::WindowHandle, uint32_t, uintptr_t id, uint32_t) {
    W::killTimer(nullptr, id);
    g_polls = 0;
    g_counting = true;
    (void)W::setTimer(nullptr, 0, 2000, stopMeasuring);
}

TEST_P(ModalWait, WakesNextToNeverWhileNothingHappens) {
    ASSERT_NE(W::setTimer(nullptr, 0, 300, startMeasuring), 0u);
    GetParam().wait();
    W::Message quit;
    while (W::peekMessage(quit, nullptr, W::kWmQuit, W::kWmQuit, W::kPmRemove)) {
    }
    ASSERT_FALSE(g_counting) << GetParam().name << " ended before its count did";
    // A blocked wait wakes for its two timers and for the toolkit's own work
    // (a file chooser reading its folder: some 25 passes); one that spins, or
    // wakes every 20 ms or sooner, polls more than a hundred times.
    const long polls = g_polls.load();
    EXPECT_LE(polls, 100) << GetParam().name << " polled " << polls << " times in 2 s";
}

INSTANTIATE_TEST_SUITE_P(
    Waits, ModalWait,
    ::testing::Values(Idle{"message box",
                           [] { W::messageBox(nullptr, "Waiting.", "Velmo Kirta2", W::kMbOk | W::kMbIconError); }},
                      Idle{"open dialog",
                           [] {
                               // A folder with one file, which the dialog selects.
                               char folder[] = "/tmp/velmo-modal-XXXXXX";
                               ASSERT_NE(::mkdtemp(folder), nullptr);
                               const std::string file = std::string(folder) + "/a.vpj2";
                               std::ofstream(file) << "[project]\n";
                               W::FileDialogRequest request;
                               request.path = file;
                               (void)W::fileDialog(request);
                               ::unlink(file.c_str());
                               ::rmdir(folder);
                           }},
                      Idle{"queue wait",
                           [] {
                               W::Message m;
                               while (W::getMessage(m, nullptr, 0, 0) > 0) W::dispatchMessage(m);
                           }}),
    [](const ::testing::TestParamInfo<Idle>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

}  // namespace
