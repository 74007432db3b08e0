#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/ServiceHolder.h"
#include "core/TextConvert.h"
#include "edit/EffectCatalog.h"
#include "edit/Object.h"
#include "edit/ReadSection.h"
#include "edit/Scene.h"
#include "effect/AudioRenderContext.h"
#include "effects/MovieLoad.h"
#include "effects/SceneLoad.h"
#include "effects/OutputAudioEffect.h"
#include "effects/VideoOutput.h"
#include "effect/OutputView.h"
#include "media/audio/AudioBuffer.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/image/ImageService.h"
#include "plugin/GeneratedMedia.h"
#include "plugin/InputCacheSource.h"
#include "plugin/InputPlugin.h"
#include "plugin/InputService.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderSceneSource.h"
#include "render/RenderFixture.h"
#include "render/cache/CacheService.h"
#include "media/gpu/ResourceService.h"

namespace {

using Effect::EffectBase;

constexpr const wchar_t* kPlay = L"再生テスト";

// Output of both media: copies the picture to the frame's corner and adds
// the sound into the mix as it is.
class PlayTestOutput : public EffectBase {
public:
    PlayTestOutput() {
        name = kPlay;
        role = kOutput;
        media = kVideoAudio;
        placement = kVideoAudio;
    }
    std::shared_ptr<EffectBase> createInstance() const override { return std::make_shared<PlayTestOutput>(); }
    void outputVideo(Render::RenderContext&, Media::RenderBuffer& target,
                     std::shared_ptr<Media::ResourceBuffer> image) override {
        target.Direct3D->context->copySubresourceRegion(*target.texture, 0, 0, *image->texture, nullptr);
    }
    void outputAudio(Render::AudioRenderContext&, Media::AudioBuffer& target,
                     std::shared_ptr<Media::AudioBuffer> audio) override {
        Effect::OutputAudioEffect::mixAudio(target, *audio, 1, 1);
    }
};

// A video filter that hands on a copy of the image it is given: it reads the
// image's texels as every filter does.
constexpr const wchar_t* kCopyFilter = L"複製テスト";
class CopyFilter : public EffectBase {
public:
    CopyFilter() {
        name = kCopyFilter;
        role = kFilter;
        media = kVideo;
        placement = kVideo;
    }
    std::shared_ptr<EffectBase> createInstance() const override { return std::make_shared<CopyFilter>(); }
    std::shared_ptr<Media::ResourceBuffer> filterVideo(Render::RenderContext&,
                                                       std::shared_ptr<Media::ResourceBuffer> image) override {
        return image->clone();
    }
};

class MovieCatalog : public Edit::EffectCatalog {
public:
    MovieCatalog() : previous_(current()) { setCurrent(this); }
    ~MovieCatalog() override { setCurrent(previous_); }
    const EffectBase& findEffect(const std::wstring& name) const override {
        if (name == Effect::MovieLoad::kName) return movie_;
        if (name == kPlay) return play_;
        if (name == Effect::SceneLoad::kName) return scene_;
        if (name == Effect::VideoOutput::kName) return standard_;
        if (name == kCopyFilter) return copy_;
        throw System::messageException("MovieCatalog::findEffect", "not found effect.");
    }
    const EffectBase& getOutputEffect(const EffectBase&) const override { return play_; }
    const EffectBase* getPairedInputEffect(const EffectBase&) const override { return nullptr; }

private:
    Effect::MovieLoad movie_;
    Effect::SceneLoad scene_;
    PlayTestOutput play_;
    Effect::VideoOutput standard_;
    CopyFilter copy_;
    EffectCatalog* previous_;
};

std::vector<uint8_t> readAll(const std::string& command) {
    std::vector<uint8_t> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.insert(out.end(), chunk, chunk + n);
    pclose(pipe);
    return out;
}

// A project with a movie object on a file made here: its frames and sound
// are the file's, decoded by the tool for reference.
class MovieRenderTest : public RenderTest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        caches->setMediaInput(&cacheInput);
        scene->videoWidth = 64;
        scene->videoHeight = 48;
        path = GeneratedMedia::instance().make(
            "movie.mp4",
            "-f lavfi -i testsrc2=s=64x48:r=30:d=3 -f lavfi -i sine=sample_rate=48000:duration=3 "
            "-c:v libx264 -pix_fmt yuv420p -c:a aac -ac 2 -shortest");
        ASSERT_FALSE(path.empty()) << "ffmpeg could not make the file";
        movie = scene->createObject(Effect::MovieLoad::kName, 0, 0, 89);
        scene->update();
        static_cast<Effect::MovieLoad&>(*movie->effects.front()).file.path = System::utf8ToWide(path);
    }
    void TearDown() override { caches->setMediaInput(nullptr); }

    // The conversion shaders the upload draws with.
    static void SetUpTestSuite() {
        RenderFixture::SetUpTestSuite();
        resources_ = new System::ServiceHolder<Resource::ResourceService>();
    }
    static void TearDownTestSuite() {
        delete resources_;
        resources_ = nullptr;
        RenderFixture::TearDownTestSuite();
    }
    static inline System::ServiceHolder<Resource::ResourceService>* resources_ = nullptr;

    // How far each listed frame of the file, rendered at its own size, is from the
    // tool's decode of it past the tolerance of two decodes (0 when within; empty
    // when a frame is missing).
    std::vector<double> worstDifferences(const std::string& file, uint32_t width, uint32_t height,
                                         const std::vector<int32_t>& frames) {
        scene->videoWidth = static_cast<int32_t>(width);
        scene->videoHeight = static_cast<int32_t>(height);
        static_cast<Effect::MovieLoad&>(*movie->effects.front()).file.path = System::utf8ToWide(file);
        const std::vector<uint8_t> reference =
            readAll("ffmpeg -nostdin -v error -i '" + file + "' -f rawvideo -pix_fmt rgb24 -");
        const size_t frameBytes = static_cast<size_t>(width) * height * 3;
        std::vector<double> result;
        for (const int32_t frame : frames) {
            if (reference.size() < frameBytes * (frame + 1)) return {};
            const RenderTest::Frame out = render(frame);
            if (out.width != width || out.height != height) return {};
            double worst = 0;
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const double want = reference[frameBytes * frame + (y * width + x) * 3 + c] / 255.0;
                        worst = std::max(worst, std::fabs(out.at(x, y)[c] - want));
                    }
            result.push_back(worst < 12 / 255.0 ? 0 : worst);
        }
        return result;
    }

    MovieCatalog catalog;
    System::ServiceHolder<Media::ImageService> images;
    System::ServiceHolder<Plugin::InputService> input;
    Plugin::InputCacheSource cacheInput{*input.get()};
    System::ServiceHolder<Cache::CacheService> cacheHolder;
    Cache::CacheService* caches = cacheHolder.get();
    std::string path;
    std::shared_ptr<Edit::Object> movie;
};

