#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/EventService.h"
#include "core/ServiceHolder.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/audio/RawAudioBuffer.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"
#include "render/cache/CacheService.h"
#include "render/cache/MediaInput.h"
#include "render/cache/ScenePath.h"
#include "render/cache/SceneSource.h"

namespace {

// A scene change as the edit listeners hear it from a closing scope.
void sceneChanged(Event::EventService& events, int32_t sceneId) {
    Edit::UpdateSection notice(nullptr, &events);
    notice.sceneChanged = true;
    notice.sceneId = sceneId;
}

// Media made up by the test: a movie of frameCount frames at rate/scale whose
// frame images are 1 × 1 and remember their number in the pixel, and sound
// whose media sample n has the value n (right channel: −n).
struct ScriptedMediaInput : Cache::MediaInput {
    VideoTiming timing{10, 30, 1, nullptr};
    int32_t sampleRate = 8;
    int32_t channels = 2;
    int32_t blocks = 100;      // blocks past this one are missing
    int32_t blockSamples = 0;  // samples a block holds; 0: the sample rate
    std::mutex mutex;
    std::vector<int32_t> framesRead;
    std::vector<int32_t> blocksRead;
    std::vector<std::pair<int32_t, int32_t>> runsTold;  // the frame read with the run's last frame told before it
    int32_t runTold = -1;
    std::function<void(int32_t)> onRead;  // on the cache's worker, before the frame is read

    bool getVideoTiming(const std::wstring& path, VideoTiming& out) override {
        if (path == L"missing.mp4") return false;
        out = timing;
        return true;
    }
    void setReadEnd(const std::wstring&, int32_t last) override {
        std::lock_guard lock(mutex);
        runTold = last;
    }
    std::shared_ptr<Media::ImageBuffer> readVideo(const std::wstring&, int32_t frame) override {
        if (onRead) onRead(frame);
        std::lock_guard lock(mutex);
        framesRead.push_back(frame);
        if (runTold >= 0) runsTold.emplace_back(frame, std::exchange(runTold, -1));
        auto image = Media::ImageBuffer::make(Media::PixelFormat::kR8G8B8A8Unorm, 1, 1);
        image->create(1, 1, 0);
        return image;
    }
    int32_t getAudioSampleRate(const std::wstring& path) override { return path == L"silent.mp4" ? 0 : sampleRate; }
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(const std::wstring&, int32_t block) override {
        {
            std::lock_guard lock(mutex);
            blocksRead.push_back(block);
        }
        if (block < 0 || block >= blocks) return nullptr;
        Media::RawAudioBuffer raw;
        raw.formatTag = Media::RawAudioBuffer::kFormatIeeeFloat;
        raw.bitsPerSample = 32;
        raw.channels = channels;
        raw.blockAlign = 4 * channels;
        const int32_t count = blockSamples > 0 ? blockSamples : sampleRate;
        raw.sampleCount = count;
        raw.data.allocMemory(static_cast<uint32_t>(raw.blockAlign * count));
        auto* samples = reinterpret_cast<float*>(raw.data.data());
        for (int32_t i = 0; i < count; ++i) {
            const auto n = static_cast<float>(block * sampleRate + i);
            samples[i * channels] = n;
            if (channels == 2) samples[i * channels + 1] = -n;
        }
        return std::make_shared<Media::AudioBlockBuffer>(raw);
    }
};

// Scenes drawn at once on the calling thread, each request counted.
struct ScriptedScenes : Cache::SceneSource {
    std::shared_ptr<Edit::Scene> scene = std::make_shared<Edit::Scene>(1, 0);
    int frameRequests = 0;
    std::vector<int32_t> framesAsked;
    std::shared_ptr<Edit::Scene> findScene(int32_t id) override { return id == 1 ? scene : nullptr; }
    void renderSceneFrame(const std::shared_ptr<Edit::Scene>&, int32_t frame, FrameDone done) override {
        ++frameRequests;
        framesAsked.push_back(frame);
        auto image = Media::ImageBuffer::make(Media::PixelFormat::kR8G8B8A8Unorm, 4, 4);
        image->create(4, 4, 0);
        done(image);
    }
    void createSceneAudioBlock(const std::shared_ptr<Edit::Scene>&, int32_t, BlockDone done) override { done(nullptr); }
};

class MediaCacheTest : public testing::Test {
protected:
    MediaCacheTest() {
        service.get()->setMediaInput(&media);
        service.get()->setSceneSource(&scenes);
    }
    Cache::ImageCache& images() { return service.get()->imageCache; }
    Cache::AudioCache& audio() { return service.get()->audioCache; }

