#include "core/PipeProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <regex>
#include <thread>

#include "core/TextConvert.h"
#include "platform/os/Pipe.h"
#include "platform/window/DialogWindow.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/TopLevel.h"
#include "support/LogCapture.h"

namespace {

const std::wstring kChild = System::utf8ToWide(VELMO_TEST_PIPE_CHILD);

struct ChildMode {
    explicit ChildMode(const char* mode) { setenv("VELMO_PIPE_CHILD_MODE", mode, 1); }
    ~ChildMode() { unsetenv("VELMO_PIPE_CHILD_MODE"); }
};

void sendBlock(System::PipeProcess& process, const std::string& block) {
    const auto size = static_cast<uint32_t>(block.size());
    size_t done = 0;
    ASSERT_EQ(Platform::os::writeFully(process.writePipe(), &size, sizeof size, done), Platform::kOk);
    ASSERT_EQ(Platform::os::writeFully(process.writePipe(), block.data(), block.size(), done), Platform::kOk);
}

std::string receiveBlock(System::PipeProcess& process) {
    uint32_t size = 0;
    size_t done = 0;
    (void)Platform::os::readFully(process.readPipe(), &size, sizeof size, done);
    if (done != sizeof size) return "<closed>";
    std::string block(size, '\0');
    (void)Platform::os::readFully(process.readPipe(), block.data(), size, done);
    return block;
}

TEST(PipeProcess, ChildEchoesFramedBlocksAndEndsWhenThePipesClose) {
    ChildMode mode("echo");
    System::PipeProcess process;
    EXPECT_FALSE(process.isAlive());
    process.start(kChild);
    EXPECT_TRUE(process.isAlive());
    const std::string big(300000, 'z');  // more than a pipe buffer
    for (const std::string& block : {std::string("hello"), std::string(), big}) {
        sendBlock(process, block);
        EXPECT_EQ(receiveBlock(process), block);
    }
    LogCapture log;
    process.terminate();
    EXPECT_TRUE(log.lines.empty());  // it ended by itself: no kill
    EXPECT_FALSE(process.isAlive());
    EXPECT_EQ(process.readPipe(), -1);
    process.terminate();  // nothing open: nothing happens
}

TEST(PipeProcess, AChildThatExitsIsNoLongerAlive) {
    ChildMode mode("exit");
    System::PipeProcess process;
    process.start(kChild);
    for (int i = 0; i < 1000 && process.isAlive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(process.isAlive());
}

TEST(PipeProcess, AHangingChildIsKilledAfterTheTimeout) {
    ChildMode mode("hang");
    System::PipeProcess process;
    process.start(kChild);
    const int pid = process.processId();
    LogCapture log;
    process.terminate();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, "WARN");
    EXPECT_EQ(log.lines[0].scope, "System::PipeProcess::terminate");
    char expected[64];
    std::snprintf(expected, sizeof expected, "kill pipe process [%016X]", pid);
    EXPECT_EQ(log.lines[0].message, expected);
    EXPECT_FALSE(process.isAlive());
}

TEST(PipeProcess, AMissingExecutableFailsWithEveryHandleClosed) {
    LogCapture log;
    System::PipeProcess process;
    try {
        process.start(L"/nonexistent/pipe32vin");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("CreateProcess() failed.", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("System::PipeProcess::start()"), std::string::npos);
    }
    EXPECT_EQ(process.readPipe(), -1);
    EXPECT_EQ(process.writePipe(), -1);
    EXPECT_EQ(process.mutexHandle(), -1);
    EXPECT_FALSE(process.isAlive());
}

TEST(PipeProcess, WaitReturnsWhenTheChildLetsGoOfTheMutex) {
    ChildMode mode("mutex");
    System::PipeProcess process;
    process.start(kChild);
    sendBlock(process, std::to_string(process.mutexHandle()));  // the handle value the child is told
    ASSERT_EQ(receiveBlock(process), "held");
    auto release = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sendBlock(process, "release");
    });
    process.waitMutexProcessMessage(nullptr);
    release.get();
    sendBlock(process, "still there");
    EXPECT_EQ(receiveBlock(process), "still there");
}

