#include "platform/window/DragDrop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "platform/window/DragSource.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/ToolTip.h"
#include "platform/window/TopLevel.h"
#include "platform/window/WindowData.h"
#include "support/PumpMessages.h"

namespace {
namespace W = Platform::window;

class NoTarget : public W::DropTarget {
public:
    Platform::Result dragEnter(const W::DragData&, uint32_t, W::Point, uint32_t&) override { return 0; }
    Platform::Result dragOver(uint32_t, W::Point, uint32_t&) override { return 0; }
    Platform::Result dragLeave() override { return 0; }
    Platform::Result drop(const W::DragData&, uint32_t, W::Point, uint32_t&) override { return 0; }
};

Platform::Result g_revokedOnDestroy = -1;

intptr_t revokingProc(W::WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == W::kWmDestroy) g_revokedOnDestroy = W::revokeDragDrop(w);
    return W::defWindowProc(w, message, wParam, lParam);
}

// Owners revoke their target from the window's destroy message: the window
// still exists then. Once it is gone, and without a target, revoking fails.
TEST(DragDrop, RevokingFromTheDestroyMessageSucceedsAndAfterItFails) {
    W::WindowDesc desc;
    desc.title = "drop test";
    desc.procedure = revokingProc;
    W::WindowHandle window = W::createWindow(desc);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(W::revokeDragDrop(window), Platform::kInvalidArg);  // nothing registered yet
    ASSERT_EQ(W::registerDragDrop(window, std::make_shared<NoTarget>()), Platform::kOk);
    EXPECT_EQ(W::registerDragDrop(window, std::make_shared<NoTarget>()), W::kErrorAlreadyRegistered);
    ASSERT_TRUE(W::destroyWindow(window));
    EXPECT_EQ(g_revokedOnDestroy, Platform::kOk);
    EXPECT_EQ(W::revokeDragDrop(window), Platform::kInvalidArg);
}

// A window of 320 x 240, shown: once its top-level window is mapped, in the
// place a window manager (if one runs) gave it. Null when it cannot be made.
W::WindowHandle dropWindow(const char* title, W::WindowProc procedure) {
    W::WindowDesc desc;
    desc.title = title;
    desc.width = 320;
    desc.height = 240;
    desc.procedure = procedure;
    W::WindowHandle window = W::createWindow(desc);
    if (window == nullptr) return nullptr;
    // Drawn once it is viewable: framed, placed and shown by a window manager.
    static bool drawn;
    drawn = false;
    if (window->toplevel == nullptr) return nullptr;
    g_signal_connect(window->toplevel, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
                         drawn = true;
                         return FALSE;
                     }),
                     nullptr);
    W::showWindow(window, W::kSwShow);
    GdkWindow* own = gtk_widget_get_window(window->toplevel);
    if (own == nullptr) return nullptr;
    if (!TestSupport::pumpUntil(
            [&] { return drawn && (gdk_window_get_state(own) & GDK_WINDOW_STATE_WITHDRAWN) == 0; },
            std::string("the window \"") + title + "\" drawn on the screen"))
        return nullptr;
    return window;
}

// The screen point of the window's client point.
W::Point onScreen(W::WindowHandle window, int32_t x, int32_t y) {
    W::Point point{x, y};
    W::clientToScreen(window, point);
    return point;
}

// Takes every drag and keeps what is dropped, with the point.
class KeepingTarget : public W::DropTarget {
public:
    Platform::Result dragEnter(const W::DragData&, uint32_t, W::Point point, uint32_t& effect) override {
        entered.push_back(point);
        effect = W::kDropEffectCopy;
        return 0;
    }
    Platform::Result dragOver(uint32_t, W::Point, uint32_t& effect) override {
        effect = W::kDropEffectCopy;
        return 0;
    }
    Platform::Result dragLeave() override { return 0; }
    Platform::Result drop(const W::DragData& data, uint32_t, W::Point point, uint32_t& effect) override {
        dropped.push_back(data.files);
        at = point;
        effect = W::kDropEffectCopy;
        return 0;
    }
    std::vector<std::vector<std::string>> dropped;
    std::vector<W::Point> entered;
    W::Point at;
};

