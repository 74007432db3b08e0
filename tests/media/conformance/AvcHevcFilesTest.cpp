// H.264 and HEVC as cameras, phones and other programs write them.
#include "media/conformance/FileConformance.h"

namespace {

// A suite of its own under the shared fixture, whose check() does the work for each file kind.
class AvcHevcFiles : public FileConformance {};

// Runs once for each FileKind listed below, under the name kindName gives it, so a failure points
// to a single container and codec combination.
TEST_P(AvcHevcFiles, EveryFrameAsFfmpegDecodesIt) { check(GetParam()); }

// Starts with a space because it is appended directly to the pattern or tone arguments. x265
// prints its own log, which the parameter turns off.
const std::string kX265 = " -c:v libx265 -x265-params log-level=none";

// The ending of each name selects the container ffmpeg writes, and the arguments after the pattern
// select codec, bit depth and chroma layout. Pictures are 96x64 for two seconds, so 25 frames a
// second gives 50 frames. Kinds without tone() carry no sound.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AvcHevcFiles,
    ::testing::Values(
        FileKind{"h264-aac.mp4", pattern("96x64", "30", 2) + tone(2) + " -c:v libx264 -pix_fmt yuv420p -c:a aac"},
        FileKind{"h264-bframes.mov", pattern("96x64", "25", 2) + " -c:v libx264 -pix_fmt yuv420p -bf 3 -g 12"},
        FileKind{"h264-opus.mkv", pattern("96x64", "24", 2) + tone(2) + " -c:v libx264 -pix_fmt yuv420p -c:a libopus"},
        FileKind{"h264-aac.ts", pattern("96x64", "25", 2) + tone(2) + " -c:v libx264 -pix_fmt yuv420p -c:a aac"},
        FileKind{"h264-mp3.avi", pattern("96x64", "25", 2) + tone(2, 44100) +
                                     " -c:v libx264 -pix_fmt yuv420p -bf 0 -c:a libmp3lame"},
        // Stamped as the decoder hands the frames out, two frames after they show.
        FileKind{"h264-bframes.avi", pattern("96x64", "25", 2) + " -c:v libx264 -pix_fmt yuv420p -bf 3 -g 12"},
        FileKind{"h264-high10.mkv", pattern("96x64", "30", 2) + " -c:v libx264 -pix_fmt yuv420p10le"},
        FileKind{"h264-422-10-pcm.mov",
                 pattern("96x64", "25", 2) + tone(2) + " -c:v libx264 -pix_fmt yuv422p10le -c:a pcm_s24le"},
        FileKind{"h264-444.mp4", pattern("96x64", "30", 2) + " -c:v libx264 -pix_fmt yuv444p"},
        // Phones write full-range pictures and name the HD matrix.
        FileKind{"h264-full-range.mp4",
                 pattern("96x64", "30", 2) + " -c:v libx264 -pix_fmt yuv420p -color_range pc -colorspace bt709"},
        FileKind{"hevc-aac.mp4", pattern("96x64", "30", 2) + tone(2) + kX265 + " -pix_fmt yuv420p -tag:v hvc1 -c:a aac"},
        FileKind{"hevc-main10.mkv", pattern("96x64", "25", 2) + kX265 + " -pix_fmt yuv420p10le"},
        FileKind{"hevc-422-10.mov", pattern("96x64", "25", 2) + kX265 + " -pix_fmt yuv422p10le"},
        FileKind{"hevc-444.mp4", pattern("96x64", "30", 2) + kX265 + " -pix_fmt yuv444p"}),
    kindName);

}  // namespace
