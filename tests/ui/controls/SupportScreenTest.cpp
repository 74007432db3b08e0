// The list, the static controls and the settings header's gauge on a panel
// of the real main window, driven with xdotool on a screen of their own: the
// wheel scrolls the list, a right-button drag pans it, a drag along the gauge
// moves the scene's cursor, and the panel's picture matches the reference.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EventService.h"
#include "core/ServiceHolder.h"
#include "core/TextConvert.h"
#include "edit/EditDialogs.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "media/image/ImageBuffer.h"
#include "media/image/ImageService.h"
#include "platform/window/TopLevel.h"
#include "support/PumpMessages.h"
#include "ui/controls/ScreenFixture.h"
#include "ui/controls/ExtraColours.h"
#include "ui/controls/LayoutControl.h"
#include "ui/controls/ListItemControl.h"
#include "ui/controls/RectControl.h"
#include "ui/controls/SettingHeaderGaugeControl.h"
#include "ui/controls/TextButtonControl.h"
#include "ui/controls/TextControl.h"
#include "ui/controls/TitleHeaderControl.h"
#include "ui/framework/WindowClientRenderTarget.h"
#include "support/TestEditHost.h"

namespace {

namespace W = Platform::window;
using namespace Control;

// A row is both the button that is drawn and the list's entry for it: it lives in the list's row
// container and hands itself to ListItemBase as the control. Width 0 stretches it across the
// container, and the height of 24 is what the scroll figures in the test are built on.
class Row : public TextButtonControl, public ListItemBase {
public:
    Row(ListItemControl& list, const std::wstring& text) : TextButtonControl(list.rowContainer, 0, 0, 0, 24, Centred),
                                                            ListItemBase(list, *this) {
        setText(text);
    }
};

// A title, a text, a filled rect, a gauge and a list of twenty rows in the
// right half, laid out by a layout box.
class SupportPanel : public Window::WindowClientRenderTarget {
public:
    // The members are built in the order they are declared, so the list already exists when the
    // body adds rows to it. The box starts 30 pixels down and runs to the far edges; the left
    // fraction of 0.5 then leaves it the right half.
    SupportPanel()
        : WindowClientRenderTarget(&title_, "support", {0, 0, 1, 1, 0, true}),
          container(priority, &clientRect, &clientRect),
          title(container, L"サポート"),
          text(container, 10, 30, 200, 24, L"static text, cut where it does not fit", TextControl::LeftEllipsis),
          rect(container, 10, 60, 200, 30),
          gauge(container, 10, 100, 260, 60),
          half(container, 0, 30, 0, 0),
          rows(half, 0, 0, 0, 0) {
        half.fractionLeft = 0.5f;
        text.frameBrush = Window::StyleBrushList::Border;
        rect.brush = Window::StyleBrushList::Grouping;
        rect.paintAction = [](RectControl& r) {
            r.fillRectangle(5, 5, 25, 25, Window::WindowService::get()->brushes.get(Window::StyleBrushList::Text));
        };
        for (int i = 0; i < 20; ++i) {
            auto row = std::make_unique<Row>(list(), L"row " + std::to_wstring(i));
            // The list's items own the rows from here on.
            list().items.push_back(std::move(row));
        }
    }
    ListItemControl& list() { return *listControl_; }
    // Layout passes down from here: the container places the box, the box places the list area,
    // and the area's own procMove places the list.
    void procMove() override { container.updateChildLayout(); }
    // Without a render target nothing is painted. Otherwise the background goes first, since it
    // covers the whole client area, and the children follow in the order they were added, later
    // ones over earlier ones.
    void procPaint() override {
        if (target == nullptr) return;
        const DrawScope scope(*this, clientRect.x, clientRect.y, clientRect.x + clientRect.w,
                              clientRect.y + clientRect.h, true);
        fillRectangle(0, 0, clientRect.w, clientRect.h,
                      Window::WindowService::get()->brushes.get(Window::StyleBrushList::Background));
        for (size_t i = 0; i < container.children.size(); ++i) container.children[i]->procPaint();
    }

