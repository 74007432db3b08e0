// The record of the running program in the data folder, one per process:
// what a start tells about the runs before it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "edit/RunMarker.h"
#include "support/TestFolders.h"

namespace fs = std::filesystem;

namespace {

class RunMarkerTest : public TestFolders {
protected:
    fs::path record(pid_t pid) const { return appData() / ("running." + std::to_string(pid) + ".pid"); }
    std::vector<std::string> records() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(appData()))
            if (entry.path().filename().string().rfind("running", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }
};

// Records left in the data folder, and what a start makes of them: each is
// told until its work was offered.
TEST_F(RunMarkerTest, RecordsOfProcessesThatNoLongerRunAreToldUntilOfferedAndGo) {
    const std::string own = std::to_string(getpid());
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> left;  // file, content
        bool crashed;
    } cases[] = {
        {"no record", {}, false},
        {"a process that is no copy of the program", {{"running.1.pid", "1"}}, true},
        {"the one record of an older version", {{"running.pid", "1"}}, true},
        {"an earlier process whose id this run has now", {{"running." + own + ".pid", own}}, true},
        {"an empty record", {{"running.7.pid", ""}}, true},
        {"several", {{"running.1.pid", "1"}, {"running.pid", "1"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [file, content] : c.left) writeFile(appData() / file, content);
        Edit::RunMarker marker;
        marker.begin();
        EXPECT_EQ(marker.lastRunCrashed(), c.crashed);
        EXPECT_EQ(marker.crashedRuns().size(), c.left.size());
        // Not offered yet: the records stay for the next start.
        for (const auto& [file, content] : c.left) EXPECT_TRUE(fs::exists(appData() / file)) << file;
        for (const Edit::RunMarker::CrashedRun& run : marker.crashedRuns()) marker.forget(run);
        // Only this run's record is left, holding its id.
        EXPECT_EQ(records(), std::vector<std::string>{"running." + own + ".pid"});
        EXPECT_EQ(readFile(record(getpid())), own + "\n");
        marker.end();
        EXPECT_TRUE(records().empty());
        Edit::RunMarker next;
        next.begin();
        EXPECT_FALSE(next.lastRunCrashed()) << "told twice";
        next.end();
    }
}

// The record names the newest backup its run wrote; one of an older version
// names none.
TEST_F(RunMarkerTest, RecordNamesTheNewestBackupOfItsRun) {
    const std::string own = std::to_string(getpid());
    struct Case {
        const char* what;
        std::vector<std::wstring> written;
        std::string left;  // the record as found, when not written by a run
        bool namesBackup;
        std::wstring backup;
    } cases[] = {
        {"no backup yet", {}, "", true, L""},
        {"two backups", {L"/b/AutoBackup_1.vpj2", L"/b/ExceptionBackup_2.vpj2"}, "", true, L"/b/ExceptionBackup_2.vpj2"},
        {"a name outside ASCII", {L"/b/\u4f5c\u696d/AutoBackup_3.vpj2"}, "", true, L"/b/\u4f5c\u696d/AutoBackup_3.vpj2"},
        {"an older version's record", {}, "12345", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.left.empty()) {
            Edit::RunMarker crashed;
            crashed.begin();
            for (const std::wstring& backup : c.written) crashed.noteBackup(backup);
            // The process is gone: the record stays as it is.
        } else {
            writeFile(record(getpid()), c.left);
        }
        Edit::RunMarker next;
        next.begin();
        ASSERT_EQ(next.crashedRuns().size(), 1u);
        EXPECT_EQ(next.crashedRuns()[0].namesBackup, c.namesBackup);
        EXPECT_EQ(next.crashedRuns()[0].backup, c.backup);
        next.end();
    }
}

// Two copies on one data folder: the clean end of one leaves the other's
// record, so a later crash of the other is told by the next start.
TEST_F(RunMarkerTest, EachRunningCopyKeepsItsOwnRecord) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The other copy: records its run, says whether it was told of a crash, runs on.
        close(ready[0]);
        Edit::RunMarker marker;
        marker.begin();
        const char said = marker.lastRunCrashed() ? 'c' : 'r';
        (void)!write(ready[1], &said, 1);
        for (;;) pause();
    }
    struct Reaped {
        pid_t pid;
        ~Reaped() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } child{other};
    close(ready[1]);
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    close(ready[0]);
    EXPECT_EQ(said, 'r');
    ASSERT_TRUE(fs::exists(record(other)));

    Edit::RunMarker mine;
    mine.begin();
    EXPECT_FALSE(mine.lastRunCrashed()) << "the other copy still runs";
    mine.end();
    EXPECT_TRUE(fs::exists(record(other))) << "a clean end removed the other copy's record";

    // The other copy crashes.
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    child.pid = 0;
    Edit::RunMarker next;
    next.begin();
    EXPECT_TRUE(next.lastRunCrashed());
    for (const Edit::RunMarker::CrashedRun& run : next.crashedRuns()) next.forget(run);
    next.end();
}

}  // namespace
