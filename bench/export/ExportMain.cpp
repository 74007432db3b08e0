// Times an export through the program's own services, without a window:
//   bench_export PROJECT.vpj2 OUTPUT OUTPUT_FILE
// OUTPUT is the output plug-in's index or display name. The whole scene is
// exported (the still writers take the cursor frame); the last line is
// "frames=N seconds=S fps=F". A failed export exits with 1 and its reason;
// so does one that ended because a frame did not come within the export's
// wait. It never waits on a box: run with a display or without, what the
// editor would show goes to standard error with the box's default answer.
// For tests: VELMO_EXPORT_FRAME_WAIT_MS sets that wait in
// milliseconds, and the files of the folder VELMO_EXPORT_PLUGINS join the
// (otherwise empty) plug-in folder. SIGTERM, SIGHUP and SIGINT stop the
// export at once and end the tool with 1.
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <unistd.h>

#include "app/Application.h"
#include "core/FileName.h"
#include "core/TextConvert.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPlugin.h"
#include "plugin/OutputService.h"
#include "plugin/PluginCalls.h"
#include "plugin/image/JpgFileSave.h"
#include "plugin/image/PngFileSave.h"
#include "render/RenderService.h"
#include "platform/os/AlignedMemory.h"
#include "platform/os/CrashGuard.h"
#include "platform/window/FileDialog.h"
#include "platform/window/Message.h"
#include "platform/window/MessageQueue.h"
#include "support/ProgramFolders.h"

namespace {

// How long a failed export's render threads may take to end before the tool
// ends without them.
constexpr uint32_t kRenderStopLimitMs = 10000;

int findPlugin(const Plugin::OutputService& output, const std::string& wanted) {
    const auto& plugins = output.plugins();
    char* end = nullptr;
    const long index = std::strtol(wanted.c_str(), &end, 10);
    if (!wanted.empty() && *end == '\0') return index >= 0 && index < static_cast<long>(plugins.size()) ? index : -1;
    for (size_t i = 0; i < plugins.size(); ++i)
        if (System::wideToUtf8(plugins[i]->name) == wanted) return static_cast<int>(i);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // As the program itself starts.
    Platform::os::startWithHugePageHeap(argv);
    // Nobody answers a box here: the program's boxes take the path of a run
    // without a display.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PROJECT.vpj2 OUTPUT OUTPUT_FILE\n", argv[0]);
        return 2;
    }
    const Bench::ProgramFolders folders("velmo-bench-export-");
    if (!folders.ready()) return 1;
    // Plug-ins and installed scripts to export with, copied into the data folder.
    for (const auto& [variable, folder] : {std::pair{"VELMO_EXPORT_PLUGINS", L"%Plugin%"},
                                           std::pair{"VELMO_EXPORT_SCRIPTS", L"%Script%"}}) {
        const char* source = std::getenv(variable);
        if (source == nullptr) continue;
        std::error_code error;
        namespace fs = std::filesystem;
        const std::string target = System::wideToUtf8(System::FileName::getExpandedPath(folder));
        fs::create_directories(target, error);
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "cannot copy the files of %s: %s\n", source, error.message().c_str());
            return 1;
        }
    }

    std::string failure = "the program did not start";
    int32_t frames = 0;
    double seconds = 0;
    App::Steps steps = App::programSteps();
    steps.run = [&] {
        Edit::EditService* edit = Edit::EditService::instance();
        Plugin::OutputService* output = Plugin::OutputService::get();
        if (!edit || !output) return;
        if (!edit->loadProject(System::utf8ToWide(argv[1]), false, true)) {
            failure = std::string("cannot open the project ") + argv[1];
            return;
        }
        if (const char* wait = std::getenv("VELMO_EXPORT_FRAME_WAIT_MS"))
            output->setFrameWaitLimit(static_cast<uint32_t>(std::strtoul(wait, nullptr, 10)));
        const int index = findPlugin(*output, argv[2]);
        if (index < 0) {
            failure = std::string("no output plug-in ") + argv[2] + "; there are:";
            for (size_t i = 0; i < output->plugins().size(); ++i)
                failure += " " + std::to_string(i) + "=" + System::wideToUtf8(output->plugins()[i]->name);
            return;
        }
        // The whole scene, not a selection left in the project.
        edit->currentScene()->selectedStart = -1;
        edit->currentScene()->selectedEnd = -1;
        // The save dialog is answered with the output path, once.
        const std::string target = argv[3];
        bool answered = false;
        const Platform::window::FileDialogHook previous = Platform::window::setFileDialogHook(
            [&](const Platform::window::FileDialogRequest&) -> std::optional<std::string> {
                if (answered) return std::nullopt;
                answered = true;
                return target;
            });
        struct RestoreHook {
            Platform::window::FileDialogHook previous;
            ~RestoreHook() { Platform::window::setFileDialogHook(previous); }
        } restore{previous};
        const auto started = std::chrono::steady_clock::now();
        output->outputFile(index);
        if (!output->isRunning()) {
            failure = "the export did not start";
            return;
        }
        const std::shared_ptr<Plugin::OutputFile> job = output->currentJob();
        const Plugin::OutputPlugin* plugin = output->plugins()[static_cast<size_t>(index)].get();
        const bool still = dynamic_cast<const Plugin::PngFileSave*>(plugin) != nullptr ||
                           dynamic_cast<const Plugin::JpgFileSave*>(plugin) != nullptr;
        // SIGTERM, SIGHUP or SIGINT cut the export short as they cut the
        // editor's: it stops at once, and the tool ends with its failure.
        if (!output->waitExport([] { return !App::endRequested(); })) {
            const int signal = Platform::os::endRequestSignal();
            if (!output->endRequest(kRenderStopLimitMs)) {
                std::fprintf(stderr, "export failed: ended by signal %d, and the export did not stop\n", signal);
                std::fflush(stderr);
                folders.~ProgramFolders();
                std::_Exit(1);
            }
            failure = "ended by signal " + std::to_string(signal) + ": the export to " + target + " was cut short";
            return;
        }
        // What the render threads posted for the window (a notice to show) is
        // shown, as the program's message loop would show it.
        namespace W = Platform::window;
        W::Message message{};
        while (W::peekMessage(message, nullptr, 0, 0, W::kPmRemove)) {
            W::translateMessage(message);
            W::dispatchMessage(message);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        frames = still ? 1 : job->frameCount;
        failure = output->lastExportSucceeded() ? "" : output->lastFailure();
    };
    // A call that never returned (a plug-in's, a script's) holds a render
    // thread: the program cannot be torn down under it and would end without
    // its failure, with exit 0, so the failure is told and the tool ends here.
    const std::function<void()> programShutdown = steps.shutdown;
    steps.shutdown = [&] {
        Render::RenderService* render = Render::RenderService::get();
        const bool givenUp = failure.rfind("given up", 0) == 0;
        if (!failure.empty() && (givenUp || !Plugin::PluginCalls::running().empty() ||
                                 (render && !render->stop(kRenderStopLimitMs)))) {
            std::fprintf(stderr, "export failed: %s\n", failure.c_str());
            std::fflush(stderr);
            folders.~ProgramFolders();
            std::_Exit(1);
        }
        if (programShutdown) programShutdown();
    };
    App::run(steps);
    if (!failure.empty()) {
        std::fprintf(stderr, "export failed: %s\n", failure.c_str());
        return 1;
    }
    std::printf("frames=%d seconds=%.3f fps=%.2f\n", frames, seconds, seconds > 0 ? frames / seconds : 0.0);
    return 0;
}
