// Pictures of odd and awkward sizes, upright and turned.
#include "media/conformance/FileConformance.h"

namespace {

// Adds nothing to the base; a type of its own gives TEST_P and INSTANTIATE_TEST_SUITE_P one suite
// name to meet under.
class SizeFiles : public FileConformance {};

TEST_P(SizeFiles, EveryFrameAsFfmpegDecodesIt) { check(GetParam()); }

// Appended straight to pattern()'s text, so it must begin with a space.
const std::string kFastH264 = " -c:v libx264 -preset ultrafast -pix_fmt yuv420p";

// Odd sides round up where chroma is halved: 97x63 has 49x32 chroma samples in 4:2:0 and 49x63 in
// 4:2:2. libx264 takes no odd sizes in 4:2:0, so its odd kinds are 4:4:4. A quarter turn swaps the
// sides, 97x63 showing as 63x97. The turned kind made from odd-h264-444.mp4 repeats the arguments
// of the plain kind of that name; keep the two alike.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SizeFiles,
    ::testing::Values(
        FileKind{"odd-vp9.webm", pattern("97x63", "25", 1, "testsrc") + " -c:v libvpx-vp9 -deadline realtime"
                                                                          " -cpu-used 8 -pix_fmt yuv420p"},
        FileKind{"odd-h264-444.mp4", pattern("97x63", "25", 1, "testsrc") + " -c:v libx264 -pix_fmt yuv444p"},
        FileKind{"odd-mpeg4.avi", pattern("99x75", "25", 1, "testsrc") + " -c:v mpeg4 -q:v 3"},
        FileKind{"odd-ffv1.mkv", pattern("97x63", "25", 1, "testsrc") + " -c:v ffv1 -pix_fmt yuv420p"},
        FileKind{"odd-magicyuv-422.avi", pattern("97x63", "25", 1, "testsrc") + " -c:v magicyuv -pix_fmt yuv422p"},
        FileKind{"odd-av1.mkv", pattern("97x63", "25", 1, "testsrc") + " -c:v libaom-av1 -cpu-used 8 -row-mt 0"},
        // Rows of a width no multiple of 8, as 480p's 854.
        FileKind{"h264-100x76.mp4", pattern("100x76", "25", 1) + kFastH264},
        FileKind{"h264-854x480.mp4", pattern("854x480", "25", 0.5) + kFastH264},
        turned("h264-turned-180.mov", "small.mov", pattern("96x64", "25", 1) + kFastH264, 180),
        turned("hevc-turned-270.mp4", "small-hevc.mp4",
               pattern("96x64", "25", 1) + " -c:v libx265 -x265-params log-level=none -tag:v hvc1", 270),
        turned("odd-h264-444-turned-90.mp4", "odd-h264-444.mp4",
               pattern("97x63", "25", 1, "testsrc") + " -c:v libx264 -pix_fmt yuv444p", 90),
        // 4:2:2 chroma is widened before it turns.
        turned("prores-turned-90.mov", "small-prores.mov", pattern("96x64", "25", 1) + " -c:v prores_ks -profile:v 2",
               90)),
    kindName);

}  // namespace