TEST_F(MovieRenderTest, FramesAreTheDecodedFramesOfTheFile) {
    EXPECT_EQ(worstDifferences(path, 64, 48, {0, 1, 29, 45, 89}), std::vector<double>(5, 0.0));
}

TEST_F(MovieRenderTest, FramesInEveryColourFormAreTheDecodedFrames) {
    // Each with the matrix and levels it names, or the one its height implies.
    struct Case {
        const char* name;
        uint32_t width, height;
        const char* codec;
    };
    const Case cases[] = {
        {"bt601.mp4", 64, 48, "-c:v libx264 -pix_fmt yuv420p -colorspace bt470bg"},
        {"bt709-1080.mp4", 1920, 1080, "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -colorspace bt709"},
        {"bt709-small.mp4", 64, 48, "-c:v libx264 -pix_fmt yuv420p -colorspace bt709"},
        {"full-range.mp4", 64, 48, "-c:v libx264 -pix_fmt yuvj420p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file =
            GeneratedMedia::instance().make(c.name, "-f lavfi -i testsrc2=s=" + std::to_string(c.width) + "x" +
                                                        std::to_string(c.height) + ":r=30:d=0.1 " + c.codec);
        ASSERT_FALSE(file.empty()) << "ffmpeg could not make the file";
        EXPECT_EQ(worstDifferences(file, c.width, c.height, {0, 2}), std::vector<double>(2, 0.0));
    }
}

// The standard draw converts a decoded frame that only it reads as it draws
// it; drawn so or through a filter that reads the image, every frame is the
// one the conversion makes, texel for texel.
TEST_F(MovieRenderTest, TheStandardDrawShowsTheConvertedFrameTexelForTexel) {
    // A lossless codec's file decodes to YUY2, the H.264 file to 32-bit colour.
    const std::string yuy2 =
        GeneratedMedia::instance().make("yuy2.avi", "-f lavfi -i testsrc2=s=64x48:r=30:d=2 -c:v utvideo -pix_fmt yuv422p");
    ASSERT_FALSE(yuy2.empty()) << "ffmpeg could not make the file";
    const std::vector<int32_t> frames = {0, 45, 20};
    const Effect::FrameSizeReader previous = Effect::setFrameSizeReader(Media::renderBufferSize);
    const std::shared_ptr<EffectBase> copyOut = movie->effects[1];
    for (const std::string& file : {yuy2, path}) {
        SCOPED_TRACE(file);
        static_cast<Effect::MovieLoad&>(*movie->effects.front()).file.path = System::utf8ToWide(file);
        movie->effects.resize(1);
        movie->effects.push_back(copyOut);
        std::vector<RenderTest::Frame> converted;
        for (const int32_t frame : frames) converted.push_back(render(frame));  // the converted frame copied
        movie->effects[1] = catalog.findEffect(Effect::VideoOutput::kName).instantiate();
        for (const bool filtered : {false, true}) {
            SCOPED_TRACE(filtered ? "through a filter" : "drawn alone");
            if (filtered) movie->effects.push_back(catalog.findEffect(kCopyFilter).instantiate());
            for (size_t i = 0; i < frames.size(); ++i) {
                SCOPED_TRACE(frames[i]);
                const RenderTest::Frame drawn = render(frames[i]);
                ASSERT_EQ(drawn.rgba.size(), converted[i].rgba.size());
                EXPECT_TRUE(drawn.rgba == converted[i].rgba);
            }
        }
    }
    Effect::setFrameSizeReader(previous);
}

TEST_F(MovieRenderTest, SoundIsTheDecodedSoundOfTheFile) {
    const std::vector<uint8_t> bytes = readAll("ffmpeg -nostdin -v error -i '" + path + "' -f f32le -ac 2 -ar 48000 -");
    std::vector<float> reference(bytes.size() / 4);
    std::memcpy(reference.data(), bytes.data(), reference.size() * 4);
    Render::RenderAudioWorker audio{[this] { return std::make_unique<Edit::ReadSection>(lock, scene, nullptr); }};
    for (const int32_t frame : {0, 1, 30, 60}) {
        SCOPED_TRACE(frame);
        std::vector<float> left, right;
        // The cache loads blocks ahead; the second request finds them.
        for (int pass = 0; pass < 2; ++pass) {
            audio.requestRenderingAudio(Render::kRenderExport, frame, [&](int32_t, Media::AudioBuffer& mix) {
                left.assign(mix.getChannel(0), mix.getChannel(0) + mix.samples);
                right.assign(mix.getChannel(1), mix.getChannel(1) + mix.samples);
            });
            audio.waitAll();
        }
        ASSERT_EQ(left.size(), 1600u);
        double worst = 0;
        for (size_t i = 0; i < 1600; ++i) {
            const size_t at = (static_cast<size_t>(frame) * 1600 + i) * 2;
            ASSERT_LT(at + 1, reference.size());
            worst = std::max(
                {worst, std::fabs(double{left[i]} - reference[at]), std::fabs(double{right[i]} - reference[at + 1])});
        }
        EXPECT_LT(worst, 1e-3);
    }
}

}  // namespace

