// The editing codecs: ProRes and DNxHR.
#include "media/conformance/FileConformance.h"

namespace {

// Runs the shared conformance check once for each ProRes or DNxHR file listed below, each made by
// ffmpeg and read back against ffmpeg's own decode; the fixture adds no state.
class IntraFiles : public FileConformance {};

TEST_P(IntraFiles, EveryFrameAsFfmpegDecodesIt) { check(GetParam()); }

// No kind sets a tolerance, so the default of 0 holds and one colour byte off by 1 fails. Names
// must stay distinct once kindName has replaced punctuation: "prores-hq.mkv" becomes
// "prores_hq_mkv".
INSTANTIATE_TEST_SUITE_P(
    Kinds, IntraFiles,
    ::testing::Values(
        FileKind{"prores-422-pcm.mov",
                 pattern("96x64", "25", 1) + tone(1) + " -c:v prores_ks -profile:v 2 -c:a pcm_s24le"},
        FileKind{"prores-proxy.mov", pattern("96x64", "30000/1001", 1) + " -c:v prores_ks -profile:v 0"},
        FileKind{"prores-4444-alpha.mov",
                 pattern("96x64", "25", 1) + " -c:v prores_ks -profile:v 4 -pix_fmt yuva444p10le"},
        FileKind{"prores-hq.mkv", pattern("96x64", "24", 1) + " -c:v prores -profile:v 3"},
        // DNxHR takes pictures of 256x120 and more.
        FileKind{"dnxhr-lb-pcm.mov",
                 pattern("256x144", "25", 1) + tone(1) + " -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p"
                                                         " -c:a pcm_s16le"},
        FileKind{"dnxhr-hqx.mov", pattern("256x144", "25", 1) + " -c:v dnxhd -profile:v dnxhr_hqx -pix_fmt yuv422p10le"},
        FileKind{"dnxhr-444.mkv", pattern("256x144", "24", 1) + " -c:v dnxhd -profile:v dnxhr_444 -pix_fmt yuv444p10le"}),
    kindName);

}  // namespace
