// A thread's priority from the system values: 0, a missing value and an
// invalid one leave it as it was (the invalid one logged), a Windows
// priority sets it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "core/Process.h"
#include "core/ServiceHolder.h"
#include "core/SettingService.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"

namespace {

int niceOfThisThread() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }

class ThreadPriority : public TestFolders {};

TEST_F(ThreadPriority, ZeroMissingAndInvalidValuesLeaveThePriority) {
    struct Case {
        const char* line;  // the [Config] line, or none
        bool changed;      // to idle (nice 19)
        bool logged;       // an ERROR line says why nothing changed
    } cases[] = {
        {"WorkerThreadPriority=0", false, false},
        {nullptr, false, false},
        {"WorkerThreadPriority=fast", false, true},
        {"WorkerThreadPriority=7", false, true},  // no Windows priority
        {"WorkerThreadPriority=-15", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "missing");
        writeFile(install() / "style.conf", "[Layout]\n");
        writeFile(install() / "system.conf", std::string("[Config]\nPixelFormat=10\n") + (c.line ? c.line : "") + "\n");
        System::ServiceHolder<Setting::SettingService> settings;
        LogCapture log;
        int before = 0, after = 0;
        // A thread of its own: the lowered priority does not outlive it.
        std::thread([&] {
            before = niceOfThisThread();
            System::Process::SetThreadPriority("WorkerThreadPriority");
            after = niceOfThisThread();
        }).join();
        EXPECT_EQ(after, c.changed ? 19 : before);
        bool errors = false;
        for (const auto& line : log.lines) errors |= line.level == "ERROR";
        EXPECT_EQ(errors, c.logged);
    }
}

}  // namespace