    ScriptedMediaInput media;
    ScriptedScenes scenes;
    System::ServiceHolder<Event::EventService> events;
    System::ServiceHolder<Cache::CacheService> service;
};

TEST_F(MediaCacheTest, MovieTimesRoundToTheNearestFrameAndClampToTheFile) {
    struct Case {
        const char* name;
        int32_t frameCount;
        double seconds;
        int32_t frame;
    };
    const Case cases[] = {
        {"on a frame", 10, 3.0 / 30, 3},
        {"half a frame rounds up", 10, 2.5 / 30, 3},
        {"just below half rounds down", 10, 2.49 / 30, 2},
        {"past the end", 10, 100.0, 9},
        {"before the start", 10, -1.0, 0},
        {"no frames at all", 0, 0.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media.timing.frameCount = c.frameCount;
        media.framesRead.clear();
        images().store().clear();
        EXPECT_TRUE(images().getMovieFrame(L"clip.mp4", c.seconds));
        ASSERT_EQ(media.framesRead.size(), 1u);
        EXPECT_EQ(media.framesRead[0], c.frame);
    }
    EXPECT_FALSE(images().getMovieFrame(L"missing.mp4", 0.0));
}

TEST_F(MediaCacheTest, AFileAskedForFrameAfterFrameHasItsNextFrameReadAhead) {
    struct Case {
        const char* name;
        std::vector<int32_t> asked;  // file frames preloaded in this order
        std::vector<int32_t> read;   // every frame the file was read at, sorted
        // The player tells of a landing on a key frame while the last frame is read.
        bool landing = false;
        // The runs of the frames of the timeline a late player's landings
        // tell, one a frame asked for (none: -1), the timeline reading the
        // file a frame on each frame; and the frames read with the last frame
        // of their run told.
        std::vector<int32_t> runs = {};
        std::vector<std::pair<int32_t, int32_t>> told = {};
    };
    const Case cases[] = {
        {"the first frame alone", {0}, {0}},
        {"frame after frame", {0, 1, 2}, {0, 1, 2, 3}},
        {"a frame asked again", {3, 3, 4, 4}, {3, 4, 5}},
        {"a jump", {0, 5}, {0, 5}},
        {"backwards", {5, 4, 3}, {3, 4, 5}},
        {"nothing after the last frame", {98, 99}, {98, 99}},
        // A late player lands on each key frame and reads on to the next frame:
        // the frame after that one it never asks for.
        {"landings on key frames", {0, 1, 30, 31, 60, 61}, {0, 1, 2, 30, 31, 60, 61}},
        {"a landing read on further", {0, 1, 30, 31, 32}, {0, 1, 2, 30, 31, 32, 33}},
        {"a play after a scrub", {10, 20, 21, 22}, {10, 20, 21, 22, 23}},
        // The frame after the one read on to would never be shown, and reading
        // it would hold up the landing: whether to read it is decided when the
        // cache's worker gets to it.
        {"frame after frame, a landing asked for meanwhile", {0, 1}, {0, 1}, true},
        // A landing's run ends the reading ahead at its last frame, and the
        // file is told where it ends; frames read past it read ahead again.
        {"a landing's run told", {0, 1, 2, 30, 31}, {0, 1, 2, 3, 30, 31}, false, {-1, -1, -1, 1, -1}, {{30, 31}}},
        {"the key frame alone told", {30, 60}, {30, 60}, false, {0, 0}, {{30, 30}, {60, 60}}},
        {"read on past the run told", {30, 31, 32}, {30, 31, 32, 33}, false, {1, -1, -1}, {{30, 31}}},
    };
    media.timing.frameCount = 100;
    int clip = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = L"clip" + std::to_wstring(++clip) + L".mp4";
        media.framesRead.clear();
        media.onRead = [this, &c](int32_t frame) {
            if (c.landing && frame == c.asked.back()) images().setReadAhead(false);
        };
        media.runsTold.clear();
        for (size_t i = 0; i < c.asked.size(); ++i) {
            const Cache::ImageCache::LandingRun run(i < c.runs.size() ? c.runs[i] : -1);
            images().preloadMovieFrame(path, c.asked[i] / 30.0, c.runs.empty() ? 0.0 : 1 / 30.0);
        }
        images().store().clear();  // runs every queued load first
        media.onRead = nullptr;
        images().setReadAhead(true);
        std::vector<int32_t> read = media.framesRead;
        std::sort(read.begin(), read.end());
        EXPECT_EQ(c.read, read);
        EXPECT_EQ(c.told, media.runsTold);
        // A frame not read ahead is read when asked for.
        EXPECT_TRUE(images().getMovieFrame(path, (c.asked.back() + 1) / 30.0));
    }
}

TEST_F(MediaCacheTest, AFileReadFrameAfterFrameKeepsOnlyTheFramesJustBehind) {
    struct Case {
        const char* name;
        std::vector<int32_t> asked;   // file frames preloaded and then read, in this order
        std::vector<int32_t> cached;  // the frames left in the cache, sorted
    };
    constexpr int32_t kBehind = Cache::ImageCache::kFramesKeptBehind;
    std::vector<int32_t> all, lastFew;
    for (int32_t frame = 0; frame < 10; ++frame) all.push_back(frame);
    // and the frame read ahead of the last
    for (int32_t frame = 9 - kBehind; frame <= 10; ++frame) lastFew.push_back(frame);
    constexpr int32_t kStep = Cache::ImageCache::kForwardStepFrames;
    media.timing.frameCount = 4 * kStep;
    const Case cases[] = {
        {"frame after frame", all, lastFew},
        {"a jump keeps the frame it left", {0, 5}, {0, 5}},
        {"backwards keeps every frame", {5, 4, 3}, {3, 4, 5}},
        // A player that drops frames: what it passed goes as frame after frame.
        {"short steps forward", {0, 3, 6, 9}, {9}},
        {"steps of the longest short length", {0, kStep, 2 * kStep}, {2 * kStep}},
        // Two objects showing the file apart step back and forth: both keep theirs.
        {"two places in turn", {0, 5, 1, 6, 2, 7}, {0, 1, 2, 5, 6, 7}},
        {"long jumps forward keep every frame", {0, kStep + 1, 2 * kStep + 2}, {0, kStep + 1, 2 * kStep + 2}},
    };
    int clip = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = L"kept" + std::to_wstring(++clip) + L".mp4";
        for (const int32_t frame : c.asked) {
            images().preloadMovieFrame(path, frame / 30.0);
            EXPECT_TRUE(images().getMovieFrame(path, frame / 30.0));
        }
        images().store().waitAll();  // the frame read ahead of the last
        std::vector<int32_t> cached;
        for (int32_t frame = 0; frame < media.timing.frameCount; ++frame)
            if (images().store().isCached(Cache::ImageCacheKey{path, frame})) cached.push_back(frame);
        EXPECT_EQ(c.cached, cached);
    }
}

