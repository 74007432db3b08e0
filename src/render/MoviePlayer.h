#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/ConfigInt.h"
#include "core/ConfigParameterBinding.h"
#include "core/ConfigParameterGroup.h"
#include "core/MiddleMeasure.h"
#include "core/TimerSync.h"
#include "media/gpu/FrameReadBack.h"
#include "platform/os/ThreadSafety.h"
#include "platform/os/Wait.h"
#include "render/KeyFrameAim.h"

namespace Edit {
class Scene;
}
namespace Event {
class EventService;
}
namespace Media {
class AudioBuffer;
class RenderBuffer;
class ShownFrames;
class XAudio2Service;
}  // namespace Media
namespace System {
class AlignedBuffer;
}

namespace Render {

class RenderAudioWorker;
class RenderVideoWorker;

// Plays the current scene with sound. Everything but the two render callbacks
// runs on the UI thread, from a 12 ms timer on the main loop: each tick keeps
// a fixed number of frames and of frames' sound requested ahead from the
// render workers, presents the rendered frames that are due on the player's
// clock, and hands the sound to the audio output. Each rendered frame is
// drawn on the GPU at the size the window shows it at and read back without
// holding up the render thread; the window waits for its rows when showing it. A frame due before the next
// tick sets the timer to its time. Frames that come too late are skipped; when
// the output runs dry the sound starts again a moment ahead, in step with the
// picture. Each stop logs how many frames were shown.
//
// The player measures how long a frame takes to render: the time from its
// request, or from the frame before it when the renderer was still busy with
// that one, to its arrival; a frame in progress has cost at least what it
// has taken so far, from the first request on. A player that has fallen
// behind aims where its frames can arrive, that long after now, not at now,
// and drops the queued frames that can no longer arrive by their time; while
// frames take longer than their own time it asks only for every so many
// frames, in proportion to the time it lacks, a few at a time and none due
// more than the buffer time after it can arrive, so that what it asks for
// comes in time.
//
// A play's start-up does not set its pace: what its first three frames took
// is not a frame's cost, and the clock waits at the start until they and the
// one after them are there, and its first sound: picture and sound start
// together.
// Nor does a jump: the frame a late player aims anew costs what such frames
// have cost (a source may seek and decode from a key frame to it), and the
// frames after it are spaced by what frames that follow others cost, so that
// a source read in steps reads on through a group of pictures instead of
// seeking past the next key frame again and again.
//
// Told where the key frames of the source drawn lie, a late player reads on
// through the group of pictures its decoder is in or lands on a key frame,
// never deep inside a group it has not reached, whose frames cost the
// decoding of the group up to them (see KeyFrameAim).
class MoviePlayer {
public:
    // The main loop's waiting on handles; the window layer installs it.
    struct MainLoop {
        std::function<void(const Platform::os::WaitHandle&, std::function<void()>)> registerWaitHandle;
        std::function<void(const Platform::os::WaitHandle&)> unregisterWaitHandle;
    };
    // A counter with its ticks per second.
    struct Clock {
        std::function<int64_t()> counter;
        int64_t frequency = 1;
    };
    static Clock systemClock();

    // Where the frame drawn last read a file, in seconds of the file, the
    // seconds of the file a frame of the scene moves on (0: not told), and
    // where the file's next key frames after the frame read there start, and
    // the key frame at or before it (negative: not known).
    // What its frames passed over cost, with what the frames drawn cost.
    struct SourceRead {
        double seconds = -1;  // negative: none
        double step = 0;
        std::vector<double> keysAhead;
        double keyBefore = -1;
        // Seconds of the clock the decoding of a frame of the file that a
        // read passes over takes now; negative: not known.
        double decodeSeconds = -1;
    };

    // What the player plays and where its results go.
    struct Connections {
        std::function<std::shared_ptr<Edit::Scene>()> currentScene;
        RenderVideoWorker* video = nullptr;
        RenderAudioWorker* audio = nullptr;
        Event::EventService* events = nullptr;
        Media::XAudio2Service* output = nullptr;  // none: silent playback
        MainLoop loop;
        Clock clock;
        // Render thread, right after a frame is drawn; none: no key frames known.
        std::function<SourceRead()> sourceRead;
        // Told with each request whether it goes on from where the sources'
        // decoders stand (false: a jump that starts them anew), and true
        // once the play ends: what a source reads ahead of the requests.
        std::function<void(bool)> readAhead;
    };

    static constexpr uint32_t kTickMs = 12;
    // What the audio output holds at most.
    static constexpr size_t kMaxOutputBlocks = 64;
    static constexpr int32_t kMaxOutputBytes = 768000;

    // Loads the "Player" settings, makes the timer ("CreateWaitableTimer" on
    // failure) and registers the object-changed and scene-changed listeners,
    // which stop playback.
    explicit MoviePlayer(Connections connections);
    // Stops playback and writes the settings back.
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Starts at the current scene's cursor; nothing while playing.
    void play();
    // Nothing while stopped.
    void stop();
    // The timer's callback.
    void tick();
    void presentFrames();
    void requestFrames();
    void requestAudio();
    void submitAudio();

