#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>
#include <sys/timerfd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "core/EventService.h"
#include "core/Exception.h"
#include "core/ServiceHolder.h"
#include "core/SteppedRead.h"
#include "edit/EffectCatalog.h"
#include "edit/Object.h"
#include "edit/ReadSection.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/AudioRenderContext.h"
#include "effect/EffectBase.h"
#include "effects/AudioOutput.h"
#include "media/audio/AudioBuffer.h"
#include "media/audio/XAudio2Service.h"
#include "media/decode/FramePlacement.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/ResourceService.h"
#include "platform/audio/Audio.h"
#include "render/MoviePlayer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderTestEffects.h"
#include "render/RenderVideoWorker.h"
#include "render/cache/ImageCache.h"
#include "support/ClockedAudioDevice.h"
#include "support/LogCapture.h"
#include "support/SuiteGpu.h"
#include "support/TestEditHost.h"

namespace {

using Effect::EffectBase;
using Render::MoviePlayer;

constexpr const wchar_t* kSine = L"正弦波テスト";

// A 440 Hz tone on the left and a third of it on the right, by scene sample,
// never exactly zero. Notes every frame it was asked for.
class SineSource : public EffectBase {
public:
    SineSource() {
        name = kSine;
        role = kInput;
        media = kAudio;
        placement = kAudio;
    }
    std::shared_ptr<EffectBase> createInstance() const override { return std::make_shared<SineSource>(); }
    std::shared_ptr<Media::AudioBuffer> inputAudio(Render::AudioRenderContext& context) override {
        {
            const std::lock_guard guard(mutex_);
            frames_.push_back(context.frame);
        }
        if (onInput) onInput();
        auto out = std::make_shared<Media::AudioBuffer>();
        out->resize(context.range.count, 2);
        for (int32_t i = 0; i < out->samples; ++i) {
            const double n = static_cast<double>(context.range.offset + i) + 0.5;
            const float v = static_cast<float>(0.25 * std::sin(2 * M_PI * 440 * n / context.range.rate));
            out->getChannel(0)[i] = v;
            out->getChannel(1)[i] = v / 3;
        }
        return out;
    }
    // Runs on the per-object thread for every frame.
    std::function<void()> onInput;
    // The frames asked for since the last call.
    std::vector<int32_t> takeFrames() {
        const std::lock_guard guard(mutex_);
        return std::exchange(frames_, {});
    }

private:
    std::mutex mutex_;
    std::vector<int32_t> frames_;
};

class PlayerEffects : public Edit::EffectCatalog {
public:
    PlayerEffects() : previous_(current()) {
        effects_.emplace(kSine, std::make_unique<SineSource>());
        effects_.emplace(Effect::AudioOutput::kName, std::make_unique<Effect::AudioOutput>());
        effects_.emplace(RenderTest::kSolid, std::make_unique<RenderTest::SolidTestSource>());
        effects_.emplace(RenderTest::kCopy, std::make_unique<RenderTest::CopyTestOutput>());
        setCurrent(this);
    }
    ~PlayerEffects() override { setCurrent(previous_); }
    const EffectBase& findEffect(const std::wstring& name) const override {
        const auto found = effects_.find(name);
        if (found == effects_.end()) throw System::messageException("PlayerEffects::findEffect", "not found effect.");
        return *found->second;
    }
    const EffectBase& getOutputEffect(const EffectBase& input) const override {
        return findEffect(input.media == EffectBase::kAudio ? Effect::AudioOutput::kName : RenderTest::kCopy);
    }
    const EffectBase* getPairedInputEffect(const EffectBase&) const override { return nullptr; }

private:
    std::map<std::wstring, std::unique_ptr<EffectBase>> effects_;
    EffectCatalog* previous_;
};

// Holds the first call of a hook until opened.
class Gate {
public:
    void pass() {
        if (passed_.exchange(true)) return;
        entered_.set_value();
        open_.get_future().wait();
    }
    void waitEntered() { entered_.get_future().wait(); }
    void open() { open_.set_value(); }

private:
    std::atomic<bool> passed_{false};
    std::promise<void> entered_, open_;
};

// What the player sent out: presented frames with the size of their image,
// play states and cursors.
struct Watch {
    std::vector<int32_t> presented;
    std::vector<uint32_t> widths, heights;            // of the presented rows
    std::vector<uint32_t> frameWidths, frameHeights;  // of the frames they show
    std::vector<uint8_t> firstPixel;                  // BGRA of the first presented image's top-left pixel
    std::vector<bool> states;
    std::vector<int32_t> cursors;
};

class MoviePlayerTest : public testing::Test {
protected:
    static constexpr int64_t kFrequency = 3000000;  // a frame at 30/1 is 100000 ticks

    static void SetUpTestSuite() { SuiteGpu::start(SuiteGpu::kWithShaders); }
    static void TearDownTestSuite() { SuiteGpu::stop(); }

    void SetUp() override {
        scene->videoWidth = 8;
        scene->videoHeight = 6;
        events.renderResultListeners.add([this](int type, int frame) {
            ASSERT_EQ(Render::kRenderPlayback, type);
            watch.presented.push_back(frame);
            ASSERT_TRUE(player);
            const std::shared_ptr<const MoviePlayer::PlayedFrame> shown = player->presentedFrame();
            ASSERT_TRUE(shown);
            EXPECT_EQ(frame, shown->frame);
            const Media::FrameReadBack::Rows rows = shown->rows();
            ASSERT_NE(nullptr, rows.data);
            watch.widths.push_back(shown->width);
            watch.heights.push_back(rows.height);
            watch.frameWidths.push_back(shown->frameWidth);
            watch.frameHeights.push_back(shown->frameHeight);
            if (watch.firstPixel.empty()) watch.firstPixel.assign(rows.data, rows.data + 4);
        });
        events.playStateListeners.add([this](bool on) { watch.states.push_back(on); });
        events.cursorFrameListeners.add([this](int frame) { watch.cursors.push_back(frame); });
    }
    void TearDown() override { player.reset(); }

    // The audio output, on a device that plays as the test's clock passes.
    Media::XAudio2Service& makeOutput() {
        auto made = std::make_unique<ClockedAudioDevice>([this] { return counter.load(); }, kFrequency);
        device = made.get();
        outputHolder = std::make_unique<Media::XAudio2Service>(std::move(made));
        return *outputHolder;
    }
    // Lets time pass until the player's clock reads t; the sound device plays meanwhile.
    void passTo(double t) {
        ASSERT_TRUE(player);
        counter += std::llround((t - player->clock()) * kFrequency);
        if (device) device->catchUp();
    }

    // A tone over the frames, and a red picture on the layer above when asked.
    SineSource& tone(int32_t last) {
        auto object = scene->createObject(kSine, 0, 0, last);
        scene->update();
        return static_cast<SineSource&>(*object->effects.front());
    }
    RenderTest::SolidTestSource& picture(int32_t last) {
        auto object = scene->createObject(RenderTest::kSolid, 1, 0, last);
        scene->update();
        return static_cast<RenderTest::SolidTestSource&>(*object->effects.front());
    }

    MoviePlayer& makePlayer(int32_t bufferTime, Media::XAudio2Service* output = nullptr, int32_t returnCursor = 1) {
        MoviePlayer::Connections c;
        c.currentScene = [this] { return scene; };
        c.video = &video;
        c.audio = &audio;
        c.events = &events;
        c.output = output;
        c.loop.registerWaitHandle = [this](const Platform::os::WaitHandle& handle, std::function<void()> callback) {
            registered = handle;
            timerCallback = std::move(callback);
        };
        c.loop.unregisterWaitHandle = [this](const Platform::os::WaitHandle& handle) {
            EXPECT_EQ(registered, handle);
            timerCallback = nullptr;
        };
        c.clock.counter = [this] { return counter.load(); };
        c.clock.frequency = kFrequency;
        c.sourceRead = sourceRead;
        c.readAhead = readAhead;
        player = std::make_unique<MoviePlayer>(std::move(c));
        player->bufferTime = bufferTime;
        player->returnCursorPosition = returnCursor;
        return *player;
    }

