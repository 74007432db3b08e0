// The signals that ask the program to end (SIGTERM, SIGHUP, SIGINT): handed
// once to the installed event, which a request that comes again leaves as it
// is; without the event, their default course.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <vector>

#include "platform/os/CrashGuard.h"
#include "platform/os/Event.h"

namespace {

namespace Os = Platform::os;

TEST(CrashGuard, EndSignalSetsTheInstalledEventOnceAndEndsOnlyWithoutIt) {
    struct Case {
        const char* what;
        int first;
        int second;
        bool removed;  // the event is taken away before the second signal
    } cases[] = {
        {"SIGTERM twice", SIGTERM, SIGTERM, false},
        {"SIGHUP twice", SIGHUP, SIGHUP, false},
        {"SIGINT twice", SIGINT, SIGINT, false},
        {"SIGHUP then SIGTERM, as a logout sends them", SIGHUP, SIGTERM, false},
        {"SIGTERM after the event is gone", SIGTERM, SIGTERM, true},
        {"SIGINT after the event is gone", SIGINT, SIGINT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int said[2];
        ASSERT_EQ(pipe(said), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(said[0]);
            Os::Event event;
            if (Platform::failed(event.create(false))) _exit(2);
            Os::setEndRequestEvent(&event);
            raise(c.first);
            // Still running, the event set and the signal named.
            char alive = event.isSet() && Os::endRequestSignal() == c.first ? 'y' : 'n';
            (void)!write(said[1], &alive, 1);
            if (c.removed) Os::setEndRequestEvent(nullptr);
            raise(c.second);
            // The first request stands as it was.
            alive = Os::endRequestSignal() == c.first ? 'y' : 'n';
            (void)!write(said[1], &alive, 1);
            _exit(3);
        }
        close(said[1]);
        char alive[2] = {};
        const ssize_t n = read(said[0], &alive[0], 1);
        const ssize_t m = read(said[0], &alive[1], 1);
        close(said[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(n, 1) << "the first signal ended the process";
        EXPECT_EQ(alive[0], 'y');
        if (c.removed) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.second) << "status " << status;
        } else {
            EXPECT_EQ(m, 1) << "the second signal ended the process";
            EXPECT_EQ(alive[1], 'y');
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "status " << status;
        }
    }
}

// The previous action comes back when the event is taken away: one that
// ignores the signal keeps ignoring it.
TEST(CrashGuard, EndSignalKeepsThePreviousActionOutsideTheEvent) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGHUP, SIG_IGN);
        Os::Event event;
        if (Platform::failed(event.create(false))) _exit(2);
        Os::setEndRequestEvent(&event);
        Os::setEndRequestEvent(nullptr);
        raise(SIGHUP);
        _exit(event.isSet() ? 4 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// A fatal signal sent to a child forked without a new program is the
// child's own: its handler runs in the child, never on the serving thread of
// the process it was forked from, which goes on.
int g_report = -1;
void reportHandler(int) {
    const pid_t pid = getpid();
    (void)!write(g_report, &pid, sizeof pid);
}

TEST(CrashGuard, SignalSentToAForkedChildIsServedInTheChild) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        close(report[0]);
        g_report = report[1];
        Os::setFatalSignalHandler(reportHandler);
        const pid_t child = fork();
        if (child < 0) _exit(2);
        if (child == 0)
            for (;;) pause();
        (void)!write(report[1], &child, sizeof child);  // the first pid told is the child's
        kill(child, SIGABRT);
        int status = 0;
        if (waitpid(child, &status, 0) != child) _exit(3);
        _exit(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT ? 0 : 4);
    }
    close(report[1]);
    pid_t child = 0;
    ASSERT_EQ(read(report[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    int status = 0;
    ASSERT_EQ(waitpid(parent, &status, 0), parent);
    // A child left running by a handler that went astray ends here.
    kill(child, SIGKILL);
    std::vector<pid_t> handled;
    pid_t pid = 0;
    while (read(report[0], &pid, sizeof pid) == static_cast<ssize_t>(sizeof pid)) handled.push_back(pid);
    close(report[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], child);
}

}  // namespace