TEST_F(MediaCacheTest, SceneFrameEvictedBetweenPreloadAndReadIsAskedForAgain) {
    images().setByteLimit(0);  // every drawn frame is dropped at once
    const std::wstring path = Cache::makeScenePath(1);
    images().preloadMovieFrame(path, 0.0);
    EXPECT_EQ(scenes.frameRequests, 1);
    // Evicted before the object reads it: the read returns nothing instead of waiting.
    EXPECT_FALSE(images().getMovieFrame(path, 0.0));
    images().preloadMovieFrame(path, 0.0);
    EXPECT_EQ(scenes.frameRequests, 2);
    images().setByteLimit(1 << 20);
    images().preloadMovieFrame(path, 1.0);
    EXPECT_TRUE(images().getMovieFrame(path, 1.0));
}

// A scene shown by a timeline of another rate shows each of its frames from
// the timeline's frame nearest to the frame's own time until the next one
// shows, as a video's frames show: inside a faster scene none comes a frame early.
TEST_F(MediaCacheTest, ASceneInAnotherOfItsOwnRateOrAnotherShowsEachFrameFromItsOwnTime) {
    const struct Case {
        int32_t inner, outer;  // frames a second
        std::vector<int32_t> shown;  // the inner frame at each outer frame from 0 on
    } cases[] = {
        {30, 60, {0, 0, 1, 1, 2, 2, 3, 3}},
        {30, 30, {0, 1, 2, 3, 4, 5, 6, 7}},
        {60, 30, {0, 2, 4, 6, 8, 10, 12, 14}},
        {24, 60, {0, 0, 0, 1, 1, 2, 2, 2}},
    };
    images().setByteLimit(0);  // every drawn frame is dropped at once: each preload asks anew
    const std::wstring path = Cache::makeScenePath(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inner) + "/s in " + std::to_string(c.outer) + "/s");
        scenes.scene->videoRate = c.inner;
        scenes.scene->videoScale = 1;
        scenes.framesAsked.clear();
        for (size_t j = 0; j < c.shown.size(); ++j)
            images().preloadMovieFrame(path, static_cast<double>(j) / c.outer, 1.0 / c.outer);
        EXPECT_EQ(c.shown, scenes.framesAsked);
    }
}

