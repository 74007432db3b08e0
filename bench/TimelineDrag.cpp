// An object dragged on the timeline of the real main window: a press on its
// bar, 60 moves of a few frames back and forth, each one a turn of the main
// loop (the move dispatched through the input router, then what it queued,
// the paints included), and the release. Run under a display (bench/run.sh
// under xvfb-run). The time columns are the UI thread's (the benchmark runs
// on it); the counters say how often the timeline drew, from the texts drawn:
//   dragged_row  paints of the dragged object's row per drag;
//   whole_area   paints of the whole object area per drag (the other row,
//                which nothing but a whole paint draws);
//   ruler        texts of the ruler drawn per drag.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "app/Application.h"
#include "edit/Object.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/Scene.h"
#include "platform/draw2d/DrawnText.h"
#include "platform/window/Message.h"
#include "platform/window/MessageQueue.h"
#include "support/ProgramFolders.h"
#include "ui/controls/PaintQueue.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"
#include "ui/panels/timeline/TimeGaugeControl.h"

namespace {

namespace W = Platform::window;

constexpr int32_t kSteps = 60;
constexpr int32_t kDraggedLayer = 0, kOtherLayer = 2;

// What the main loop does in a turn: every waiting message, the queued paints' timer among them.
void turn() {
    for (;;) {
        W::Message m;
        while (W::peekMessage(m, nullptr, 0, 0, W::kPmRemove)) {
            W::translateMessage(m);
            W::dispatchMessage(m);
        }
        if (Window::PaintQueue::size() == 0) return;
        (void)W::msgWaitForMultipleObjects(0, nullptr, false, 100, W::kQsAllInput);
    }
}

class Mouse {
public:
    void send(uint32_t message, int32_t x, int32_t y) {
        Window::WindowMouseService* router = Window::WindowMouseService::get();
        // A second a message: no two presses make a double click, every move passes the drag threshold.
        clock_ += 1000;
        router->hooks.clock = [this] { return clock_; };
        held_ = message == W::kWmLButtonDown ? W::kMkLButton : message == W::kWmLButtonUp ? 0 : held_;
        router->dispatch(router->window, message, held_, W::makeLParam(x, y));
        turn();
    }

private:
    uint64_t clock_ = 1000000;
    uintptr_t held_ = 0;
};

void TimelineDrag(benchmark::State& state) {
    Component::EditComponent* timeline = Component::EditComponent::get();
    if (timeline == nullptr || Window::WindowMouseService::get() == nullptr) {
        state.SkipWithError("no main window (is there a display?)");
        return;
    }
    static std::shared_ptr<Edit::Object> dragged;
    if (!dragged) {
        dragged = Edit::EditCommand::createObject(L"図形", kDraggedLayer, 100);
        (void)Edit::EditCommand::createObject(L"図形", kOtherLayer, 100);
        turn();
    }
    const Window::MouseRect& area = timeline->objectAreaRect();
    const Component::TimelineView& view = timeline->view;
    const int32_t rowHeight = view.metrics.layerHeight;
    const int32_t y = area.y + (kDraggedLayer - view.displayLayer) * rowHeight + rowHeight / 2;
    const int32_t step = view.pixelOf(dragged->start + 5) - view.pixelOf(dragged->start);
    auto rowOf = [&](float top) { return view.displayLayer + static_cast<int32_t>(top - float(area.y)) / rowHeight; };
    const Window::MouseRect& ruler = timeline->ruler->fullRect;
    int64_t draggedRow = 0, wholeArea = 0, rulerTexts = 0;
    const auto previous = Platform::draw2d::setTextWatcher([&](const Platform::draw2d::DrawnText& t) {
        if (t.top >= float(ruler.y) && t.bottom <= float(ruler.y + ruler.h) && t.left >= float(ruler.x)) {
            ++rulerTexts;
            return;
        }
        if (t.top < float(area.y) || t.top >= float(area.y + area.h)) return;
        const int32_t row = rowOf(t.top);
        draggedRow += row == kDraggedLayer;
        wholeArea += row == kOtherLayer;
    });
    Mouse mouse;
    for (auto _ : state) {
        const int32_t x = area.x + view.pixelOf((dragged->start + dragged->end) / 2);
        mouse.send(W::kWmMouseMove, x, y);
        mouse.send(W::kWmLButtonDown, x, y);
        for (int32_t i = 1; i <= kSteps; ++i) mouse.send(W::kWmMouseMove, x + ((i & 1) != 0 ? step : 0), y);
        mouse.send(W::kWmLButtonUp, x, y);
    }
    Platform::draw2d::setTextWatcher(previous);
    const auto perDrag = benchmark::Counter::kAvgIterations;
    state.counters["dragged_row"] = benchmark::Counter(double(draggedRow), perDrag);
    state.counters["whole_area"] = benchmark::Counter(double(wholeArea), perDrag);
    state.counters["ruler"] = benchmark::Counter(double(rulerTexts), perDrag);
}
BENCHMARK(TimelineDrag)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// The benchmarks run as the program's main loop, in its started window.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench::ProgramFolders folders("velmo-bench-timeline-");
    if (!folders.ready()) return 1;
    App::Steps steps = App::programSteps();
    steps.run = [] { benchmark::RunSpecifiedBenchmarks(); };
    App::run(steps);
    benchmark::Shutdown();
    return 0;
}