    // One timer expiry, then the renders it asked for. The sound device first
    // plays what its time since the last look holds.
    void tick() {
        ASSERT_TRUE(timerCallback);
        if (device) device->catchUp();
        timerCallback();
        settle();
    }
    void settle() {
        video.waitAll();
        audio.waitAll();
    }
    static double frameTime(int32_t frame) { return frame / 30.0; }

    // Of the frames rendered, in order, with their arrival times: each one
    // from the index `first` on arrived by its time (or no more than `late`
    // seconds after it); returns the widest step between two of those that
    // lie in [begin, end).
    static int32_t widestStep(const std::vector<int32_t>& frames, const std::vector<double>& arrivals, size_t first,
                              int32_t begin, int32_t end, double late = 1e-3) {
        int32_t previous = -1, widest = 0;
        for (size_t i = first; i < frames.size(); ++i) {
            EXPECT_LE(arrivals[i], frameTime(frames[i]) + late) << "frame " << frames[i] << " arrived late";
            if (frames[i] < begin || frames[i] >= end) continue;
            if (previous >= 0) widest = std::max(widest, frames[i] - previous);
            previous = frames[i];
        }
        return widest;
    }
    static double shareIn(const std::vector<int32_t>& frames, int32_t begin, int32_t end) {
        return static_cast<double>(std::count_if(frames.begin(), frames.end(),
                                                 [&](int32_t f) { return f >= begin && f < end; })) /
               (end - begin);
    }

    // The worker's own mix of the frames, interleaved left, right.
    std::vector<float> rendered(int32_t first, int32_t last) {
        std::vector<float> out;
        for (int32_t f = first; f <= last; ++f) {
            audio.requestRenderingAudio(Render::kRenderExport, f, [&out](int32_t, Media::AudioBuffer& mix) {
                for (int32_t i = 0; i < mix.samples; ++i) {
                    out.push_back(mix.getChannel(0)[i]);
                    out.push_back(mix.getChannel(1)[i]);
                }
            });
            audio.waitAll();
        }
        return out;
    }

    static uint32_t voiceQueue(const Media::XAudio2Service& service) {
        Platform::audio::VoiceState state;
        service.sourceVoice->getState(state, Platform::audio::kVoiceNoSamplesPlayed);
        return state.buffersQueued;
    }

    PlayerEffects effects;
    std::shared_ptr<Edit::Scene> scene = std::make_shared<Edit::Scene>(0, 0);
    std::shared_mutex lock;
    Render::RenderVideoWorker video{[this] { return std::make_unique<Edit::ReadSection>(lock, scene, nullptr); },
                                    Render::RenderVideoWorker::Settings{1000, {}}};
    Render::RenderAudioWorker audio{[this] { return std::make_unique<Edit::ReadSection>(lock, scene, nullptr); }};
    Event::EventService events;
    std::atomic<int64_t> counter{1000000000};
    Platform::os::WaitHandle registered;
    std::function<void()> timerCallback;
    Watch watch;
    std::unique_ptr<Media::XAudio2Service> outputHolder;
    ClockedAudioDevice* device = nullptr;  // outputHolder's
    // What the frame drawn read of its source; none: no key frames known.
    std::function<MoviePlayer::SourceRead()> sourceRead;
    // Told what the sources read ahead of the requests.
    std::function<void(bool)> readAhead;
    std::unique_ptr<MoviePlayer> player;   // goes first
};

TEST_F(MoviePlayerTest, KeepsItsBufferTimeOfFramesAheadAndEndsThePreRollOnceTheyAreReady) {
    struct Case {
        int32_t bufferTime, rate, scale, ahead;
    };
    const Case cases[] = {
        {0, 30, 1, 2},  {500, 30, 1, 15},       {-100, 30, 1, 2}, {1000, 60, 1, 60},
        {50, 30, 1, 2}, {500, 30000, 1001, 15}, {100, 24, 1, 2},  {2000, 30, 1, 60},
    };
    tone(299);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bufferTime) + " ms at " + std::to_string(c.rate) + "/" + std::to_string(c.scale));
        scene->videoRate = c.rate;
        scene->videoScale = c.scale;
        scene->cursorFrame = 30;
        MoviePlayer& p = makePlayer(c.bufferTime);
        p.play();
        ASSERT_TRUE(p.isPlaying());
        const double start = 30.0 * c.scale / c.rate;
        EXPECT_EQ(c.ahead, p.framesAhead());
        EXPECT_DOUBLE_EQ(start, p.startTime());
        // The clock waits the buffer time before the first frame; none: it starts on it.
        EXPECT_NEAR(start - std::max(c.bufferTime, 0) / 1000.0, p.clock(), 1e-6);
        tick();
        // Without a buffer time the first frame may already be shown.
        EXPECT_EQ(static_cast<size_t>(c.ahead), p.queuedFrames() + watch.presented.size());
        EXPECT_EQ(30 + c.ahead, p.nextFrame());
        tick();  // everything is ready: the pre-roll is over
        EXPECT_NEAR(start, p.clock(), 1e-6);
        EXPECT_EQ(std::vector<int32_t>{30}, watch.presented);
        player.reset();
        watch = {};
    }
}

// A frame not yet due is left for a later tick; when it is due before the
// regular one, the timer is set to its time. The clock is never waited on.
TEST_F(MoviePlayerTest, AFrameNotYetDueIsShownByTheTimerAtItsTimeNotWaitedFor) {
    picture(99);
    MoviePlayer& p = makePlayer(0, nullptr, 0);
    p.play();
    tick();
    tick();
    ASSERT_EQ(std::vector<int32_t>{0}, watch.presented);
    const double earlies[] = {0.005, 0.0105, 0.001, 0.03};
    int32_t frame = 0;
    for (const double early : earlies) {
        SCOPED_TRACE(std::to_string(early));
        ++frame;
        p.setClock(frameTime(frame) - early);
        const int64_t before = counter.load();
        tick();
        EXPECT_EQ(before, counter.load()) << "the player waited on the clock";
        EXPECT_EQ(frame - 1, watch.presented.back());
        if (early * 1000 < MoviePlayer::kTickMs) {
            // Either the timer is due within the frame's wait, or it has fired meanwhile.
            itimerspec left{};
            ASSERT_EQ(0, timerfd_gettime(registered.fd, &left));
            pollfd fired{registered.fd, POLLIN, 0};
            const int64_t leftNs = left.it_value.tv_sec * 1000000000LL + left.it_value.tv_nsec;
            EXPECT_TRUE(poll(&fired, 1, 0) == 1 || leftNs <= std::llround(std::ceil(early * 1000)) * 1000000)
                << leftNs << " ns";
        }
        p.setClock(frameTime(frame));
        tick();
        EXPECT_EQ(frame, watch.presented.back());
    }
    EXPECT_EQ(frame + 1, static_cast<int32_t>(watch.presented.size()));
}

