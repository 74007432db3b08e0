// Copies of the program on one data folder, each with its own project and
// automatic backups: what the next start offers after some of them did not
// end cleanly.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ProgramDataFixture.h"
#include "app/Application.h"
#include "core/TextConvert.h"
#include "edit/EditService.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "support/ScriptedBoxes.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

class CrashedRuns : public ProgramDataFixture {
protected:
    CrashedRuns() : ProgramDataFixture("runs") {}

    // A copy of the program (the backup child) on the project: it saves the
    // project, changes it and reports its first automatic backup ("backup
    // <path>"), then runs on until killed. Without a display, on the data
    // folder of the test.
    struct Copy {
        pid_t pid = -1;
        int out = -1;
        std::string backup;
        fs::path project;
    };
    Copy startCopy(const fs::path& project) {
        Copy copy;
        copy.project = project;
        Edit::Project model;
        model.getOrCreateScene(0)->name = L"original";
        model.saveProjectFile(System::utf8ToWide(project.string()));
        int ends[2];
        if (pipe(ends) != 0) return copy;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        const char* dir = std::getenv("VELMO_TEST_BINARY_DIR");
        std::string program = (fs::path(dir ? dir : ".") / "bin" / "velmo2_backup_child").string();
        std::string first = project.string();
        std::string second = (root / (project.stem().string() + "-expected.txt")).string();
        char* argv[] = {program.data(), first.data(), second.data(), nullptr};
        const int spawned = posix_spawn(&copy.pid, argv[0], &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (spawned != 0) {
            close(ends[0]);
            copy.pid = -1;
            return copy;
        }
        copy.out = ends[0];
        std::string output;
        char buffer[256];
        for (;;) {
            const size_t at = output.find("backup ");
            const size_t end = at == std::string::npos ? at : output.find('\n', at);
            if (end != std::string::npos) {
                copy.backup = output.substr(at + 7, end - at - 7);
                break;
            }
            const ssize_t n = read(copy.out, buffer, sizeof buffer);
            if (n <= 0) break;
            output.append(buffer, static_cast<size_t>(n));
        }
        return copy;
    }
    static void kill9(Copy& copy) {
        if (copy.pid <= 0) return;
        kill(copy.pid, SIGKILL);
        waitpid(copy.pid, nullptr, 0);
        close(copy.out);
        copy.pid = -1;
    }
    fs::path record(const Copy& copy) const {
        return root / "xdg" / "velmo2" / ("running." + std::to_string(copy.pid) + ".pid");
    }

    // A start of the program in this process, every box answered with OK:
    // the boxes it showed and the project it opened.
    struct Start {
        std::vector<std::string> boxes;
        std::string path;
        bool recovered = false;
    };
    static Start start() {
        Start run;
        ScriptedBoxes boxes;
        App::Steps steps = App::programSteps();
        steps.run = [&] {
            const Edit::EditService& edit = *Edit::EditService::instance();
            run.path = System::wideToUtf8(edit.project().path);
            run.recovered = edit.recovered();
        };
        EXPECT_EQ(App::run(steps), 0);
        for (const auto& box : boxes.shown) run.boxes.push_back(box.text);
        return run;
    }
};

// Two copies backed up their work; one ended cleanly after saving, the other
// was killed (or both were). Each killed copy's own newest backup is offered,
// whichever copy wrote the newest backup of the folder: one start at a time,
// newest first, the other kept for the next start.
TEST_F(CrashedRuns, EachRunThatDidNotEndCleanlyIsOfferedItsOwnNewestBackup) {
    struct Case {
        const char* what;
        bool firstKilled;   // the copy started first (whose backup is older)
        bool secondKilled;  // the copy started second (whose backup is the newest)
    } cases[] = {
        {"the killed copy backed up first, the clean one last", true, false},
        {"the clean copy backed up first, the killed one last", false, true},
        {"both killed", true, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = root / ("case" + std::to_string(index++));
        fs::create_directories(folder);
        fs::remove_all(root / "xdg");
        Copy copies[2] = {startCopy(folder / "first.vpj2"), {}};
        ASSERT_FALSE(copies[0].backup.empty()) << "the first copy reported no backup";
        copies[1] = startCopy(folder / "second.vpj2");
        ASSERT_FALSE(copies[1].backup.empty()) << "the second copy reported no backup";
        const bool killed[2] = {c.firstKilled, c.secondKilled};
        std::vector<fs::path> offered;  // newest first
        for (int i = 1; i >= 0; --i)
            if (killed[i]) offered.push_back(copies[i].project);
        for (int i = 0; i < 2; ++i) {
            const fs::path path = record(copies[i]);
            kill9(copies[i]);
            if (killed[i]) continue;
            // The clean end: its work saved after the backup, its record gone.
            ASSERT_TRUE(fs::exists(path));
            fs::remove(path);
            fs::last_write_time(copies[i].project, fs::last_write_time(copies[i].backup) + std::chrono::seconds(10));
        }

        for (const fs::path& project : offered) {
            const Start run = start();
            ASSERT_EQ(run.boxes.size(), 1u);
            EXPECT_NE(run.boxes[0].find(project.string()), std::string::npos) << run.boxes[0];
            EXPECT_EQ(run.path, project.string());
            EXPECT_TRUE(run.recovered);
        }
        const Start last = start();
        EXPECT_TRUE(last.boxes.empty()) << last.boxes[0];
        EXPECT_FALSE(last.recovered);
    }
}

// Two copies on one data folder that keeps one automatic backup: the copy
// started second prunes the folder as it backs up, and leaves the running
// first copy's only backup in place; both are killed, and each is offered
// its own work. Once their runs are over, a later copy prunes their backups.
TEST_F(CrashedRuns, PruningKeepsTheNewestBackupOfEveryOtherRun) {
    fs::create_directories(root / "xdg" / "velmo2");
    {
        std::FILE* settings = std::fopen((root / "xdg" / "velmo2" / "velmo2.ini").c_str(), "wb");
        ASSERT_NE(settings, nullptr);
        std::fputs("[Edit]\r\nAutoBackupFileMax=1\r\n", settings);
        std::fclose(settings);
    }
    Copy copies[2] = {startCopy(root / "first.vpj2"), {}};
    ASSERT_FALSE(copies[0].backup.empty()) << "the first copy reported no backup";
    copies[1] = startCopy(root / "second.vpj2");
    ASSERT_FALSE(copies[1].backup.empty()) << "the second copy reported no backup";
    EXPECT_TRUE(fs::exists(copies[0].backup)) << "the second copy pruned the running first copy's backup";
    for (Copy& copy : copies) kill9(copy);

    for (int i = 1; i >= 0; --i) {
        const Start run = start();
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_NE(run.boxes[0].find(copies[i].project.string()), std::string::npos) << run.boxes[0];
        EXPECT_EQ(run.path, copies[i].project.string());
    }
    Copy later = startCopy(root / "later.vpj2");
    ASSERT_FALSE(later.backup.empty()) << "the later copy reported no backup";
    kill9(later);
    EXPECT_FALSE(fs::exists(copies[0].backup)) << "a backup of a run long over was kept";
    EXPECT_FALSE(fs::exists(copies[1].backup)) << "a backup of a run long over was kept";
    EXPECT_TRUE(fs::exists(later.backup));
}

}  // namespace
