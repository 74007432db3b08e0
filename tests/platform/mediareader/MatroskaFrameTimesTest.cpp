// The frames of a Matroska file's first video track, listed from the headers
// of its blocks, against the packets the ffprobe tool reads (its demuxer
// reads every block whole): the same stamps in the same order and the same
// lengths, for files laid out as writers lay them out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/mediareader/MatroskaFrameTimes.h"
#include "support/FfmpegFiles.h"

using Platform::mediareader::MatroskaFrameTimes;

namespace {

struct Layout {
    const char* name;
    std::string args;  // ffmpeg's
    bool piped = false;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

// Stamps 0-3 ms off a 30/s grid with a pause of half a second after frame 23.
const std::string kJitter =
    " -vf \"settb=1/1000,setpts='floor((N*1000/30+gte(N\\,24)*500+mod(N*7\\,4))+0.5)/1000/TB'\""
    " -enc_time_base 1:1000 -fps_mode passthrough";
const std::string kPicture = "-f lavfi -i testsrc2=s=96x64:r=30:d=2";
const std::string kSound = " -f lavfi -i sine=d=2";

struct Packets {
    std::vector<int64_t> stamps;
    std::vector<int64_t> lengths;  // 0 where the packet states none
};

// The first video stream's packets as ffprobe reads them, in the file's order.
Packets probe(const std::string& path) {
    Packets p;
    const std::string command = "ffprobe -v error -select_streams v:0 -show_entries packet=pts,duration -of csv=p=0 " +
                                FfmpegFiles::quote(path);
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return p;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text = line;
        const size_t comma = text.find(',');
        if (comma == std::string::npos || text.compare(0, 3, "N/A") == 0) continue;
        p.stamps.push_back(std::strtoll(text.c_str(), nullptr, 10));
        const std::string length = text.substr(comma + 1);
        p.lengths.push_back(length.compare(0, 3, "N/A") == 0 ? 0 : std::strtoll(length.c_str(), nullptr, 10));
    }
    pclose(pipe);
    return p;
}

class MatroskaFrameTimesFiles : public testing::TestWithParam<Layout> {};

TEST_P(MatroskaFrameTimesFiles, AsTheDemuxerStampsThePackets) {
    const Layout& layout = GetParam();
    FfmpegFiles& files = FfmpegFiles::instance();
    const std::string path = layout.piped ? files.makePiped(layout.name, layout.args + " -f matroska")
                                          : files.make(layout.name, layout.args);
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make " << layout.name;
    const Packets want = probe(path);
    ASSERT_GE(want.stamps.size(), 30u);

    MatroskaFrameTimes listed;
    ASSERT_EQ(listed.read(path, size_t{1} << 20, int64_t{4} << 30), MatroskaFrameTimes::Result::kListed);
    EXPECT_EQ(listed.stamps, want.stamps);
    ASSERT_EQ(listed.lengths.size(), listed.stamps.size());
    for (size_t i = 0; i < want.lengths.size() && i < listed.lengths.size(); ++i)
        EXPECT_EQ(std::max<int64_t>(listed.lengths[i], 0), want.lengths[i]) << "the length of frame " << i;

    // Bounded by frames or by bytes, a long file is told as too long.
    EXPECT_EQ(listed.read(path, want.stamps.size() - 1, int64_t{4} << 30), MatroskaFrameTimes::Result::kTooLong);
    EXPECT_EQ(listed.read(path, size_t{1} << 20, 1000), MatroskaFrameTimes::Result::kTooLong);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MatroskaFrameTimesFiles,
    ::testing::Values(
        Layout{"jitter-bframes.mkv", kPicture + kJitter + " -c:v libx264 -bf 2"},
        Layout{"jitter-sound.mkv", kPicture + kSound + kJitter + " -c:v libx264 -c:a aac"},
        // Written to a pipe: the segment and its clusters of unknown length.
        Layout{"jitter-piped.mkv", kPicture + kSound + kJitter + " -c:v libx264 -c:a libopus", true},
        Layout{"sound-first-piped.mkv",
               kSound + " " + kPicture + " -map 1:v -map 0:a" + kJitter + " -c:v libx264 -c:a libopus", true},
        Layout{"jitter-late.mkv", kPicture + kJitter + " -c:v libx264 -output_ts_offset 1"},
        Layout{"jitter.webm", kPicture + kSound + kJitter + " -c:v libvpx-vp9 -deadline realtime -c:a libopus"},
        Layout{"small-clusters.mkv", kPicture + kJitter + " -c:v libx264 -cluster_size_limit 2000 -cluster_time_limit 50"},
        Layout{"index-in-front.mkv", kPicture + kJitter + " -c:v libx264 -reserve_index_space 50000"},
        Layout{"live.mkv", kPicture + kJitter + " -c:v libx264 -live 1"},
        Layout{"checksums.mkv", kPicture + kJitter + " -c:v libx264 -write_crc32 1"},
        Layout{"steady.mkv", kPicture + " -c:v libx264"},
        // The second video track is not the first one's.
        Layout{"two-videos.mkv", kPicture + " " + kPicture + " -map 0:v -map 1:v" + kJitter + " -c:v libx264"}),
    [](const testing::TestParamInfo<Layout>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
