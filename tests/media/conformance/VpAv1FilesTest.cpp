// VP8, VP9 and AV1, in WebM and the other containers that carry them.
#include "media/conformance/FileConformance.h"

namespace {

class VpAv1Files : public FileConformance {};

TEST_P(VpAv1Files, EveryFrameAsFfmpegDecodesIt) { check(GetParam()); }

// Kinds add their own -pix_fmt after this, which also picks the VP9 profile: yuv420p10le gives
// profile 2, yuv444p and gbrp profile 1.
const std::string kVp9 = " -c:v libvpx-vp9 -deadline realtime -cpu-used 8";
const std::string kAv1 = " -c:v libaom-av1 -cpu-used 8 -row-mt 0";

// The VP8 encoder refuses transparency while alternate reference frames are on, hence
// -auto-alt-ref 0 on vp8-alpha; the VP9 alpha kind does without it. Sound is present just where a
// kind adds tone() and an audio codec; the others are video alone. Names must differ within the
// suite, and their extension picks the container, as no kind here passes -f.
INSTANTIATE_TEST_SUITE_P(
    Kinds, VpAv1Files,
    ::testing::Values(
        FileKind{"vp8-vorbis.webm", pattern("96x64", "30", 2) + tone(2, 44100) + " -c:v libvpx -c:a libvorbis"},
        FileKind{"vp8-alpha.webm", pattern("96x64", "25", 2) + " -c:v libvpx -pix_fmt yuva420p -auto-alt-ref 0"},
        // The common web file: the sound's priming puts the video a few milliseconds after 0.
        FileKind{"vp9-opus.webm", pattern("96x64", "30000/1001", 2) + tone(2) + kVp9 + " -c:a libopus"},
        FileKind{"vp9-profile2.webm", pattern("96x64", "25", 2) + kVp9 + " -pix_fmt yuv420p10le"},
        FileKind{"vp9-444.mkv", pattern("96x64", "25", 2) + kVp9 + " -pix_fmt yuv444p"},
        FileKind{"vp9-alpha.webm", pattern("96x64", "25", 2) + kVp9 + " -pix_fmt yuva420p"},
        FileKind{"vp9-rgb.mkv", pattern("96x64", "25", 2) + kVp9 + " -pix_fmt gbrp"},
        FileKind{"av1-opus.webm", pattern("96x64", "24", 2) + tone(2) + kAv1 + " -c:a libopus"},
        FileKind{"av1-10-aac.mp4", pattern("96x64", "30", 2) + tone(2) + kAv1 + " -pix_fmt yuv420p10le -c:a aac"},
        FileKind{"av1-svt.mkv", pattern("96x64", "25", 2) + " -c:v libsvtav1 -preset 12 -svtav1-params log-level=0"}),
    kindName);

}  // namespace
