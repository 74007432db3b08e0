// The conversion of one decoded frame to the BGRX rows a movie object takes
// (SourceReader::copyPicture: the decoder's format to 32-bit colour, into the
// caller's memory), by size: 1080p and 4K H.264 as cameras write them, a
// portrait 1080-wide frame (rows of no whole number of 16 pixels), and SD at
// 854 wide. The reference is a memcpy of the same bytes; read the ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/mediareader/MediaReader.h"

namespace MR = Platform::mediareader;

namespace {

// A short H.264 clip of the size, made once per run.
const std::string& clip(int width, int height) {
    static std::map<std::pair<int, int>, std::string> made;
    const auto key = std::make_pair(width, height);
    if (const auto found = made.find(key); found != made.end()) return found->second;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("velmo-bench-convert-" + std::to_string(getpid()) + "-" + size + ".mp4"))
            .string();
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=" + size +
                                ":r=30:d=0.2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + path + "'";
    std::string& entry = made[key];
    if (std::system(command.c_str()) == 0) {
        entry = path;
        std::atexit([] {
            for (const auto& [size, file] : made) std::filesystem::remove(file);
        });
    }
    return entry;
}

void ConvertFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const std::string& path = clip(width, height);
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    std::unique_ptr<MR::SourceReader> reader;
    MR::MediaType type;
    type.major = MR::MajorType::Video;
    type.subtype = MR::Subtype::Rgb32;
    uint32_t flags = 0;
    int64_t time = 0;
    std::shared_ptr<MR::Sample> frame;
    if (Platform::failed(MR::SourceReader::create(path, false, reader)) ||
        Platform::failed(reader->setCurrentMediaType(MR::kFirstVideoStream, type)) ||
        Platform::failed(reader->readVideoFrame(flags, time, frame)) || !frame) {
        state.SkipWithError("the reader could not read a frame");
        return;
    }
    const auto pitch = static_cast<uint32_t>(width) * 4;
    std::vector<uint8_t> rows(static_cast<size_t>(pitch) * height + MR::SourceReader::kPictureSlack);
    for (auto _ : state) {
        if (Platform::failed(reader->copyPicture(*frame, rows.data(), pitch, height, rows.size()))) {
            state.SkipWithError("the frame did not convert");
            return;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pitch) * height);
}
BENCHMARK(ConvertFrame)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Args({1080, 1920})
    ->Args({854, 480})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void MemcpyFrame(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0)) * state.range(1) * 4;
    std::vector<uint8_t> from(bytes, 0x40), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(MemcpyFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
