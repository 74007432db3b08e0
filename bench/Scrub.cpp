// Scrubbing a fitted 4K clip in the real main window: the timeline's cursor
// dragged along the ruler, each move dispatched through the input router on a
// real clock, as a hand does it. The press and the moves go the way of the
// user's: the ruler hands them to the object area's seek gesture, which moves
// the cursor; the preview asks the video worker for the frame with the
// preview's tag (a newer request drops the queued one), reads it back, and
// the main loop shows it when the worker's result arrives. A frame counts as
// shown when that result has been taken by the preview (a listener joined
// after the preview's; when two results reach one turn of the loop, the
// preview shows the newer picture for both, which this counts as two
// frames). Between moves the bench is the main loop: it dispatches what
// arrives and otherwise sleeps in the queue's wait. Run under a display
// (xvfb-run -a -s "-screen 0 1920x1080x24").
//
// The clip: 3840x2160, 30 fps H.264 with a key frame every second, as
// bench_MediaJump's; the scene: 1920x1080 at 30 fps holding it as a movie
// object drawn by the standard drawing at a zoom (50 %: fitted).
//
// Scrub/ZOOM/STEP: a press on the ruler at frame 0, then 120 moves at 60 a
// second (2 s), each STEP frames on, then the hand stops. Time: from the
// press to the last frame shown. Counters:
//   shown_fps  distinct frames shown from the press to the last move, a second;
//   settle_ms  from the last move to the frame under the cursor shown;
//   lag_ms     on average, how long a frame shown during the drag had been
//              under the cursor when it showed;
//   cpu_ms/frame  the process's CPU (every thread) from the press to the
//              last frame, per distinct frame shown;
//   moves/s    the moves dispatched a second (60 when the clock held).
// Jump/ZOOM: a click on the ruler from frame 119 to 59 and back (29 frames
// past a key frame, two seconds apart, so each one seeks), timed from the
// press to the frame shown; read it beside bench_MediaJump's
// ReaderJumpTo4kFrame/29 and ImageCacheJumpTo4kFrame/29 on the same clip.
// The image cache is emptied before each drag and each jump: a frame met in
// an earlier one would come from it.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Application.h"
#include "core/EventService.h"
#include "core/TextConvert.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "platform/window/Message.h"
#include "platform/window/MessageQueue.h"
#include "render/RenderTaskType.h"
#include "render/cache/CacheService.h"
#include "support/ProgramFolders.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"
#include "ui/panels/timeline/TimeGaugeControl.h"

