#include "media/conformance/FileConformance.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core/TextConvert.h"
#include "media/conformance/ReferenceDecode.h"
#include "media/decode/MediaSourceReader.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"
#include "support/FfmpegFiles.h"

using Media::MediaSourceReader;

namespace {

// Frame times are as exact as the container keeps them: Matroska to the millisecond.
constexpr double kStampPrecision = 0.001;
// What a time may differ by in print (ffprobe's microseconds) and in the reader's 100 ns.
constexpr double kTimeRounding = 0.00001;
// Detailed failures a way of reading reports before it only counts them.
constexpr int kReportedFailures = 4;

struct Difference {
    int worst = 0;      // of any colour byte
    size_t pixels = 0;  // that differ at all
    uint32_t x = 0, y = 0;  // the first of them
};

// The colour bytes of the reader's BGRX picture against the tool's rows.
Difference compare(const Media::ImageBuffer& got, const uint8_t* want, uint32_t width, uint32_t height) {
    Difference d;
    const size_t row = static_cast<size_t>(width) * 4;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* a = got.data() + static_cast<size_t>(y) * got.pitch;
        const uint8_t* b = want + y * row;
        if (std::memcmp(a, b, row) == 0) continue;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t wa = 0, wb = 0;
            std::memcpy(&wa, a + x * 4, 4);
            std::memcpy(&wb, b + x * 4, 4);
            if (((wa ^ wb) & 0x00ffffffu) == 0) continue;
            int worst = 0;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[x * 4 + c] - b[x * 4 + c]));
            if (d.pixels++ == 0) {
                d.x = x;
                d.y = y;
            }
            d.worst = std::max(d.worst, worst);
        }
    }
    return d;
}

// The reader's positions against the file's frames. Positions count from the
// video's first frame when it comes less than a position after the first
// thing shown or heard (a container that starts with the sound's priming),
// else from that first thing; position p lies p steps of the reader's rate
// after, and shows the last frame to start by then (the first before any).
// A reader that lists the times of a video of no steady rate has a position
// a frame: position p is frame p.
struct Timeline {
    Timeline(const ReferenceDecode& reference, double rate, bool listed) : step(1.0 / rate), listed(listed) {
        const double video = reference.times.front();
        const double first = std::isnan(reference.firstSound) ? video : std::min(video, reference.firstSound);
        origin = video - first <= step ? video : first;
        for (const double t : reference.times) starts.push_back(t - origin);
        // The last frame lasts as the file says, else as long as the one
        // before it; and to where the container says the video ends, when later.
        const size_t last = starts.size() - 1;
        const double lasting = reference.durations[last] > 0 ? reference.durations[last]
                               : last > 0                     ? starts[last] - starts[last - 1]
                                                              : step;
        const double end = std::max(starts[last] + lasting, reference.statedEnd - origin);
        // The last position shows the last frame, and starts before the end.
        fewest = static_cast<int>(std::ceil((starts[last] - kStampPrecision - kTimeRounding) / step)) + 1;
        most = std::max(static_cast<int>(std::ceil((end - kTimeRounding) / step)), fewest);
        if (listed) fewest = most = static_cast<int>(starts.size());
    }

    int due(int position) const {
        if (listed) return std::min(position, static_cast<int>(starts.size()) - 1);
        const double t = position * step + kStampPrecision + kTimeRounding;
        const auto after = std::upper_bound(starts.begin(), starts.end(), t);
        return after == starts.begin() ? 0 : static_cast<int>(after - starts.begin()) - 1;
    }

    double step;
    bool listed;
    double origin = 0;  // on the file's clock
    std::vector<double> starts;
    int fewest = 0, most = 0;  // positions the frames fill
};

// One file's readings against its reference.
class Comparison {
public:
    Comparison(const FileKind& kind, const std::string& path, ReferenceDecode& reference, const Timeline& timeline)
        : kind_(kind), path_(path), reference_(reference), timeline_(timeline) {}

