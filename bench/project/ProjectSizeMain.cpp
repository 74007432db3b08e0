// How the editor's steps grow with the size of the project:
//   bench_project_size [FOLDER]         the whole table (runs itself once per row), its projects
//                                       written in a new folder under FOLDER (default /var/tmp)
//   bench_project_size start            one start of the editor with no project
//   bench_project_size size N FOLDER    one project of N objects written to FOLDER and measured
//   bench_project_size save N FOLDER [TIMES]
//                                       the same project opened and saved once (or TIMES times, for a
//                                       sampling profiler), and no more; under valgrind
//                                       --tool=callgrind --instr-atstart=no only the saves are counted
// Each child is a fresh process, so its peak memory is its own. Run it with a
// display (bench/project-size.sh runs it under xvfb): the timeline and the
// object list are measured in the real main window.
#include <fcntl.h>
#include <linux/magic.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/Application.h"
#include "core/FileName.h"
#include "core/TextConvert.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "media/audio/RawAudioBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "media/image/ImageBuffer.h"
#include "media/image/ImageService.h"
#include "media/image/PixelFormat.h"
#include "platform/os/AlignedMemory.h"
#include "platform/window/MessageQueue.h"
#include "plugin/ExportSource.h"
#include "plugin/avi/AviFileSaveFile.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"
#include "support/ProgramFolders.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"
#include "ui/panels/ObjectListComponent.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kLayers = 100;      // every frame of the middle shows one object per layer
constexpr int32_t kSpacing = 40;      // an object every 40 frames on each layer
constexpr int32_t kLength = 30;       // ... 30 frames long, so each can move within its gap
constexpr int32_t kRepeats = 15;      // the small steps are timed this often; the median is shown
constexpr int32_t kFrames = 5;        // frames rendered after a first one
constexpr int32_t kHitTests = 2000;   // hit tests per timing

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU of the calling thread alone: the save's own work, without the disk's wait.
double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Dispatches what the window has queued, and waits for the frames the render
// thread was asked for, so that nothing left over runs into the next step.
void settle() {
    namespace W = Platform::window;
    W::Message m;
    while (W::peekMessage(m, nullptr, 0, 0, W::kPmRemove)) {
        W::translateMessage(m);
        W::dispatchMessage(m);
    }
    if (Render::RenderService* render = Render::RenderService::get()) render->video().waitAll();
}

// The median seconds of the step, timed kRepeats times, each time settled after.
double medianOfRepeats(const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < kRepeats; ++i) {
        const double started = now();
        step();
        times.push_back(now() - started);
        settle();
    }
    return median(times);
}

// ---- the project written

// A small movie for the movie objects: 64 x 36, one second.
class MovieSource : public Plugin::ExportSource {
public:
    std::shared_ptr<Media::ImageBuffer> renderVideo(int32_t frame, int32_t format, bool) override {
        auto image = Media::ImageBuffer::make(format, 64, 36);
        for (uint32_t i = 0; i < image->usedSize(); ++i) image->data()[i] = static_cast<uint8_t>(i * 7 + frame * 8);
        return image;
    }
    std::shared_ptr<Media::RawAudioBuffer> renderAudio(int32_t frame, int32_t) override {
        auto block = std::make_shared<Media::RawAudioBuffer>();
        block->formatTag = 1;
        block->bitsPerSample = 16;
        block->channels = 2;
        block->blockAlign = 4;
        block->sampleCount = static_cast<int32_t>(48000 * (frame + 1) / 30 - 48000 * frame / 30);
        block->data.allocMemory(static_cast<uint32_t>(block->sampleCount) * 4);
        std::memset(block->data.data(), 0, block->data.size());
        return block;
    }
};

