// The program's own steps with a driver in place of the user: the project
// named on the command line is opened by start-up, renamed "saved" and saved,
// then changed again; once an automatic backup of that state is written the
// model is saved to the second argument for comparison and the backup's path
// printed as "backup <path>". The program then keeps running until killed.
// With "--edit" the unsaved project's root scene is renamed "crashed work",
// "edited" printed, and the program runs on until a signal ends it; with
// "--edit --overflow" a worker thread then exhausts its stack; with
// "--edit --hold" an edit scope is then opened that renames the scene
// "half-way", "editing" printed, and the scope never closes; with
// "--edit --until-told" the scope renames the scene "finished work",
// "editing" is printed, and the scope closes once a line comes on the
// standard input (the program then runs on until a signal ends it).
// With "--setting" the automatic backup interval becomes 7 minutes and the
// log panel is opened, "changed" is printed, and the program runs on.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "app/Application.h"
#include "core/TextConvert.h"
#include "core/Timer.h"
#include "core/WorkerThread.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "core/ServiceHolder.h"
#include "ui/panels/LogComponent.h"

namespace {

volatile bool g_bottom = false;  // never set: the recursion has no end the compiler could see

// Recurses until the thread's stack is exhausted.
int exhaustStack(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (g_bottom) return frame[0];
    return exhaustStack(depth + 1) + frame[0];
}

void say(const char* line) {
    std::puts(line);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::string(argv[1]) == "--edit" || std::string(argv[1]) == "--setting")) {
        const bool edit = std::string(argv[1]) == "--edit";
        const std::string then = argc >= 3 ? argv[2] : "";
        App::Steps steps = App::programSteps();
        steps.run = [edit, then] {
            Edit::EditService& service = *Edit::EditService::instance();
            if (edit) {
                auto scope = service.openSection();
                service.currentScene()->name = L"crashed work";
            } else {
                service.settings().autoBackupInterval = 7;
                System::ServiceSlot<Component::LogComponent>::instance->placement.hide = 0;
            }
            say(edit ? "edited" : "changed");
            std::optional<Worker::WorkerThread> overflow;
            if (then == "--overflow") {
                overflow.emplace("StackOverflow");
                overflow->addTask(0, [] { exhaustStack(0); });
            } else if (then == "--hold") {
                auto scope = service.openSection();
                service.currentScene()->name = L"half-way";
                say("editing");
                for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
            } else if (then == "--until-told") {
                auto scope = service.openSection();
                service.currentScene()->name = L"finished work";
                say("editing");
                char line[16];
                // A signal that interrupts the wait does not end the edit.
                while (std::fgets(line, sizeof line, stdin) == nullptr && !std::feof(stdin)) std::clearerr(stdin);
            }
            App::runMessageLoop();
        };
        return App::run(steps);
    }
    if (argc < 3) return 2;
    const std::wstring expected = System::utf8ToWide(argv[2]);
    App::Steps steps = App::programSteps();
    steps.run = [expected] {
        Edit::EditService& edit = *Edit::EditService::instance();
        {
            auto scope = edit.openSection();
            edit.currentScene()->name = L"saved";
        }
        if (!edit.saveProjectOverwrite()) {
            say("save failed");
            return;
        }
        {
            auto scope = edit.openSection();
            edit.currentScene()->name = L"backed up";
            edit.currentScene()->videoWidth = 1280;
        }
        // The newest backup before this run wrote one (pruning may keep the
        // list's length as it was).
        const std::wstring before = edit.backupHistory().getItem(0);
        edit.backupHistory().setMinuteLength(20);
        edit.settings().autoBackup = 1;
        edit.settings().autoBackupInterval = 1;
        edit.updateBackupTimer();
        bool reported = false;
        System::Timer watch;
        watch.set(5, [&] {
            if (reported || edit.backupHistory().getItem(0) == before) return;
            reported = true;
            edit.project().saveProjectFile(expected);
            std::printf("backup %s\n", System::wideToUtf8(edit.backupHistory().getItem(0)).c_str());
            std::fflush(stdout);
        });
        App::runMessageLoop();
    };
    return App::run(steps);
}