namespace {

// The movie's scene shown and played by a scene source in another scene.
TEST_F(MovieRenderTest, ASceneSourceShowsAndPlaysAnotherScene) {
    auto inner = scene;
    inner->id = 1;
    auto outer = std::make_shared<Edit::Scene>(0, 0);
    outer->videoWidth = 64;
    outer->videoHeight = 48;
    Render::RenderAudioWorker audio{
        [&outer, this] { return std::make_unique<Edit::ReadSection>(lock, outer, nullptr); }};
    Render::RenderSceneSource scenes([&](int32_t id) { return id == 1 ? inner : nullptr; }, worker, audio);
    caches->setSceneSource(&scenes);

    // What the movie's own scene shows and plays.
    const RenderTest::Frame direct = render(45);
    std::vector<float> directLeft;
    Render::RenderAudioWorker innerAudio{
        [&inner, this] { return std::make_unique<Edit::ReadSection>(lock, inner, nullptr); }};
    for (int pass = 0; pass < 2; ++pass) {
        innerAudio.requestRenderingAudio(Render::kRenderExport, 45, [&](int32_t, Media::AudioBuffer& mix) {
            directLeft.assign(mix.getChannel(0), mix.getChannel(0) + mix.samples);
        });
        innerAudio.waitAll();
    }

    auto object = outer->createObject(Effect::SceneLoad::kName, 0, 0, 89);
    outer->update();
    static_cast<Effect::SceneLoad&>(*object->effects.front()).scene.value = 1;
    scene = outer;
    const RenderTest::Frame shown = render(45);
    std::vector<float> played;
    // The caches render the scene's blocks on request; a later request finds them.
    for (int pass = 0; pass < 3; ++pass) {
        audio.requestRenderingAudio(Render::kRenderExport, 45, [&](int32_t, Media::AudioBuffer& mix) {
            played.assign(mix.getChannel(0), mix.getChannel(0) + mix.samples);
        });
        audio.waitAll();
    }
    caches->setSceneSource(nullptr);

    ASSERT_EQ(shown.width, 64u);
    ASSERT_EQ(direct.rgba.size(), shown.rgba.size());
    double worst = 0;
    for (size_t i = 0; i < shown.rgba.size(); ++i)
        worst = std::max(worst, static_cast<double>(std::fabs(shown.rgba[i] - direct.rgba[i])));
    EXPECT_LT(worst, 2 / 255.0);
    EXPECT_FALSE(shown.clear());
    ASSERT_EQ(played.size(), directLeft.size());
    double loudest = 0, apart = 0;
    for (size_t i = 0; i < played.size(); ++i) {
        loudest = std::max(loudest, static_cast<double>(std::fabs(directLeft[i])));
        apart = std::max(apart, static_cast<double>(std::fabs(played[i] - directLeft[i])));
    }
    EXPECT_GT(loudest, 0.05);  // the sound is there, not silence
    EXPECT_LT(apart, 1e-4);
}

}  // namespace