    // A container laid out on the right half, for the list.
    class Half : public LayoutControl {
    public:
        using LayoutControl::LayoutControl;
    };
    // Gives the list a container of its own inside the box. What lies in it is placed against the
    // area's full rectangle but clipped to its visible part, so a partly hidden area takes no
    // input outside what shows.
    class ListArea : public Window::WindowControl {
    public:
        ListArea(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h)
            : WindowControl(parent, x, y, w, h), inner(priority, &visibleRect, &fullRect) {}
        void procPaint() override {}
        void procMove() override { inner.updateChildLayout(); }
        Window::ControlContainer inner;
    };

    std::wstring title_ = L"support";
    Window::ControlContainer container;
    TitleHeaderControl title;
    TextControl text;
    RectControl rect;
    SettingHeaderGaugeControl gauge;
    Half half;
    ListArea rows;
    // Declared last because it is built on the container inside rows; it is also destroyed first,
    // while that container still exists.
    std::unique_ptr<ListItemControl> listControl_ = std::make_unique<ListItemControl>(rows.inner, 0);
};

class SupportScreen : public ScreenWindow {
protected:
    void SetUp() override {
        ScreenWindow::SetUp();
        // A skip in the base's SetUp only leaves that function, so this one has to stop by itself.
        if (IsSkipped()) return;
        stopServices();
        addStyleColours(install() / "style.conf",
                        "TitleHeader=283848\nObjectVideo=304060,6080c0\nObjectVideoSelect=5070a0\n"
                        "ObjectSection=e0c040\nBorderSelect=ff8000\nFrameCursor=ff0000\n");
        // The style colours and the window's place and size are written while the services are
        // stopped, so both are on disk before the services start again.
        writeFile(appData() / "velmo2.ini", "[Window]\r\nx=300\r\ny=200\r\nw=640\r\nh=400\r\nzoom=0\r\n");
        startServices();
        TestSupport::EditHost::setDialogs(dialogs);
        undo.emplace();
        edit.emplace();
        Edit::Scene& scene = *edit->get()->currentScene();
        scene.length = 1000;
        scene.videoRate = 30;
        scene.videoScale = 1;
        panel_ = std::make_unique<SupportPanel>();
        SupportPanel& p = *panel_;
        // The object covers frames 200 to 300 with both ends counted, which makes the 101 frames
        // the gauge is measured by.
        auto object = std::make_shared<Edit::Object>(0, 200, 300);
        object->midpoints = {30, 60};
        p.gauge.setObject(object);
        // The gauge holds its own copy of the cursor frame, so both start at 230. That differs
        // from the frames the test drags to, so its waits cannot be met before the mouse has
        // acted.
        p.gauge.cursorFrame = scene.cursorFrame = 230;
        p.gauge.panel.shownSection = [] { return 1; };
        p.gauge.panel.sectionViewMode = [] { return 2; };
        // Carries a cursor move from the event service to the gauge's copy and repaints it. The
        // listener is not taken off here, hence the check: TearDown clears the panel before the
        // edit service goes.
        Event::EventService::get()->cursorFrameListeners.add([this](int frame) {
            if (!panel_) return;
            panel_->gauge.cursorFrame = frame;
            panel_->gauge.invalidate();
        });
        service->updateLayout();
        p.list().layoutItems();
        p.list().procMove();
        // The panel's own menu after a right-button drag opens nothing.
        W::setMenuAnswerHook([](W::MenuHandle, const W::Point&) -> uint32_t { return 0; });
        W::showWindow(service->window, W::kSwShow);
        // The mouse steps need real rectangles and the pictures a finished paint, so SetUp ends
        // only when the client area has a width and no paint is left waiting.
        TestSupport::pumpUntil([&] { return p.clientRect.w > 0 && Window::PaintQueue::size() == 0; },
                               "the panel laid out");
    }
    // Takes things down in the reverse of their creation: the panel, then the edit service, then
    // the undo service, and the dialogs after them. This also runs after a skipped SetUp, where
    // the resets find nothing to release.
    void TearDown() override {
        W::setMenuAnswerHook(nullptr);
        panel_.reset();
        edit.reset();
        undo.reset();
        TestSupport::EditHost::setDialogs(nullptr);
        ControlWindow::TearDown();
    }
    void expectLooksLikeReference(const char* name) {
        TestSupport::RouterDriver::drawQueued();
        // Parks the pointer right of and below the gauge, which ends at (270, 160) in the panel,
        // so that no hover on it gets into the picture.
        xdotool("mousemove " + screen(panel_->clientRect.x + 280, panel_->clientRect.y + 300));
        expectRectLooksLike(name, panel_->clientRect.x, panel_->clientRect.y, panel_->clientRect.w, 320);
    }

