// AVI files read through the AVI reader, which the editor tries first for
// them, against the ffmpeg tool's decode of the same file: the number of
// frames and every frame in its place, read in order to the last, in steps as
// a player skips, and by jumps. Frames stored in another order than shown
// (B-frames of H.264 and MPEG-4 part 2, packed or not) are the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/TextConvert.h"
#include "media/conformance/FileConformance.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"
#include "plugin/avi/AviFileInput.h"
#include "support/FfmpegFiles.h"

namespace {

struct AviKind {
    const char* name;
    std::string args;  // ffmpeg's, after the pattern
    // A colour byte's distance from the tool's, by the reader's own output format.
    int tolerance = 0;
};

void PrintTo(const AviKind& kind, std::ostream* out) { *out << kind.name; }

std::string aviKindName(const testing::TestParamInfo<AviKind>& info) {
    std::string name = info.param.name;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// The bytes of a row of the reader's picture: YUY2 as it is, RGB as BGRX.
size_t rowBytes(const Media::ImageBuffer& image) {
    return image.format == Media::PixelFormat::kYuy2 ? static_cast<size_t>(image.width) * 2
                                                     : static_cast<size_t>(image.width) * 4;
}

// The tool's frames in the reader's output format, converted by the same
// scaler with the same filter.
class ToolFrames {
public:
    ToolFrames(const std::string& path, int32_t format, uint32_t width, uint32_t height) {
        const bool yuy2 = format == Media::PixelFormat::kYuy2;
        frameBytes_ = static_cast<size_t>(width) * height * (yuy2 ? 2 : 4);
        bytes_ = FfmpegFiles::instance().decode(path, std::string("-map 0:v:0 -fps_mode passthrough -sws_flags bicubic ") +
                                                          (yuy2 ? "-pix_fmt yuyv422" : "-pix_fmt bgr0") +
                                                          " -f rawvideo");
    }
    size_t count() const { return frameBytes_ ? bytes_.size() / frameBytes_ : 0; }
    const uint8_t* frame(size_t i) const { return bytes_.data() + i * frameBytes_; }

private:
    size_t frameBytes_ = 0;
    std::vector<uint8_t> bytes_;
};

// The largest difference of a byte of the picture from the tool's frame.
int difference(const Media::ImageBuffer& image, const uint8_t* want) {
    const size_t row = rowBytes(image);
    const bool rgb = image.format != Media::PixelFormat::kYuy2;
    int worst = 0;
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* a = image.data() + static_cast<size_t>(y) * image.pitch;
        const uint8_t* b = want + y * row;
        if (std::memcmp(a, b, row) == 0) continue;
        for (size_t x = 0; x < row; ++x)
            if (!rgb || x % 4 != 3) worst = std::max(worst, std::abs(a[x] - b[x]));
    }
    return worst;
}

class AviReaderFiles : public testing::TestWithParam<AviKind> {};

TEST_P(AviReaderFiles, EveryFrameAsFfmpegDecodesIt) {
    const AviKind& kind = GetParam();
    const std::string path = FfmpegFiles::instance().make(kind.name, kind.args);
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make " << kind.name;
    Plugin::AviFileInput file;
    ASSERT_TRUE(file.open(System::utf8ToWide(path)));
    ASSERT_TRUE(file.info.flags & Plugin::InputFile::kVideo);
    const int32_t frames = file.info.frameCount;
    const auto first = file.readVideo(0);
    ASSERT_TRUE(first);
    const ToolFrames tool(path, first->format, first->width, first->height);
    ASSERT_GE(tool.count(), 2u);
    EXPECT_EQ(frames, static_cast<int32_t>(tool.count())) << "frames of the reader against the tool's";
    const int32_t readable = std::min(frames, static_cast<int32_t>(tool.count()));

    const auto read = [&](const char* how, const std::vector<int32_t>& order) {
        Plugin::AviFileInput reader;
        ASSERT_TRUE(reader.open(System::utf8ToWide(path)));
        int wrong = 0;
        for (const int32_t f : order) {
            const auto image = reader.readVideo(f);
            const int worst = image ? difference(*image, tool.frame(static_cast<size_t>(f))) : 256;
            if (worst <= kind.tolerance) continue;
            // Which frame it shows instead, when one near.
            int instead = -1;
            for (int32_t g = std::max(f - 3, 0); image && g <= std::min(f + 3, readable - 1); ++g)
                if (g != f && difference(*image, tool.frame(static_cast<size_t>(g))) <= kind.tolerance) instead = g;
            if (++wrong <= 4)
                ADD_FAILURE() << how << ": frame " << f << " of " << readable << " differs by up to " << worst
                              << (instead >= 0 ? ", it is frame " + std::to_string(instead) : std::string());
        }
        EXPECT_EQ(wrong, 0) << how << ": frames wrong of " << order.size();
    };

    std::vector<int32_t> inOrder;
    for (int32_t f = 0; f < readable; ++f) inOrder.push_back(f);
    read("in order", inOrder);
    std::vector<int32_t> steps;
    for (int32_t f = 0; f < readable; f += 3) steps.push_back(f);
    if (steps.back() != readable - 1) steps.push_back(readable - 1);
    read("in steps of 3", steps);
    // The last frames (after the last key frame), the middle, anywhere, back to the start.
    std::vector<int32_t> jumps = {readable - 1, readable - 2, readable / 2};
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int32_t> anywhere(0, readable - 1);
    for (int i = 0; i < 8; ++i) jumps.push_back(anywhere(random));
    jumps.push_back(0);
    read("by jumps", jumps);
    std::printf("[ conformance ] %s through the AVI reader: %d frames, the tool %zu\n", kind.name, frames,
                tool.count());
}

// Key frames every 12; the last frames come after the last key frame.
const std::string kSource = pattern("96x64", "25", 2);

INSTANTIATE_TEST_SUITE_P(
    Kinds, AviReaderFiles,
    ::testing::Values(
        // B-frames in a closed group of pictures, and as references (pyramid).
        AviKind{"avi-h264-bframes.avi", kSource + " -c:v libx264 -g 12 -bf 2"},
        AviKind{"avi-h264-pyramid.avi", kSource + " -c:v libx264 -g 12 -bf 3 -b_strategy 0"},
        // B-frames of an open group of pictures, shown before the key frame that follows them.
        AviKind{"avi-mpeg4-bframes.avi", kSource + " -c:v mpeg4 -vtag XVID -q:v 3 -g 12 -bf 2"},
        // Packed B-frames with place holders, the delay's empty chunks and
        // place holders marked key; 51 pictures.
        AviKind{"avi-xvid-packed.avi", pattern("96x64", "25", 2.04) + " -c:v libxvid -q:v 3 -g 12 -bf 1"},
        AviKind{"avi-xvid-packed-2.avi", kSource + " -c:v libxvid -q:v 3 -g 12 -bf 2"},
        // Without B-frames.
        AviKind{"avi-h264-p.avi", kSource + " -c:v libx264 -g 12 -bf 0"},
        AviKind{"avi-xvid-p.avi", kSource + " -c:v libxvid -q:v 3 -g 12 -bf 0"},
        AviKind{"avi-mjpeg.avi", kSource + " -c:v mjpeg -q:v 3 -pix_fmt yuvj422p"}),
    aviKindName);

}  // namespace
