// MPEG-2 in program and transport streams, MPEG-4 part 2 in AVI and MP4.
#include "media/conformance/FileConformance.h"

namespace {

class Mpeg2Mpeg4Files : public FileConformance {};

TEST_P(Mpeg2Mpeg4Files, EveryFrameAsFfmpegDecodesIt) { check(GetParam()); }

// Key frames every 12: the last two of the 45 frames come after the last one.
const std::string kMpeg2 = " -c:v mpeg2video -q:v 2 -g 12 -bf 2";

INSTANTIATE_TEST_SUITE_P(
    Kinds, Mpeg2Mpeg4Files,
    ::testing::Values(
        FileKind{"mpeg2-mp2.mpg", pattern("96x64", "25", 1.8) + tone(1.8) + kMpeg2 + " -c:a mp2"},
        FileKind{"mpeg2.mpg", pattern("96x64", "25", 1.8) + kMpeg2},
        FileKind{"mpeg2-mp2.ts", pattern("96x64", "25", 1.8) + tone(1.8) + kMpeg2 + " -c:a mp2"},
        // Interlaced 1080i-style: fields at 59.94, frames at 29.97.
        FileKind{"mpeg2-interlaced-ac3.mpg", pattern("96x64", "30000/1001", 2) + tone(2) + kMpeg2 +
                                                 " -flags +ilme+ildct -top 1 -c:a ac3"},
        FileKind{"mpeg2-422.mkv", pattern("96x64", "25", 2) + kMpeg2 + " -pix_fmt yuv422p"},
        FileKind{"mpeg4-mp3.avi",
                 pattern("96x64", "25", 2) + tone(2, 44100) + " -c:v mpeg4 -vtag XVID -q:v 3 -bf 2 -c:a libmp3lame"},
        FileKind{"mpeg4-aac.mp4", pattern("96x64", "30", 2) + tone(2) + " -c:v mpeg4 -q:v 3 -c:a aac"},
        FileKind{"xvid.avi", pattern("96x64", "25", 2) + " -c:v libxvid -q:v 3"},
        // B-frames packed with the frame before them: a chunk holds two
        // frames, and a near-empty chunk later stands in for the second.
        FileKind{"xvid-packed.avi", pattern("96x64", "25", 2) + " -c:v libxvid -q:v 3 -g 12 -bf 1"},
        FileKind{"xvid-packed-2.avi", pattern("96x64", "25", 2) + " -c:v libxvid -q:v 3 -g 12 -bf 2"}),
    kindName);

}  // namespace