TEST_F(MediaCacheTest, ScenePathsWithoutASceneGiveNothing) {
    for (const wchar_t* path : {L"*", L"*0", L"*x", L"*7"}) {
        images().preloadMovieFrame(path, 0.0);
        EXPECT_FALSE(images().getMovieFrame(path, 0.0));
        EXPECT_FALSE(audio().getAudio(path, {0, 8}, 4, 0.0, 1.0));
    }
    EXPECT_EQ(scenes.frameRequests, 0);
}

TEST_F(MediaCacheTest, ASceneChangeDropsExactlyThatScenesEntries) {
    auto image = Media::ImageBuffer::make(Media::PixelFormat::kR8G8B8A8Unorm, 1, 1);
    image->create(1, 1, 0);
    const Cache::ImageCacheKey keys[] = {{L"*1", 0}, {L"*1", 9}, {L"*11", 0}, {L"clip.mp4", 0}};
    for (const auto& key : keys) images().store().complete(key, image, 32);
    sceneChanged(*events.get(), 1);
    EXPECT_FALSE(images().store().isCached(keys[0]));
    EXPECT_FALSE(images().store().isCached(keys[1]));
    EXPECT_TRUE(images().store().isCached(keys[2]));
    EXPECT_TRUE(images().store().isCached(keys[3]));
}

// Values of the left channel of getAudio for sample position 5 onward.
struct AudioCase {
    const char* name;
    int64_t sample;
    double offset, speed;
    int32_t channels;
    std::vector<float> left;
};

TEST_F(MediaCacheTest, GetAudioAveragesTheMediaSamplesEachOutputSampleCovers) {
    const AudioCase cases[] = {
        {"speed 1 crosses blocks seamlessly", 5, 0.0, 1.0, 2, {5, 6, 7, 8, 9, 10}},
        {"speed 2 means two samples", 2, 0.0, 2.0, 2, {4.5f, 6.5f, 8.5f, 10.5f}},
        {"speed -1 reverses speed 1", 5, 0.0, -1.0, 2, {10, 9, 8, 7, 6, 5}},
        {"an offset before the start starts at 0", 2, -1.0, 1.0, 2, {0, 1, 2}},
        {"an offset of half a second", 0, 0.5, 1.0, 2, {4, 5, 6}},
        {"mono fills both channels", 6, 0.0, 1.0, 1, {6, 7, 8}},
    };
    for (const AudioCase& c : cases) {
        SCOPED_TRACE(c.name);
        media.channels = c.channels;
        audio().store().clear();
        const auto count = static_cast<int32_t>(c.left.size());
        const auto out = audio().getAudio(L"tone.wav", {c.sample, 8}, count, c.offset, c.speed);
        ASSERT_TRUE(out);
        for (int32_t j = 0; j < count; ++j) {
            EXPECT_FLOAT_EQ(out->getChannel(0)[j], c.left[j]) << j;
            EXPECT_FLOAT_EQ(out->getChannel(1)[j], c.channels == 1 ? c.left[j] : -c.left[j]) << j;
        }
    }
}