void writeMedia(const fs::path& folder) {
    Plugin::ExportScene scene;
    scene.width = 64;
    scene.height = 36;
    scene.lastFrame = 29;
    MovieSource source;
    Plugin::AviFileSaveFile(System::utf8ToWide((folder / "movie.avi").string()), scene, &source, L"RGB24bit",
                            L"PCM16bit")
        .save();
    std::vector<uint8_t> pixels(48 * 48 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i * 5);
    namespace I = Platform::imaging;
    I::FormatId container = I::FormatId::ContainerPng;
    Media::ImageService::get()->saveToFile(System::utf8ToWide((folder / "picture.png").string()), pixels.data(), 48,
                                           48, 48 * 4, I::FormatId::Pbgra32, container, nullptr, nullptr);
}

// Object i: layer i % kLayers, the (i / kLayers)-th span of its layer; a text,
// a figure, an image or a movie in turn; each fifth pair of neighbouring
// layers grouped.
void writeProject(const fs::path& file, const fs::path& folder, int32_t objects) {
    std::string text;
    text.reserve(static_cast<size_t>(objects) * 520);
    text += "[project]\r\nfile=" + file.string() + "\r\ndisplay.scene=0\r\n";
    text += "[scene.0]\r\nscene=0\r\nname=Root\r\nvideo.width=1920\r\nvideo.height=1080\r\nvideo.rate=30\r\n"
            "video.scale=1\r\naudio.rate=48000\r\ncursor.frame=0\r\ndisplay.frame=0\r\ndisplay.layer=0\r\n"
            "display.zoom=10000\r\ndisplay.order=0\r\n";
    for (int32_t l = 0; l < kLayers; ++l)
        text += "[layer." + std::to_string(l) + "]\r\nlayer=" + std::to_string(l) + "\r\nscene=0\r\nname=Layer " +
                std::to_string(l + 1) + "\r\n";
    const std::string picture = (folder / "picture.png").string();
    const std::string movie = (folder / "movie.avi").string();
    int32_t group = 0;
    for (int32_t i = 0; i < objects; ++i) {
        const int32_t layer = i % kLayers;
        const int32_t span = i / kLayers;
        const std::string n = std::to_string(i);
        text += "[" + n + "]\r\nlayer=" + std::to_string(layer) + "\r\nframe=" + std::to_string(span * kSpacing) +
                "," + std::to_string(span * kSpacing + kLength - 1) + "\r\n";
        if (layer % 10 == 0 && span % 5 == 0) ++group;
        if ((layer % 10 == 0 || layer % 10 == 1) && span % 5 == 0) text += "group=" + std::to_string(group) + "\r\n";
        text += "[" + n + ".0]\r\n";
        switch (i % 4) {
        case 0:
            text += "effect.name=テキスト\r\nサイズ=34.00\r\nフォント=Noto Sans CJK JP\r\n文字色=ffffff\r\n"
                    "テキスト=字幕の行 " +
                    n + "\r\n";
            break;
        case 1: text += "effect.name=図形\r\n図形の種類=円\r\nサイズ=60\r\n色=ff4000\r\n"; break;
        case 2: text += "effect.name=画像ファイル\r\nファイル=" + picture + "\r\n"; break;
        default: text += "effect.name=動画ファイル\r\n再生位置=0.000\r\n再生速度=100.00\r\nファイル=" + movie +
                         "\r\nループ再生=1\r\n音声付き=0\r\n";
        }
        text += "[" + n + ".1]\r\neffect.name=標準描画\r\nX=" + std::to_string((layer % 10) * 180 - 810) +
                ".00\r\nY=" + std::to_string((layer / 10) * 100 - 450) + ".00\r\nZ=0.00\r\n拡大率=100.000\r\n";
    }
    std::ofstream(file, std::ios::binary) << text;
}

// ---- the steps measured

struct Figures {
    std::map<std::string, double> values;
    void set(const std::string& key, double value) { values[key] = value; }
    std::string line() const {
        std::ostringstream out;
        out << "figures";
        for (const auto& [key, value] : values) out << ' ' << key << '=' << value;
        return out.str();
    }
};

// The same bytes through one buffered stream, flushed to the disk and put in
// place as the save does.
double plainWrite(const std::string& bytes, const fs::path& target) {
    const fs::path temporary = target.string() + ".plain";
    const double started = now();
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) return -1;
    std::vector<char> buffer(1 << 16);
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fflush(out);
    fsync(fileno(out));
    std::fclose(out);
    std::rename(temporary.c_str(), target.c_str());
    return now() - started;
}