// The editor's own window, recording the mouse buttons it is given; asked
// by a message, it waits for the child as a plug-in's settings do, and then
// ends the dialog that was shown over it.
namespace W = Platform::window;
constexpr uint32_t kWmWaitForChild = W::kWmUser + 7;
std::atomic<int> g_buttons{0};
System::PipeProcess* g_waiting = nullptr;
W::DialogWindow* g_dialog = nullptr;
intptr_t countingProc(W::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message >= W::kWmLButtonDown && message <= W::kWmRButtonUp) ++g_buttons;
    if (message == kWmWaitForChild) {
        g_waiting->waitMutexProcessMessage(window);
        if (g_dialog != nullptr) g_dialog->end(0);
        return 0;
    }
    return W::defWindowProc(window, message, wParam, lParam);
}

// A small dialog over the editor (a plug-in list, say) from which the
// plug-in's settings are asked: the editor keeps no input while it shows.
class AskingDialog : public W::DialogHandler {
public:
    explicit AskingDialog(W::WindowHandle editor) : editor_(editor) {}
    void initDialog(W::DialogWindow& dialog) override {
        g_dialog = &dialog;
        dialog.setClientSize(160, 60);
        W::postMessage(editor_, kWmWaitForChild, 0, 0);
    }
    void command(W::DialogWindow&, int32_t, int32_t) override {}

private:
    W::WindowHandle editor_;
};

// While the child holds the mutex its window lies under the editor's window;
// a click the X server delivers to the editor's window is not given to it
// but brings the child's window to the front: a window bearing the editor's
// title, or that of the dialog the settings were asked from, or the child's
// process id. The click lands on the editor's own window, also while the
// dialog keeps the editor's input from it. Run under a window manager too.
TEST(PipeProcess, AClickWhileWaitingRaisesTheWindowOfTheSameTitle) {
    if (std::getenv("DISPLAY") == nullptr || !W::hasDisplay()) GTEST_SKIP() << "no display: run under xvfb-run";
    const std::string editorTitle = "Editor " + std::to_string(getpid());
    const std::string dialogTitle = "Plug-in list " + std::to_string(getpid());
    struct Case {
        const char* name;
        bool dialog;               // asked from a dialog over the editor
        std::string childTitle;    // the title of the child's window
        bool pid;                  // the child's window bears its process id
    };
    const Case cases[] = {
        {"the editor's title", false, editorTitle, false},
        {"the dialog's title", true, dialogTitle, false},
        {"the child's process id", true, "Settings of a plug-in", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("VELMO_PIPE_CHILD_TITLE", c.childTitle.c_str(), 1);
        setenv("VELMO_PIPE_CHILD_CLICK", editorTitle.c_str(), 1);
        if (c.pid) setenv("VELMO_PIPE_CHILD_PID", "1", 1);
        ChildMode mode("window");
        System::PipeProcess process;
        process.start(kChild);
        sendBlock(process, std::to_string(process.mutexHandle()));
        ASSERT_EQ(receiveBlock(process), "held");
        W::WindowDesc desc;
        desc.title = editorTitle;
        desc.width = 600;
        desc.height = 400;
        desc.procedure = countingProc;
        const W::WindowHandle editor = W::createWindow(desc);
        ASSERT_NE(editor, nullptr);
        W::showWindow(editor, W::kSwShow);
        g_buttons = 0;
        g_waiting = &process;
        g_dialog = nullptr;
        std::string covered, raised;
        auto user = std::async(std::launch::async, [&] {
            sendBlock(process, "watch");
            covered = receiveBlock(process);
            raised = receiveBlock(process);
            sendBlock(process, "release");
        });
        if (c.dialog) {
            AskingDialog asking(editor);
            (void)W::DialogWindow::run(editor, dialogTitle, asking);
        } else {
            process.waitMutexProcessMessage(editor);
        }
        user.get();
        EXPECT_EQ(covered, "covered");
        EXPECT_EQ(raised, "raised");
        EXPECT_EQ(g_buttons.load(), 0) << "the click reached the editor";
        g_waiting = nullptr;
        g_dialog = nullptr;
        W::destroyWindow(editor);
        unsetenv("VELMO_PIPE_CHILD_PID");
    }
    unsetenv("VELMO_PIPE_CHILD_TITLE");
    unsetenv("VELMO_PIPE_CHILD_CLICK");
}

}  // namespace
