// Frame rates constant and variable, on and off a grid, with pauses.
#include "media/conformance/FileConformance.h"

namespace {

class TimingFiles : public FileConformance {};

TEST_P(TimingFiles, EveryFrameAsFfmpegDecodesIt) { check(GetParam()); }

// `frames` frames of 30 a second restamped by `filters`, to 1/90000 s as a camera keeps them.
std::string stamped(int frames, const std::string& filters, const char* rate = "30") {
    return std::string("-f lavfi -i testsrc2=s=96x64:r=") + rate + " -frames:v " + std::to_string(frames) +
           " -vf settb=1/90000," + filters +
           " -fps_mode passthrough -enc_time_base 1/90000 -c:v libx264 -pix_fmt yuv420p -video_track_timescale 90000";
}
// Every sixth frame from the third left out: a variable rate on the 1/30 s grid.
const std::string kLeftOut = stamped(60, "select='not(eq(mod(n\\,6)\\,2))',setpts='PTS-STARTPTS'");
// Steps of 44, 44 and 11 ms: off any usual grid.
const std::string kOffGrid = stamped(60, "setpts='(N/30+0.011*mod(N\\,3))/TB'");
// Up to 3 ms late each, and a pause of half a second.
const std::string kJitter = stamped(48, "setpts='(N/30+gte(N\\,24)*0.5+0.001*mod(N*7\\,4))/TB'");
// A pause from 0.967 s to 1.700 s.
const std::string kPause = stamped(60, "setpts='(N/30+gte(N\\,30)*0.7)/TB'");
// 29.97 a second with a pause of 0.7 s: the frames after it 0.7 ms off the grid.
const std::string kPauseNtsc = stamped(60, "setpts='(N*1001/30000+gte(N\\,30)*0.7)/TB'", "30000/1001");

// The file `source` made from `args`, copied into another container.
FileKind remuxed(const char* name, const char* source, const std::string& args) {
    return FileKind{name, "-i {source} -c copy", source, args};
}

const std::string kH264 = " -c:v libx264 -pix_fmt yuv420p";

INSTANTIATE_TEST_SUITE_P(
    Kinds, TimingFiles,
    ::testing::Values(
        FileKind{"h264-23976.mkv", pattern("96x64", "24000/1001", 2) + kH264},
        FileKind{"h264-5994.mp4", pattern("96x64", "60000/1001", 1) + kH264},
        FileKind{"h264-50-ac3.ts", pattern("96x64", "50", 1) + tone(1) + kH264 + " -c:a ac3"},
        FileKind{"left-out.mp4", kLeftOut}, remuxed("left-out.mkv", "left-out.mp4", kLeftOut),
        FileKind{"off-grid.mp4", kOffGrid},
        remuxed("off-grid.mkv", "off-grid.mp4", kOffGrid),
        FileKind{"jitter.mp4", kJitter},
        remuxed("jitter.mkv", "jitter.mp4", kJitter),
        FileKind{"pause.mp4", kPause}, remuxed("pause.mkv", "pause.mp4", kPause),
        FileKind{"pause-2997.mp4", kPauseNtsc}, remuxed("pause-2997.mkv", "pause-2997.mp4", kPauseNtsc)),
    kindName);

}  // namespace
