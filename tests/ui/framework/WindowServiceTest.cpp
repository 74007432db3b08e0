// The main window's service: its loop over wait handles and input, the
// busy filter, the placement it keeps and what it paints.
#include "ui/framework/WindowService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/EventCommandPost.h"
#include "core/EventService.h"
#include "core/ServiceHolder.h"
#include "core/SettingService.h"
#include "core/TranslateService.h"
#include "edit/EditService.h"
#include "edit/UndoService.h"
#include "media/gpu/Direct2DService.h"
#include "media/image/ImageService.h"
#include "platform/draw2d/Brush.h"
#include "platform/draw2d/RenderTarget.h"
#include "platform/os/Event.h"
#include "platform/os/WaitableTimer.h"
#include "platform/window/Window.h"
#include "support/EditListener.h"
#include "support/ScriptedBoxes.h"
#include "support/TestFolders.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowMouseService.h"

namespace {

namespace W = Platform::window;
namespace fs = std::filesystem;

// Runs the real window service against a temporary install folder and drives it by sending or
// posting messages, signalling wait handles and calling its layout. The fixture builds the
// services around the window but leaves the window itself to start(), so a test can add services
// or change the stored settings first. Checks then read the service's public state, pixels of its
// render target, recorded boxes or the settings file. Services go down in the reverse of the order
// they came up, the window first.
class MainWindow : public TestFolders {
protected:
    void SetUp() override {
        TestFolders::SetUp();
        // The style file has to be on disk before the services below are built. style() is
        // virtual, and at this point the object is complete, so a derived fixture's override is
        // the one called.
        writeFile(install() / "style.conf", style());
        fs::copy(fs::current_path() / "icons", install() / "icons", fs::copy_options::recursive);
        settings_ = std::make_unique<System::ServiceHolder<Setting::SettingService>>();
        images_ = std::make_unique<System::ServiceHolder<Media::ImageService>>();
        direct2d_ = std::make_unique<System::ServiceHolder<Media::Direct2DService>>();
        events_ = std::make_unique<System::ServiceHolder<Event::EventService>>();
        router_ = std::make_unique<System::ServiceHolder<Window::WindowMouseService>>();
    }
    void TearDown() override {
        service_.reset();
        router_.reset();
        events_.reset();
        direct2d_.reset();
        images_.reset();
        settings_.reset();
        TestFolders::TearDown();
    }
    virtual std::string style() const {
        return "[Color]\nBackground=102030\nFooter=c08040\nWindowBorder=405060\n"
               "[Layout]\nSettingItemHeight=20\nExplorerHeaderHeight=28\nListItemHeight=24\n";
    }
    // Builds the service under test. The queue is emptied first because a leftover quit would end
    // the test's processMessage() before it had handled anything.
    Window::WindowService& start() {
        // A window destroyed by an earlier test left its quit message behind.
        W::Message left;
        while (W::peekMessage(left, nullptr, 0, 0, W::kPmRemove)) {
        }
        service_ = std::make_unique<System::ServiceHolder<Window::WindowService>>();
        return *Window::WindowService::get();
    }
    // Drops the service so its settings reach the main settings document.
    std::string stop() {
        service_.reset();
        // The settings document is written as this service is destroyed, so the file can only be
        // read afterwards, and the window has to hand over its values before that.
        settings_.reset();
        return readFile(appData() / "velmo2.ini");
    }

