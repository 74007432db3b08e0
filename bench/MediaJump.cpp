// A cursor jump to a frame of a 4K H.264 clip: the reader seeks to the key
// frame before the frame, decodes on to it and hands out its picture. The clip
// is 3840x2160 at 30 fps with a key frame every second, as the preview
// yardstick's; the argument is how many frames past its key frame the wanted
// frame lies (29 is the worst). The jumps go back and forth two seconds apart,
// so each one seeks. Read the CPU time (the process's, with the
// decoder's threads) beside the wall time on a busy machine. "decoded" and
// "converted" count the frames per jump the decoder made and the reader
// converted. The ffmpeg tool seeking to the same frames and converting the one
// frame to BGRX is the reference (its time includes starting the tool).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ServiceHolder.h"
#include "core/TextConvert.h"
#include "media/decode/MediaSourceReader.h"
#include "media/image/ImageBuffer.h"
#include "media/image/ImageService.h"
#include "platform/mediareader/MediaReader.h"
#include "plugin/InputCacheSource.h"
#include "plugin/InputService.h"
#include "render/cache/CacheService.h"

namespace {

constexpr int kRate = 30;
constexpr int kFirstKey = 30;  // the jumps go between the key frames 30 and 90
constexpr int kSecondKey = 90;

// Removed at the end of the run.
struct TempClip {
    std::string path;
    ~TempClip() {
        if (!path.empty()) std::filesystem::remove(path);
    }
};

const std::string& file() {
    static const TempClip clip = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / ("velmo-bench-jump-" + std::to_string(getpid()) + ".mp4"))
                .string();
        const std::string command =
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=3840x2160:r=" + std::to_string(kRate) +
            ":d=4 -c:v libx264 -pix_fmt yuv420p -g 30 -keyint_min 30 -sc_threshold 0 '" + p + "'";
        if (std::system(command.c_str()) != 0) {
            std::filesystem::remove(p);
            return TempClip{};
        }
        return TempClip{p};
    }();
    return clip.path;
}

int target(int64_t jump, int offset) { return (jump % 2 == 0 ? kSecondKey : kFirstKey) + offset; }

// The clip opened and its first frame read; false, with the run skipped, where that fails.
bool openClip(benchmark::State& state, Media::MediaSourceReader& reader) {
    if (file().empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return false;
    }
    if (!reader.open(System::utf8ToWide(file())) || !reader.selectVideoStream() || !reader.readVideo(0)) {
        state.SkipWithError("the reader could not open the file");
        return false;
    }
    return true;
}

void ReaderJumpTo4kFrame(benchmark::State& state) {
    const int offset = static_cast<int>(state.range(0));
    Media::MediaSourceReader reader;
    if (!openClip(state, reader)) return;
    const int32_t decoded = reader.reader->decodedVideoFrames();
    const int32_t converted = reader.reader->convertedVideoFrames();
    int64_t jumps = 0;
    for (auto _ : state) {
        const auto image = reader.readVideo(target(jumps++, offset));
        if (!image) {
            state.SkipWithError("no picture");
            return;
        }
        benchmark::DoNotOptimize(image->data());
    }
    const double n = static_cast<double>(jumps);
    state.counters["decoded"] = (reader.reader->decodedVideoFrames() - decoded) / n;
    state.counters["converted"] = (reader.reader->convertedVideoFrames() - converted) / n;
}
BENCHMARK(ReaderJumpTo4kFrame)
    ->Arg(0)
    ->Arg(15)
    ->Arg(29)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// A player late by far more than a frame's time: it lands on each key frame
// and reads on to the frames right after it, then jumps to the next key frame
// (a second on), reading on after the key frames in turn as many frames as
// `runs` says. An iteration is one round of those groups; "decoded" counts the
// frames the decoder made for it, against the "shown".
void latePlay(benchmark::State& state, const std::vector<int>& runs) {
    Media::MediaSourceReader reader;
    if (!openClip(state, reader)) return;
    // The key frames 30, 60 and 90 in turn (a seek to the very start reads on from the top).
    int64_t groups = 0;
    int shown = 0;
    const auto readRound = [&] {
        for (const int after : runs) {
            const int key = kRate * static_cast<int>(1 + groups++ % 3);
            for (int frame = key; frame <= key + after; ++frame, ++shown) {
                const auto image = reader.readVideo(frame);
                if (!image) return false;
                benchmark::DoNotOptimize(image->data());
            }
        }
        return true;
    };
    // One round first, as a player has read some before it is late for good.
    if (!readRound()) {
        state.SkipWithError("no picture");
        return;
    }
    const int32_t decoded = reader.reader->decodedVideoFrames();
    const int32_t seeks = reader.reader->seekCount();
    shown = 0;
    for (auto _ : state)
        if (!readRound()) {
            state.SkipWithError("no picture");
            return;
        }
    const double n = static_cast<double>(state.iterations());
    state.counters["decoded"] = (reader.reader->decodedVideoFrames() - decoded) / n;
    state.counters["seeks"] = (reader.reader->seekCount() - seeks) / n;
    state.counters["shown"] = shown / n;
}

// The argument is how many frames the player reads on after each key frame;
// an iteration is one group of pictures.
void ReaderLatePlayAlongKeys(benchmark::State& state) { latePlay(state, {static_cast<int>(state.range(0))}); }
BENCHMARK(ReaderLatePlayAlongKeys)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(7)
    ->Arg(12)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The time the player has varies from group to group, as on a busy machine.
void ReaderLatePlayVaryingRuns(benchmark::State& state) { latePlay(state, {2, 8, 3, 14, 9, 12, 1, 6}); }
BENCHMARK(ReaderLatePlayVaryingRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The same jumps through the image cache, as a movie object asks for its frame.
void ImageCacheJumpTo4kFrame(benchmark::State& state) {
    if (file().empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    const int offset = static_cast<int>(state.range(0));
    System::ServiceHolder<Media::ImageService> images;
    System::ServiceHolder<Plugin::InputService> input;
    Plugin::InputCacheSource source{*Plugin::InputService::get()};
    System::ServiceHolder<Cache::CacheService> caches;
    caches.get()->setMediaInput(&source);
    Cache::ImageCache& cache = caches.get()->imageCache;
    const std::wstring path = System::utf8ToWide(file());
    if (!cache.getMovieFrame(path, 0)) {
        state.SkipWithError("the cache could not read the file");
        return;
    }
    int64_t jumps = 0;
    for (auto _ : state) {
        cache.store().clear();  // a frame met before would come from the cache
        const auto image = cache.getMovieFrame(path, static_cast<double>(target(jumps++, offset)) / kRate);
        if (!image) state.SkipWithError("no picture");
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK(ImageCacheJumpTo4kFrame)->Arg(29)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void FfmpegToolSameJump(benchmark::State& state) {
    if (file().empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    const int offset = static_cast<int>(state.range(0));
    int64_t jumps = 0;
    for (auto _ : state) {
        const std::string command = "ffmpeg -nostdin -v error -ss " +
                                    std::to_string(static_cast<double>(target(jumps++, offset)) / kRate) + " -i '" +
                                    file() + "' -frames:v 1 -sws_flags bilinear -pix_fmt bgr0 -f null -";
        if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
    }
}
BENCHMARK(FfmpegToolSameJump)->Arg(29)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