namespace {

namespace fs = std::filesystem;
namespace W = Platform::window;
using Clock = std::chrono::steady_clock;

constexpr int32_t kRate = 30;
constexpr int32_t kSeconds = 13;  // room for 120 moves of 3 frames
constexpr int32_t kFrames = kRate * kSeconds;
constexpr int32_t kMoves = 120;  // 2 s at 60 a second
constexpr auto kMoveEvery = std::chrono::microseconds(16667);
constexpr int32_t kJumpFrames[2] = {119, 59};  // 29 past the key frames 90 and 30
constexpr auto kSettleLimit = std::chrono::seconds(20);

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// The preview's results as the main loop takes them.
struct ShownFrame {
    Clock::time_point at;
    int32_t frame;
};
std::vector<ShownFrame> shownFrames;

// The folder of the clip and the projects, removed at the end of the run.
struct ScrubFiles {
    fs::path folder;
    fs::path clip;
    ~ScrubFiles() {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    fs::path project(int32_t zoom) const { return folder / ("scrub-" + std::to_string(zoom) + ".vpj2"); }
};
ScrubFiles files;

bool makeMedia() {
    char pattern[] = "/tmp/velmo-bench-scrub-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    files.folder = pattern;
    files.clip = files.folder / "clip.mp4";
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=3840x2160:r=" +
                                std::to_string(kRate) + ":d=" + std::to_string(kSeconds) +
                                " -c:v libx264 -pix_fmt yuv420p -g 30 -keyint_min 30 -sc_threshold 0 -threads 3 '" +
                                files.clip.string() + "'";
    return std::system(command.c_str()) == 0;
}

// The 1080p scene: the clip on layer 0 over the whole scene, drawn at the
// zoom; the timeline at a pixel a frame, so every frame of a drag is on screen.
void writeProject(int32_t zoom) {
    const fs::path file = files.project(zoom);
    std::ofstream out(file, std::ios::binary);
    out << "[project]\r\nfile=" << file.string() << "\r\ndisplay.scene=0\r\n"
        << "[scene.0]\r\nscene=0\r\nname=Root\r\nvideo.width=1920\r\nvideo.height=1080\r\nvideo.rate=" << kRate
        << "\r\nvideo.scale=1\r\naudio.rate=48000\r\ncursor.frame=0\r\ndisplay.frame=0\r\ndisplay.layer=0\r\n"
        << "display.zoom=10000\r\ndisplay.order=0\r\n"
        << "[0]\r\nlayer=0\r\nframe=0," << kFrames - 1 << "\r\n"
        << "[0.0]\r\neffect.name=動画ファイル\r\n再生位置=0.000,0.000,再生範囲,0\r\n再生速度=100.00\r\nファイル="
        << files.clip.string() << "\r\nループ再生=0\r\n音声付き=0\r\n"
        << "[0.1]\r\neffect.name=標準描画\r\nX=0.00\r\nY=0.00\r\nZ=0.00\r\n拡大率=" << zoom << ".000\r\n"
        << "透明度=0.00\r\n合成モード=通常\r\n";
}

// Dispatches what the main loop has queued until `done` holds or the
// deadline passes, sleeping in the queue's wait in between; true when done.
bool runLoopUntil(Clock::time_point deadline, const std::function<bool()>& done = [] { return false; }) {
    for (;;) {
        W::Message m;
        while (W::peekMessage(m, nullptr, 0, 0, W::kPmRemove)) {
            W::translateMessage(m);
            W::dispatchMessage(m);
        }
        if (done()) return true;
        const double left = msBetween(Clock::now(), deadline);
        if (left <= 0) return false;
        (void)W::msgWaitForMultipleObjects(0, nullptr, false, static_cast<uint32_t>(std::ceil(left)), W::kQsAllInput);
    }
}

// Waits for the preview to show the frame, among the results from `from` on.
bool waitShown(int32_t frame, size_t from) {
    return runLoopUntil(Clock::now() + kSettleLimit, [frame, from] {
        for (size_t i = from; i < shownFrames.size(); ++i)
            if (shownFrames[i].frame == frame) return true;
        return false;
    });
}

// The left button on the ruler, at a frame's pixel.
class RulerHand {
public:
    explicit RulerHand(Component::EditComponent& timeline) : timeline_(timeline) {
        const Window::MouseRect& ruler = timeline.ruler->fullRect;
        y_ = ruler.y + ruler.h / 2;
    }
    void move(int32_t frame) { send(W::kWmMouseMove, frame); }
    void press(int32_t frame) { send(W::kWmLButtonDown, frame); }
    void release(int32_t frame) { send(W::kWmLButtonUp, frame); }

private:
    void send(uint32_t message, int32_t frame) {
        Window::WindowMouseService* router = Window::WindowMouseService::get();
        // A second a message on the router's clock: no two presses make a double click.
        clock_ += 1000;
        router->hooks.clock = [this] { return clock_; };
        held_ = message == W::kWmLButtonDown ? W::kMkLButton : message == W::kWmLButtonUp ? 0 : held_;
        const int32_t x = timeline_.objectAreaRect().x + timeline_.view.pixelOf(frame);
        router->dispatch(router->window, message, held_, W::makeLParam(x, y_));
    }