    // Declared in creation order, so plain member destruction would take them down in the same
    // order as TearDown().
    std::unique_ptr<System::ServiceHolder<Setting::SettingService>> settings_;
    std::unique_ptr<System::ServiceHolder<Media::ImageService>> images_;
    std::unique_ptr<System::ServiceHolder<Media::Direct2DService>> direct2d_;
    std::unique_ptr<System::ServiceHolder<Event::EventService>> events_;
    std::unique_ptr<System::ServiceHolder<Window::WindowMouseService>> router_;
    std::unique_ptr<System::ServiceHolder<Window::WindowService>> service_;
};

TEST_F(MainWindow, BecomesTheCommandWindowWhileItLives) {
    EXPECT_EQ(Event::commandWindow(), nullptr);
    Window::WindowService& service = start();
    EXPECT_NE(service.window, nullptr);
    EXPECT_EQ(Event::commandWindow(), service.window);
    EXPECT_EQ(W::getWindowUserData(service.window), reinterpret_cast<intptr_t>(&service));
    service_.reset();
    EXPECT_EQ(Event::commandWindow(), nullptr);
    // No quit is left behind to end a later loop or close a later box.
    W::Message left;
    // Peeks without removing, so a message that fails this check is still in the queue; its number
    // is printed.
    EXPECT_FALSE(W::peekMessage(left, nullptr, 0, 0, W::kPmNoRemove)) << left.message;
}

TEST_F(MainWindow, ATimerCallbackRunsOnTheUiThreadAndTheLoopEndsOnQuit) {
    Window::WindowService& service = start();
    Platform::os::WaitableTimer timer;
    ASSERT_EQ(timer.create(), Platform::kOk);
    ASSERT_EQ(timer.set(1, 1), Platform::kOk);
    std::vector<std::thread::id> ran;
    // The callback may unregister its own handle while it is running. It does so on the third run,
    // before the quit is posted, which is why exactly three runs are counted and the list is empty
    // at the end.
    service.registerWaitHandle(timer.handle(), [&] {
        ran.push_back(std::this_thread::get_id());
        if (ran.size() == 3) {
            service.unregisterWaitHandle(timer.handle());
            W::postQuitMessage(0);
        }
    });
    service.processMessage();
    ASSERT_EQ(ran.size(), 3u);
    // Callbacks run on the thread that called processMessage(), so they can touch window state
    // without locking.
    for (const auto& id : ran) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(service.waitHandles.empty());
}

TEST_F(MainWindow, RegistrationsKeepTheFirstCallbackAndChangesTakeEffectNextPass) {
    Window::WindowService& service = start();
    Platform::os::Event first, second;
    // Both events start signalled and stay so after a wait, so a handle that remains registered is
    // ready again on every pass.
    ASSERT_EQ(first.create(true, true), Platform::kOk);
    ASSERT_EQ(second.create(true, true), Platform::kOk);
    std::vector<std::string> ran;
    service.unregisterWaitHandle(second.handle());  // not registered: nothing happens
    service.registerWaitHandle(first.handle(), [&] {
        ran.push_back("first");
        // Still signalled: only the unregistration keeps it from running again.
        service.unregisterWaitHandle(first.handle());
        // Registers from inside a running callback. The first pass runs "first", which swaps the
        // registrations; the next pass finds only the second handle, whose callback removes itself
        // and posts the quit.
        service.registerWaitHandle(second.handle(), [&] {
            ran.push_back("second");
            service.unregisterWaitHandle(second.handle());
            W::postQuitMessage(0);
        });
    });
    // The handle is already registered, so this call changes nothing: the list stays at one entry
    // and "dropped" is missing from the expected runs.
    service.registerWaitHandle(first.handle(), [&] { ran.push_back("dropped"); });
    EXPECT_EQ(service.waitHandles.size(), 1u);
    service.processMessage();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST_F(MainWindow, FailuresInTheLoopLeaveItForTheEntryPoint) {
    Window::WindowService& service = start();
    Platform::os::Event signalled;
    ASSERT_EQ(signalled.create(true, true), Platform::kOk);
    // The exception is not caught inside the loop; it comes out of processMessage() to whoever
    // called it.
    service.registerWaitHandle(signalled.handle(), [] { throw std::runtime_error("callback failed"); });
    EXPECT_THROW(service.processMessage(), std::runtime_error);
    // The event is still signalled and its callback would throw again, hiding the failed wait that
    // the next part is about.
    service.unregisterWaitHandle(signalled.handle());

    // A handle that refers to no object makes the wait itself fail, so the empty callback is not
    // what is tested. The error text has to name both the system call and the method it failed in.
    service.registerWaitHandle(Platform::os::WaitHandle{-1, false}, [] {});
    try {
        service.processMessage();
        ADD_FAILURE() << "a wait on no object returned";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("MsgWaitForMultipleObjects"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Window::WindowService::processMessage"), std::string::npos) << e.what();
    }
}

TEST_F(MainWindow, AnErrorPostedByAWorkerIsShownFromTheLoop) {
    Window::WindowService& service = start();
    ScriptedBoxes boxes;
    // The text is allocated by the worker and its ownership travels with the message. Only when
    // posting fails does the worker still own it and have to delete it.
    std::thread worker([] {
        auto* text = new std::wstring(L"disk full");
        if (!Event::postEventCommand(Event::EventCommandType::ShowError, reinterpret_cast<intptr_t>(text))) delete text;
    });
    // Joining first puts the error in the queue ahead of the close message. The other way round,
    // the window could be gone before the error was shown.
    worker.join();
    // The box is the last thing the posted message does; the quit comes behind it.
    W::postMessage(service.window, W::kWmClose, 0, 0);
    service.processMessage();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("disk full"), std::string::npos);
    EXPECT_FALSE(W::isWindow(service.window));
}

TEST_F(MainWindow, WhileBusyInputIsSwallowedUnlessTheHookTakesItFirst) {
    Window::WindowService& service = start();
    std::vector<uint32_t> offered;
    service.inputEnabled = false;
    // The hook sees each message before the busy filter and returns true to take it. It takes only
    // key-up here, which is not sent below, so everything sent is left to the filter.
    service.busyHook = [&](W::WindowHandle&, uint32_t& message, uintptr_t&, intptr_t&) {
        offered.push_back(message);
        return message == W::kWmKeyUp;
    };
    const uint32_t swallowed[] = {W::kWmClose,       W::kWmKeyDown,     0x0109,         W::kWmCommand, W::kWmMouseMove,
                                  W::kWmLButtonDown, W::kWmMouseHWheel, W::kWmUser + 1, W::kWmUser + 3};
    // sendMessage() calls the window procedure directly, so the result of 0 can be checked without
    // running the loop.
    for (const uint32_t message : swallowed) EXPECT_EQ(W::sendMessage(service.window, message, 0, 0), 0) << message;
    EXPECT_TRUE(W::isWindow(service.window)) << "closing is swallowed";

    // Sizing and the limits still pass.
    W::MinMaxInfo info{};
    W::sendMessage(service.window, W::kWmGetMinMaxInfo, 0, reinterpret_cast<intptr_t>(&info));
    EXPECT_EQ(info.minTrackSize.x, 256);
    EXPECT_EQ(info.minTrackSize.y, 256);
    W::sendMessage(service.window, W::kWmSize, 0, W::makeLParam(400, 300));
    // With a separator of 5 this is 400 - 2 + 5 = 403, the same layout width as with input
    // enabled.
    EXPECT_EQ(service.layoutWidth, 400 - 2 + Window::WindowSeparatorSize);
    // The nine swallowed messages and the two that passed were all offered to the hook, 11 in
    // total.
    EXPECT_EQ(offered.size(), std::size(swallowed) + 2);

    // Input back on: closing closes.
    service.inputEnabled = true;
    // The hook is still installed but declines the close, so inputEnabled alone decides the
    // outcome.
    W::sendMessage(service.window, W::kWmClose, 0, 0);
    EXPECT_FALSE(W::isWindow(service.window));
}

TEST_F(MainWindow, SizeMessagesLayTheWindowOutAroundTheFooter) {
    Window::WindowService& service = start();
    // An 800 by 600 client gives a layout of 803 by 581. The empty client gives 3 by -19: the
    // height is not clamped, so layout code has to cope with negative sizes.
    const struct { int32_t width, height; } cases[] = {{800, 600}, {256, 256}, {0, 0}};
    for (const auto& c : cases) {
        W::sendMessage(service.window, W::kWmSize, 0, W::makeLParam(c.width, c.height));
        EXPECT_EQ(service.layoutWidth, c.width - 2 + 5) << c.width;
        EXPECT_EQ(service.layoutHeight, c.height + 5 - 24) << c.height;
        // drawCount returns to zero only if each beginDraw() in the layout was matched by an
        // endDraw(), also for the empty size.
        EXPECT_EQ(service.drawCount, 0) << "every scope closed";
    }
}

TEST_F(MainWindow, TheEmptyLayoutShowsTheStyleColours) {
    Window::WindowService& service = start();
    W::moveWindow(service.window, 0, 0, 320, 240);
    service.updateLayout();
    ASSERT_GE(service.width, 256);
    ASSERT_GE(service.height, 256 > 240 ? 200 : 240);
    const int32_t h = service.height;
    // The style's RRGGBB values come back as opaque ARGB. The background still shows 30 pixels
    // above the bottom edge, while the footer colour covers 20 pixels above it down to the last
    // row.
    EXPECT_EQ(service.target->pixel(10, 10), 0xFF102030u);
    EXPECT_EQ(service.target->pixel(10, h - 30), 0xFF102030u);
    EXPECT_EQ(service.target->pixel(10, h - 20), 0xFFC08040u);
    EXPECT_EQ(service.target->pixel(service.width - 1, h - 1), 0xFFC08040u);
}

TEST_F(MainWindow, ALanguageChangeRepaintsTheWindowWhileItLives) {
    System::ServiceHolder<Translate::TranslateService> translate;
    Window::WindowService& service = start();
    service.updateLayout();
    const Platform::draw2d::SolidColorBrush red{{1, 0, 0, 1}};
    service.beginDraw();
    // Painting everything red first makes a repaint visible; otherwise the background would look
    // the same whether or not it was painted again.
    service.fillRectangle(0, 0, service.width, service.height, red);
    service.endDraw();
    ASSERT_EQ(service.target->pixel(10, 10), 0xFFFF0000u);
    translate.get()->updateLanguage();
    // No message loop runs in between, so the repaint has to happen within updateLanguage()
    // itself.
    EXPECT_EQ(service.target->pixel(10, 10), 0xFF102030u);
    service_.reset();
    translate.get()->updateLanguage();  // the handler went with the window
}

TEST_F(MainWindow, ALanguageChangeHasThePanelsAndListsTakeTheirTextsAgain) {
    System::ServiceHolder<Translate::TranslateService> translate;
    System::ServiceHolder<Undo::UndoService> undo;
    System::ServiceHolder<Edit::EditService> edit;
    start();
    std::vector<std::string> heard;
    // One notification can carry several kinds, so each is tested separately. The exact list
    // expected below means that each kind arrives once, with the scene kind scoped to scene 0.
    const TestSupport::EditListener listener([&](Edit::Refresh kinds, const Edit::UpdateSection& scope) {
        using Edit::Refresh;
        if (any(kinds, Refresh::Object)) heard.push_back("objects");
        if (any(kinds, Refresh::LayerHeaders)) heard.push_back("layers");
        if (any(kinds, Refresh::Scene)) heard.push_back("scene " + std::to_string(scope.sceneId));
        if (any(kinds, Refresh::EffectChain)) heard.push_back("blocks");
    });
    translate.get()->updateLanguage();
    EXPECT_EQ(heard, (std::vector<std::string>{"objects", "layers", "scene 0", "blocks"}));
    EXPECT_FALSE(Undo::UndoService::get()->canUndo()) << "nothing to undo";
}

TEST_F(MainWindow, PlacementIsKeptForTheNormalWindow) {
    Window::WindowService& service = start();
    const struct {
        // The flags decide which half of a position counts. The first case stores 40,50 and 900 by
        // 700; the second ignores 99,99 and changes only the size to 640 by 480; the third ignores
        // 1 by 1 and moves to 70,80. What is left is 70,80 with 640 by 480.
        W::WindowPos pos;
    } cases[] = {
        {{nullptr, nullptr, 40, 50, 900, 700, 0}},
        {{nullptr, nullptr, 99, 99, 640, 480, W::kSwpNoMove}},
        {{nullptr, nullptr, 70, 80, 1, 1, W::kSwpNoSize}},
    };
    for (const auto& c : cases) {
        W::WindowPos pos = c.pos;
        pos.window = service.window;
        W::sendMessage(service.window, W::kWmWindowPosChanged, 0, reinterpret_cast<intptr_t>(&pos));
    }
    const std::string ini = stop();
    ASSERT_NE(ini.find("[Window]\r\n"), std::string::npos) << ini;
    // The line breaks around each entry make the match cover the whole line, so w=6400 would not
    // pass for w=640.
    for (const char* line : {"\nx=70\r", "\ny=80\r", "\nw=640\r", "\nh=480\r", "\nzoom=0\r"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << ini;
}

TEST_F(MainWindow, TheStoredPlacementPlacesTheWindow) {
    settings_.reset();  // it writes its document back when it goes
    writeFile(appData() / "velmo2.ini", "[Window]\r\nx=12\r\ny=34\r\nw=500\r\nh=400\r\nzoom=0\r\n");
    settings_ = std::make_unique<System::ServiceHolder<Setting::SettingService>>();
    Window::WindowService& service = start();
    EXPECT_EQ(service.placementW, 500);
    // The exact client size is compared only without a display, where it equals the stored 500 by
    // 400.
    if (!W::hasDisplay()) {
        W::Rect client;
        ASSERT_TRUE(W::getClientRect(service.window, client));
        EXPECT_EQ(client.right - client.left, 500);
        EXPECT_EQ(client.bottom - client.top, 400);
    }
    EXPECT_TRUE(W::isWindowVisible(service.window));
}

class BadStyle : public MainWindow {
protected:
    // Only the background is unreadable. The layout values match those of the base fixture, so the
    // failure comes from the colour.
    std::string style() const override {
        return "[Color]\nBackground=nonsense\n[Layout]\nSettingItemHeight=20\nExplorerHeaderHeight=28\nListItemHeight="
               "24\n";
    }
};

TEST_F(BadStyle, AnUnreadableBackgroundFailsTheFirstPaint) {
    // Both construction and layout are inside the try, because the first paint may happen in
    // either of them.
    try {
        // Shown with a display, the window is laid out at once; without, at the start-up's layout.
        start().updateLayout();
        ADD_FAILURE() << "the layout paints the background";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("ini file parameter invalid format(RGB) or undefined."), std::string::npos)
            << e.what();
    }
    // A service that failed to build leaves nothing pointing at it.
    if (Window::WindowService::get() == nullptr) EXPECT_EQ(Event::commandWindow(), nullptr);
}

}  // namespace