    // A reader of the file with its video selected.
    static bool open(MediaSourceReader& reader, const std::string& path) {
        return reader.open(System::utf8ToWide(path)) && reader.selectVideoStream();
    }

    // Reads `positions` in their order through a fresh reader.
    void read(const char* how, const std::vector<int>& positions) {
        MediaSourceReader reader;
        ASSERT_TRUE(open(reader, path_)) << how;
        read(reader, how, positions);
    }
    // The same through a reader opened and not read yet.
    void read(MediaSourceReader& reader, const char* how, const std::vector<int>& positions) {
        int failures = 0;
        for (const int position : positions)
            if (!show(reader, how, position, failures)) ++failures;
        EXPECT_EQ(failures, 0) << how << ": positions wrong of " << positions.size();
    }

    std::vector<bool> shown;  // frames shown at some position
    int compared = 0;
    int worst = 0;

private:
    bool show(MediaSourceReader& reader, const char* how, int position, int failures) {
        const int due = timeline_.due(position);
        const auto report = [&](const std::string& what) {
            if (failures < kReportedFailures)
                ADD_FAILURE() << how << ", position " << position << " (" << position * timeline_.step
                              << " s, frame " << due << " of " << reference_.frameCount() << "): " << what;
            return false;
        };
        const auto image = reader.readVideo(position);
        if (!image) return report("no picture");
        if (image->width != reference_.width || image->height != reference_.height)
            return report("a picture of " + std::to_string(image->width) + "x" + std::to_string(image->height));
        const uint8_t* want = reference_.frame(static_cast<size_t>(due));
        if (want == nullptr) return report("the reference frame is unreadable");
        const Difference d = compare(*image, want, reference_.width, reference_.height);
        ++compared;
        worst = std::max(worst, d.worst);
        if (d.worst > kind_.tolerance.colour) {
            // Which frame it is instead, if any near.
            std::string instead;
            for (int f = std::max(due - 3, 0); f <= due + 3 && f < static_cast<int>(reference_.frameCount()); ++f)
                if (f != due && compare(*image, reference_.frame(static_cast<size_t>(f)), reference_.width,
                                        reference_.height)
                                        .worst <= kind_.tolerance.colour)
                    instead = "; it is frame " + std::to_string(f);
            return report(std::to_string(d.pixels) + " pixels differ, by up to " + std::to_string(d.worst) +
                          " (" + std::to_string(kind_.tolerance.colour) + " allowed: " + kind_.tolerance.why +
                          "), the first at x " + std::to_string(d.x) + " y " + std::to_string(d.y) + instead);
        }
        const double time = static_cast<double>(reader.sampleTime - reader.videoLag) / 1e7;
        if (std::abs(time - timeline_.starts[static_cast<size_t>(due)]) > kTimeRounding)
            return report("its time is " + std::to_string(time) + " s, ffprobe's " +
                          std::to_string(timeline_.starts[static_cast<size_t>(due)]) + " s");
        shown[static_cast<size_t>(due)] = true;
        return true;
    }

    const FileKind& kind_;
    const std::string& path_;
    ReferenceDecode& reference_;
    const Timeline& timeline_;
};

}  // namespace

std::string pattern(const std::string& size, const std::string& rate, double seconds, const char* source) {
    char length[32];
    std::snprintf(length, sizeof length, "%g", seconds);
    return std::string("-f lavfi -i ") + source + "=s=" + size + ":r=" + rate + ":d=" + length;
}

std::string tone(double seconds, int rate) {
    char length[32];
    std::snprintf(length, sizeof length, "%g", seconds - 0.1);
    return " -f lavfi -i sine=f=440:r=" + std::to_string(rate) + ":d=" + length;
}

FileKind turned(const char* name, const char* source, const std::string& args, int degrees) {
    return FileKind{name, "-i {source} -c copy -metadata:s:v:0 rotate=" + std::to_string(degrees), source, args};
}