    Component::EditComponent& timeline_;
    int32_t y_ = 0;
    uint64_t clock_ = 1000000;
    uintptr_t held_ = 0;
};

// Opens the scene at the zoom (once per zoom in a row) with the cursor on
// `frame` and its picture shown, and empties the image cache; null with the
// run skipped when the window or the scene is not there.
Component::EditComponent* sceneAt(benchmark::State& state, int32_t zoom, int32_t frame, int32_t lastFrame) {
    static int32_t openZoom = -1;
    Edit::EditService* edit = Edit::EditService::instance();
    Component::EditComponent* timeline = Component::EditComponent::get();
    Cache::CacheService* caches = Cache::CacheService::get();
    if (edit == nullptr || timeline == nullptr || caches == nullptr || Window::WindowMouseService::get() == nullptr) {
        state.SkipWithError("no main window (is there a display?)");
        return nullptr;
    }
    if (zoom != openZoom) {
        writeProject(zoom);
        if (!edit->loadProject(System::utf8ToWide(files.project(zoom).string()), false, true)) {
            state.SkipWithError("the project did not open");
            return nullptr;
        }
        openZoom = zoom;
    }
    if (timeline->view.displayFrame != 0 || timeline->view.visibleFrames < lastFrame + 1) {
        state.SkipWithError("the timeline does not show every frame of the drag (a wider display?)");
        return nullptr;
    }
    const size_t from = shownFrames.size();
    edit->setCursorFrame(frame);
    if (!waitShown(frame, from)) {
        state.SkipWithError("the preview did not show the frame");
        return nullptr;
    }
    caches->imageCache.store().clear();
    return timeline;
}

void Scrub(benchmark::State& state) {
    const int32_t zoom = static_cast<int32_t>(state.range(0));
    const int32_t step = static_cast<int32_t>(state.range(1));
    const int32_t last = kMoves * step;
    double shownPerSecond = 0, settle = 0, lag = 0, lagCount = 0, cpu = 0, distinct = 0, moveRate = 0;
    for (auto _ : state) {
        Component::EditComponent* timeline = sceneAt(state, zoom, 0, last);
        if (timeline == nullptr) return;
        RulerHand hand(*timeline);
        hand.move(0);
        runLoopUntil(Clock::now());
        const size_t from = shownFrames.size();
        std::unordered_map<int32_t, Clock::time_point> askedAt;
        const double cpuStart = processCpuMs();
        const Clock::time_point pressed = Clock::now();
        hand.press(0);
        Clock::time_point lastMove = pressed;
        for (int32_t i = 1; i <= kMoves; ++i) {
            runLoopUntil(pressed + i * kMoveEvery);
            lastMove = Clock::now();
            askedAt.emplace(i * step, lastMove);
            hand.move(i * step);
        }
        if (timeline->scene->cursorFrame != last) {
            state.SkipWithError("the drag did not move the cursor to its last frame");
            return;
        }
        const bool settled = waitShown(last, from);
        const double cpuEnd = processCpuMs();
        hand.release(last);
        if (!settled) {
            state.SkipWithError("the frame under the cursor was not shown");
            return;
        }
        std::set<int32_t> during, all;
        Clock::time_point shownLast = lastMove;
        for (size_t i = from; i < shownFrames.size(); ++i) {
            const ShownFrame& shown = shownFrames[i];
            all.insert(shown.frame);
            if (shown.frame == last) {
                shownLast = shown.at;
                break;
            }
            if (shown.at > lastMove || !during.insert(shown.frame).second) continue;
            if (const auto asked = askedAt.find(shown.frame); asked != askedAt.end()) {
                lag += msBetween(asked->second, shown.at);
                ++lagCount;
            }
        }
        state.SetIterationTime(msBetween(pressed, shownLast) * 1e-3);
        const double dragMs = msBetween(pressed, lastMove);
        shownPerSecond += during.size() * 1e3 / dragMs;
        moveRate += kMoves * 1e3 / dragMs;
        settle += msBetween(lastMove, shownLast);
        cpu += (cpuEnd - cpuStart) / static_cast<double>(all.size());
        distinct += static_cast<double>(all.size());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["shown_fps"] = shownPerSecond / n;
    state.counters["settle_ms"] = settle / n;
    state.counters["lag_ms"] = lagCount > 0 ? lag / lagCount : 0;
    state.counters["cpu_ms/frame"] = cpu / n;
    state.counters["shown"] = distinct / n;
    state.counters["moves/s"] = moveRate / n;
}
BENCHMARK(Scrub)
    ->ArgNames({"zoom", "step"})
    ->ArgsProduct({{50, 100}, {1, 3}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void Jump(benchmark::State& state) {
    const int32_t zoom = static_cast<int32_t>(state.range(0));
    double cpu = 0;
    int64_t jumps = 0;
    for (auto _ : state) {
        const int32_t target = kJumpFrames[jumps % 2], from = kJumpFrames[(jumps + 1) % 2];
        ++jumps;
        Component::EditComponent* timeline = sceneAt(state, zoom, from, kJumpFrames[0]);
        if (timeline == nullptr) return;
        RulerHand hand(*timeline);
        hand.move(target);
        runLoopUntil(Clock::now());
        const size_t first = shownFrames.size();
        const double cpuStart = processCpuMs();
        const Clock::time_point pressed = Clock::now();
        hand.press(target);
        hand.release(target);
        if (!waitShown(target, first)) {
            state.SkipWithError("the frame was not shown");
            return;
        }
        cpu += processCpuMs() - cpuStart;
        for (size_t i = first; i < shownFrames.size(); ++i)
            if (shownFrames[i].frame == target) {
                state.SetIterationTime(msBetween(pressed, shownFrames[i].at) * 1e-3);
                break;
            }
    }
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(Jump)->ArgNames({"zoom"})->Arg(50)->Arg(100)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The benchmarks run as the program's main loop, in its started window.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!makeMedia()) {
        std::fputs("ffmpeg could not make the clip\n", stderr);
        return 1;
    }
    Bench::ProgramFolders folders("velmo-bench-scrub-data-");
    if (!folders.ready()) return 1;
    App::Steps steps = App::programSteps();
    steps.run = [] {
        if (Event::EventService* events = Event::EventService::get())
            events->renderResultListeners.add([](int type, int frame) {
                if (type == Render::kRenderPreview) shownFrames.push_back({Clock::now(), frame});
            });
        benchmark::RunSpecifiedBenchmarks();
    };
    App::run(steps);
    benchmark::Shutdown();
    return 0;
}
