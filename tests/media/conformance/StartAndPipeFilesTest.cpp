// Video that starts after the sound, and files written to a pipe.
#include "media/conformance/FileConformance.h"

namespace {

class StartAndPipeFiles : public FileConformance {};

TEST_P(StartAndPipeFiles, EveryFrameAsFfmpegDecodesIt) { check(GetParam()); }

const std::string kH264 = " -c:v libx264 -pix_fmt yuv420p";
// Initialised in order of definition, so kH264 must stay above it. The three kinds copied from
// to-pipe.mp4 share it, so one file name stands for one recipe.
const std::string kToPipe = pattern("96x64", "30", 2) + tone(2) + kH264 + " -c:a aac";

// Sound from 0, video from half a second.
std::string lateVideo(const std::string& codecs) {
    // Half a second is 12.5 steps of 1/25 s, cut to 12, so the video starts at 0.48 s. The 2.5 s
    // of tone cover the delay and the 2 s of pictures. `codecs` must begin with a space, or it
    // would run into the filter.
    return pattern("96x64", "25", 2) + tone(2.5) + " -vf setpts=PTS+0.5/TB" + codecs;
}

// A pipe has no file extension to tell ffmpeg the container, so each piped kind names it with -f.
// MP4 also needs its fragment flags, as its plain form goes back to fill in what it wrote earlier.
// Designated fields must keep the order in which FileKind declares them.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StartAndPipeFiles,
    ::testing::Values(
        FileKind{"late-video-aac.mp4", lateVideo(kH264 + " -c:a aac")},
        FileKind{"late-video-vorbis.mkv", lateVideo(kH264 + " -c:a libvorbis")},
        FileKind{"h264-vorbis.mkv", pattern("96x64", "25", 2) + tone(2, 44100) + kH264 + " -c:a libvorbis"},
        // Written to a pipe: no length, no cues, no index.
        FileKind{.name = "piped.mkv",
                 .args = "-i {source} -c copy -f matroska",
                 .sourceName = "to-pipe.mp4",
                 .sourceArgs = kToPipe,
                 .piped = true},
        FileKind{.name = "piped-vp9-opus.webm",
                 .args = pattern("96x64", "25", 2) + tone(2) +
                         " -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -c:a libopus -f webm",
                 .piped = true},
        FileKind{.name = "piped-fragmented.mp4",
                 .args = "-i {source} -c copy -movflags frag_keyframe+empty_moov -f mp4",
                 .sourceName = "to-pipe.mp4",
                 .sourceArgs = kToPipe,
                 .piped = true},
        FileKind{.name = "piped.ts", .args = "-i {source} -c copy -f mpegts", .sourceName = "to-pipe.mp4",
                 .sourceArgs = kToPipe, .piped = true},
        FileKind{.name = "piped-mpeg2.mpg",
                 .args = pattern("96x64", "25", 2) + tone(2) + " -c:v mpeg2video -q:v 2 -c:a mp2 -f mpeg",
                 .piped = true}),
    kindName);

}  // namespace