// Files dragged out of a window come back down on it where one of the
// program's tips lies over the window (the tip a drop target shows beside
// the pointer, still up from the drag before): the tip takes no pointer
// input, so the release drops the files on the window under it. It was
// taken for another program's window over the point, and the drop was lost
// without a word.
TEST(DragDrop, AFileDragReleasedWhereATipLiesOverItsWindowDropsOnTheWindow) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
    W::WindowHandle window = dropWindow("drop under a tip", W::defWindowProc);
    ASSERT_NE(window, nullptr);
    auto target = std::make_shared<KeepingTarget>();
    ASSERT_EQ(W::registerDragDrop(window, target), Platform::kOk);
    W::WindowHandle tip = W::createToolTipWindow(window);
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(W::setToolTipText(tip, "a tip over the drop"));
    ASSERT_TRUE(W::trackToolTipPosition(tip, onScreen(window, 90, 90)));
    ASSERT_TRUE(W::trackToolTipActivate(tip, true));

    // The release of a press that began a drag of two files, at 100,100 of
    // the window's client area, inside the tip.
    const std::vector<std::string> files{"/media/a.png", "/media/b.wav"};
    const W::Point point = onScreen(window, 100, 100);
    ASSERT_EQ(W::beginFileDrag(window, files), Platform::kOk);
    W::Message release;
    release.window = window;
    release.message = W::kWmLButtonUp;
    release.lParam = W::makeLParam(100, 100);
    release.pt = point;
    W::dispatchMessage(release);

    ASSERT_EQ(target->dropped.size(), 1u) << "the drop under the tip was lost";
    EXPECT_EQ(target->dropped.front(), files);
    EXPECT_EQ(target->at.x, point.x);
    EXPECT_EQ(target->at.y, point.y);
    EXPECT_EQ(W::fileDragInProgress(window), nullptr);
    W::destroyWindow(tip);
    W::destroyWindow(window);
}

// A window that begins a drag of one file on the first move of the pointer
// with the left button held, as the explorer does past its threshold.
intptr_t dragOnMoveProc(W::WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == W::kWmMouseMove && (wParam & W::kMkLButton) != 0 && W::fileDragInProgress(w) == nullptr)
        (void)W::beginFileDrag(w, {"/media/a.png"});
    return W::defWindowProc(w, message, wParam, lParam);
}

// A quick stroke brings the window one move (its moves come merged), the one
// that begins the drag: the drag takes it as its first, so the drop target
// under it is entered at once (and shows its tip) without waiting for a
// move that may never come before the release.
TEST(DragDrop, ADragBegunByAMoveEntersTheTargetUnderThatMove) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
    W::WindowHandle window = dropWindow("drag begun by a move", dragOnMoveProc);
    ASSERT_NE(window, nullptr);
    auto target = std::make_shared<KeepingTarget>();
    ASSERT_EQ(W::registerDragDrop(window, target), Platform::kOk);

    const W::Point point = onScreen(window, 120, 80);
    W::Message move;
    move.window = window;
    move.message = W::kWmMouseMove;
    move.wParam = W::kMkLButton;
    move.lParam = W::makeLParam(120, 80);
    move.pt = point;
    W::dispatchMessage(move);

    ASSERT_NE(W::fileDragInProgress(window), nullptr);
    ASSERT_EQ(target->entered.size(), 1u) << "the move that began the drag did not reach the target";
    EXPECT_EQ(target->entered.front().x, point.x);
    EXPECT_EQ(target->entered.front().y, point.y);
    W::Message release = move;
    release.message = W::kWmLButtonUp;
    release.wParam = 0;
    W::dispatchMessage(release);
    EXPECT_EQ(target->dropped.size(), 1u);
    W::destroyWindow(window);
}

}  // namespace