void measureProject(int32_t objects, const fs::path& folder, Figures& figures, std::string& failure, int32_t saveOnly) {
    Edit::EditService* edit = Edit::EditService::instance();
    Undo::UndoService* undo = Undo::UndoService::get();
    Render::RenderService* render = Render::RenderService::get();
    Component::EditComponent* timeline = Component::EditComponent::get();
    Component::ObjectListComponent* list = Component::ObjectListComponent::get();
    if (!edit || !undo || !render || !timeline || !list) {
        failure = "a service or panel is missing (is there a display?)";
        return;
    }
    fs::create_directories(folder);
    writeMedia(folder);
    const fs::path file = folder / "project.vpj2";
    writeProject(file, folder, objects);
    figures.set("file_mb", fs::file_size(file) / 1e6);
    settle();

    // Open, as the File menu does, until the window has shown it.
    double cpu = cpuSeconds(), wall = now();
    if (!edit->loadProject(System::utf8ToWide(file.string()), false, true)) {
        failure = "the project did not open";
        return;
    }
    settle();
    figures.set("open_cpu_ms", (cpuSeconds() - cpu) * 1e3);
    figures.set("open_ms", (now() - wall) * 1e3);
    size_t loaded = 0;
    for (const auto& slot : edit->currentScene()->layers) loaded += slot->objects.size();
    if (loaded != static_cast<size_t>(objects)) {
        failure = "the project opened with " + std::to_string(loaded) + " objects";
        return;
    }

    // Save over the opened file, beside a plain write of the same bytes.
    const fs::path saved = folder / "saved.vpj2";
    if (saveOnly > 0) {
        rusage before{};
        getrusage(RUSAGE_THREAD, &before);
        const double saveCpu = threadCpuSeconds(), processCpu = cpuSeconds(), started = now();
        bool written = true;
        CALLGRIND_START_INSTRUMENTATION;
        for (int32_t i = 0; i < saveOnly && written; ++i)
            written = edit->saveProject(System::utf8ToWide(saved.string()), false);
        CALLGRIND_STOP_INSTRUMENTATION;
        // A save's share of the time, of the thread's CPU and of the process's.
        figures.set("save_ms", (now() - started) * 1e3 / saveOnly);
        figures.set("save_cpu_ms", (threadCpuSeconds() - saveCpu) * 1e3 / saveOnly);
        figures.set("save_process_cpu_ms", (cpuSeconds() - processCpu) * 1e3 / saveOnly);
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        figures.set("save_system_ms", ((usage.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1e6 +
                                       (usage.ru_stime.tv_usec - before.ru_stime.tv_usec)) /
                                          1e3 / saveOnly);
        if (!written) failure = "the project was not saved";
        return;
    }
    // Each write starts with nothing else waiting for the disk (the other
    // programs' writes too): an fsync also waits for what others left dirty
    // in the file system's journal, which would charge it to whichever of the
    // two writes came first.
    std::vector<double> saves, saveCpus, plains;
    for (int i = 0; i < 3; ++i) {
        ::sync();
        wall = now();
        const double saveCpu = threadCpuSeconds();
        if (!edit->saveProject(System::utf8ToWide(saved.string()), false)) {
            failure = "the project was not saved";
            return;
        }
        saveCpus.push_back(threadCpuSeconds() - saveCpu);
        saves.push_back(now() - wall);
        settle();
        std::ifstream in(saved, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ::sync();
        plains.push_back(plainWrite(bytes, folder / "plain.vpj2"));
    }
    figures.set("save_ms", median(saves) * 1e3);
    figures.set("save_cpu_ms", median(saveCpus) * 1e3);
    figures.set("plain_write_ms", median(plains) * 1e3);

    // The middle of the scene: every layer shows an object there.
    Edit::Scene& scene = *edit->currentScene();
    const int32_t spans = (objects + kLayers - 1) / kLayers;
    const int32_t middle = spans / 2 * kSpacing + kLength / 2;
    edit->setCursorFrame(middle);
    settle();

    // Undo and redo of one object's move, as a drag on the timeline records it.
    const std::shared_ptr<Edit::Object> moved = scene.findLayerObject(kLayers / 2, middle, 0);
    if (!moved) {
        failure = "no object in the middle";
        return;
    }
    edit->addSelectObject(moved, true);
    undo->abandonRecord();
    undo->recording = true;
    undo->addObjectUndoUpdate(moved);
    {
        auto scope = edit->openSection();
        scope->layersChanged = true;
        scope->objectChanged = true;
        moved->start += 5;
        moved->end += 5;
        scene.layers[static_cast<size_t>(moved->layer)]->needsSort = true;
    }
    undo->commitRecord();
    settle();
    std::vector<double> undos, redos;
    for (int i = 0; i < kRepeats; ++i) {
        wall = now();
        undo->undo();
        undos.push_back(now() - wall);
        settle();
        wall = now();
        undo->redo();
        redos.push_back(now() - wall);
        settle();
    }
    figures.set("undo_ms", median(undos) * 1e3);
    figures.set("redo_ms", median(redos) * 1e3);
    edit->clearSelectObject(true);
    settle();

    // One frame with about a hundred objects in it, rendered and read back.
    Render::RenderVideoWorker& video = render->video();
    std::vector<double> frames;
    for (int32_t i = 0; i <= kFrames; ++i) {
        bool rendered = false;
        wall = now();
        video.requestRenderingFrame(Render::kRenderExport, middle + i,
                                    [&](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList*) {
                                        rendered = buffer.createImageBuffer(Media::PixelFormat::kB8G8R8A8Unorm,
                                                                            true) != nullptr;
                                    });
        video.waitAll();
        if (i > 0) frames.push_back(now() - wall);  // the first one fills the caches
        if (!rendered) {
            failure = "a frame was not rendered";
            return;
        }
    }
    figures.set("frame_ms", median(frames) * 1e3);
    int32_t visible = 0;
    for (int32_t l = 0; l < scene.layerCount(); ++l) visible += scene.findLayerObject(l, middle, 0) ? 1 : 0;
    figures.set("frame_objects", visible);

    // The timeline scrolled to the middle: one screen painted, and hit tests in it.
    timeline->scrollTo(kLayers / 2, middle - timeline->view.visibleFrames / 2, middle);
    settle();
    figures.set("timeline_paint_ms", medianOfRepeats([&] { timeline->procPaint(); }) * 1e3);
    figures.set("timeline_rows", timeline->view.visibleRows);
    Component::EditLayerObjectControl& area = *timeline->objectArea;
    // At the middle frame, which a small scene shows left of the screen's centre.
    const int32_t hitX = timeline->view.pixelOf(middle);
    std::vector<double> hits;
    for (int i = 0; i < kRepeats; ++i) {
        int32_t found = 0;
        wall = now();
        for (int32_t k = 0; k < kHitTests; ++k)
            found += area.hitObject(hitX + (k % 7), (k % std::max(1, timeline->view.visibleRows)) *
                                                        timeline->view.metrics.layerHeight + 3) != nullptr;
        hits.push_back((now() - wall) / kHitTests);
        if (found == 0) {
            failure = "the hit tests found nothing";
            return;
        }
    }
    figures.set("hit_test_us", median(hits) * 1e6);

    // The object list at the cursor, collected and laid out again.
    figures.set("object_list_ms", medianOfRepeats([&] { list->rebuild(); }) * 1e3);
    figures.set("peak_mb", peakMegabytes());
}

// Runs the program's own start-up with the given work as its main loop.
int runProgram(const std::function<void()>& work) {
    App::Steps steps = App::programSteps();
    steps.run = work;
    App::run(steps);
    return 0;
}

// ---- the program started with no display

// The program started as from a terminal with no display, given the project
// (none when empty): it reads it, ends after start-up, and its CPU, user and
// system of all its threads, is taken when it has ended. Its data folder is
// DATA. Negative when it could not be started or did not end with 0.
double headlessCpuSeconds(const fs::path& program, const std::string& project, const fs::path& data) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("XDG_DATA_HOME=", 0) == 0)
            continue;
        environment.push_back(entry);
    }
    environment.push_back("XDG_DATA_HOME=" + data.string());
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string name = program.string();
    std::string given = project;
    std::vector<char*> argv{name.data()};
    if (!given.empty()) argv.push_back(given.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, name.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The median of three headless starts after a first one (which writes the
// data folder's settings); negative when one failed.
double headlessMedian(const fs::path& program, const std::string& project, const fs::path& data) {
    std::vector<double> times;
    for (int i = 0; i < 4; ++i) {
        const double cpu = headlessCpuSeconds(program, project, data);
        if (cpu < 0) return -1;
        if (i > 0) times.push_back(cpu);
    }
    return median(times);
}

// ---- the table

std::map<std::string, double> runChild(const std::string& arguments) {
    std::map<std::string, double> values;
    const std::string command = fs::canonical("/proc/self/exe").string() + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return values;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "failed") std::fprintf(stderr, "%s: %s", arguments.c_str(), line);
        if (word != "figures") continue;
        while (words >> word)
            if (const size_t equals = word.find('='); equals != std::string::npos)
                values[word.substr(0, equals)] = std::atof(word.c_str() + equals + 1);
    }
    pclose(pipe);
    return values;
}