// Each stop tells how many of the frames whose time came were shown, and the
// longest time between two shown frames on the player's clock, from the first
// frame's time up to the stop.
TEST_F(MoviePlayerTest, EachStopLogsTheFramesShownOfThoseDueAndTheLongestGap) {
    struct Case {
        const char* name;
        int32_t bufferTime;
        std::vector<int32_t> steps;  // the clock goes to each frame's time in turn
        double stopAt;               // then to this time; past the end the playback ends by itself
        const char* line;
    };
    const Case cases[] = {
        {"every frame to the end",
         0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         9 / 30.0 + 0.06,
         "playback: shown 10 of 10 frames, longest gap 33 ms, after the first second 0 ms"},
        // Frames 4 and 5 were ready and come late at 7's time; 6 is skipped.
        {"a jump skips a frame",
         0,
         {0, 1, 2, 3, 7, 8, 9},
         9 / 30.0 + 0.06,
         "playback: shown 9 of 10 frames, longest gap 133 ms, after the first second 0 ms"},
        {"stopped halfway", 0, {0, 1, 2, 3, 4}, 4 / 30.0 + 0.01, "playback: shown 5 of 5 frames, longest gap 33 ms, after the first second 0 ms"},
        {"stopped in the pre-roll", 500, {}, -0.2, "playback: shown 0 of 0 frames, longest gap 0 ms, after the first second 0 ms"},
        // Frames that never come: the picture stands from the first frame's
        // time, or from the last one shown, up to the stop.
        {"nothing shown", 0, {}, 0.2, "playback: shown 0 of 7 frames, longest gap 200 ms, after the first second 0 ms"},
        {"nothing after the first", 0, {0}, 0.2, "playback: shown 1 of 7 frames, longest gap 200 ms, after the first second 0 ms"},
    };
    picture(9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoviePlayer& p = makePlayer(c.bufferTime);
        LogCapture log;
        p.play();
        for (const int32_t f : c.steps) {
            p.setClock(frameTime(f));
            for (int i = 0; i < 3; ++i) tick();
        }
        p.setClock(c.stopAt);
        if (c.stopAt > 9 / 30.0 + 0.05) {
            tick();
            EXPECT_FALSE(p.isPlaying());
        } else {
            p.stop();
        }
        std::vector<std::string> lines;
        for (const LogCapture::Line& line : log.snapshot())
            if (line.message.rfind("playback:", 0) == 0) lines.push_back(line.level + " " + line.message);
        EXPECT_EQ(std::vector<std::string>{std::string("INFO ") + c.line}, lines);
        player.reset();
        watch = {};
    }
}

// The longest stand once the play's first second (its start-up) has passed:
// one that began within it counts from the end of that second on.
TEST_F(MoviePlayerTest, AStopLogsTheLongestGapAfterThePlaysFirstSecond) {
    picture(59);
    MoviePlayer& p = makePlayer(0);
    LogCapture log;
    p.play();
    for (const int32_t f : {0, 1, 2, 3, 40, 41, 42}) {
        p.setClock(frameTime(f));
        for (int i = 0; i < 3; ++i) tick();
    }
    p.setClock(frameTime(42) + 0.01);
    p.stop();
    std::vector<std::string> lines;
    for (const LogCapture::Line& line : log.snapshot())
        if (line.message.rfind("playback:", 0) == 0) lines.push_back(line.message);
    EXPECT_EQ(std::vector<std::string>{"playback: shown 9 of 43 frames, longest gap 1233 ms, after the first second 333 ms"},
              lines);
}

// The copies of rendered frames are made for the first frames and then taken
// again from those shown.
TEST_F(MoviePlayerTest, FrameCopiesAreReusedOnceTheFirstFramesAreShown) {
    picture(89);
    MoviePlayer& p = makePlayer(500, nullptr, 0);
    p.play();
    tick();
    tick();
    int32_t madeEarly = 0;
    for (int32_t f = 0; f <= 89; ++f) {
        p.setClock(frameTime(f));
        tick();
        tick();
        if (f == 30) madeEarly = p.imagesMade();
    }
    EXPECT_EQ(90u, watch.presented.size());
    EXPECT_LE(madeEarly, p.framesAhead() + 1);
    EXPECT_EQ(madeEarly, p.imagesMade());
}

// The presented frame is handed over with the frame queue let go: a listener
// calls back into the player, the render thread queues the frames it asks for
// meanwhile, and the frame it keeps stays readable after its call.
TEST_F(MoviePlayerTest, AListenerCallsBackIntoThePlayerWhileTheRenderThreadQueuesFrames) {
    picture(29);
    MoviePlayer& p = makePlayer(0, nullptr, 0);
    std::shared_ptr<const MoviePlayer::PlayedFrame> kept;
    size_t queuedBefore = 0, queuedAfter = 0;
    events.renderResultListeners.add([&](int, int frame) {
        if (frame != 0) return;
        kept = p.presentedFrame();
        queuedBefore = p.queuedFrames();
        p.requestFrames();  // the room the presented frame left
        video.waitAll();    // the render thread queues the frame meanwhile
        queuedAfter = p.queuedFrames();
    });
    p.play();
    tick();
    tick();
    ASSERT_EQ(std::vector<int32_t>{0}, watch.presented);
    EXPECT_EQ(1u, queuedBefore);
    EXPECT_EQ(2u, queuedAfter);
    EXPECT_EQ(nullptr, p.presentedFrame()) << "held past the listeners' call";
    ASSERT_TRUE(kept);
    EXPECT_EQ(0, kept->frame);
    const Media::FrameReadBack::Rows rows = kept->rows();
    ASSERT_NE(nullptr, rows.data);
    EXPECT_EQ(watch.firstPixel, std::vector<uint8_t>(rows.data, rows.data + 4));
    kept.reset();
    for (int32_t f = 1; f <= 29; ++f) {
        p.setClock(frameTime(f));
        tick();
    }
    EXPECT_EQ(30u, watch.presented.size());
    EXPECT_EQ(29, watch.presented.back());
}

// Frames are read back at the size the window shows them at where that
// shrinks them, and at their own size otherwise; the picture stays the frame's.
TEST_F(MoviePlayerTest, FramesArriveAtTheShownSizeWhereItShrinksThem) {
    struct Case {
        uint32_t shownWidth, shownHeight, width, height;
    };
    const Case cases[] = {
        {4, 3, 4, 3},    // half size
        {7, 5, 7, 5},    // not a whole ratio
        {0, 0, 8, 6},    // not told
        {8, 6, 8, 6},    // the frame's own
        {16, 12, 8, 6},  // larger: the window scales it up
        {8, 3, 8, 6},    // one side not smaller
    };
    RenderTest::SolidTestSource& red = picture(9);
    red.color[1] = red.color[2] = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shownWidth) + "x" + std::to_string(c.shownHeight));
        MoviePlayer& p = makePlayer(0, nullptr, 0);
        p.setShownSize(c.shownWidth, c.shownHeight);
        p.play();
        for (int32_t f = 0; f <= 2; ++f) {
            p.setClock(frameTime(f));
            tick();
        }
        tick();
        p.stop();
        ASSERT_FALSE(watch.presented.empty());
        for (size_t i = 0; i < watch.widths.size(); ++i) {
            EXPECT_EQ(c.width, watch.widths[i]);
            EXPECT_EQ(c.height, watch.heights[i]);
            EXPECT_EQ(8u, watch.frameWidths[i]);
            EXPECT_EQ(6u, watch.frameHeights[i]);
        }
        EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), watch.firstPixel);
        player.reset();
        watch = {};
    }
}