void FileConformance::check(const FileKind& kind) {
    if (kind.knownFault != nullptr) GTEST_SKIP() << "a fault of the reader not mended yet: " << kind.knownFault;
    FfmpegFiles& files = FfmpegFiles::instance();
    std::string args = kind.args;
    if (kind.sourceName != nullptr) {
        const std::string source = files.make(kind.sourceName, kind.sourceArgs);
        ASSERT_FALSE(source.empty()) << "ffmpeg could not make " << kind.sourceName;
        const size_t at = args.find("{source}");
        ASSERT_NE(at, std::string::npos);
        args.replace(at, 8, FfmpegFiles::quote(source));
    }
    const std::string path = kind.piped ? files.makePiped(kind.name, args) : files.make(kind.name, args);
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make " << kind.name;
    ReferenceDecode reference(path);
    ASSERT_EQ(reference.error, "");
    ASSERT_GE(reference.frameCount(), 2u);

    MediaSourceReader reader;
    ASSERT_TRUE(Comparison::open(reader, path)) << "the reader does not open it";
    const auto& info = reader.videoInfo;
    EXPECT_EQ(info.pixelFormat, Media::PixelFormat::kB8G8R8X8Unorm);
    ASSERT_EQ(info.width, reference.width);
    ASSERT_EQ(info.height, reference.height);
    ASSERT_GT(info.frameRateNumerator, 0u);
    ASSERT_GT(info.frameRateDenominator, 0u);
    const Timeline timeline(reference, static_cast<double>(info.frameRateNumerator) / info.frameRateDenominator,
                            reader.frameTimes != nullptr);
    EXPECT_GE(info.frameCount, timeline.fewest) << "positions too few for the last frame at "
                                                << timeline.starts.back() << " s; a position is " << timeline.step
                                                << " s";
    EXPECT_LE(info.frameCount, timeline.most) << "positions past the end of the last frame at "
                                              << timeline.starts.back() << " s; a position is " << timeline.step
                                              << " s";
    // Read no further than the frames go, whatever the count says.
    const int positions = std::min(info.frameCount, timeline.most);
    ASSERT_GT(positions, 0);

    Comparison comparison(kind, path, reference, timeline);
    comparison.shown.assign(reference.frameCount(), false);
    std::vector<int> inOrder(static_cast<size_t>(positions));
    for (int p = 0; p < positions; ++p) inOrder[static_cast<size_t>(p)] = p;
    comparison.read(reader, "in order", inOrder);
    const auto lost = std::count(comparison.shown.begin(), comparison.shown.end(), false);
    EXPECT_EQ(lost, 0) << "frames never shown as decoded of " << reference.frameCount() << ", the first "
                       << std::find(comparison.shown.begin(), comparison.shown.end(), false) - comparison.shown.begin();

    // A player that shows every third frame, to the last.
    std::vector<int> steps;
    for (int p = 0; p < positions; p += 3) steps.push_back(p);
    if (steps.back() != positions - 1) steps.push_back(positions - 1);
    comparison.read("in steps of 3", steps);

    // The last frames (after the last key frame, as a rule), the middle, then anywhere.
    std::vector<int> jumps = {positions - 1, std::max(positions - 2, 0), positions / 2};
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> anywhere(0, positions - 1);
    for (int i = 0; i < 4; ++i) jumps.push_back(anywhere(random));
    jumps.push_back(0);
    comparison.read("by jumps", jumps);

    std::printf("[ conformance ] %s: %zu frames, %d positions, %d pictures compared, worst colour difference %d\n",
                kind.name, reference.frameCount(), info.frameCount, comparison.compared, comparison.worst);
}

void PrintTo(const FileKind& kind, std::ostream* out) { *out << kind.name; }

std::string kindName(const testing::TestParamInfo<FileKind>& info) {
    std::string name = info.param.name;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}