int table(const std::string& under) {
    std::string made = under + "/velmo-bench-size-XXXXXX";
    char* folder = made.data();
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    struct statfs system {};
    const bool known = statfs(folder, &system) == 0;
    std::printf("projects written in %s (%s)\n", folder,
                !known                                 ? "file system unknown"
                : system.f_type == TMPFS_MAGIC         ? "tmpfs"
                : system.f_type == EXT4_SUPER_MAGIC    ? "ext4"
                                                       : "another file system");
    struct Remove {
        const char* path;
        ~Remove() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } remove{folder};

    std::vector<double> starts;
    for (int i = 0; i < 3; ++i) starts.push_back(runChild("start")["start_cpu_ms"]);
    const double startCpu = median(starts);
    const std::map<std::string, double> noProject = runChild("start");
    const int32_t sizes[] = {200, 2000, 20000};
    std::vector<std::map<std::string, double>> rows;
    for (const int32_t size : sizes) {
        rows.push_back(runChild("size " + std::to_string(size) + " " + folder + "/" + std::to_string(size)));
        if (rows.back().empty()) {
            std::fprintf(stderr, "the run of %d objects failed\n", size);
            return 1;
        }
    }

    struct Row {
        const char* key;
        const char* label;
        double limit;  // the growth allowed from 2,000 to 20,000 objects; 0: a reference, not the editor's
    } shown[] = {
        {"open_cpu_ms", "open, CPU (ms)", 12},       {"open_ms", "open, wall (ms)", 12},
        {"save_ms", "save (ms)", 12},                {"save_cpu_ms", "save, CPU (ms)", 12},
        {"plain_write_ms", "plain write + fsync (ms)", 0},
        {"undo_ms", "undo of a move (ms)", 2},       {"redo_ms", "redo of a move (ms)", 12},
        {"frame_ms", "frame render (ms)", 2},        {"timeline_paint_ms", "timeline paint (ms)", 2},
        {"hit_test_us", "timeline hit test (us)", 12}, {"object_list_ms", "object list refresh (ms)", 2},
        {"peak_mb", "peak memory (MB)", 12},         {"file_mb", "file (MB)", 12},
    };
    std::printf("%-28s %12s %12s %12s %9s %9s\n", "objects", "200", "2,000", "20,000", "x 200>2k", "x 2k>20k");
    bool met = true;
    for (const Row& row : shown) {
        const double a = rows[0][row.key], b = rows[1][row.key], c = rows[2][row.key];
        const double ab = a > 0 ? b / a : 0, bc = b > 0 ? c / b : 0;
        const bool reference = row.limit == 0;
        const bool ok = reference || bc <= row.limit;
        met = met && ok;
        std::printf("%-28s %12.3f %12.3f %12.3f %9.2f %9.2f%s\n", row.label, a, b, c, ab, bc,
                    reference ? "  (reference)" : ok ? "" : "  over the growth budget");
    }
    std::printf("%-28s %12.0f %12.0f %12.0f\n", "objects in the frame", rows[0]["frame_objects"],
                rows[1]["frame_objects"], rows[2]["frame_objects"]);
    std::printf("%-28s %12.0f %12.0f %12.0f\n", "timeline rows on screen", rows[0]["timeline_rows"],
                rows[1]["timeline_rows"], rows[2]["timeline_rows"]);
    std::printf("start with no project: CPU %.1f ms (median of 3), peak memory %.1f MB\n", startCpu,
                noProject.count("peak_mb") ? noProject.at("peak_mb") : 0.0);
    const double openRatio = rows[2]["open_cpu_ms"] / startCpu;
    const double saveRatio = rows[2]["save_ms"] / rows[2]["plain_write_ms"];
    std::printf("open of 20,000 objects: %.2f x the CPU of the start (budget 3)%s\n", openRatio,
                openRatio <= 3 ? "" : "  over budget");
    // The same project given to the program started with no display, against
    // its empty start: the whole process, start-up and end included.
    const fs::path program = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "velmo2";
    const fs::path data = fs::path(folder) / "headless-data";
    fs::create_directories(data);
    const double emptyStart = headlessMedian(program, "", data);
    const double bigStart = headlessMedian(program, std::string(folder) + "/20000/project.vpj2", data);
    const double headlessRatio = emptyStart > 0 && bigStart > 0 ? bigStart / emptyStart : -1;
    if (headlessRatio < 0) {
        std::printf("started with no display: the program failed\n");
    } else {
        std::printf("started with no display: empty %.0f ms of CPU, with the 20,000 objects %.0f ms (median of 3)\n",
                    emptyStart * 1e3, bigStart * 1e3);
        std::printf("start with 20,000 objects, no display: %.2f x the CPU of an empty start (budget 3)%s\n",
                    headlessRatio, headlessRatio <= 3 ? "" : "  over budget");
    }
    std::printf("save of 20,000 objects: %.2f x the plain write (budget 2)%s\n", saveRatio,
                saveRatio <= 2 ? "" : "  over budget");
    met = met && openRatio <= 3 && saveRatio <= 2 && headlessRatio >= 0 && headlessRatio <= 3;
    std::printf("%s\n", met ? "every budget met" : "a budget was not met");
    return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Platform::os::startWithHugePageHeap(argv);
    if (argc == 1 || (argc == 2 && argv[1][0] == '/')) return table(argc == 2 ? argv[1] : "/var/tmp");
    const std::string mode = argv[1];
    if (mode != "start" && !(mode == "size" && argc == 4) && !(mode == "save" && (argc == 4 || argc == 5))) {
        std::fprintf(stderr, "usage: %s [/FOLDER | start | size OBJECTS FOLDER | save OBJECTS FOLDER [TIMES]]\n",
                     argv[0]);
        return 2;
    }
    const Bench::ProgramFolders folders("velmo-bench-size-data-");
    if (!folders.ready()) return 1;

    Figures figures;
    std::string failure;
    if (mode == "start") {
        runProgram([&] {
            settle();
            figures.set("start_cpu_ms", cpuSeconds() * 1e3);
            figures.set("peak_mb", peakMegabytes());
        });
    } else {
        const int32_t objects = std::atoi(argv[2]);
        runProgram([&] {
            try {
                measureProject(objects, argv[3], figures, failure,
                               mode != "save" ? 0
                               : argc == 5    ? std::max(1, std::atoi(argv[4]))
                                              : 1);
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
    }
    if (!failure.empty()) {
        std::printf("failed %s\n", failure.c_str());
        return 1;
    }
    std::printf("%s\n", figures.line().c_str());
    return 0;
}