TEST_F(MoviePlayerTest, StopReturnsTheCursorOrLeavesItOnTheLastPresentedFrame) {
    struct Case {
        int32_t returnCursor, cursor, presentUntil, want;
    };
    const Case cases[] = {
        {1, 10, 40, 10},
        {0, 10, 40, 40},
        {1, 150, 0, 99},  // beyond the last frame: nothing plays, the cursor comes back clamped
    };
    RenderTest::SolidTestSource& red = picture(99);
    red.color[1] = red.color[2] = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.returnCursor) + " from " + std::to_string(c.cursor));
        scene->cursorFrame = c.cursor;
        MoviePlayer& p = makePlayer(0, nullptr, c.returnCursor);
        p.play();
        EXPECT_NE(Platform::os::WaitHandle{}, registered);
        for (int32_t f = c.cursor; f <= c.presentUntil; ++f) {
            p.setClock(frameTime(f));
            tick();
        }
        if (c.presentUntil >= c.cursor) tick();  // what came in after the last look
        ASSERT_TRUE(p.isPlaying());
        p.stop();
        EXPECT_FALSE(p.isPlaying());
        EXPECT_FALSE(scene->playing);
        EXPECT_FALSE(timerCallback);  // off the main loop
        EXPECT_EQ(c.want, scene->cursorFrame);
        EXPECT_EQ((std::vector<bool>{true, false}), watch.states);
        EXPECT_EQ(std::vector<int32_t>{c.want}, watch.cursors);
        std::vector<int32_t> frames;
        for (int32_t f = c.cursor; f <= c.presentUntil; ++f) frames.push_back(f);
        EXPECT_EQ(frames, watch.presented);
        for (size_t i = 0; i < watch.widths.size(); ++i) {
            EXPECT_EQ(8u, watch.widths[i]);
            EXPECT_EQ(6u, watch.heights[i]);
        }
        if (!frames.empty()) {
            EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), watch.firstPixel);
        }
        EXPECT_EQ(0u, p.queuedFrames());
        EXPECT_EQ(0u, video.pendingTaskCount());
        p.stop();  // stopped: nothing more happens
        EXPECT_EQ(1u, watch.cursors.size());
        player.reset();
        watch = {};
    }
}

TEST_F(MoviePlayerTest, ThePlaybackOfTheLastFrameEndsJustAfterItsTime) {
    picture(99);
    scene->cursorFrame = 99;
    MoviePlayer& p = makePlayer(0, nullptr, 0);
    p.play();
    tick();
    EXPECT_EQ(100, p.nextFrame());  // one frame asked for
    EXPECT_EQ(1u, p.queuedFrames() + watch.presented.size());
    p.setClock(frameTime(99) + 0.04);
    tick();
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(std::vector<int32_t>{99}, watch.presented);
    EXPECT_EQ(100, p.nextFrame());
    p.setClock(frameTime(99) + 0.06);
    tick();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(99, scene->cursorFrame);
}

// With a frame range selected only the range plays: from the cursor inside
// it, else from its start, up to its end.
TEST_F(MoviePlayerTest, ASelectedRangePlaysAlone) {
    struct Case {
        int32_t cursor, start, end;
        std::vector<int32_t> presented;
    };
    const Case cases[] = {
        {0, 20, 23, {20, 21, 22, 23}},  {21, 20, 23, {21, 22, 23}},
        {50, 20, 23, {20, 21, 22, 23}}, {23, 20, 23, {20, 21, 22, 23}},  // at the range's end it plays the range again
        {97, 96, 120, {97, 98, 99}},                                     // the range ends past the scene
    };
    picture(99);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cursor) + " in " + std::to_string(c.start) + ".." + std::to_string(c.end));
        scene->cursorFrame = c.cursor;
        scene->selectedStart = c.start;
        scene->selectedEnd = c.end;
        MoviePlayer& p = makePlayer(0, nullptr, 0);
        p.play();
        for (int32_t f = c.presented.front(); p.isPlaying() && f <= c.presented.back() + 3; ++f) {
            p.setClock(frameTime(f));
            tick();
        }
        EXPECT_FALSE(p.isPlaying()) << "the playback ends with the range";
        EXPECT_EQ(c.presented, watch.presented);
        player.reset();
        watch = {};
    }
    scene->selectedStart = scene->selectedEnd = -1;
}

TEST_F(MoviePlayerTest, EditsSceneChangesAndObjectChangesStopPlayback) {
    const auto previous = TestSupport::EditHost::setPlaybackStop(nullptr);
    picture(99);
    enum class Way { EditScope, SceneChanged, ObjectChanged };
    // The edit listeners told of a change without a scope of the lock (EditService::announce).
    const auto tell = [this](bool Edit::UpdateSection::*flag) {
        Edit::UpdateSection notice(scene, &events);
        notice.*flag = true;
    };
    for (const Way way : {Way::EditScope, Way::SceneChanged, Way::ObjectChanged}) {
        SCOPED_TRACE(static_cast<int>(way));
        scene->cursorFrame = 5;
        MoviePlayer& p = makePlayer(500);
        bool notExclusiveYet = false;
        TestSupport::EditHost::setPlaybackStop([&] {
            // Playback waits for renders that hold the lock shared: the scope asks for it only afterwards.
            notExclusiveYet = lock.try_lock_shared();
            if (notExclusiveYet) lock.unlock_shared();
            p.stop();
        });
        p.play();
        timerCallback();  // renders are queued and running
        switch (way) {
        case Way::EditScope: {
            Edit::UpdateSection scope(lock, scene, nullptr);
            EXPECT_FALSE(p.isPlaying());
            EXPECT_TRUE(notExclusiveYet);
            break;
        }
        case Way::SceneChanged: tell(&Edit::UpdateSection::sceneChanged); break;
        case Way::ObjectChanged: tell(&Edit::UpdateSection::objectChanged); break;
        }
        EXPECT_FALSE(p.isPlaying());
        EXPECT_EQ(0u, p.queuedFrames());
        EXPECT_EQ(5, scene->cursorFrame);
        TestSupport::EditHost::setPlaybackStop(nullptr);
        player.reset();
        watch = {};
    }
    // A player that is gone ignores the events it listened to.
    tell(&Edit::UpdateSection::sceneChanged);
    TestSupport::EditHost::setPlaybackStop(previous);
}

TEST_F(MoviePlayerTest, ASlowRenderSkipsLateFramesWhileTheSoundGoesOnFrameAfterFrame) {
    Media::XAudio2Service& output = makeOutput();
    SineSource& sine = tone(299);
    RenderTest::SolidTestSource& solid = picture(299);
    Gate gate;
    std::mutex framesMutex;
    std::vector<int32_t> frames;
    solid.onPrepare = [&](Render::RenderContext& context) {
        {
            const std::lock_guard guard(framesMutex);
            frames.push_back(context.frame);
        }
        if (context.frame == 4) gate.pass();
    };
    MoviePlayer& p = makePlayer(2000, &output);
    p.play();
    timerCallback();
    gate.waitEntered();  // frames 0 to 3 are there, 4 is held, 55 more are waiting
    audio.waitAll();
    timerCallback();
    audio.waitAll();
    timerCallback();
    audio.waitAll();
    // Five seconds pass while frame 4 renders, from the arrival of frame 3 two
    // seconds before the start: a frame takes at least that long, so the next
    // that can arrive lies five seconds after now.
    passTo(3.0);
    timerCallback();
    gate.open();
    settle();
    tick();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4}), watch.presented);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 240}), frames);  // frames 5 to 59 were dropped unrendered
    EXPECT_TRUE(output.isPlaying());
    std::vector<int32_t> sound = sine.takeFrames();
    ASSERT_LE(120u, sound.size());
    for (size_t i = 0; i < sound.size(); ++i) ASSERT_EQ(static_cast<int32_t>(i), sound[i]);
    EXPECT_EQ(static_cast<int32_t>(sound.size()), p.nextAudioFrame());
    player.reset();
    solid.onPrepare = nullptr;
}

