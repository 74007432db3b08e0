// The open project across the program's life: opened from the command line
// or the resume file, rescued by the emergency backup when the main loop
// fails, and kept by the automatic backup when the program is killed.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ProgramDataFixture.h"
#include "app/Application.h"
#include "core/FileName.h"
#include "core/TextConvert.h"
#include "edit/BackupHistory.h"
#include "edit/EditDialogs.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "render/RenderService.h"
#include "support/PumpMessages.h"
#include "support/ScriptedBoxes.h"
#include "support/ScriptedFiles.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

fs::path binaryDir() {
    const char* dir = std::getenv("VELMO_TEST_BINARY_DIR");
    return dir ? fs::path(dir) / "bin" : fs::path();
}

// A data folder of its own for the program (XDG_DATA_HOME), removed afterwards.
class ProjectLife : public ProgramDataFixture {
protected:
    ProjectLife() : ProgramDataFixture("life") {}
    fs::path appData() const { return root / "xdg" / "velmo2"; }

    // A project file of one root scene with the name.
    static void writeProject(const fs::path& path, const std::wstring& name) {
        Edit::Project project;
        project.getOrCreateScene(0)->name = name;
        project.saveProjectFile(System::utf8ToWide(path.string()));
    }
    // A backup of PROJECT in the backup folder under NAME whose scene is SCENE.
    fs::path writeBackup(const char* name, const fs::path& project, const std::wstring& scene) {
        const fs::path backup = appData() / "Backup" / name;
        Edit::Project model;
        model.getOrCreateScene(0)->name = scene;
        model.path = System::utf8ToWide(project.string());
        fs::create_directories(backup.parent_path());
        model.saveProjectFile(System::utf8ToWide(backup.string()));
        return backup;
    }
    // The project as the writer puts it, after reading it back.
    std::string reopened(const fs::path& path) {
        Edit::Project project;
        project.loadProjectFile(System::utf8ToWide(path.string()));
        const fs::path text = root / "reopened.txt";
        project.saveProjectFile(System::utf8ToWide(text.string()));
        return readFile(text);
    }
    std::string sceneName(const fs::path& path) {
        Edit::Project project;
        project.loadProjectFile(System::utf8ToWide(path.string()));
        return System::wideToUtf8(project.getScene(project.displayScene)->name);
    }
    std::vector<fs::path> backups(const std::string& prefix) const {
        std::vector<fs::path> found;
        if (fs::is_directory(appData() / "Backup"))
            for (const auto& entry : fs::directory_iterator(appData() / "Backup"))
                if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
        return found;
    }
    // Starts the backup child with the arguments, without a display, its
    // standard output on a pipe; the reading end goes to out. Sanitizer
    // options given are added to those in force.
    // With `in`, the child's standard input is a pipe whose write end it gets.
    static pid_t spawnChild(const std::vector<std::string>& arguments, const fs::path& dataHome, int& out,
                            const std::string& sanitizerOptions = "", int* in = nullptr) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return -1;
        int inEnds[2] = {-1, -1};
        if (in != nullptr && pipe(inEnds) != 0) {
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            return -1;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        if (in != nullptr) {
            posix_spawn_file_actions_adddup2(&actions, inEnds[0], STDIN_FILENO);
            posix_spawn_file_actions_addclose(&actions, inEnds[1]);
        }
        std::vector<std::string> environment;
        std::string asan = "ASAN_OPTIONS=";
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.rfind("ASAN_OPTIONS=", 0) == 0)
                asan = entry + ":";
            else if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("XDG_DATA_HOME=", 0) != 0)
                environment.push_back(entry);
        }
        environment.push_back("XDG_DATA_HOME=" + dataHome.string());
        environment.push_back(asan + sanitizerOptions);
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> words{(binaryDir() / "velmo2_backup_child").string()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        if (in != nullptr) close(inEnds[0]);
        if (spawned != 0) {
            close(pipeEnds[0]);
            if (in != nullptr) close(inEnds[1]);
            return -1;
        }
        out = pipeEnds[0];
        if (in != nullptr) *in = inEnds[1];
        return pid;
    }
    // Reads the child's output until the line starting with the text has
    // come (returned without the text) or the output ends (nullopt).
    static std::optional<std::string> readLine(int out, const std::string& start, std::string& output) {
        char buffer[256];
        for (;;) {
            const size_t at = output.find(start);
            const size_t end = at == std::string::npos ? at : output.find('\n', at);
            if (end != std::string::npos) return output.substr(at + start.size(), end - at - start.size());
            const ssize_t n = read(out, buffer, sizeof buffer);
            if (n <= 0) return std::nullopt;
            output.append(buffer, static_cast<size_t>(n));
        }
    }

    // Runs the program without a display, with the arguments given as shell words.
    int runProgram(const std::string& arguments) {
        const std::string command = "cd " + root.string() +
                                    " && env -u DISPLAY XDG_DATA_HOME=" + (root / "xdg").string() + " " +
                                    (binaryDir() / "velmo2").string() + " " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }
};

