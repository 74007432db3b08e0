// The reader over files as other programs write them, against the ffmpeg
// tool's decode of the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core/TextConvert.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/decode/KeyFrameIndex.h"
#include "media/decode/MediaSourceReader.h"
#include "media/image/ImageBuffer.h"
#include "platform/mediareader/MediaReader.h"
#include "support/FfmpegFiles.h"

using Media::MediaSourceReader;

namespace {

// Frames of a BGRX decode, one vector per frame.
std::vector<std::vector<uint8_t>> referenceFrames(const std::string& path, size_t frameBytes,
                                                  const std::string& filters = "") {
    const auto bytes = FfmpegFiles::instance().decode(
        path, filters + " -fps_mode passthrough -sws_flags bilinear -pix_fmt bgr0 -f rawvideo");
    std::vector<std::vector<uint8_t>> frames;
    for (size_t at = 0; frameBytes > 0 && at + frameBytes <= bytes.size(); at += frameBytes)
        frames.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(at),
                            bytes.begin() + static_cast<ptrdiff_t>(at + frameBytes));
    return frames;
}

// Mean absolute difference of the colour bytes of two BGRX pictures.
double difference(const uint8_t* a, const std::vector<uint8_t>& b) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i % 4 == 3) continue;
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        ++n;
    }
    return n == 0 ? 0 : sum / static_cast<double>(n);
}

// Index of the reference frame near `around` the picture is closest to, and how close.
std::pair<int, double> closest(const uint8_t* picture, const std::vector<std::vector<uint8_t>>& frames, int around) {
    std::pair<int, double> best{-1, std::numeric_limits<double>::max()};
    const size_t from = static_cast<size_t>(std::max(around - 3, 0));
    for (size_t i = from; i < frames.size() && i <= static_cast<size_t>(around) + 3; ++i)
        if (const double d = difference(picture, frames[i]); d < best.second) best = {static_cast<int>(i), d};
    return best;
}

// Decoder rounding of the two conversions to BGRX.
constexpr double kSamePicture = 2.0;

std::string lavfiVideo(const std::string& rate, double seconds = 2) {
    return "-f lavfi -i testsrc2=s=96x64:r=" + rate + ":d=" + std::to_string(seconds);
}

struct VideoCase {
    const char* name;  // of the made file, its extension the container
    std::string args;
    // Positions before the video's first frame, where the sound starts that
    // many frames before it: they show the first frame.
    int lead = 0;
};

// Arguments that write the streams of the file `source` (made from `args`) as
// Matroska to a pipe, as a program streaming it does: the file then states no
// length anywhere (no segment duration, no index, no track length tags). The
// tool's output goes to the made file through the shell.
std::string piped(const char* source, const std::string& args) {
    const std::string path = FfmpegFiles::instance().make(source, args);
    return path.empty() ? std::string("-no-source") : "-i '" + path + "' -c copy -f matroska pipe:1 >";
}

class MediaSourceReaderFilesTest : public ::testing::TestWithParam<VideoCase> {};