// Frames that take longer to render than their own time: once behind, the
// player asks for frames where they can arrive, the render time it measured
// after now, and only as many as that time allows. Each frame then arrives by
// its time, the share of frames rendered follows the time lacking, and no
// two lie far apart.
TEST_F(MoviePlayerTest, FramesSlowerThanTheirTimeAreAskedForWhereTheyCanArriveInProportionToTheTimeLacking) {
    struct Case {
        double cost;   // seconds a frame takes to render
        double share;  // of the frames, once behind
    };
    const Case cases[] = {{0.05, 2 / 3.0}, {0.1, 1 / 3.0}, {0.25, 2 / 15.0}, {0.02, 1.0}};
    RenderTest::SolidTestSource& solid = picture(299);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cost) + " s a frame");
        std::vector<int32_t> frames;
        std::vector<double> arrivals;
        // The render thread prepares a frame, then its drawing takes the time.
        solid.onPrepare = [&frames](Render::RenderContext& context) { frames.push_back(context.frame); };
        solid.onInput = [&] {
            counter += std::llround(c.cost * kFrequency);
            arrivals.push_back(player->clock());
        };
        scene->cursorFrame = 0;
        MoviePlayer& p = makePlayer(500);
        p.play();
        // Time passes while frames render; with nothing rendering, a moment at a time.
        while (p.isPlaying() && p.clock() < 6.5) {
            const int64_t before = counter.load();
            tick();
            if (counter.load() == before) passTo(p.clock() + 0.001);
        }
        p.stop();
        ASSERT_EQ(frames.size(), arrivals.size());
        // The first half second's frames were asked for before any arrived.
        const size_t first = std::find_if(frames.begin(), frames.end(), [](int32_t f) { return f >= 15; }) - frames.begin();
        EXPECT_LE(widestStep(frames, arrivals, first, 15, INT32_MAX), static_cast<int32_t>(std::ceil(c.cost * 30)) + 1);
        EXPECT_NEAR(c.share, shareIn(frames, 120, 180), 0.1 * c.share + 1 / 60.0);
        player.reset();
        watch = {};
    }
    solid.onPrepare = nullptr;
    solid.onInput = nullptr;
}

// Holds each frame's render on the render thread until the test lets it go:
// the test's clock passes while frames render and the player ticks meanwhile.
class HeldRenders {
public:
    // Render thread.
    void hold(int32_t frame) {
        std::unique_lock lock(mutex_);
        held_ = frame;
        changed_.notify_all();
        changed_.wait(lock, [this] { return go_; });
        go_ = false;
        held_ = -1;
        changed_.notify_all();
    }
    // Waits until the render thread holds a frame or has nothing left to
    // render; the frame held, or -1.
    int32_t park(Render::RenderVideoWorker& video) {
        std::unique_lock lock(mutex_);
        while (held_ < 0 && video.pendingTaskCount() != 0) changed_.wait_for(lock, std::chrono::milliseconds(1));
        return held_;
    }
    // Lets the frame held go on and waits until it has.
    void release() {
        std::unique_lock lock(mutex_);
        go_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !go_; });
    }
    // From now on nothing is held.
    void free() {
        std::unique_lock lock(mutex_);
        freed_ = true;
        go_ = held_ >= 0;
        changed_.notify_all();
    }
    bool freed() {
        std::unique_lock lock(mutex_);
        return freed_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int32_t held_ = -1;
    bool go_ = false, freed_ = false;
};

// Plays with a buffer of half a second for 9.5 s of the player's clock while
// the render of the i-th frame rendered, `frame`, takes costOf(i, frame)
// seconds of the test's time, which passes with the player's ticks; the
// frames rendered and the player's clock at their arrivals.
class HeldPlayTest : public MoviePlayerTest {
protected:
    void playHeld(RenderTest::SolidTestSource& solid, const std::function<double(size_t, int32_t)>& costOf,
                  std::vector<int32_t>& frames, std::vector<double>& arrivals) {
        HeldRenders held;
        solid.onPrepare = [&held, this](Render::RenderContext& context) {
            if (runTold) runTold(context.frame, Cache::ImageCache::LandingRun::current());
            if (!held.freed()) held.hold(context.frame);
        };
        MoviePlayer& p = makePlayer(500);
        p.play();
        int32_t rendering = -1;
        int64_t started = 0;
        while (p.isPlaying() && p.clock() < 9.5) {
            timerCallback();
            const int32_t frame = held.park(video);
            if (frame >= 0 && frame != rendering) {
                rendering = frame;
                started = counter.load();
            }
            if (frame >= 0 && static_cast<double>(counter.load() - started) / kFrequency >= costOf(frames.size(), frame) - 1e-9) {
                frames.push_back(frame);
                arrivals.push_back(p.clock());
                held.release();
                rendering = -1;
                continue;  // the next one starts now
            }
            passTo(p.clock() + MoviePlayer::kTickMs / 1000.0);
        }
        held.free();
        p.stop();
        solid.onPrepare = nullptr;
    }
    // Render thread, as each frame is walked: the run its request told (negative: none).
    std::function<void(int32_t frame, int32_t run)> runTold;
};

// A play's start-up (sources opened, decoders started, memory first touched)
// makes its first frames cost many times the others (the first the most; the
// second and third fill memory of their own too): the clock waits at the start
// until those three and the one after them are there, the first is shown at the
// start, and the frames asked for after them are spaced by what frames cost
// from then on, not by what the first ones took. Every frame after the first
// arrives by its time, and the share of frames follows the time lacking.
TEST_F(HeldPlayTest, APlayWaitsForItsFirstFramesWhoseCostDoesNotSetThePace) {
    struct Case {
        double first, second, third, cost;  // seconds the first three frames and every other one take
        double share;                       // of the frames, once the cost is known
    };
    const Case cases[] = {
        {0.25, 0.25, 0.25, 0.25, 2 / 15.0}, {1.0, 0.1, 0.1, 0.1, 1 / 3.0}, {2.0, 0.5, 0.5, 0.5, 1 / 15.0},
        {0.02, 0.02, 0.02, 0.02, 1.0},      {3.0, 0.1, 0.1, 0.1, 1 / 3.0}, {2.0, 0.02, 0.02, 0.02, 1.0},
        {3.0, 0.6, 0.1, 0.1, 1 / 3.0},      {2.0, 0.3, 0.02, 0.02, 1.0},   {1.0, 0.8, 0.6, 0.1, 1 / 3.0},
        {0.5, 0.4, 0.4, 0.02, 1.0}};
    RenderTest::SolidTestSource& solid = picture(299);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " s, " + std::to_string(c.second) + " s, " + std::to_string(c.third) +
                     " s, then " + std::to_string(c.cost) + " s a frame");
        std::vector<int32_t> frames;
        std::vector<double> arrivals;
        const double firstThree[] = {c.first, c.second, c.third};
        playHeld(
            solid, [&](size_t i, int32_t) { return i < 3 ? firstThree[i] : c.cost; }, frames, arrivals);
        ASSERT_LE(10u, frames.size());
        const int32_t step = static_cast<int32_t>(std::ceil(c.cost * 30)) + 1;
        EXPECT_EQ(0, frames[0]);
        EXPECT_LE(arrivals[0], MoviePlayer::kTickMs / 1000.0 + 1e-9) << "the clock ran on while the first frame rendered";
        EXPECT_EQ(0, watch.presented.empty() ? -1 : watch.presented[0]);
        for (size_t i = 1; i < 5; ++i) EXPECT_LE(frames[i] - frames[i - 1], step) << "frame " << frames[i];
        EXPECT_LE(widestStep(frames, arrivals, 1, 180, 270), step);
        EXPECT_NEAR(c.share, shareIn(frames, 180, 270), 0.15 * c.share + 1 / 90.0);
        player.reset();
        watch = {};
    }
}