    // Video render thread: queues the frame's read-back at the shown size.
    void onFrameRendered(int32_t frame, Media::RenderBuffer& buffer);
    // Audio render thread: queues the frame's samples, interleaved, unless
    // the sound started again since they were asked for (round).
    void onAudioRendered(int32_t frame, Media::AudioBuffer& samples, int32_t round);

    // Seconds on the player's clock; setClock makes it read t now.
    double clock() const;
    void setClock(double t);

    bool isPlaying() const { return playing_.load(); }
    // The size in pixels the window shows the frames at: the next frames are
    // read back at it where it shrinks them (0 x 0: at their own size). Any thread.
    void setShownSize(uint32_t width, uint32_t height);

    // A presented frame, handed over read-only to whoever shows it: rows of
    // 8-bit premultiplied B8G8R8A8 pixels, width x rows' height, showing a
    // frame of frameWidth x frameHeight. Its staging memory goes back to be
    // read into again by a frame to come once its last holder lets it go.
    struct PlayedFrame {
        int32_t frame = 0;
        std::shared_ptr<Media::FrameReadBack> image;
        uint32_t width = 0, height = 0;  // of the read-back
        uint32_t frameWidth = 0, frameHeight = 0;
        // Any thread: waits for the rows; none (logged) when the read-back failed.
        Media::FrameReadBack::Rows rows() const;
    };
    // The frame the render-result listeners called with (2, frame) are told
    // of, taken from the frame queue before they are called: they may keep
    // it, and call back into the player. Null outside their call.
    std::shared_ptr<const PlayedFrame> presentedFrame();

    // The state of the playback in progress, for whoever watches it.
    int32_t framesAhead() const { return framesAhead_; }
    double startTime() const { return startTime_; }
    double endTime() const { return endTime_; }
    int32_t startFrame() const { return startFrame_; }
    int32_t lastFrame() const { return lastFrame_; }
    int32_t nextFrame();
    int32_t nextAudioFrame();
    size_t queuedFrames();
    size_t queuedAudio();
    // Staging memory made for the frames' read-backs since construction; a
    // playback reuses that of the frames it has shown.
    int32_t imagesMade();

    // "Player" of the main settings.
    int32_t volume = 100;
    int32_t returnCursorPosition = 1;
    int32_t bufferTime = 500;

private:
    struct QueuedAudio {
        int32_t frame;
        std::unique_ptr<System::AlignedBuffer> block;
    };

    double frameTime(int64_t frame) const;
    // Seconds on the clock's counter, which setClock leaves alone.
    double counterSeconds() const;
    // The frame to ask for after the one just asked for, with frames costing cost seconds.
    void advanceRequest(double cost) REQUIRES(frameMutex_);
    // The least step from the last frame asked for that a source read in steps has not passed.
    int32_t leastBehindStep() const REQUIRES(frameMutex_);
    // Asks the renderer for a frame and notes it among those asked for; a
    // landing with the frames of the scene its run reads on to after it (-1: none told).
    void askFor(int32_t frame, double at, bool jump, int32_t run = -1, bool late = false, double passed = 0)
        REQUIRES(frameMutex_);
    // Late, with the key frames known: asks for the frames that arrive in
    // time from where the decoders stand (see KeyFrameAim), a request made
    // now arriving at `arrival`.
    void requestAlongKeys(double arrival, double cost, double at, size_t pending) REQUIRES(frameMutex_);
    // Takes the key frames ahead of the frame just drawn from its source's read.
    void learnKeys(int32_t frame, const SourceRead& read) REQUIRES(frameMutex_);
    // Tells the listeners of the frame handed over, with the frame queue let go.
    void presentFront(int32_t frame, double now);
    void logShown();
    bool renderersIdle();
    // When the output has started and its voice holds nothing.
    bool outputStarved() const;

    Connections connections_;
    std::shared_ptr<Edit::Scene> scene_;  // the scene being played
    // Cleared on destruction: the event listeners then do nothing.
    std::shared_ptr<MoviePlayer*> self_;
    std::atomic<bool> playing_{false};