TEST_F(ProjectLife, HeadlessStartOpensTheCommandLineProjectAndResumesIt) {
    writeProject(root / "a.vpj2", L"a");
    writeProject(root / "B.VPJ2", L"B");
    writeFile(appData() / "velmo2.ini", "[Edit]\r\nEditResume=1\r\n");

    ASSERT_EQ(runProgram("-x /y a.vpj2 B.VPJ2"), 0);
    const fs::path resume = appData() / "resume.vpj2";
    ASSERT_TRUE(fs::exists(resume));
    EXPECT_EQ(sceneName(resume), "B");
    EXPECT_EQ(readFile(appData() / "history.ini"), "[project]\r\n1=B.VPJ2\r\n");
    // The "Edit" settings are written back at shutdown, every key of the group.
    const std::string settings = readFile(appData() / "velmo2.ini");
    for (const char* line : {"EditResume=1\r\n", "AutoBackupInterval=5\r\n", "HistoryFileMax=10\r\n",
                             "FixedMovieTimeRange=0\r\n", "SingleClickFocusLayerObject=1\r\n"})
        EXPECT_NE(settings.find(line), std::string::npos) << line;

    // The next start without a project reopens the resume file, which keeps
    // the project's own path.
    ASSERT_EQ(runProgram(""), 0);
    EXPECT_EQ(sceneName(resume), "B");
    EXPECT_NE(readFile(resume).find("file=B.VPJ2\r\n"), std::string::npos);

    // Without resuming the file stays as the last resuming run left it.
    writeFile(appData() / "velmo2.ini", "[Edit]\r\nEditResume=0\r\n");
    writeProject(root / "c.vpj2", L"c");
    ASSERT_EQ(runProgram("c.vpj2"), 0);
    EXPECT_EQ(sceneName(resume), "B");
    EXPECT_EQ(readFile(appData() / "history.ini"), "[project]\r\n1=c.vpj2\r\n2=B.VPJ2\r\n");
}

TEST_F(ProjectLife, ExceptionInTheMainLoopLeavesAnEmergencyBackupAndNoResumeFile) {
    writeFile(appData() / "velmo2.ini", "[Edit]\r\nEditResume=1\r\n");
    writeProject(appData() / "resume.vpj2", L"stale");  // a project: opening it shows no box
    ScriptedBoxes boxes;
    std::string model;
    App::Steps steps = App::programSteps();
    steps.run = [&] {
        Edit::EditService& edit = *Edit::EditService::instance();
        {
            auto scope = edit.openSection();
            edit.currentScene()->name = L"unsaved work";
            edit.currentScene()->audioRate = 44100;
        }
        const fs::path text = root / "model.txt";
        edit.project().saveProjectFile(System::utf8ToWide(text.string()));
        model = readFile(text);
        throw std::runtime_error("main loop failed");
    };
    EXPECT_EQ(App::run(steps), 0);

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Velmo Kirta2 : Application Exception");
    EXPECT_EQ(boxes.shown[0].text, "main loop failed\n\nプロジェクトをバックアップしてアプリケーションを終了します");
    const auto rescued = backups("ExceptionBackup_");
    ASSERT_EQ(rescued.size(), 1u);
    EXPECT_EQ(rescued[0].extension(), ".vpj2");
    EXPECT_EQ(reopened(rescued[0]), model);
    EXPECT_FALSE(fs::exists(appData() / "resume.vpj2"));
}