// Render times that vary from frame to frame, as on a machine busy with other
// work: the player spaces its frames by the cost it measures, and when that
// falls it draws the next frame nearer, but never to the frame right after the
// last one asked for, which shows next to nothing new for a whole frame's
// cost, nor, after two steps of about one length, nearer than half the
// shorter, where a source read in steps has decoded on to meanwhile.
TEST_F(HeldPlayTest, FramesOfVaryingCostAreNeverAskedForSideBySideOnceBehind) {
    struct Case {
        const char* name;
        std::vector<double> costs;  // seconds, frame after frame, repeated
    };
    const Case cases[] = {
        {"a third and three times that", {0.1, 0.3}},
        {"slow twice, then fast", {0.4, 0.4, 0.1, 0.1, 0.1}},
        {"mostly fast, now and then slow", {0.08, 0.08, 0.08, 0.5}},
    };
    RenderTest::SolidTestSource& solid = picture(299);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> frames;
        std::vector<double> arrivals;
        playHeld(solid, [&c](size_t i, int32_t) { return c.costs[i % c.costs.size()]; }, frames, arrivals);
        ASSERT_LE(10u, frames.size());
        // Once the first second has gone, every frame arrives by its time.
        const size_t first = std::find_if(frames.begin(), frames.end(), [](int32_t f) { return f >= 30; }) - frames.begin();
        (void)widestStep(frames, arrivals, first, 0, INT32_MAX);
        int32_t narrowest = INT32_MAX;
        for (size_t i = 1; i < frames.size(); ++i)
            if (frames[i - 1] >= 30) narrowest = std::min(narrowest, frames[i] - frames[i - 1]);
        EXPECT_LE(2, narrowest) << "frames asked for side by side";
        for (size_t i = 3; i < frames.size(); ++i) {
            if (frames[i - 1] >= 30) {
                EXPECT_LE(System::steppedReach(frames[i - 1] - frames[i - 2], frames[i - 2] - frames[i - 3]),
                          frames[i] - frames[i - 1])
                    << "frame " << frames[i] << " after " << frames[i - 1];
            }
        }
        player.reset();
        watch = {};
    }
}

// A video with a key frame every 30 frames read as a source read in steps
// reads it: a frame up to 8 frames past where the decoder is reads on, one
// further past a key frame decodes from that key frame. A frame then costs
// its drawing and the frames decoded for it. A frame the player aimed anew
// after falling behind may cost a whole group of pictures; the frames that
// follow it go on reading forward, spaced by what frames read on cost, and
// do not jump again past the next key frame as if each cost as much.
TEST_F(HeldPlayTest, AFrameThatSoughtDoesNotSpaceTheFramesAfterItAsIfTheyAllDid) {
    struct Case {
        const char* name;
        double first;          // the start-up
        double draw, decode;   // seconds
        int32_t widest;        // step once the first two seconds have gone
    };
    const Case cases[] = {
        {"decoding a frame costs half its time", 1.0, 0.06, 0.016, 10},
        {"slow drawing, quick decoding", 2.0, 0.15, 0.008, 10},
    };
    RenderTest::SolidTestSource& solid = picture(299);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int32_t kGroup = 30, kReadOn = 8;
        int32_t decoder = -1;  // the frame decoded last
        int32_t seeks = 0;
        std::vector<double> costs;  // of the frames rendered
        const auto cost = [&](size_t i, int32_t frame) {
            if (i < costs.size()) return costs[i];
            const int32_t key = frame / kGroup * kGroup;
            const bool seek = decoder < 0 || frame <= decoder || key > decoder + 1 + kReadOn;
            const int32_t decoded = seek ? frame - key + 1 : frame - decoder;
            if (seek && frame >= 60) ++seeks;
            decoder = frame;
            costs.push_back(i == 0 ? c.first : c.draw + c.decode * decoded);
            return costs.back();
        };
        std::vector<int32_t> frames;
        std::vector<double> arrivals;
        playHeld(solid, cost, frames, arrivals);
        ASSERT_LE(10u, frames.size());
        const size_t from = std::find_if(frames.begin(), frames.end(), [](int32_t f) { return f >= 60; }) - frames.begin();
        EXPECT_LE(widestStep(frames, arrivals, from, 60, 280), c.widest);
        EXPECT_GE(shareIn(frames, 60, 280), 1.0 / c.widest);
        EXPECT_LE(seeks, 2) << "frames after the first two seconds sought past a key frame";
        player.reset();
        watch = {};
    }
}

