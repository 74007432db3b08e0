// A text editor in the real main window on a screen of its own, typed into
// with xdotool (Latin, accented and Japanese letters), edited with keys the
// way a user does, and read back; its copy reaches the desktop clipboard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>
#include <memory>
#include <string>

#include "core/Clipboard.h"
#include "platform/window/TopLevel.h"
#include "support/PumpMessages.h"
#include "support/ScreenTools.h"
#include "ui/controls/EditControl.h"
#include "ui/controls/EditFixture.h"
#include "ui/controls/ScreenKeyboard.h"

namespace {

namespace W = Platform::window;
namespace D2 = Platform::draw2d;

class EditScreen : public EditWindow {
protected:
    void SetUp() override {
        if (std::getenv("VELMO_OWN_SCREEN") == nullptr) GTEST_SKIP() << "runs on its own screen";
        if (std::getenv("DISPLAY") == nullptr || std::system("command -v xdotool >/dev/null") != 0)
            GTEST_SKIP() << "needs a display and xdotool";
        EditWindow::SetUp();
        stopServices();
        writeFile(appData() / "velmo2.ini", "[Window]\r\nx=200\r\ny=150\r\nw=640\r\nh=400\r\nzoom=0\r\n");
        startServices();
        container.updateChildLayout();
        waitForWindowReady();
        edit = std::make_unique<Control::EditControl>(container);
        edit->layoutX = 20, edit->layoutY = 20, edit->layoutW = 400, edit->layoutH = 30;
        container.updateChildLayout();
        W::showWindow(service->window, W::kSwShow);
        TestSupport::pumpUntil([&] { return W::isWindowVisible(service->window); }, "the window shown");
        TestSupport::RouterDriver::drawQueued();
    }
    void TearDown() override {
        edit.reset();
        EditWindow::TearDown();
    }
    // xdotool reads the text it types in the UTF-8 locale.
    void xdotool(const std::string& actions) {
        ASSERT_EQ(std::system(("LC_ALL=C.UTF-8 xdotool " + actions).c_str()), 0) << actions;
    }
    std::string centre() {
        W::Point p{edit->fullRect.x + edit->fullRect.w - 10, edit->fullRect.y + edit->fullRect.h / 2};
        W::clientToScreen(service->window, p);
        return std::to_string(p.x) + " " + std::to_string(p.y);
    }

    std::unique_ptr<Control::EditControl> edit;
};

TEST_F(EditScreen, TextTypedIntoTheWindowIsTheEditorsValue) {
    TestSupport::addScreenKeys({0xF6, 0x1003042, 0x1003044, 0x1003046});
    xdotool("mousemove " + centre() + " click 1");
    TestSupport::pumpUntil([&] { return edit->focused; }, "the editor focused by the click");
    const std::wstring typed = L"Hello, wörld! あいう";
    xdotool("type --delay 30 'Hello, wörld! あいう'");
    TestSupport::pumpUntil([&] { return edit->text == typed; }, "the typed text in the editor");
    EXPECT_EQ(typed, edit->text);
    EXPECT_EQ(static_cast<int32_t>(typed.size()), edit->caret);

    // Two Backspaces; Home and Shift+Right twice select "He"; Ctrl+C copies it.
    xdotool("key --delay 30 BackSpace BackSpace Home shift+Right shift+Right ctrl+c");
    TestSupport::pumpUntil([&] { return edit->selectionEnd == 2; }, "the selection");
    EXPECT_EQ(L"Hello, wörld! あ", edit->text);
    EXPECT_EQ(L"He", edit->selectedText());
    std::wstring board;
    TestSupport::pumpUntil([&] { return System::Clipboard::getText(board) && board == L"He"; }, "the copy");
    // Ctrl+End and a paste of it at the end.
    xdotool("key --delay 30 ctrl+End ctrl+v");
    TestSupport::pumpUntil([&] { return edit->text.size() == typed.size(); }, "the paste");
    EXPECT_EQ(L"Hello, wörld! あHe", edit->text);
}

// Text being composed in GTK's own input method (Ctrl+Shift+U and hex digits
// compose one character) shows in the editor at the caret, underlined, with
// the caret at its end; it becomes the editor's text only when committed.
TEST_F(EditScreen, TextBeingComposedShowsUnderlinedAtTheCaretUntilItIsCommitted) {
    xdotool("mousemove " + centre() + " click 1");
    TestSupport::pumpUntil([&] { return edit->focused; }, "the editor focused by the click");
    xdotool("type --delay 30 ab");
    TestSupport::pumpUntil([&] { return edit->text == L"ab"; }, "the typed text in the editor");
    xdotool("key --delay 30 ctrl+shift+u 3 0 4 2");
    const auto composing = [&] {
        return edit->composition.size() > 4 && edit->composition.substr(edit->composition.size() - 4) == L"3042";
    };
    TestSupport::pumpUntil(composing, "the text being composed in the editor");
    EXPECT_EQ(L"ab", edit->text) << "the text being composed is no text yet";
    EXPECT_EQ(static_cast<int32_t>(edit->composition.size()), edit->compositionCursor);

    // The share of the pixels of the bottom row of a range of the drawn text
    // that are in the text colour (white).
    const auto underlined = [&](uint32_t start, uint32_t count) {
        std::vector<D2::HitTestMetrics> boxes;
        if (Platform::failed(D2::hitTestTextRange(*edit->layout.get(), start, count, boxes)) || boxes.size() != 1)
            return -1.0;
        const D2::HitTestMetrics& box = boxes.front();
        const int32_t x0 = edit->fullRect.x + 4 - edit->scrollX + static_cast<int32_t>(std::ceil(box.left)) + 1;
        const int32_t x1 = edit->fullRect.x + 4 - edit->scrollX + static_cast<int32_t>(box.left + box.width) - 1;
        const int32_t y =
            edit->fullRect.y + 4 - edit->scrollY + static_cast<int32_t>(std::floor(box.top + box.height)) - 1;
        const auto image = TestSupport::screenshot(service->window, x0, y, x1 - x0, 1, appData() / "row.png");
        if (!image || image->width == 0) return -1.0;
        int32_t white = 0;
        for (uint32_t x = 0; x < image->width; ++x) {
            const uint8_t* px = image->data() + size_t(x) * 4;
            if (px[0] > 200 && px[1] > 200 && px[2] > 200) ++white;
        }
        return double(white) / image->width;
    };
    const auto composedCount = static_cast<uint32_t>(edit->composition.size());
    TestSupport::pumpUntil(
        [&] {
            TestSupport::RouterDriver::drawQueued();
            return underlined(2, composedCount) > 0.9;
        },
        "the text being composed underlined on the screen");
    EXPECT_LT(underlined(0, 2), 0.5) << "the text before it is not underlined";

    // A space commits it: the character joins the text and the underline goes.
    xdotool("key space");
    TestSupport::pumpUntil([&] { return edit->text == L"abあ"; }, "the committed character");
    EXPECT_TRUE(edit->composition.empty());
    EXPECT_EQ(3, edit->caret);
}

}  // namespace