TEST_P(MediaSourceReaderFilesTest, EveryFrameIsShownOnceInOrderAtItsIndex) {
    const VideoCase& c = GetParam();
    const std::string path = FfmpegFiles::instance().make(c.name, c.args);
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make " << c.name;
    MediaSourceReader reader;
    ASSERT_TRUE(reader.open(System::utf8ToWide(path)));
    ASSERT_TRUE(reader.selectVideoStream());
    const auto& info = reader.videoInfo;
    const auto frames = referenceFrames(path, static_cast<size_t>(info.pitch) * info.height);
    ASSERT_GE(frames.size(), 40u);
    EXPECT_EQ(info.frameCount, static_cast<int32_t>(frames.size()) + c.lead) << c.name;
    for (int p = 0; p < static_cast<int>(frames.size()) + c.lead; ++p) {
        const int i = std::max(p - c.lead, 0);
        const auto image = reader.readVideo(p);
        ASSERT_TRUE(image) << c.name << " position " << p;
        const auto [index, distance] = closest(image->data(), frames, i);
        EXPECT_EQ(index, i) << c.name << " position " << p;
        EXPECT_LT(distance, kSamePicture) << c.name << " frame " << i;
    }
    EXPECT_EQ(reader.reader->seekCount(), 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, MediaSourceReaderFilesTest,
    ::testing::Values(
        VideoCase{"h264-2997.mp4", lavfiVideo("30000/1001") + " -c:v libx264 -pix_fmt yuv420p"},
        VideoCase{"h264-5994.mp4", lavfiVideo("60000/1001") + " -c:v libx264 -pix_fmt yuv420p"},
        VideoCase{"h264-60.mp4", lavfiVideo("60") + " -c:v libx264 -pix_fmt yuv420p"},
        VideoCase{"hevc-2997.mkv", lavfiVideo("30000/1001") + " -c:v libx265 -x265-params log-level=none"},
        // Interlaced 1080i-style: fields at 59.94, frames at 29.97.
        VideoCase{"mpeg2-2997i.mpg",
                  lavfiVideo("30000/1001") + " -c:v mpeg2video -flags +ilme+ildct -top 1 -g 15 -bf 2 -q:v 2"},
        // The container starts with the audio, a few milliseconds before the video.
        VideoCase{"vp9-opus-2997.webm", lavfiVideo("30000/1001") +
                                            " -f lavfi -i sine=r=48000:d=2 -c:v libvpx-vp9 -deadline realtime"
                                            " -c:a libopus"},
        VideoCase{"vp8-vorbis-25.mkv", lavfiVideo("25") + " -f lavfi -i sine=r=44100:d=2 -c:v libvpx -c:a libvorbis"},
        // The video starts 0.48 s after the sound; Vorbis, whose first packet
        // gives no sound, starts where its first sound is stamped.
        VideoCase{"late-video-vorbis.mkv",
                  lavfiVideo("25") + " -f lavfi -i sine=r=48000:d=2.4 -vf setpts=PTS+0.5/TB -c:v libx264"
                                     " -pix_fmt yuv420p -c:a libvorbis",
                  12},
        VideoCase{"late-video-aac.mp4",
                  lavfiVideo("25") + " -f lavfi -i sine=r=48000:d=2.4 -vf setpts=PTS+0.5/TB -c:v libx264"
                                     " -pix_fmt yuv420p -c:a aac",
                  12},
        // B-frames packed with the frame before them in AVI, which keeps no
        // presentation times: the decoder hands each frame out one packet late.
        VideoCase{"mpeg4-packed-25.avi", lavfiVideo("25") + " -c:v mpeg4 -vtag XVID -q:v 3 -bf 2"},
        VideoCase{"mpeg2-mp2-2997.mpg", lavfiVideo("30000/1001") + " -f lavfi -i sine=r=48000:d=2 -c:v mpeg2video"
                                                                   " -q:v 2 -c:a mp2"},
        // Written to a pipe: its length is where its last frames end.
        VideoCase{"h264-aac-30-piped.mkv",
                  piped("h264-aac-30.mp4", lavfiVideo("30") + " -f lavfi -i sine=r=48000:d=2 -c:v libx264"
                                                              " -pix_fmt yuv420p -c:a aac")},
        VideoCase{"vp9-opus-2997-piped.webm",
                  piped("vp9-opus-2997-source.webm", lavfiVideo("30000/1001") +
                                                         " -f lavfi -i sine=r=48000:d=2 -c:v libvpx-vp9"
                                                         " -deadline realtime -c:a libopus")}),
    [](const ::testing::TestParamInfo<VideoCase>& info) {
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// Each frame's own time in seconds, as ffprobe reads the file.
std::vector<double> frameTimes(const std::string& path) {
    const std::string command = "ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time "
                                "-of default=nw=1:nk=1 '" + path + "'";
    std::vector<double> times;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return times;
    char line[128];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        if (std::isdigit(static_cast<unsigned char>(line[0]))) times.push_back(std::strtod(line, nullptr));
    pclose(pipe);
    return times;
}

// A file ffmpeg makes, opened with its video selected, beside the frames
// ffmpeg decodes from it and their own times.
struct ClipWithFrames {
    MediaSourceReader reader;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<double> times;
};
// No arguments: a file a step of the test wrote in the folder itself.
void openClip(ClipWithFrames& clip, const char* name, const std::string& args) {
    FfmpegFiles& files = FfmpegFiles::instance();
    const std::string path = args.empty() ? (files.folder() / name).string() : files.make(name, args);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(clip.reader.open(System::utf8ToWide(path)));
    ASSERT_TRUE(clip.reader.selectVideoStream());
    const auto& info = clip.reader.videoInfo;
    clip.frames = referenceFrames(path, static_cast<size_t>(info.pitch) * info.height);
    clip.times = frameTimes(path);
    ASSERT_EQ(clip.times.size(), clip.frames.size());
}

// Arguments that copy the streams of the file `source` (made from `args`) into
// a Matroska file as it is: the rate the new file states is their average.
std::string remuxed(const char* source, const std::string& args) {
    const std::string path = FfmpegFiles::instance().make(source, args);
    return path.empty() ? std::string("-no-source") : "-i '" + path + "' -c copy";
}

// The Matroska file remuxed() makes, written into the folder as NAME with
// no "DURATION" tag on its track, as writers that keep no length per track
// leave it (the tag's name is overwritten; no checksums are written to
// catch that). Returns NAME, for openClip with no arguments.
const char* untagged(const char* name, const char* source, const std::string& args) {
    FfmpegFiles& files = FfmpegFiles::instance();
    const std::string path = files.make(std::string("tagged-") + name, remuxed(source, args) + " -write_crc32 0");
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (const size_t at = bytes.find("DURATION"); at != std::string::npos) {
        bytes[at] = 'X';
        std::ofstream((files.folder() / name).string(), std::ios::binary) << bytes;
    }
    return name;
}

// 30 frames a second, stamped to 1/90000 s, as a camera writes them.
std::string stamped(int frames, const std::string& filters) {
    return "-f lavfi -i testsrc2=s=96x64:r=30 -frames:v " + std::to_string(frames) + " -vf settb=1/90000," + filters +
           " -fps_mode passthrough -enc_time_base 1/90000 -c:v libx264 -pix_fmt yuv420p -video_track_timescale 90000";
}
// 70 frames whose steps leave the 1/30 s grid: 44, 44 and 11 ms.
const std::string kOffGrid = stamped(70, "setpts='(N/30+0.011*mod(N\\,3))/TB'");
// 80 frames at 30 a second, every sixth from the third left out on the way.
const std::string kLeftOut = stamped(80, "select='not(eq(mod(n\\,6)\\,2))',setpts='PTS-STARTPTS'");
// 60 frames that pause from 0.967 s to 1.700 s.
const std::string kPausing = stamped(60, "setpts='(N/30+gte(N\\,30)*0.7)/TB'");
// The same with each stamp up to 18 ms late, on no grid.
const std::string kPausingOffGrid = stamped(60, "setpts='(N/30+gte(N\\,30)*0.7+0.003*mod(N\\,7))/TB'");
// 48 frames a camera's clock stamps up to 3 ms late, with a pause of half a second.
const std::string kJitterPausing = stamped(48, "setpts='(N/30+gte(N\\,24)*0.5+0.001*mod(N*5\\,4))/TB'");
// 60 frames at 29.97 a second that pause 0.7 s, no whole number of frames:
// the frames after it lie 0.7 ms off the grid of those before.
const std::string kPausing2997 =
    "-f lavfi -i testsrc2=s=96x64:r=30000/1001 -frames:v 60 -vf settb=1/90000,setpts='(N*1001/30000+gte(N\\,30)*0.7)/TB'"
    " -fps_mode passthrough -enc_time_base 1/90000 -c:v libx264 -pix_fmt yuv420p -video_track_timescale 90000";

// At each position the frame on screen then: the last one whose own time is
// at or before the position's time (to the millisecond the container keeps),
// and the positions reach the last frame. Each frame shows at some position,
// at its own time, also where the stamps lie on no grid.
TEST(MediaSourceReaderFiles, VariableFrameRateShowsTheFrameOnScreenAtEachPosition) {
    const struct Case {
        const char* name;
        std::string args;
    } cases[] = {
        // 60 frames a second with every fifth left out.
        {"vfr.mkv", lavfiVideo("60") + " -vf select='not(eq(mod(n\\,5)\\,1))' -fps_mode vfr -c:v libx264"},
        // Steps of 44, 44 and 11 ms, and a camera's jitter around a pause: no
        // rate the stamps lie on, in MP4 as in Matroska.
        {"vfr70.mp4", kOffGrid},
        {"jitter-pause.mp4", kJitterPausing},
        // The same streams in Matroska, which states their average rate.
        {"vfr70.mkv", remuxed("vfr70.mp4", kOffGrid)},
        {"left-out.mkv", remuxed("left-out.mp4", kLeftOut)},
        // Stamps on no grid around a pause: its last frame lasts less than
        // the average, and ends the presentation; also with no length on
        // the track, where only the presentation's says where it ends.
        {"pause-off-grid.mkv", remuxed("pause-off-grid.mp4", kPausingOffGrid)},
        {untagged("pause-off-grid-untagged.mkv", "pause-off-grid.mp4", kPausingOffGrid), ""},
        {"jitter-pause.mkv", remuxed("jitter-pause.mp4", kJitterPausing)},
        {"pause-2997.mp4", kPausing2997},
        {"pause-2997.mkv", remuxed("pause-2997.mp4", kPausing2997)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipWithFrames clip;
        ASSERT_NO_FATAL_FAILURE(openClip(clip, c.name, c.args));
        MediaSourceReader& reader = clip.reader;
        const auto& info = reader.videoInfo;
        const auto& frames = clip.frames;
        const std::vector<double>& times = clip.times;
        ASSERT_GE(frames.size(), 48u);
        // Stamps on a steady grid with frames left out keep the grid's
        // positions, the frame on screen at each; stamps on no grid give each
        // frame a position of its own, in the order shown, and where it shows
        // in a scene is the frame placement's to say.
        const bool listed = static_cast<size_t>(info.frameCount) == frames.size();
        const double step = static_cast<double>(info.frameRateDenominator) / info.frameRateNumerator;
        int wrong = 0;
        std::vector<bool> shown(frames.size());
        for (int i = 0; i < info.frameCount; ++i) {
            double t = i * step;
            size_t due = 0;
            if (listed) {
                due = static_cast<size_t>(i);
                t = times[due] - times[0];
            } else {
                while (due + 1 < times.size() && times[due + 1] - times[0] <= t + 0.001) ++due;
            }
            const auto image = reader.readVideo(i);
            ASSERT_TRUE(image) << i;
            const auto [index, distance] = closest(image->data(), frames, static_cast<int>(due));
            if (index != static_cast<int>(due) || distance >= kSamePicture) {
                ++wrong;
                ADD_FAILURE() << "position " << i << " at " << t << " s shows frame " << index << ", not " << due;
            } else {
                shown[due] = true;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(shown.back()) << "the last frame at " << times.back() << " s; " << info.frameCount
                                  << " positions of " << step << " s";
        EXPECT_EQ(std::count(shown.begin(), shown.end(), false), 0)
            << "frames never shown of " << frames.size() << "; positions of " << step << " s";
    }
}

// A clip that pauses (30 frames a second, then nothing from 0.967 s to
// 1.700 s): each of its frames has a position of its own, the first after the
// pause and the last too; in Matroska as well, which states the average rate.
TEST(MediaSourceReaderFiles, EachFrameOfAPausingClipHasAPositionOfItsOwn) {
    const struct Case {
        const char* name;
        std::string args;
    } cases[] = {{"pause.mp4", kPausing}, {"pause.mkv", remuxed("pause.mp4", kPausing)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipWithFrames clip;
        ASSERT_NO_FATAL_FAILURE(openClip(clip, c.name, c.args));
        MediaSourceReader& reader = clip.reader;
        const auto& info = reader.videoInfo;
        const auto& frames = clip.frames;
        const std::vector<double>& times = clip.times;
        ASSERT_EQ(times.size(), 60u);
        EXPECT_NEAR(times[30] - times[0], 1.7, 0.001);
        EXPECT_EQ(info.frameCount, 60);
        int missed = 0;
        for (size_t f = 0; f < times.size(); ++f) {
            const auto position = static_cast<int32_t>(f);
            ASSERT_LT(position, info.frameCount) << f;
            const auto image = reader.readVideo(position);
            ASSERT_TRUE(image) << f;
            const auto [index, distance] = closest(image->data(), frames, static_cast<int>(f));
            if (index != static_cast<int>(f) || distance >= kSamePicture) {
                ++missed;
                ADD_FAILURE() << "at " << times[f] - times[0] << " s frame " << index << " shows, not " << f;
            }
        }
        EXPECT_EQ(missed, 0);
    }
}

TEST(MediaSourceReaderFiles, RotatedVideoComesUpright) {
    struct Case {
        const char* name;
        const char* codec;
        int degrees;
    };
    const Case cases[] = {
        {"turn90.mp4", "-c:v libx264 -pix_fmt yuv420p", 90},
        {"turn180.mp4", "-c:v libx264 -pix_fmt yuv420p", 180},
        {"turn270.mp4", "-c:v libx264 -pix_fmt yuv420p", 270},
        // 4:2:2 chroma does not turn as it is stored.
        {"turn90.mov", "-c:v mjpeg -pix_fmt yuvj422p -q:v 2", 90},
        // Packed RGB turns pixel by pixel; a palette is widened to planes first.
        {"turn270-rgb.mov", "-c:v png -pix_fmt rgb24", 270},
        {"turn90-palette.mov", "-c:v png -pix_fmt pal8", 90},
    };
    for (const Case& c : cases) {
        auto& files = FfmpegFiles::instance();
        const std::string plain = files.make(std::string("plain-") + c.name, lavfiVideo("25", 0.4) + " " + c.codec);
        ASSERT_FALSE(plain.empty()) << c.name;
        const std::string path =
            files.make(c.name, "-i '" + plain + "' -c copy -metadata:s:v:0 rotate=" + std::to_string(c.degrees));
        ASSERT_FALSE(path.empty()) << c.name;
        MediaSourceReader reader;
        ASSERT_TRUE(reader.open(System::utf8ToWide(path)));
        ASSERT_TRUE(reader.selectVideoStream());
        const bool across = c.degrees != 180;
        EXPECT_EQ(reader.videoInfo.width, across ? 64u : 96u) << c.name;
        EXPECT_EQ(reader.videoInfo.height, across ? 96u : 64u) << c.name;
        EXPECT_EQ(reader.videoInfo.pitch, reader.videoInfo.width * 4) << c.name;
        // The tool turns what it decodes as players show it.
        const auto frames =
            referenceFrames(path, static_cast<size_t>(reader.videoInfo.pitch) * reader.videoInfo.height);
        ASSERT_GE(frames.size(), 5u) << c.name;
        for (int i : {0, 3}) {
            const auto image = reader.readVideo(i);
            ASSERT_TRUE(image) << c.name;
            EXPECT_LT(difference(image->data(), frames[i]), kSamePicture) << c.name << " frame " << i;
        }
    }
}

// Program and transport streams are searched by byte position: a jump lands
// wherever that search puts it, and the asked frame still comes, also one after
// the last key frame, where a landing past it finds no frame at all.
TEST(MediaSourceReaderFiles, ProgramStreamSeeksBackToTheAskedFrame) {
    const struct Case {
        const char* name;
        std::string args;
        int frames;
        std::vector<int> reads;  // in order; each a jump or a step
    } cases[] = {
        {"scrub.mpg",
         lavfiVideo("25", 6) + " -f lavfi -i sine=r=48000:d=6 -c:v mpeg2video -g 12 -bf 2 -q:v 2 -c:a mp2",
         150,
         {140, 120, 97, 60, 61, 13, 130, 2, 0, 80}},
        // 75 frames, key frames every 12: the last at 72.
        {"end.mpg", lavfiVideo("25", 3) + " -c:v mpeg2video -g 12 -bf 2 -q:v 2", 75,
         {73, 74, 0, 74, 72, 73, 30, 74, 60, 73, 74, 50, 73}},
        // H.264 whose only key frame is the first.
        {"h264-aac.ts",
         lavfiVideo("25") + " -f lavfi -i sine=r=48000:d=1.9 -c:v libx264 -pix_fmt yuv420p -c:a aac",
         50,
         {49, 48, 0, 49, 25, 10, 49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipWithFrames clip;
        ASSERT_NO_FATAL_FAILURE(openClip(clip, c.name, c.args));
        const auto& frames = clip.frames;
        ASSERT_EQ(frames.size(), static_cast<size_t>(c.frames));
        for (const int frame : c.reads) {
            const auto image = clip.reader.readVideo(frame);
            ASSERT_TRUE(image) << frame;
            const auto [index, distance] = closest(image->data(), frames, frame);
            EXPECT_EQ(index, frame);
            EXPECT_LT(distance, kSamePicture) << frame;
        }
    }
}

// Every frame is the same, byte for byte, as the tool converts it, whatever
// its width (rows of no whole number of the converter's groups of pixels
// among them) and its format, also one turned upright. Frames of a million
// pixels and more are converted on several threads, each a band of rows.
TEST(MediaSourceReaderPictures, EveryFrameIsByteForByteAsTheToolConvertsIt) {
    // The matrix named, for the tool takes an unnamed one as BT.601 at any height.
    const auto clip = [](const char* size) {
        return "-f lavfi -i testsrc2=s=" + std::string(size) + ":r=30:d=0.1 -colorspace bt709";
    };
    auto& files = FfmpegFiles::instance();
    const std::string landscape = files.make("phone-source.mp4", clip("1920x1080") + " -c:v libx264 -pix_fmt yuv420p");
    const struct Case {
        const char* name;
        std::string args;
    } cases[] = {
        {"portrait.mp4", clip("1080x1920") + " -c:v libx264 -pix_fmt yuv420p"},
        // A phone's portrait clip: stored 1920x1080, shown turned a quarter.
        {"phone-portrait.mp4", "-i '" + landscape + "' -c copy -metadata:s:v:0 rotate=90"},
        {"wide.mp4", clip("1400x1000") + " -c:v libx264 -pix_fmt yuv420p"},
        {"wide-422.mkv", clip("1400x1000") + " -c:v libx264 -pix_fmt yuv422p"},
        {"wide-10bit.mkv", clip("1400x1000") + " -c:v ffv1 -pix_fmt yuv420p10le"},
        {"portrait-alpha.mkv", clip("1080x1920") + " -c:v ffv1 -pix_fmt yuva420p"},
        // Rows of a whole number of 16 pixels, converted in bands straight into the picture.
        {"sixteens.mp4", clip("1040x1040") + " -c:v libx264 -pix_fmt yuv420p"},
        {"sixteens-422-10bit.mkv", clip("1040x1040") + " -c:v ffv1 -pix_fmt yuv422p10le"},
        // Rows of no whole number of groups of 8 pixels, converted on one thread.
        {"small-100.mp4", clip("100x76") + " -c:v libx264 -pix_fmt yuv420p"},
        {"sd-854.mp4", clip("854x480") + " -c:v libx264 -pix_fmt yuv420p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = files.make(c.name, c.args);
        ASSERT_FALSE(path.empty());
        MediaSourceReader reader;
        ASSERT_TRUE(reader.open(System::utf8ToWide(path)));
        ASSERT_TRUE(reader.selectVideoStream());
        const auto& info = reader.videoInfo;
        const size_t bytes = static_cast<size_t>(info.pitch) * info.height;
        const auto frames = referenceFrames(path, bytes);
        ASSERT_EQ(frames.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const auto image = reader.readVideo(i);
            ASSERT_TRUE(image) << i;
            int wrongRows = 0;
            for (uint32_t y = 0; y < info.height; ++y) {
                const uint8_t* got = image->data() + static_cast<size_t>(y) * info.pitch;
                const uint8_t* want = frames[i].data() + static_cast<size_t>(y) * info.pitch;
                if (std::memcmp(got, want, info.pitch) != 0 && wrongRows++ < 3)
                    ADD_FAILURE() << "frame " << i << " row " << y << " differs";
            }
            EXPECT_EQ(wrongRows, 0) << "frame " << i;
        }
    }
}

// A reader asked for a frame well past a key frame ahead of it starts from
// that key frame instead of decoding every frame up to it; short steps read on.
TEST(MediaSourceReaderFiles, AJumpPastAKeyFrameDecodesFromTheKeyFrameBeforeIt) {
    constexpr int kKeyInterval = 10;
    struct Step {
        int from, to;
        int seeks;  // made by the second read
    };
    const Step steps[] = {
        {0, 255, 1},   // key frame 250
        {0, 7, 0},     // no key frame between
        {40, 58, 1},   // key frame 50
        {43, 52, 0},   // key frame 50 is too near to be worth a seek
        {100, 299, 1},
    };
    for (const char* container : {"mp4", "mkv"}) {
        const std::string path = FfmpegFiles::instance().make(
            std::string("keys10.") + container, lavfiVideo("30", 10) + " -c:v libx264 -pix_fmt yuv420p -g " +
                                                    std::to_string(kKeyInterval) + " -keyint_min " +
                                                    std::to_string(kKeyInterval) + " -sc_threshold 0");
        ASSERT_FALSE(path.empty()) << container;
        MediaSourceReader reader;
        ASSERT_TRUE(reader.open(System::utf8ToWide(path)));
        ASSERT_TRUE(reader.selectVideoStream());
        EXPECT_EQ(-1, reader.decodedFrameSeconds()) << "nothing decoded yet";
        const auto frames = referenceFrames(path, static_cast<size_t>(reader.videoInfo.pitch) * reader.videoInfo.height);
        ASSERT_EQ(300u, frames.size());
        // Known from the start, not only as far as reading has got: how far
        // that is depends on the frames the decoder's threads hold.
        ASSERT_TRUE(reader.readVideo(0));
        int64_t key = 0;
        ASSERT_EQ(Platform::kOk, reader.reader->getKeyFrameBefore(Platform::mediareader::kFirstVideoStream,
                                                                  255 * 10000000LL / 30, key));
        // Key frames lie ten frames apart; an index may stamp one by its decode time, frames before it is shown.
        EXPECT_NEAR(250 * 10000000LL / 30, key, 3 * 10000000LL / 30) << container;
        // Before any read has passed frames over, what a frame passed over
        // costs is what the first read took (the decoder started, a key
        // frame): reads of the frame right after the last one, whose
        // decoding the decoder's threads went on with meanwhile, take next
        // to nothing and leave it as it is.
        const double first = reader.decodedFrameSeconds();
        EXPECT_GT(first, 0) << container;
        for (int frame = 1; frame < 6; ++frame) ASSERT_TRUE(reader.readVideo(frame)) << frame;
        EXPECT_EQ(first, reader.decodedFrameSeconds()) << container;
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(container) + " " + std::to_string(step.from) + " to " + std::to_string(step.to));
            ASSERT_TRUE(reader.readVideo(0));  // from the start each time
            ASSERT_TRUE(reader.readVideo(step.from));
            const int32_t seeks = reader.reader->seekCount();
            const int32_t decoded = reader.reader->decodedVideoFrames();
            const int32_t converted = reader.reader->convertedVideoFrames();
            const auto image = reader.readVideo(step.to);
            ASSERT_TRUE(image);
            const auto [index, distance] = closest(image->data(), frames, step.to);
            EXPECT_EQ(step.to, index);
            EXPECT_LT(distance, kSamePicture);
            EXPECT_EQ(step.seeks, reader.reader->seekCount() - seeks);
            // The frames from the key frame or the next one, and one read ahead.
            EXPECT_LE(reader.reader->decodedVideoFrames() - decoded, kKeyInterval + 2);
            // Of them only the frame handed out is converted.
            EXPECT_EQ(reader.reader->convertedVideoFrames() - converted, 1);
        }
        // What decoding a frame took, for a player that weighs passing frames over against landing.
        EXPECT_GT(reader.decodedFrameSeconds(), 0) << container;
        // Measured by reads that pass frames over once one has: neither
        // reads of the next frame nor reads after a seek change it then.
        ASSERT_TRUE(reader.readVideo(100));
        ASSERT_TRUE(reader.readVideo(107));
        const double passing = reader.decodedFrameSeconds();
        EXPECT_GT(passing, 0) << container;
        for (int frame = 108; frame < 125; ++frame) ASSERT_TRUE(reader.readVideo(frame)) << frame;
        ASSERT_TRUE(reader.readVideo(0));
        EXPECT_EQ(passing, reader.decodedFrameSeconds()) << container;
    }
}

// A player too late for every frame lands on each key frame, reads on to the
// frames right after it or to none, and jumps to the next key frame. Once the
// reader has seen that, it decodes each group's frames once: the key frame,
// the frames after it and the frame they are decoded from, without starting
// again at the key frame for the next frame, and it decodes nothing on toward
// the next key frame while the player draws. Every frame handed out is the
// right one.
TEST(MediaSourceReaderFiles, ALatePlayerLandingOnKeyFramesHasEachGroupsFramesDecodedOnce) {
    // The decoder's threads hold more frames than the player reads.
    if (std::thread::hardware_concurrency() < 4) GTEST_SKIP() << "too few decoder threads";
    // Key frames far enough apart that the jump from one group to the next seeks.
    constexpr int kKeyInterval = 30;
    const struct Case {
        int readOn;   // frames read after each key frame
        int decoded;  // at most, a group
    } cases[] = {{0, 1}, {2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE("reading on " + std::to_string(c.readOn));
        ClipWithFrames clip;
        ASSERT_NO_FATAL_FAILURE(openClip(clip, "keys30b.mp4",
                                         lavfiVideo("30", 10) +
                                             " -c:v libx264 -pix_fmt yuv420p -bf 3 -g 30 -keyint_min 30"
                                             " -sc_threshold 0"));
        MediaSourceReader& reader = clip.reader;
        const auto& frames = clip.frames;
        ASSERT_EQ(300u, frames.size());
        ASSERT_TRUE(reader.readVideo(0));
        for (int key = kKeyInterval; key < 300; key += kKeyInterval) {
            SCOPED_TRACE("key frame " + std::to_string(key));
            // Anything still decoding on from the group before counts for it.
            reader.waitForDecodeAhead();
            const int32_t decoded = reader.reader->decodedVideoFrames();
            for (int frame = key; frame <= key + c.readOn; ++frame) {
                const auto image = reader.readVideo(frame);
                ASSERT_TRUE(image) << frame;
                const auto [index, distance] = closest(image->data(), frames, frame);
                EXPECT_EQ(frame, index);
                EXPECT_LT(distance, kSamePicture) << frame;
            }
            reader.waitForDecodeAhead();
            // The first groups show the reader how far the player reads on.
            if (key > 2 * kKeyInterval)
                EXPECT_LE(reader.reader->decodedVideoFrames() - decoded, c.decoded) << "decoded";
        }
    }
}

// A 10 s MP4 at 30 frames a second with three bidirectional frames and a
// key frame every 30 frames, and its frames as the ffmpeg tool decodes them.
void openKeysEvery30(ClipWithFrames& clip) {
    ASSERT_NO_FATAL_FAILURE(openClip(
        clip, "keys30b.mp4",
        lavfiVideo("30", 10) + " -c:v libx264 -pix_fmt yuv420p -bf 3 -g 30 -keyint_min 30 -sc_threshold 0"));
    ASSERT_EQ(300u, clip.frames.size());
}

// Reading on to the last frames before a key frame goes on from where the
// decoder stands: that key frame, which an index of decode times stamps a
// frame or two before it shows, is no key frame to start from for them, and
// a seek would decode their whole group again from its own key frame.
TEST(MediaSourceReaderFiles, ReadingOnToTheFramesRightBeforeAKeyFrameGoesOnFromWhereTheDecoderStands) {
    ClipWithFrames clip;
    ASSERT_NO_FATAL_FAILURE(openKeysEvery30(clip));
    MediaSourceReader& reader = clip.reader;
    // Key frames at 120 and 150; frames 138 to 149 are read on to from 137.
    for (const int frame : {146, 148, 149}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(reader.readVideo(130));
        ASSERT_TRUE(reader.readVideo(137));
        reader.waitForDecodeAhead();
        const int32_t seeks = reader.reader->seekCount();
        const int32_t decoded = reader.reader->decodedVideoFrames();
        const auto image = reader.readVideo(frame);
        ASSERT_TRUE(image);
        const auto [index, distance] = closest(image->data(), clip.frames, frame);
        EXPECT_EQ(frame, index);
        EXPECT_LT(distance, kSamePicture);
        EXPECT_EQ(0, reader.reader->seekCount() - seeks);
        // The frames on the way and those the decoder decodes ahead to put
        // them in order (three bidirectional frames): never the group from 120.
        EXPECT_LE(reader.reader->decodedVideoFrames() - decoded, frame - 137 + 4);
    }
}

// A key frame a few frames ahead is read on to, unless the read is a
// landing (a run told with it): a late player found the frames on the way
// dearer than a seek, and the reader seeks to the key frame.
TEST(MediaSourceReaderFiles, ALandingsReadSeeksToAKeyFrameAFewFramesAhead) {
    ClipWithFrames clip;
    ASSERT_NO_FATAL_FAILURE(openKeysEvery30(clip));
    MediaSourceReader& reader = clip.reader;
    const struct Case {
        const char* name;
        bool landing;
        int32_t seeks;
    } cases[] = {
        {"read on from 143 to the key frame at 150", false, 0},
        {"landed on from 143", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frame after frame: the decoding ahead goes no further than 144.
        ASSERT_TRUE(reader.readVideo(142));
        ASSERT_TRUE(reader.readVideo(143));
        reader.waitForDecodeAhead();
        const int32_t seeks = reader.reader->seekCount();
        const int32_t decoded = reader.reader->decodedVideoFrames();
        if (c.landing) reader.setReadEnd(152);
        const auto image = reader.readVideo(150);
        ASSERT_TRUE(image);
        const auto [index, distance] = closest(image->data(), clip.frames, 150);
        EXPECT_EQ(150, index);
        EXPECT_LT(distance, kSamePicture);
        EXPECT_EQ(c.seeks, reader.reader->seekCount() - seeks);
        // Landed on, the key frame and those the decoder decodes ahead to
        // put frames in order (three bidirectional ones); read on, 144 to 149 as well.
        if (c.landing) EXPECT_LE(reader.reader->decodedVideoFrames() - decoded, 1 + 4);
        else EXPECT_GE(reader.reader->decodedVideoFrames() - decoded, 150 - 144);
    }
}

// A phone stamps its frames a few milliseconds off a rate that is no whole
// number: where frames are reordered, some key frames show sooner after their
// decoding than the first frame does, and a search of the index by decode time
// passes them over. A jump to any key frame still decodes from that key frame,
// not from the one a group before it, and shows it.
TEST(MediaSourceReaderFiles, AJumpToAKeyFrameOfAJitteredVideoDecodesFromThatKeyFrame) {
    constexpr int kKeyInterval = 30;
    const std::string args = lavfiVideo("30", 10) +
                             " -vf settb=1/90000,setpts='(N/29.5+0.008*sin(N*2.7))/TB' -fps_mode passthrough"
                             " -enc_time_base:v 1:90000 -video_track_timescale 90000 -c:v libx264 -pix_fmt yuv420p"
                             " -bf 3 -g 30 -keyint_min 30 -sc_threshold 0";
    for (const char* name : {"keys30b-jitter.mp4", "keys30b-jitter.mkv"}) {
        SCOPED_TRACE(name);
        ClipWithFrames clip;
        ASSERT_NO_FATAL_FAILURE(openClip(clip, name, args));
        MediaSourceReader& reader = clip.reader;
        ASSERT_TRUE(reader.readVideo(0));
        const auto keys = Media::KeyFrameIndex::find(reader.path);
        ASSERT_TRUE(keys);
        ASSERT_GE(keys->size(), 9u);
        for (const int32_t key : *keys) {
            if (key == 0) continue;
            SCOPED_TRACE("key frame " + std::to_string(key));
            ASSERT_TRUE(reader.readVideo(0));
            reader.waitForDecodeAhead();
            const int32_t decoded = reader.reader->decodedVideoFrames();
            const auto image = reader.readVideo(key);
            ASSERT_TRUE(image);
            reader.waitForDecodeAhead();
            const auto [index, distance] = closest(image->data(), clip.frames, key);
            EXPECT_EQ(key, index);
            EXPECT_LT(distance, kSamePicture);
            // The key frame and what the decoder's threads and the decoding ahead take on from it.
            EXPECT_LT(reader.reader->decodedVideoFrames() - decoded, kKeyInterval / 2);
        }
    }
}

// An open video's key frames are known by its path, at the frames they show
// at, also where the container stamps them by their decode time (bidirectional
// frames put each key frame's decoding before frames shown earlier), on a
// steady grid or on none (a phone's video, each frame a few milliseconds off
// a rate that is no whole number), and forgotten when the reader closes.
TEST(MediaSourceReaderFiles, TheKeyFramesOfAnOpenVideoAreKnownByItsPathAtTheirFrames) {
    constexpr int kKeyInterval = 10;
    std::vector<int32_t> expected;
    for (int32_t f = 0; f < 300; f += kKeyInterval) expected.push_back(f);
    const std::string keys = " -c:v libx264 -pix_fmt yuv420p -bf 3 -g " + std::to_string(kKeyInterval) +
                             " -keyint_min " + std::to_string(kKeyInterval) + " -sc_threshold 0";
    const std::string jitter =
        " -vf settb=1/90000,setpts='(N/29.5+0.008*sin(N*2.7))/TB' -fps_mode passthrough -enc_time_base:v 1:90000";
    const struct Case {
        const char* name;
        std::string args;
    } cases[] = {
        {"keys10b.mp4", lavfiVideo("30", 10) + keys},
        {"keys10b.mkv", lavfiVideo("30", 10) + keys},
        {"keys10b-jitter.mp4", lavfiVideo("30", 10) + jitter + " -video_track_timescale 90000" + keys},
        {"keys10b-jitter.mkv", lavfiVideo("30", 10) + jitter + keys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = FfmpegFiles::instance().make(c.name, c.args);
        ASSERT_FALSE(path.empty());
        const std::wstring file = System::utf8ToWide(path);
        {
            MediaSourceReader reader;
            ASSERT_TRUE(reader.open(file));
            ASSERT_TRUE(reader.selectVideoStream());
            ASSERT_TRUE(reader.readVideo(0));
            const auto keys = Media::KeyFrameIndex::find(file);
            ASSERT_TRUE(keys);
            EXPECT_EQ(expected, *keys);
        }
        EXPECT_FALSE(Media::KeyFrameIndex::find(file));
    }
}

// On the way to a frame the reader leaves undecoded the frames that come after
// a later one shown by then and that no frame refers to (most bidirectional
// ones). The frame shown is still the one on screen at the position, also one
// that stays there across a gap in the stream, and reading on shows each next one.
TEST(MediaSourceReaderFiles, AJumpLeavesFramesNoneNeedsUndecodedAndShowsTheFrameOnScreen) {
    const std::string bframes = " -c:v libx264 -pix_fmt yuv420p -bf 3 -x264-params b-adapt=0 -g 30 -keyint_min 30"
                                " -sc_threshold 0";
    const struct Case {
        const char* name;
        std::string args;
    } cases[] = {
        {"bframes.mp4", lavfiVideo("30", 4) + bframes},
        // Frames 45 on come two seconds late: frame 44 stays on screen until then.
        {"bframes-gap.mkv",
         lavfiVideo("30", 4) + " -vf setpts='(N+60*gte(N\\,45))/30/TB' -fps_mode passthrough" + bframes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = FfmpegFiles::instance().make(c.name, c.args);
        ASSERT_FALSE(path.empty());
        MediaSourceReader reader;
        ASSERT_TRUE(reader.open(System::utf8ToWide(path)));
        ASSERT_TRUE(reader.selectVideoStream());
        const auto& info = reader.videoInfo;
        const auto frames = referenceFrames(path, static_cast<size_t>(info.pitch) * info.height);
        const std::vector<double> times = frameTimes(path);
        ASSERT_EQ(120u, frames.size());
        ASSERT_EQ(times.size(), frames.size());
        // From key frame 30 to frame 59: of the 30 frames, the unneeded ones are left out.
        ASSERT_TRUE(reader.readVideo(0));
        const int32_t decoded = reader.reader->decodedVideoFrames();
        ASSERT_TRUE(reader.readVideo(59));
        EXPECT_LT(reader.reader->decodedVideoFrames() - decoded, 25);
        for (const int position : {59, 29, 88, 50, 80, 104, 105, 119, 31, 150}) {
            if (position + 1 >= info.frameCount) continue;
            for (const int at : {position, position + 1}) {
                const double t = at * static_cast<double>(info.frameRateDenominator) / info.frameRateNumerator;
                size_t due = 0;
                while (due + 1 < times.size() && times[due + 1] - times[0] <= t + 0.001) ++due;
                const auto image = reader.readVideo(at);
                ASSERT_TRUE(image) << at;
                const auto [index, distance] = closest(image->data(), frames, static_cast<int>(due));
                EXPECT_EQ(static_cast<int>(due), index) << "position " << at;
                EXPECT_LT(distance, kSamePicture) << "position " << at;
            }
        }
    }
}

// Audio: one channel of a rising tone, so that a misplaced block cannot match.
struct AudioCase {
    const char* name;
    const char* codec;
    int rate;
    float tolerance;  // a block after a seek against the same block read from the start
};

// The worst difference of `block` from `reference`.
float worstDifference(const float* block, const float* reference, int count) {
    float worst = 0;
    for (int i = 0; i < count; ++i) worst = std::max(worst, std::abs(block[i] - reference[i]));
    return worst;
}

class MediaSourceReaderAudioFilesTest : public ::testing::TestWithParam<AudioCase> {
protected:
    static std::string make(const AudioCase& c) {
        return FfmpegFiles::instance().make(c.name, "-f lavfi -i aevalsrc='0.5*sin(2*PI*(200+300*t)*t)':s=" +
                                                        std::to_string(c.rate) + ":d=3.5 " + c.codec);
    }
    static std::vector<float> reference(const std::string& path) {
        const auto bytes = FfmpegFiles::instance().decode(path, "-ac 1 -f f32le");
        std::vector<float> samples(bytes.size() / 4);
        if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
        return samples;
    }
};

TEST_P(MediaSourceReaderAudioFilesTest, BlocksLandOnTheirTimeFromTheStartAndAfterSeeks) {
    const AudioCase& c = GetParam();
    const std::string path = make(c);
    ASSERT_FALSE(path.empty()) << c.name;
    const std::vector<float> decoded = reference(path);
    ASSERT_GT(decoded.size(), static_cast<size_t>(3 * c.rate)) << c.name;

    MediaSourceReader inOrder;
    ASSERT_TRUE(inOrder.open(System::utf8ToWide(path)));
    ASSERT_TRUE(inOrder.selectAudioStream());
    ASSERT_EQ(inOrder.audioInfo.sampleRate, static_cast<uint32_t>(c.rate));
    ASSERT_EQ(inOrder.audioInfo.channels, 1u);
    std::vector<std::shared_ptr<Media::AudioBlockBuffer>> blocks;
    for (int second = 0; second < 4; ++second) blocks.push_back(inOrder.readAudio(second));
    EXPECT_EQ(inOrder.reader->seekCount(), 1);

    // Read from the start, every block is the tool's decode at its place.
    for (int second = 0; second < 4; ++second) {
        ASSERT_TRUE(blocks[second]);
        ASSERT_EQ(blocks[second]->samples, c.rate);
        const float* got = blocks[second]->getChannel(0);
        int off = 0;
        for (int i = 0; i < c.rate; ++i) {
            const size_t at = static_cast<size_t>(second) * c.rate + i;
            const float want = at < decoded.size() ? decoded[at] : 0.0f;
            if (std::abs(got[i] - want) > 1e-5f && off++ < 3)
                ADD_FAILURE() << c.name << " second " << second << " sample " << i << ": " << got[i] << " vs " << want;
        }
    }

    // Blocks read after seeks, backwards and forwards, equal those read in order.
    MediaSourceReader jumping;
    ASSERT_TRUE(jumping.open(System::utf8ToWide(path)));
    ASSERT_TRUE(jumping.selectAudioStream());
    for (const int second : {2, 1, 3, 0, 2}) {
        const auto block = jumping.readAudio(second);
        ASSERT_TRUE(block);
        EXPECT_LE(worstDifference(block->getChannel(0), blocks[second]->getChannel(0), c.rate), c.tolerance)
            << c.name << " second " << second;
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, MediaSourceReaderAudioFilesTest,
                         ::testing::Values(AudioCase{"tone.mp3", "-c:a libmp3lame -b:a 64k", 44100, 1e-5f},
                                           // Noise substitution draws from a generator a seek does not put back.
                                           AudioCase{"tone.m4a", "-c:a aac -aac_pns 0 -b:a 64k", 44100, 1e-5f},
                                           // Opus settles over its pre-roll rather than exactly.
                                           AudioCase{"tone.opus", "-c:a libopus -b:a 48k", 48000, 2e-3f},
                                           AudioCase{"tone.ogg", "-c:a libvorbis -q:a 3", 44100, 1e-5f},
                                           // Matroska stamps its blocks to the millisecond.
                                           AudioCase{"tone.webm", "-c:a libopus -b:a 48k", 48000, 2e-3f},
                                           AudioCase{"tone.mka", "-c:a libvorbis -q:a 3", 44100, 1e-5f},
                                           // The 16-bit decoder dithers: one step either way.
                                           AudioCase{"tone-mp2.mpg", "-c:a mp2 -b:a 128k", 48000, 4e-5f},
                                           AudioCase{"tone.flac", "-c:a flac", 44100, 1e-5f}),
                         [](const ::testing::TestParamInfo<AudioCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