// The same video told to the player: the source drawn says where its next key
// frames lie. A late player then reads on through the group of pictures its
// decoder is in or lands on a key frame, and never seeks deep inside a group,
// where a frame costs the decoding of every frame from the key frame to it.
TEST_F(HeldPlayTest, ToldWhereKeyFramesLieALatePlayerNeverSeeksDeepInsideAGroup) {
    struct Case {
        const char* name;
        double first;
        double draw, decode;  // seconds
        // What the second and third frames take, 0 for what the others do: a
        // start-up that goes on for three frames, as on a busy machine. A
        // frame read on then arrives in time after every landing from the
        // first second on: a landing followed at once by the next one leaves
        // the picture standing for a whole group.
        double startUp = 0;
        // What the fifth frame takes, 0 for what the others do: a frame held
        // up while the landing on the next key frame waits behind it. The
        // landing, late by a little, still shows long before the key frame
        // after it could: it is not given up. Nor is the held-up frame's
        // cost taken for the frames after it: the player reads on after
        // the landing.
        double stall = 0;
        // What a seek adds to a frame, and what the first one after the start adds.
        double seek = 0, firstSeek = 0;
        // The source tells what decoding a frame costs: frames passed over on
        // the way cost that alone, and the player reads on past frames it
        // cannot draw in time instead of leaving the picture standing until
        // the next key frame (its widest step after the first two seconds).
        // A frame read on to may then come a little late where it keeps the
        // picture from standing a whole group, and a run may end a frame or
        // two before the end it told, where the frames it passes over fall
        // otherwise than foreseen at its landing.
        bool decodeTold = false;
        int32_t widest = 30;
    };
    const Case cases[] = {
        {"decoding a frame costs half its time", 1.0, 0.06, 0.016},
        {"slow drawing, quick decoding", 2.0, 0.15, 0.008},
        {"decoding a frame costs six of its time", 2.0, 0.01, 0.2},
        {"a start-up of three frames, then decoding a frame costs half its time", 1.0, 0.06, 0.016, 0.6},
        {"the same with the fifth frame held up", 1.0, 0.06, 0.016, 0.6, 0.8},
        // The play's first landing is still its start-up: what it takes does
        // not keep the player from reading on after the landings after it.
        {"seeks of a quarter second, the first of 1.1 s", 1.0, 0.03, 0.016, 0, 0, 0.25, 1.1},
        {"slow drawing, quick decoding, the decoding told", 2.0, 0.15, 0.008, 0, 0, 0, 0, true, 20},
    };
    RenderTest::SolidTestSource& solid = picture(299);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int32_t kGroup = 30, kReadOn = 8;
        int32_t decoder = -1;  // the frame decoded last
        std::atomic<int32_t> drawn{0};
        std::vector<int32_t> deepSeeks;  // frames from frame 60 on decoded from a key frame well before them
        std::vector<double> costs;
        bool firstSeek = true;
        // The landings' runs told, by the frame landed on: the source's
        // decoder decodes nothing past a run's last frame.
        std::mutex toldMutex;
        std::map<int32_t, int32_t> runs;
        runTold = [&](int32_t frame, int32_t run) {
            std::lock_guard lock(toldMutex);
            if (run >= 0) runs[frame] = frame + run;
        };
        const auto runEnd = [&](int32_t frame) {
            std::lock_guard lock(toldMutex);
            const auto landing = runs.upper_bound(frame);
            return landing == runs.begin() ? -1 : std::prev(landing)->second;
        };
        const auto cost = [&](size_t i, int32_t frame) {
            drawn = frame;
            if (i < costs.size()) return costs[i];
            const int32_t key = frame / kGroup * kGroup;
            const bool seek = decoder < 0 || frame <= decoder || key > decoder + 1 + kReadOn;
            const int32_t decoded = seek ? frame - key + 1 : frame - decoder;
            if (seek && frame >= 60 && frame != key) deepSeeks.push_back(frame);
            const double seekCost = !seek || i == 0 ? 0 : std::exchange(firstSeek, false) ? c.firstSeek : c.seek;
            decoder = frame == runEnd(frame) ? -1 : frame;
            costs.push_back(i == 0                      ? c.first
                            : i < 3 && c.startUp > 0    ? c.startUp
                            : i == 4 && c.stall > 0     ? c.stall
                                                        : c.draw + c.decode * decoded + seekCost);
            return costs.back();
        };
        sourceRead = [&drawn, &c] {
            MoviePlayer::SourceRead read;
            const int32_t frame = drawn.load();
            read.seconds = frame / 30.0;
            if (c.decodeTold) read.decodeSeconds = c.decode;
            read.keyBefore = frame / kGroup * kGroup / 30.0;
            for (int32_t key = frame / kGroup * kGroup + kGroup; read.keysAhead.size() < 4; key += kGroup)
                read.keysAhead.push_back(key / 30.0);
            return read;
        };
        // A landing tells the sources to read nothing ahead of it (the frame
        // after the one read last is never shown); the end of the play tells
        // them to read ahead again.
        std::vector<bool> told;
        readAhead = [&told](bool on) { told.push_back(on); };
        std::vector<int32_t> frames;
        std::vector<double> arrivals;
        playHeld(solid, cost, frames, arrivals);
        ASSERT_LE(10u, frames.size());
        EXPECT_NE(std::find(told.begin(), told.end(), false), told.end());
        EXPECT_TRUE(!told.empty() && told.back());
        readAhead = nullptr;
        const size_t from =
            std::find_if(frames.begin(), frames.end(), [](int32_t f) { return f >= 60; }) - frames.begin();
        // A quarter of a group at most, for a frame read on to a little late.
        const double lateness = c.decodeTold ? kGroup / 4 / 30.0 : 1e-3;
        const int32_t widest = widestStep(frames, arrivals, from, 60, 280, lateness);
        EXPECT_LE(widest, c.widest);
        if (c.firstSeek > 0) EXPECT_LT(widest, kGroup);
        if (c.stall > 0) {
            EXPECT_LE(2, std::count_if(frames.begin(), frames.end(), [](int32_t f) { return f >= 30 && f < 60; }))
                << "the landing on 30 given up, or nothing read on after it";
        } else if (c.startUp > 0) {
            const size_t second =
                std::find_if(frames.begin(), frames.end(), [](int32_t f) { return f >= 30; }) - frames.begin();
            EXPECT_LT(widestStep(frames, arrivals, second, 30, 280), kGroup);
        }
        EXPECT_EQ(std::vector<int32_t>{}, deepSeeks);
        // A run told is read no further; once the play's start-up is past,
        // its costs steady, each run is read as far as it was told to (the
        // play's stop may cut the last one short).
        for (size_t i = 0; i < frames.size(); ++i) {
            const auto landing = runs.find(frames[i]);
            if (landing == runs.end()) continue;
            int32_t reached = frames[i];
            size_t j = i + 1;
            for (; j < frames.size() && !runs.count(frames[j]); ++j) reached = frames[j];
            EXPECT_LE(reached, landing->second) << "read past the run told at " << frames[i];
            if (frames[i] >= 90 && j < frames.size() && !c.decodeTold)
                EXPECT_EQ(reached, landing->second) << frames[i];
        }
        // Every frame drawn is one shown: none arrives after its time.
        std::vector<int32_t> late;
        for (size_t i = from; i < frames.size(); ++i)
            if (arrivals[i] > frames[i] / 30.0 + (c.decodeTold ? lateness : 1e-6)) late.push_back(frames[i]);
        EXPECT_EQ(std::vector<int32_t>{}, late);
        player.reset();
        watch = {};
        sourceRead = nullptr;
        runTold = nullptr;
    }
}

// A phone's video: frames at a rate of their own, their stamps a few
// milliseconds off the grid, a key frame every 30 of them, played on the
// 30 fps scene. The source drawn tells where the scene read it and how far a
// frame of the scene moves on in it, as the image cache does: the player then
// learns each key frame at the frame of the scene that first shows it, and a
// late player lands on key frames, never a few frames past them (each a
// decoding from the key frame on) nor in the group before them.
TEST_F(HeldPlayTest, ALatePlayerLandsOnTheKeyFramesOfAVideoWhoseStampsLieOffAnyGrid) {
    struct Case {
        const char* name;
        double rate;    // the video's frames a second
        double jitter;  // at most, as a share of a frame
    };
    const Case cases[] = {
        {"29.5 fps, stamps off by up to a third of a frame", 29.5, 0.33},
        {"25 fps, stamps off by up to a third of a frame", 25, 0.33},
        {"24 fps, stamps off by up to a quarter of a frame", 24, 0.25},
        {"30 fps, stamps off by up to a third of a frame", 30, 0.33},
    };
    RenderTest::SolidTestSource& solid = picture(299);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int32_t kGroup = 30, kReadOn = 8;
        constexpr int64_t kTicks = 10000000;
        auto stamps = std::make_shared<std::vector<int64_t>>();
        uint32_t seed = 12345;
        for (int32_t n = 0; n < 400; ++n) {
            seed = seed * 1103515245u + 12345u;
            const double off = (static_cast<double>(seed >> 8 & 0xffff) / 0xffff * 2 - 1) * c.jitter;
            stamps->push_back(std::llround((n + (n > 0 ? off : 0)) / c.rate * kTicks));
        }
        const Media::FramePlacement placement(400, 30, 1, stamps);
        const double step = 1 / 30.0;
        const auto fileFrame = [&](int32_t frame) { return placement.frameAt(frame * step, step); };
        int32_t decoder = -1;  // the file's frame decoded last
        std::atomic<int32_t> drawn{0};
        std::vector<int32_t> missed;  // from frame 60 on: landings past the first frame of a group shown
        std::vector<double> costs;
        const auto cost = [&](size_t i, int32_t frame) {
            drawn = frame;
            if (i < costs.size()) return costs[i];
            const int32_t n = fileFrame(frame);
            const int32_t key = n / kGroup * kGroup;
            const bool seek = decoder < 0 || n < decoder || key > decoder + 1 + kReadOn;
            const int32_t decoded = seek ? n - key + 1 : n - decoder;
            // A key frame the scene passes over (two of the video's frames
            // nearest to one of the scene's) is decoded on the way to the
            // frame after it: the landing is on the first frame of its group shown.
            if (seek && frame >= 60 && fileFrame(frame - 1) >= key) missed.push_back(frame);
            decoder = n;
            costs.push_back(i == 0 ? 1.0 : 0.06 + 0.016 * decoded);
            return costs.back();
        };
        sourceRead = [&] {
            MoviePlayer::SourceRead read;
            const int32_t frame = drawn.load();
            read.seconds = frame * step;
            read.step = step;
            for (int32_t key = fileFrame(frame) / kGroup * kGroup + kGroup; read.keysAhead.size() < 4; key += kGroup)
                read.keysAhead.push_back(placement.frameStart(key));
            return read;
        };
        std::vector<int32_t> frames;
        std::vector<double> arrivals;
        playHeld(solid, cost, frames, arrivals);
        ASSERT_LE(10u, frames.size());
        EXPECT_EQ(std::vector<int32_t>{}, missed);
        const size_t from =
            std::find_if(frames.begin(), frames.end(), [](int32_t f) { return f >= 60; }) - frames.begin();
        EXPECT_LE(widestStep(frames, arrivals, from, 60, 280), 39);
        player.reset();
        watch = {};
        sourceRead = nullptr;
    }
}