TEST_F(ProjectLife, KilledProgramLeavesItsBackupAndTheSavedProject) {
    ASSERT_TRUE(fs::exists(binaryDir() / "velmo2_backup_child"));
    const fs::path project = root / "work.vpj2";
    writeProject(project, L"original");
    const fs::path expected = root / "expected.txt";

    int out = -1;
    const pid_t pid = spawnChild({project.string(), expected.string()}, root / "xdg", out);
    ASSERT_GT(pid, 0);
    // The child reports its backup, then runs on until it is killed.
    std::string output;
    const std::string backupPath = readLine(out, "backup ", output).value_or("");
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out);
    ASSERT_FALSE(backupPath.empty()) << output;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(fs::path(backupPath).parent_path(), appData() / "Backup");
    EXPECT_EQ(reopened(backupPath), reopened(expected));
    EXPECT_EQ(sceneName(backupPath), "backed up");
    // The project file holds what was saved before the later change.
    EXPECT_EQ(sceneName(project), "saved");
    EXPECT_EQ(reopened(project).find("video.width=1280"), std::string::npos);
}

// What a child that is meant to crash runs with: the threads have only the
// stacks the program gives them (not the address sanitizer's own for every
// thread), and the sanitizer leaves the fatal signals to the program's
// handler: a signal the test sends, or a fault it asks for, costs what the
// handler costs, not a symbolised report of a crash that was meant.
const std::string kDeliberateCrash = "use_sigaltstack=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0";

// A fatal signal, sent or raised by a fault on any thread (a worker whose own
// stack is exhausted too), leaves the backup of the unsaved edit. Each case
// is an entry of its own.
struct Crash {
    const char* what;
    const char* then;  // the child's second argument
    int signal;        // sent once the edit is made; 0: the child fails by itself
};
void PrintTo(const Crash& crash, std::ostream* out) { *out << crash.what; }

class CrashBackup : public ProjectLife, public testing::WithParamInterface<Crash> {};

TEST_P(CrashBackup, SignalLeavesAnEmergencyBackupThatIsListedAndOpens) {
    ASSERT_TRUE(fs::exists(binaryDir() / "velmo2_backup_child"));
    const Crash& c = GetParam();
    const fs::path dataHome = root / "xdg";
    int out = -1;
    std::vector<std::string> arguments{"--edit"};
    if (c.then[0] != '\0') arguments.emplace_back(c.then);
    const pid_t pid = spawnChild(arguments, dataHome, out, kDeliberateCrash);
    ASSERT_GT(pid, 0);
    std::string output;
    const bool edited = readLine(out, "edited", output).has_value();
    if (c.signal != 0) kill(pid, c.signal);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out);
    ASSERT_TRUE(edited) << output;
    // The process ended by the signal its handler passed on.
    EXPECT_TRUE(WIFSIGNALED(status)) << status;

    // The next start lists the backup among the others, and it opens with the unsaved edit.
    Edit::BackupHistory listed;
    listed.load();
    const std::vector<std::wstring> items = listed.getItemList();
    ASSERT_EQ(items.size(), 1u);
    const fs::path backup = System::wideToUtf8(items[0]);
    EXPECT_EQ(backup.parent_path(), dataHome / "velmo2" / "Backup");
    EXPECT_EQ(backup.filename().string().rfind("ExceptionBackup_", 0), 0u) << backup;
    EXPECT_EQ(sceneName(backup), "crashed work");
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashBackup,
                         testing::Values(Crash{"SIGSEGV", "", SIGSEGV}, Crash{"SIGBUS", "", SIGBUS},
                                         Crash{"SIGFPE", "", SIGFPE}, Crash{"SIGABRT", "", SIGABRT},
                                         Crash{"worker_stack_overflow", "--overflow", 0}),
                         [](const testing::TestParamInfo<Crash>& info) { return std::string(info.param.what); });

