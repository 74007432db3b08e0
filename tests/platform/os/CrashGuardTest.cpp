// The signals that ask the program to end (SIGTERM, SIGHUP, SIGINT): handed
// once to the installed event, which a request that comes again leaves as it
// is; without the event, their default course.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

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

}  // namespace