// On a machine where the sound's render waits its turn, the clock waits at
// the start with the picture's first frame for the first sound, and both go
// on together: a play never runs on, or ends, without its sound.
TEST_F(MoviePlayerTest, APlayStartsItsPictureAndItsSoundTogether) {
    Media::XAudio2Service& output = makeOutput();
    picture(299);
    SineSource& sine = tone(299);
    Gate gate;
    sine.onInput = [&] { gate.pass(); };
    MoviePlayer& p = makePlayer(0, &output);
    p.play();
    timerCallback();
    gate.waitEntered();
    // Every frame asked for arrives meanwhile, tick after tick.
    for (int i = 0; i < 40; ++i) {
        video.waitAll();
        passTo(p.clock() + MoviePlayer::kTickMs / 1000.0);
        timerCallback();
    }
    EXPECT_FALSE(output.isPlaying());
    EXPECT_NEAR(0.0, p.clock(), 0.02) << "the clock ran on without the sound";
    for (const int32_t frame : watch.presented) EXPECT_EQ(0, frame);
    gate.open();
    settle();
    tick();
    EXPECT_TRUE(output.isPlaying());
    EXPECT_EQ(0.0, p.startTime());
    EXPECT_NEAR(0.0, p.clock(), 0.02);
    const std::vector<int32_t> heard = sine.takeFrames();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(0, heard.front()) << "the sound starts with the first frame";
    // Then the picture goes on from its first frame with the sound.
    passTo(0.5);
    tick();
    EXPECT_NEAR(0.5, p.clock(), 1e-6);
    ASSERT_FALSE(watch.presented.empty());
    EXPECT_LT(0, watch.presented.back());
    player.reset();
}

TEST_F(MoviePlayerTest, AnUnderrunStartsTheSoundAgainAFifthOfASecondAheadInStepWithThePicture) {
    Media::XAudio2Service& output = makeOutput();
    SineSource& sine = tone(299);
    MoviePlayer& p = makePlayer(500, &output);
    p.play();
    tick();
    tick();
    ASSERT_TRUE(output.isPlaying());
    ASSERT_NE(nullptr, output.sourceVoice);
    sine.takeFrames();
    // The output plays everything it holds before more comes.
    passTo(1.0);
    EXPECT_EQ(0u, voiceQueue(output));
    tick();
    EXPECT_FALSE(output.isPlaying());
    EXPECT_NEAR(1.2, p.startTime(), 1e-6);
    std::vector<int32_t> restart;
    for (int32_t f = 36; f < 36 + 15; ++f) restart.push_back(f);
    EXPECT_EQ(restart, sine.takeFrames());
    // The picture keeps its time meanwhile, also once everything is ready.
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(15u, p.queuedFrames());
    EXPECT_NEAR(1.0, p.clock(), 1e-6);
    EXPECT_FALSE(output.isPlaying());
    EXPECT_EQ(30, watch.presented.back());
    passTo(1.2);
    tick();
    EXPECT_TRUE(output.isPlaying());
    const std::vector<float> want = rendered(36, 36);
    ASSERT_FALSE(output.blocks.empty());
    ASSERT_EQ(want.size() * sizeof(float), output.blocks.front()->size());
    EXPECT_EQ(0, std::memcmp(want.data(), output.blocks.front()->data(), output.blocks.front()->size()));
    player.reset();
}

// The sound runs dry while its render is held up (its thread waiting its
// turn on a busy machine): the player starts the sound again without waiting
// for that render, which would hold the picture up too, and the block it
// makes, asked for before the restart, is left out when it comes.
TEST_F(MoviePlayerTest, AnUnderrunDoesNotWaitForTheSoundBeingRendered) {
    Media::XAudio2Service& output = makeOutput();
    SineSource& sine = tone(299);
    MoviePlayer& p = makePlayer(500, &output);
    p.play();
    tick();
    tick();
    ASSERT_TRUE(output.isPlaying());
    Gate gate;
    sine.onInput = [&] { gate.pass(); };
    sine.takeFrames();
    // A third of a second played: the next frames' sound is asked for, the first of them held.
    passTo(0.3);
    timerCallback();
    gate.waitEntered();
    // Everything queued played: the output has run dry.
    passTo(1.0);
    ASSERT_EQ(0u, voiceQueue(output));
    timerCallback();
    EXPECT_FALSE(output.isPlaying());
    EXPECT_NEAR(1.2, p.startTime(), 1e-6);
    gate.open();
    settle();
    const std::vector<int32_t> asked = sine.takeFrames();
    ASSERT_LE(2u, asked.size());
    EXPECT_EQ(15, asked[0]) << "the render held";
    EXPECT_EQ(36, asked[1]) << "the sound asked for from the restart on";
    // Only the sound from the restart on waits for the output.
    EXPECT_EQ(asked.size() - 1, p.queuedAudio());
    player.reset();
}

TEST_F(MoviePlayerTest, TwoSecondsOfAToneReachTheOutputSampleForSampleInOrder) {
    Media::XAudio2Service& output = makeOutput();
    tone(59);
    picture(59);
    const std::vector<float> want = rendered(0, 59);
    {
        MoviePlayer& p = makePlayer(500, &output);
        p.play();
        EXPECT_NEAR(-0.5, p.clock(), 1e-6);
        tick();
        tick();  // ready: the pre-roll ends and the sound starts
        EXPECT_TRUE(output.isPlaying());
        // Frame by frame until all the sound is with the output; it holds two seconds.
        int32_t f = 1;
        for (; f <= 59 && (p.nextAudioFrame() <= 59 || p.queuedAudio() > 0); ++f) {
            passTo(frameTime(f));
            tick();
        }
        EXPECT_EQ(60, p.nextAudioFrame());
        EXPECT_EQ(0u, p.queuedAudio());
        passTo(frameTime(59) + 0.06);
        EXPECT_EQ(0u, voiceQueue(output));
        tick();
        EXPECT_FALSE(p.isPlaying());
        ASSERT_LE(static_cast<size_t>(f), watch.presented.size());
        for (size_t i = 0; i < watch.presented.size(); ++i) EXPECT_EQ(static_cast<int32_t>(i), watch.presented[i]);
        player.reset();
    }
    const std::vector<float> played = device->sound();
    ASSERT_EQ(want.size(), played.size());
    EXPECT_EQ(0, std::memcmp(want.data(), played.data(), want.size() * sizeof(float)));
}

}  // namespace

namespace {

TEST_F(MoviePlayerTest, WithoutASoundDeviceThePicturePlaysSilently) {
    // A driver that does not exist: the output cannot open a device.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    outputHolder = std::make_unique<Media::XAudio2Service>();
    picture(299);
    MoviePlayer& p = makePlayer(0, outputHolder.get());
    EXPECT_NO_THROW(p.play());
    EXPECT_EQ(nullptr, outputHolder->sourceVoice) << "no device was opened";
    EXPECT_TRUE(p.isPlaying());
    EXPECT_TRUE(scene->playing);
    counter += kFrequency / 10;
    tick();
    tick();
    EXPECT_FALSE(outputHolder->isPlaying());
    p.stop();
    EXPECT_FALSE(scene->playing);
    player.reset();
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