// A crash while an edit scope is open writes no backup of the half-made
// change: the last automatic backup stays as it was and the newest one.
TEST_F(ProjectLife, CrashDuringAnEditWritesNoHalfEditedBackup) {
    ASSERT_TRUE(fs::exists(binaryDir() / "velmo2_backup_child"));
    const fs::path automatic = writeBackup("AutoBackup_2026-01-02_03-04-05-006.vpj2", root / "work.vpj2", L"automatic");
    const std::string automaticText = readFile(automatic);
    int out = -1;
    const pid_t pid = spawnChild({"--edit", "--hold"}, root / "xdg", out, kDeliberateCrash);
    ASSERT_GT(pid, 0);
    std::string output;
    const bool editing = readLine(out, "editing", output).has_value();
    kill(pid, SIGSEGV);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out);
    ASSERT_TRUE(editing) << output;

    EXPECT_TRUE(backups("ExceptionBackup_").empty()) << sceneName(backups("ExceptionBackup_")[0]);
    EXPECT_EQ(readFile(automatic), automaticText);
    Edit::BackupHistory listed;
    listed.load();
    ASSERT_FALSE(listed.getItemList().empty());
    EXPECT_EQ(fs::path(System::wideToUtf8(listed.getItemList()[0])), automatic);
}

// A fatal signal sent from outside lands on the main thread while it is in
// the middle of an edit: the thread goes on and ends the edit, and the backup
// holds the finished edit (in the interrupted thread the handler would wait
// for the thread's own edit and write nothing).
TEST_F(ProjectLife, SignalSentDuringAnEditBacksUpTheEditOnceItEnds) {
    ASSERT_TRUE(fs::exists(binaryDir() / "velmo2_backup_child"));
    int out = -1;
    int in = -1;
    const pid_t pid = spawnChild({"--edit", "--until-told"}, root / "xdg", out, kDeliberateCrash, &in);
    ASSERT_GT(pid, 0);
    std::string output;
    const bool editing = readLine(out, "editing", output).has_value();
    kill(pid, SIGABRT);
    const bool told = write(in, "end\n", 4) == 4;
    int status = 0;
    waitpid(pid, &status, 0);
    close(in);
    close(out);
    ASSERT_TRUE(editing) << output;
    ASSERT_TRUE(told);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;

    Edit::BackupHistory listed;
    listed.load();
    const std::vector<std::wstring> items = listed.getItemList();
    ASSERT_EQ(items.size(), 1u);
    const fs::path backup = System::wideToUtf8(items[0]);
    EXPECT_EQ(backup.filename().string().rfind("ExceptionBackup_", 0), 0u) << backup;
    EXPECT_EQ(sceneName(backup), "finished work");
}

// Recovered work: opened from the backup folder, the project keeps the path
// its backup records and is unsaved; the save asks where, proposing that
// path, and never writes into the backup.
TEST_F(ProjectLife, ProjectFromABackupIsSavedWhereTheUserSaysNeverIntoTheBackup) {
    const fs::path project = root / "mine.vpj2";
    writeProject(project, L"on disk");
    const fs::path backup = writeBackup("AutoBackup_2026-01-02_03-04-05-006.vpj2", project, L"recovered");
    const std::string backupText = readFile(backup);
    ScriptedBoxes boxes;
    ScriptedFiles files;
    App::Steps steps = App::programSteps();
    steps.run = [&] {
        Edit::EditService& edit = *Edit::EditService::instance();
        const auto menuEntry = edit.backupHistory().getItemList();
        ASSERT_EQ(menuEntry.size(), 1u);
        ASSERT_TRUE(edit.loadProject(menuEntry[0], true, true));  // what the backup menu entry runs
        EXPECT_EQ(System::wideToUtf8(edit.project().path), project.string());
        EXPECT_TRUE(edit.recovered());
        // Unsaved: opening something else asks first.
        const size_t before = boxes.shown.size();
        EXPECT_TRUE(edit.confirmDiscard());
        EXPECT_EQ(boxes.shown.size(), before + 1) << "no question before recovered work is dropped";

        // Ctrl+S with the dialog cancelled writes nothing anywhere.
        EXPECT_FALSE(edit.saveProjectOverwrite());
        ASSERT_EQ(files.asked.size(), 1u);
        EXPECT_TRUE(files.asked[0].save);
        EXPECT_EQ(files.asked[0].path, project.string());
        EXPECT_EQ(readFile(backup), backupText);
        EXPECT_EQ(sceneName(project), "on disk");

        // A save into the backup folder is refused.
        files.answers.push_back((appData() / "Backup" / "into.vpj2").string());
        EXPECT_FALSE(edit.saveProjectOverwrite());
        EXPECT_FALSE(fs::exists(appData() / "Backup" / "into.vpj2"));

        // Accepting the proposal writes the project's own file; the next Ctrl+S asks no more.
        // (The dialog's question about replacing the existing file is answered Yes.)
        files.answers.push_back(project.string());
        const auto replace = Platform::window::setMessageBoxHook([](const Platform::window::MessageBoxRequest&) {
            return Platform::window::kIdYes;
        });
        EXPECT_TRUE(edit.saveProjectOverwrite());
        Platform::window::setMessageBoxHook(replace);
        EXPECT_EQ(sceneName(project), "recovered");
        EXPECT_FALSE(edit.recovered());
        const size_t asked = files.asked.size();
        EXPECT_TRUE(edit.saveProjectOverwrite());
        EXPECT_EQ(files.asked.size(), asked);
        EXPECT_EQ(readFile(backup), backupText);
    };
    EXPECT_EQ(App::run(steps), 0);
}

