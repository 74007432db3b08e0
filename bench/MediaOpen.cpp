// Opening a long clip whose frames lie on no steady grid (a camera's clock
// that jitters by a few milliseconds): the media source reader lists the time
// of every frame, from the stream's packets read once at opening (nothing
// decoded), so that each frame shows at its own time. The clips are 10 minutes
// of 30 fps H.264 in Matroska, made when the bench starts by the ffmpeg tool
// (10 seconds encoded, then copied on 60 times): `OpenClip/0` 640x360 at about
// 0.4 Mbit/s on a steady grid (nothing to list), `OpenClip/1` the same with
// each frame stamped 0-3 ms late, `OpenClip/2` and `OpenClip/3` the same two
// at 1280x720 and about 16 Mbit/s (1.2 GB), as a camera writes. The steady
// clips are the reference: what opening costs without the listing. The file
// is in the system's cache once made: the time is the reading of its
// packets, not the disk's. The counters are the frames listed and the file's
// megabytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/mediareader/SourceReader.h"

namespace {

namespace MR = Platform::mediareader;

constexpr int kSeconds = 600;

// Removed at the end of the run.
struct TempClip {
    std::string path;
    ~TempClip() {
        if (!path.empty()) std::filesystem::remove(path);
    }
};

struct Kind {
    bool jittered;
    const char* encoding;
};
constexpr Kind kKinds[] = {
    {false, "-s 640x360 -c:v libx264 -preset veryfast"},
    {true, "-s 640x360 -c:v libx264 -preset veryfast"},
    {false, "-s 1280x720 -c:v libx264 -preset ultrafast -qp 0"},
    {true, "-s 1280x720 -c:v libx264 -preset ultrafast -qp 0"},
};

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

TempClip makeClip(int kind) {
    const auto name = [&](const char* what) {
        return (std::filesystem::temp_directory_path() /
                ("velmo-bench-open-" + std::to_string(getpid()) + "-" + std::to_string(kind) + what + ".mkv"))
            .string();
    };
    const std::string piece = name("-piece");
    const std::string p = name("");
    // Each frame stamped a few milliseconds after its place on the grid, by a
    // pattern of 0 to 3 ms that repeats every four frames.
    const std::string stamps = kKinds[kind].jittered
                                   ? ",settb=1/1000,setpts='floor(N*1000/30+mod(N*7\\,4)+0.5)/1000/TB'"
                                   : "";
    const bool made =
        run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=1280x720:r=30:d=10 -vf format=yuv420p" + stamps +
            " -enc_time_base 1:1000 -fps_mode passthrough " + kKinds[kind].encoding + " -g 60 '" + piece + "'") &&
        run("ffmpeg -nostdin -v error -y -stream_loop " + std::to_string(kSeconds / 10 - 1) + " -i '" + piece +
            "' -c copy '" + p + "'") &&
        // On the disk before it is read: its writing back does not slow the reading.
        run("sync '" + p + "'");
    std::filesystem::remove(piece);
    if (!made) {
        std::filesystem::remove(p);
        return TempClip{};
    }
    return TempClip{p};
}

const std::string& file(int kind) {
    static const TempClip clips[] = {makeClip(0), makeClip(1), makeClip(2), makeClip(3)};
    return clips[kind].path;
}

void OpenClip(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const std::string& path = file(kind);
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    size_t listed = 0;
    for (auto _ : state) {
        std::unique_ptr<MR::SourceReader> reader;
        if (Platform::failed(MR::SourceReader::create(path, false, reader))) {
            state.SkipWithError("the reader could not open the file");
            return;
        }
        std::vector<int64_t> times;
        int64_t end = 0;
        listed = Platform::succeeded(reader->getVideoFrameTimes(times, end)) ? times.size() : 0;
        benchmark::DoNotOptimize(times.data());
    }
    if (kKinds[kind].jittered && listed == 0) state.SkipWithError("the reader did not list the frames");
    state.counters["frames"] = static_cast<double>(listed);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(OpenClip)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