TEST_F(MediaCacheTest, GetAudioAtAnotherRateWeighsPartlyCoveredSamples) {
    // Output at 16 per second from media at 8: each output sample covers half a media sample.
    const auto out = audio().getAudio(L"tone.wav", {4, 16}, 4, 0.0, 1.0);
    ASSERT_TRUE(out);
    const float expected[] = {2, 2, 3, 3};
    for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(out->getChannel(0)[j], expected[j]) << j;
}

TEST_F(MediaCacheTest, GetAudioEndsWithSilenceWhereBlocksAreMissing) {
    media.blocks = 1;  // samples 0..7 only
    struct Case {
        const char* name;
        double speed;
        std::vector<float> left;
    };
    // The last sample of the only block is read in full and kept.
    const Case cases[] = {{"forward", 1.0, {6, 7, 0, 0}}, {"reversed", -1.0, {7, 6, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = audio().getAudio(L"tone.wav", {6, 8}, 4, 0.0, c.speed);
        ASSERT_TRUE(out);
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(out->getChannel(0)[j], c.left[j]) << j;
    }
    EXPECT_FALSE(audio().getAudio(L"silent.mp4", {0, 8}, 4, 0.0, 1.0));
}

TEST_F(MediaCacheTest, BlocksShorterThanASecondAreNeverReadPastTheirEnd) {
    media.blockSamples = 4;  // a reader breaking the one-second contract
    const auto out = audio().getAudio(L"tone.wav", {0, 8}, 8, 0.0, 1.0);
    ASSERT_TRUE(out);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(out->getChannel(0)[j], 0.0f) << j;
}

TEST(MediaCacheLifetimeTest, SceneChangesAfterTheCachesAreGoneReachNothing) {
    System::ServiceHolder<Event::EventService> events;
    {
        System::ServiceHolder<Cache::CacheService> caches;
        EXPECT_EQ(events.get()->editListeners.size(), 2u);
    }
    sceneChanged(*events.get(), 1);  // the listeners stay and must not touch the caches
}

TEST_F(MediaCacheTest, PreloadCoversEveryBlockGetAudioReads) {
    // Samples 4..15 end exactly on the boundary of block 1; block 2 is included as well.
    audio().preloadAudio(L"tone.wav", {4, 8}, 12, 0.0, 1.0);
    audio().store().clear();  // waits for the queued loads
    EXPECT_EQ(media.blocksRead, (std::vector<int32_t>{0, 1, 2}));
}

TEST(AudioLocateTest, SplitsThePositionIntoBlockSampleAndFraction) {
    struct Case {
        int64_t sample, positionRate, mediaRate;
        double offset, speed;
        Cache::AudioCache::AudioPosition expected;
    };
    const Case cases[] = {
        {48000, 48000, 48000, 0.0, 1.0, {1, 0, 0, 48000, 48000, 48000}},
        {1, 48000, 44100, 0.0, 1.0, {0, 0, 44100, 48000, 44100, 44100}},
        {100, 48000, 48000, 0.0, -0.5, {0, 50, 0, 48000, 48000, 24000}},
        {10, 48000, 48000, -1.0, 1.0, {0, 0, 0, 48000, 48000, 48000}},
    };
    for (const Case& c : cases) {
        const auto p = Cache::AudioCache::locate(c.sample, c.positionRate, c.mediaRate, c.offset, c.speed);
        EXPECT_EQ(p.block, c.expected.block);
        EXPECT_EQ(p.sampleInBlock, c.expected.sampleInBlock);
        EXPECT_EQ(p.fraction, c.expected.fraction);
        EXPECT_EQ(p.step, c.expected.step);
    }
}

}  // namespace