// After a run that did not end cleanly, the start offers the newest backup
// when it is newer than its project file, once.
TEST_F(ProjectLife, StartAfterACrashOffersTheNewerBackupOnce) {
    const fs::path project = root / "work.vpj2";
    writeProject(project, L"on disk");
    const fs::path backup = writeBackup("ExceptionBackup_2026-01-02_03-04-05-006.vpj2", project, L"crashed work");
    // The record of a run whose process (1) is no copy of this program.
    const auto crashedRun = [&] { writeFile(appData() / "running.1.pid", "1"); };
    struct Run {
        std::vector<Platform::window::MessageBoxRequest> boxes;
        std::string scene;
        std::string path;
        bool recovered = false;
    };
    const auto start = [&] {
        Run run;
        ScriptedBoxes boxes;
        App::Steps steps = App::programSteps();
        steps.run = [&] {
            Edit::EditService& edit = *Edit::EditService::instance();
            run.scene = System::wideToUtf8(edit.currentScene()->name);
            run.path = System::wideToUtf8(edit.project().path);
            run.recovered = edit.recovered();
        };
        EXPECT_EQ(App::run(steps), 0);
        run.boxes = boxes.shown;
        return run;
    };

    struct Case {
        const char* what;
        bool crashed;
        bool projectNewer;
        bool offered;
    } cases[] = {
        {"crashed, backup newer", true, false, true},
        {"clean end before", false, false, false},
        {"crashed, project saved after the backup", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(appData() / "running.1.pid");
        if (c.crashed) crashedRun();
        const auto backupTime = fs::last_write_time(backup);
        fs::last_write_time(project, c.projectNewer ? backupTime + std::chrono::seconds(10)
                                                    : backupTime - std::chrono::seconds(10));
        const Run run = start();
        if (!c.offered) {
            EXPECT_TRUE(run.boxes.empty()) << run.boxes[0].text;
            EXPECT_FALSE(run.recovered);
            continue;
        }
        ASSERT_EQ(run.boxes.size(), 1u);
        const std::string& text = run.boxes[0].text;
        EXPECT_NE(text.find(project.string()), std::string::npos) << text;
        EXPECT_NE(text.find("2026/01/02 03:04:05"), std::string::npos) << text;
        EXPECT_EQ(run.scene, "crashed work");
        EXPECT_EQ(run.path, project.string());
        EXPECT_TRUE(run.recovered);
        // That run ended cleanly: the next start says nothing.
        const Run next = start();
        EXPECT_TRUE(next.boxes.empty());
    }
}

// A setting changed while the program runs reaches the settings file without
// an exit: a killed program keeps it, with the rest of the file whole.
TEST_F(ProjectLife, ChangedSettingsAreWrittenWhileTheProgramRuns) {
    ASSERT_TRUE(fs::exists(binaryDir() / "velmo2_backup_child"));
    writeFile(appData() / "velmo2.ini", "[Edit]\r\nEditResume=1\r\n[Kept]\r\nmine=yes\r\n");
    int out = -1;
    const pid_t pid = spawnChild({"--setting"}, root / "xdg", out);
    ASSERT_GT(pid, 0);
    std::string output;
    const bool changed = readLine(out, "changed", output).has_value();
    // The file is polled until it holds the change; the limit only keeps a broken run from hanging.
    const auto holds = [&] {
        const std::string text = readFile(appData() / "velmo2.ini");
        return text.find("AutoBackupInterval=7\r\n") != std::string::npos &&
               text.find("[Window.log]") != std::string::npos;
    };
    bool written = false;
    for (int poll = 0; changed && poll < 1200 && !(written = holds()); ++poll)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out);
    ASSERT_TRUE(changed) << output;
    ASSERT_TRUE(written) << readFile(appData() / "velmo2.ini");
    const std::string text = readFile(appData() / "velmo2.ini");
    for (const char* line : {"EditResume=1\r\n", "AutoBackupInterval=7\r\n", "HistoryFileMax=10\r\n", "mine=yes\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing from\n" << text;
    const size_t log = text.find("[Window.log]");
    const size_t next = text.find('[', log + 1);
    EXPECT_NE(text.substr(log, next - log).find("hide=0\r\n"), std::string::npos) << text;
}

// A project whose movies are missing or unreadable says so, once per file,
// in the error box, naming the file and the object.
TEST_F(ProjectLife, MissingAndUnreadableMoviesAreToldOncePerFile) {
    const fs::path missing = root / "gone.mp4";
    const fs::path broken = root / "broken.mp4";
    writeFile(broken, std::string(4096, '\x5a'));
    ScriptedBoxes boxes;
    std::vector<std::string> texts;
    App::Steps steps = App::programSteps();
    steps.run = [&] {
        const fs::path project = root / "media.vpj2";
        {
            Edit::Project model;
            auto scene = model.getOrCreateScene(0);
            scene->name = L"Root";
            for (const auto& [path, layer] : {std::pair{missing, 0}, std::pair{broken, 2}}) {
                auto object = scene->createObject(L"動画ファイル", layer, 10 * layer, 10 * layer + 9);
                ASSERT_TRUE(object);
                object->effects[0]->findItemByName(L"ファイル")->fromString(path.string());
            }
            scene->update();
            model.saveProjectFile(System::utf8ToWide(project.string()));
        }
        Edit::EditService& edit = *Edit::EditService::instance();
        ASSERT_TRUE(edit.loadProject(System::utf8ToWide(project.string()), false, true));
        Render::RenderVideoWorker& video = Render::RenderService::get()->video();
        const auto render = [&](int32_t frame) {
            video.requestRenderingFrame(Render::kRenderExport, frame,
                                        [](int32_t, Media::RenderBuffer&, Anchor::AnchorList*) {});
            video.waitAll();
        };
        // The missing file is told as the project opens.
        TestSupport::pumpUntil([&] { return boxes.shown.size() >= 1; }, "the box of the missing movie");
        // The unreadable one when it is first read, and only then.
        render(25);
        TestSupport::pumpUntil([&] { return boxes.shown.size() >= 2; }, "the box of the unreadable movie");
        render(26);
        render(5);
        // Posted after whatever those renders posted: once it shows, they have shown.
        Edit::EditService::dialogs().postError(L"end of the renders");
        TestSupport::pumpUntil([&] { return !boxes.shown.empty() && boxes.shown.back().text == "end of the renders"; },
                               "the last box");
        for (const auto& box : boxes.shown) texts.push_back(box.text);
    };
    EXPECT_EQ(App::run(steps), 0);
    ASSERT_EQ(texts.size(), 3u);
    struct Expected {
        const fs::path& file;
        const char* what;
        const char* object;
    } expected[] = {{missing, "ファイルが見つかりません", "Root / レイヤー1 / フレーム0 [動画ファイル]"},
                    {broken, "ファイルを読み込めません", "Root / レイヤー3 / フレーム20 [動画ファイル]"}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(texts[i].find(expected[i].what), std::string::npos) << texts[i];
        EXPECT_NE(texts[i].find(expected[i].file.string()), std::string::npos) << texts[i];
        EXPECT_NE(texts[i].find(expected[i].object), std::string::npos) << texts[i];
    }
}

}  // namespace