namespace {

// Files of every kind of timing shown by a movie object in scenes of the
// usual rates and of a thousand frames a second, as the preview and the
// export draw them: every scene frame shows the frame of the file that a
// conversion to the scene's rate puts there (ffmpeg's fps filter), each frame
// from the scene frame nearest its own time until the next one's.
class SceneRateTest : public MovieRenderTest {};

struct TimingKind {
    const char* name;
    std::string args;  // "{source}" the path of the file made first from sourceArgs
    const char* sourceName = nullptr;
    std::string sourceArgs = {};
    // How long the object lasts that the file makes, where its frames say it plainly; 0: not checked.
    double seconds = 0;
};

constexpr uint32_t kTimingWidth = 48, kTimingHeight = 32;
// Frames of one grey on the left, eight levels lighter each frame and
// around again after 25, and another on the right for each 25 frames: every
// frame tells which it is, whatever the codec.
std::string levels(int rate) {
    return "-f lavfi -i color=c=gray:s=48x32:r=" + std::to_string(rate) +
           " -vf \"format=yuv420p,geq=lum='if(lt(X\\,24)\\,20+mod(N*8\\,200)\\,20+mod(floor(N/25)*60\\,200))'"
           ":cb=128:cr=128";
}
// A camera's stamps, each 0 to 3 ms late, and a pause of half a second after frame 23.
const std::string kJitter =
    levels(30) + ",settb=1/1000,setpts='floor((N*1000/30+gte(N,24)*500+mod(N*7,4))+0.5)/1000/TB'\" -frames:v 48 "
                 "-enc_time_base 1:1000 -video_track_timescale 1000 -fps_mode passthrough -c:v libx264 -g 12 -bf 0 "
                 "-pix_fmt yuv420p";
// Steps of 44, 44 and 11 ms.
const std::string kOffGrid = levels(30) +
                             ",settb=1/90000,setpts='(N/30+0.011*mod(N,3))/TB'\" -frames:v 30 -fps_mode passthrough "
                             "-enc_time_base 1/90000 -video_track_timescale 90000 -c:v libx264 -pix_fmt yuv420p";
// A pause of 0.7 s after frame 19.
const std::string kPause = levels(30) +
                           ",settb=1/90000,setpts='(N/30+gte(N,20)*0.7)/TB'\" -frames:v 40 -fps_mode passthrough "
                           "-enc_time_base 1/90000 -c:v libx264 -pix_fmt yuv420p";
// Stamps that begin at 1.0 s, in a file of nothing else.
const std::string kLate = levels(30) + ",setpts=PTS+1/TB\" -frames:v 30 -c:v libx264 -pix_fmt yuv420p";
const std::string kBFrames = levels(25) + "\" -frames:v 30 -c:v libx264 -bf 3 -g 12 -pix_fmt yuv420p";
const std::string kXvid = levels(30) + "\" -frames:v 30 -c:v mpeg4 -vtag XVID -bf 2 -g 12 -q:v 3";

// Frames of `file` as ffmpeg decodes them through `filters`, rgb24 rows.
std::vector<std::vector<uint8_t>> decodedFrames(const std::string& file, const std::string& filters) {
    const std::vector<uint8_t> bytes = readAll("ffmpeg -nostdin -v error -i '" + file + "' " + filters +
                                               " -f rawvideo -pix_fmt rgb24 -");
    const size_t size = static_cast<size_t>(kTimingWidth) * kTimingHeight * 3;
    std::vector<std::vector<uint8_t>> frames;
    for (size_t at = 0; at + size <= bytes.size(); at += size) frames.emplace_back(bytes.begin() + at, bytes.begin() + at + size);
    return frames;
}

double worstApart(const RenderTest::Frame& shown, const std::vector<uint8_t>& want) {
    double worst = 0;
    for (uint32_t y = 0; y < kTimingHeight; ++y)
        for (uint32_t x = 0; x < kTimingWidth; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(shown.at(x, y)[c] - want[(y * kTimingWidth + x) * 3 + c] / 255.0));
    return worst;
}

TEST_F(SceneRateTest, EverySceneFrameShowsTheFrameDueAtItsTime) {
    const TimingKind kinds[] = {
        {"jitter.mp4", kJitter},
        {"jitter.mkv", "-i {source} -c copy", "jitter.mp4", kJitter},
        {"off-grid.mp4", kOffGrid},
        {"pause.mkv", kPause},
        {"late.mkv", kLate, nullptr, {}, 1.0},
        {"b-frames.mp4", kBFrames, nullptr, {}, 1.2},
        {"b-frames.avi", kBFrames},
        {"xvid-b-frames.avi", kXvid},
    };
    // Matroska read by the media reader, as a user sets it in the reader's extensions.
    for (const auto& plugin : input.get()->plugins())
        if (plugin->name == L"Media Foundation file reader") {
            std::wstring extensions;
            for (const std::wstring& ext : plugin->getExtList()) extensions += ext + L",";
            plugin->setExtList(extensions + L"mkv");
        }
    input.get()->updateExtTypeList();
    scene->videoWidth = static_cast<int32_t>(kTimingWidth);
    scene->videoHeight = static_cast<int32_t>(kTimingHeight);
    auto& source = static_cast<Effect::MovieLoad&>(*movie->effects.front());
    for (const TimingKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::string args = kind.args;
        if (kind.sourceName != nullptr) {
            const std::string made = GeneratedMedia::instance().make(kind.sourceName, kind.sourceArgs);
            ASSERT_FALSE(made.empty()) << "ffmpeg could not make " << kind.sourceName;
            args.replace(args.find("{source}"), 8, "'" + made + "'");
        }
        const std::string file = GeneratedMedia::instance().make(kind.name, args);
        ASSERT_FALSE(file.empty()) << "ffmpeg could not make " << kind.name;
        const auto frames = decodedFrames(file, "-fps_mode passthrough");
        ASSERT_GE(frames.size(), 20u);
        // The file's frame with the pixels of an output frame of the filter.
        const auto indexOf = [&](const std::vector<uint8_t>& picture) {
            for (size_t i = 0; i < frames.size(); ++i)
                if (frames[i] == picture) return static_cast<int>(i);
            return -1;
        };
        source.file.path = System::utf8ToWide(file);
        source.movie.probed = 0;  // as an edit of the file item clears it
        for (const int32_t rate : {24, 25, 30, 60, 1000}) {
            SCOPED_TRACE(std::to_string(rate) + "/s");
            // Counted from the video's first frame, as the movie object counts.
            const auto due = decodedFrames(file, "-vf setpts=PTS-STARTPTS,fps=" + std::to_string(rate));
            ASSERT_FALSE(due.empty());
            scene->videoRate = rate;
            scene->videoScale = 1;
            movie->end = static_cast<int32_t>(due.size()) - 1;
            scene->update();
            int wrong = 0;
            for (size_t j = 0; j < due.size(); ++j) {
                const int want = indexOf(due[j]);
                ASSERT_GE(want, 0) << "scene frame " << j << " of the filter is no frame of the file";
                const RenderTest::Frame shown = render(static_cast<int32_t>(j));
                ASSERT_EQ(shown.width, kTimingWidth) << "scene frame " << j;
                // Which frame it is, looked for near the one due.
                int found = -1;
                double best = 1;
                for (int f = std::max(want - 3, 0); f <= want + 3 && f < static_cast<int>(frames.size()); ++f)
                    if (const double apart = worstApart(shown, frames[static_cast<size_t>(f)]); apart < best) {
                        best = apart;
                        found = f;
                    }
                if (best >= 12 / 255.0) found = -1;
                if (found != want && wrong++ < 4)
                    ADD_FAILURE() << "scene frame " << j << " shows frame " << found << ", due " << want;
            }
            EXPECT_EQ(wrong, 0) << "scene frames wrong of " << due.size();
        }
        // The object the file makes lasts as long as its frames.
        if (kind.seconds > 0) EXPECT_NEAR(source.movie.length, kind.seconds, 1e-3);
    }
}

}  // namespace