    std::shared_ptr<Edit::HeadlessDialogs> dialogs = std::make_shared<Edit::HeadlessDialogs>();
    std::optional<System::ServiceHolder<Undo::UndoService>> undo;
    std::optional<System::ServiceHolder<Edit::EditService>> edit;
    std::unique_ptr<SupportPanel> panel_;
};

// The input comes from another process and arrives some time later, so every step pumps messages
// until its effect shows before the next one is sent.
TEST_F(SupportScreen, TheListScrollsAndPansAndTheGaugeMovesTheCursor) {
    SupportPanel& p = *panel_;
    ListItemControl& list = p.list();
    ASSERT_EQ(20 * 24, list.contentHeight);
    ASSERT_TRUE(list.scrollBar.visible);
    expectLooksLikeReference("support-at-rest");

    // Two wheel notches down over a row: two average rows each.
    const Window::MouseRect& r = list.visibleRect;
    xdotool("mousemove " + screen(r.x + 40, r.y + 40) + " click 5");
    // Two rows of 24 pixels make 48 for a notch, so the second one ends at 96.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return list.scrollBar.first == 48; }, "one notch down"));
    xdotool("click 5");
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return list.scrollBar.first == 96; }, "two notches down"));
    // Panned back up 30 pixels with the right button.
    xdotool("mousedown 3 mousemove_relative 0 10 mousemove_relative 0 20");
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return list.scrollBar.first == 66; }, "panned 30 pixels"));
    xdotool("mouseup 3");
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !list.dragging; }, "the pan over"));

    // The gauge: a drag from bar pixel 20 to 170 of a 230-pixel bar over 101 frames.
    const SettingHeaderGaugeControl& g = p.gauge;
    // Five pixels below the strip the markers take up, so that the press lands on the bar itself.
    const int32_t y = g.fullRect.y + g.top + g.markerSize + 5;
    xdotool("mousemove " + screen(g.fullRect.x + g.margin + 20, y));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return g.hovered; }, "the pointer on the gauge"));
    xdotool("mousedown 1");
    // The 230 bar pixels have 229 steps between them and the 101 frames have 100, and adding 115,
    // about half of 229, rounds to the nearest frame. Pixel 20 gives 2115 / 229 = 9, so frame 209;
    // without the rounding it would be 208.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return g.cursorFrame == 200 + (100 * 20 + 115) / 229; }, "the press"));
    xdotool("mousemove_relative 100 0 mousemove_relative 50 0");
    // The moves of 100 and 50 take the pointer from bar pixel 20 to 170: 17115 / 229 = 74, so
    // frame 274.
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return g.cursorFrame == 200 + (100 * 170 + 115) / 229; }, "the drag"));
    xdotool("mouseup 1");
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !g.dragging; }, "the release"));
    // The second picture is taken after the release, with the list at 66 and the cursor at frame
    // 274.
    expectLooksLikeReference("support-moved");
}

}  // namespace
