// The lossless codecs, in the containers capture and export programs write them to.
#include "media/conformance/FileConformance.h"

namespace {

// Puts short clips in lossless codecs through the shared conformance check, one test per file,
// varying the pixel format, the container and whether there is sound.
class LosslessFiles : public FileConformance {};

// The reference is ffmpeg's decode of the finished file, not the pattern it came from, so what the
// conversion to -pix_fmt loses before encoding does not count as a difference.
TEST_P(LosslessFiles, EveryFrameAsFfmpegDecodesIt) { check(GetParam()); }

// The alpha kinds check colour only, as the comparison masks off each pixel's fourth byte. A kind
// with tone(1) has 0.9 s of sound under 1 s of video, so its last frames have no sound beside
// them.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LosslessFiles,
    ::testing::Values(
        FileKind{"ffv1.mkv", pattern("96x64", "25", 1) + " -c:v ffv1 -pix_fmt yuv420p"},
        FileKind{"ffv1-422-10-flac.mkv",
                 pattern("96x64", "25", 1) + tone(1) + " -c:v ffv1 -pix_fmt yuv422p10le -c:a flac"},
        FileKind{"ffv1-alpha.mkv", pattern("96x64", "25", 1) + " -c:v ffv1 -pix_fmt yuva420p"},
        FileKind{"ffv1-rgb.avi", pattern("96x64", "25", 1) + " -c:v ffv1 -pix_fmt bgr0"},
        FileKind{"utvideo-420-pcm.avi",
                 pattern("96x64", "25", 1) + tone(1) + " -c:v utvideo -pix_fmt yuv420p -c:a pcm_s16le"},
        FileKind{"utvideo-422.avi", pattern("96x64", "30", 1) + " -c:v utvideo -pix_fmt yuv422p"},
        FileKind{"utvideo-alpha.avi", pattern("96x64", "25", 1) + " -c:v utvideo -pix_fmt gbrap"},
        FileKind{"utvideo-444.mkv", pattern("96x64", "25", 1) + " -c:v utvideo -pix_fmt yuv444p"},
        FileKind{"huffyuv-422.avi", pattern("96x64", "25", 1) + " -c:v huffyuv -pix_fmt yuv422p"},
        FileKind{"huffyuv-alpha.avi", pattern("96x64", "25", 1) + " -c:v huffyuv -pix_fmt bgra"},
        FileKind{"ffvhuff-420.avi", pattern("96x64", "25", 1) + " -c:v ffvhuff -pix_fmt yuv420p"},
        FileKind{"magicyuv-420.avi", pattern("96x64", "25", 1) + " -c:v magicyuv -pix_fmt yuv420p"},
        FileKind{"magicyuv-alpha.avi", pattern("96x64", "25", 1) + " -c:v magicyuv -pix_fmt gbrap"},
        FileKind{"magicyuv-444.mov", pattern("96x64", "25", 1) + " -c:v magicyuv -pix_fmt yuv444p"}),
    kindName);

}  // namespace
