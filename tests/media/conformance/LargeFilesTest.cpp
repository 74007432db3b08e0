// Pictures of HD and more: a million pixels and 4K, upright and turned.
#include "media/conformance/FileConformance.h"

namespace {

class LargeFiles : public FileConformance {};

TEST_P(LargeFiles, EveryFrameAsFfmpegDecodesIt) { check(GetParam()); }

const std::string kFastH264 = " -c:v libx264 -preset ultrafast -pix_fmt yuv420p";

INSTANTIATE_TEST_SUITE_P(
    Kinds, LargeFiles,
    ::testing::Values(
        // HD lines and no matrix named: the HD matrix.
        FileKind{"vp9-720p.webm", pattern("1280x720", "25", 0.5) + " -c:v libvpx-vp9 -deadline realtime -cpu-used 8"},
        // A million pixels and more, in rows not a multiple of 64 pixels long.
        FileKind{"h264-1400x1000.mp4", pattern("1400x1000", "25", 0.5) + kFastH264},
        FileKind{"h264-portrait-1080x1920.mp4", pattern("1080x1920", "25", 0.5) + kFastH264},
        FileKind{"h264-4k.mp4", pattern("3840x2160", "20", 0.5) + kFastH264},
        // A phone held upright: stored across, shown upright.
        turned("phone-turned-90.mp4", "phone.mp4",
               pattern("1920x1080", "30", 0.5) + tone(0.5) + kFastH264 + " -c:a aac", 90)),
    kindName);

}  // namespace