    Platform::os::Mutex frameMutex_;
    Platform::os::Mutex audioMutex_;
    int32_t nextFrame_ GUARDED_BY(frameMutex_) = 0;
    int32_t nextAudioFrame_ GUARDED_BY(audioMutex_) = 0;
    int32_t startFrame_ = 0;
    int32_t lastFrame_ = 0;
    double startTime_ = 0;
    double endTime_ = 0;
    int32_t framesAhead_ = 2;
    // Until the sound first starts, a pre-roll that has everything ready ends at once.
    bool preroll_ = false;
    // The clock waits at the start for the play's first frames and its first
    // sound; UI thread only.
    bool holding_ = false;
    // The play's first sound has been rendered (with an output to play it).
    std::atomic<bool> soundArrived_{false};
    // Counts the restarts of the sound: a block asked for before the last one
    // is dropped when it arrives.
    int32_t audioRound_ GUARDED_BY(audioMutex_) = 0;
    int32_t rate_ = 30;
    int32_t scale_ = 1;
    int64_t origin_ = 0;
    Sync::Timer timer_;
    std::deque<std::shared_ptr<const PlayedFrame>> frames_ GUARDED_BY(frameMutex_);
    // Where the requests have got, in frames: the next request is the first
    // whole frame from here. Whole frames apart unless frames are dropped.
    double requestPosition_ GUARDED_BY(frameMutex_) = 0;
    // The player fell behind in this playback, or would have: frames are
    // dropped while they take longer than their own time.
    bool fellBehind_ GUARDED_BY(frameMutex_) = false;
    // The frames asked for and not yet arrived, with the counter's time of the request.
    struct Request {
        int32_t frame;
        double at;
        bool jump;  // aimed anew, away from the frames asked for before
        // Read on to a little late, where the picture would otherwise stand a
        // whole group (see KeyFrameAim): kept as a landing is.
        bool late = false;
        // What decoding the frames passed over on the way to it (a landing's:
        // those decoded from its key frame before it) adds to its cost, in
        // seconds: not taken for what frames read on, or landings, cost.
        double passed = 0;
    };
    std::deque<Request> requested_ GUARDED_BY(frameMutex_);
    int32_t lastAsked_ GUARDED_BY(frameMutex_) = -1;   // the frame asked for last
    // The last frames asked for that the renderer has taken or holds, the
    // last one last: the steps a source read in steps has seen.
    std::deque<int32_t> asked_ GUARDED_BY(frameMutex_);
    double lastArrival_ GUARDED_BY(frameMutex_) = -1;  // counter's time; negative: none yet
    int32_t arrived_ GUARDED_BY(frameMutex_) = 0;      // frames of the play's start-up arrived
    // What a frame costs when it follows the frames asked for before, and
    // what one costs when the player aimed anew: a source read in steps reads
    // on to the one and may seek and decode from a key frame to the other.
    double frameCost_ GUARDED_BY(frameMutex_) = 0;
    double jumpCost_ GUARDED_BY(frameMutex_) = 0;
    // The last measures of each: on a busy machine a frame or a landing now
    // and then takes many times what those around it take, and taken for the
    // cost of those after it, it would keep a late player from reading on
    // through a group, or from landing on the next key frame.
    System::MiddleMeasure<3> frameCosts_ GUARDED_BY(frameMutex_);
    System::MiddleMeasure<3> jumpCosts_ GUARDED_BY(frameMutex_);
    bool firstLanding_ GUARDED_BY(frameMutex_) = true;  // none has arrived yet
    // The next frame asked for is aimed anew.
    bool jumpNext_ GUARDED_BY(frameMutex_) = false;
    // The last frame of the run the last landing told (-1: none): no frame
    // after it is asked for before the next landing.
    int32_t runEnd_ GUARDED_BY(frameMutex_) = -1;
    // The key frames ahead of the frame drawn last, as frames of the scene,
    // and that frame's source read, whose step to the next one tells the
    // speed at which the scene plays the source where the read does not.
    KeyFrameAim::Keys keys_ GUARDED_BY(frameMutex_);
    int32_t readFrame_ GUARDED_BY(frameMutex_) = -1;
    double readSeconds_ GUARDED_BY(frameMutex_) = -1;
    // What a frame of the source passed over on the way to a later one costs
    // (decoded, not drawn), in seconds; negative: as one drawn.
    double passedCost_ GUARDED_BY(frameMutex_) = -1;
    // The frame being presented, while its listeners are called.
    std::shared_ptr<const PlayedFrame> presented_ GUARDED_BY(frameMutex_);
    // The frames' conversion and read-back; render thread only.
    std::unique_ptr<Media::ShownFrames> shownFrames_;
    std::atomic<int32_t> imagesMade_{0};
    std::atomic<uint32_t> shownWidth_{0};
    std::atomic<uint32_t> shownHeight_{0};
    // What this playback showed: frames, when the last one was shown on the
    // clock (negative: none yet) and the longest time between two, counted
    // from the time the first frame was due and up to the stop; and the
    // longest once the play's first second (its start-up) has passed.
    int32_t shown_ = 0;
    double lastShown_ = -1;
    double longestGap_ = 0;
    double longestLaterGap_ = 0;
    void noteGap(double until);
    std::deque<QueuedAudio> audioQueue_ GUARDED_BY(audioMutex_);

    System::Config::ParameterGroup group_{"Player"};
    System::Config::Int volumeParameter_{group_, "Volume", &volume, 100};
    System::Config::Int returnCursorParameter_{group_, "ReturnCursorPosition", &returnCursorPosition, 1};
    System::Config::Int bufferTimeParameter_{group_, "BufferTime", &bufferTime, 500};
    System::Config::ParameterBinding binding_;
};

}  // namespace Render
