#include "render/MoviePlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

#include "core/AlignedBuffer.h"
#include "core/EventService.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/SteppedRead.h"
#include "edit/EditGesture.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "media/audio/AudioBuffer.h"
#include "media/audio/XAudio2Service.h"
#include "media/gpu/FrameReadBack.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ShownFrames.h"
#include "platform/audio/SourceVoice.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"

namespace Render {

namespace {

// How long after the last frame's time playback ends.
constexpr double kEndMargin = 0.05;
// Where the sound starts again after the output ran dry.
constexpr double kRestartAhead = 0.2;
constexpr int kFramesPerTick = 4;
// A frame position this close above a whole frame counts as that frame.
constexpr double kFrameSlack = 1e-6;
// The requests a player that fell behind keeps with the renderer: one in
// progress and the next ready to start.
constexpr int64_t kBehindAhead = 2;
// The least step between two frames asked for while frames are slower than
// their own time.
constexpr int32_t kBehindStep = 2;
// The frames a play's clock waits for at its start: the first three, whose
// costs are the start-up's (each fills memory of its own the frames after
// them use again: a source's pictures are read into two by turns, and the
// first frames read back each make a copy of their own until the first ones
// shown let theirs go), and the one after them, the first measure of a
// frame's. On a busy machine the third still took 5-20 times what the frames
// after it did.
constexpr int32_t kStartFrames = 4;

}  // namespace

MoviePlayer::Clock MoviePlayer::systemClock() {
    Clock clock;
    clock.counter = [] {
        return static_cast<int64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
    clock.frequency = 1000000000;
    return clock;
}

MoviePlayer::MoviePlayer(Connections connections)
    : connections_(std::move(connections)),
      self_(std::make_shared<MoviePlayer*>(this)),
      shownFrames_(std::make_unique<Media::ShownFrames>()),
      binding_(group_, Setting::SettingService::mainSettings()) {
    if (!connections_.clock.counter) connections_.clock = systemClock();
    if (connections_.clock.frequency <= 0) connections_.clock.frequency = 1;
    if (System::IniFile* document = Setting::SettingService::mainSettings()) group_.load(*document);
    if (Event::EventService* events = connections_.events) {
        const std::weak_ptr<MoviePlayer*> weak = self_;
        // An edit of the objects or the scene stops playback.
        events->editListeners.add([weak](Edit::Refresh kinds, const Edit::UpdateSection&) {
            if (!any(kinds, Edit::Refresh::Object | Edit::Refresh::Scene)) return;
            if (const auto self = weak.lock(); self && *self) (*self)->stop();
        });
    }
}

MoviePlayer::~MoviePlayer() {
    *self_ = nullptr;
    try {
        stop();
    } catch (const std::exception& e) {
        System::Log::error("Render::MoviePlayer::~MoviePlayer", "%s", e.what());
    }
}

double MoviePlayer::clock() const {
    const Clock& c = connections_.clock;
    return static_cast<double>(c.counter() - origin_) / static_cast<double>(c.frequency);
}

void MoviePlayer::setClock(double t) {
    const Clock& c = connections_.clock;
    origin_ = c.counter() - std::llround(static_cast<double>(c.frequency) * t);
}

double MoviePlayer::frameTime(int64_t frame) const { return static_cast<double>(frame) * scale_ / rate_; }

double MoviePlayer::counterSeconds() const {
    const Clock& c = connections_.clock;
    return static_cast<double>(c.counter()) / static_cast<double>(c.frequency);
}

bool MoviePlayer::renderersIdle() {
    return connections_.video->pendingTaskCount() == 0 && connections_.audio->pendingTaskCount() == 0;
}

int32_t MoviePlayer::nextFrame() {
    Platform::os::MutexLock lock(frameMutex_);
    return nextFrame_;
}

int32_t MoviePlayer::nextAudioFrame() {
    Platform::os::MutexLock lock(audioMutex_);
    return nextAudioFrame_;
}

size_t MoviePlayer::queuedFrames() {
    Platform::os::MutexLock lock(frameMutex_);
    return frames_.size();
}

int32_t MoviePlayer::imagesMade() { return imagesMade_.load(); }

void MoviePlayer::setShownSize(uint32_t width, uint32_t height) {
    shownWidth_.store(width);
    shownHeight_.store(height);
}

size_t MoviePlayer::queuedAudio() {
    Platform::os::MutexLock lock(audioMutex_);
    return audioQueue_.size();
}

Media::FrameReadBack::Rows MoviePlayer::PlayedFrame::rows() const {
    if (!image) return {};
    try {
        return image->rows();
    } catch (const std::exception& e) {
        System::Log::error("Render::MoviePlayer::PlayedFrame::rows", "frame %d: %s", frame, e.what());
        return {};
    }
}

std::shared_ptr<const MoviePlayer::PlayedFrame> MoviePlayer::presentedFrame() {
    Platform::os::MutexLock lock(frameMutex_);
    return presented_;
}

void MoviePlayer::play() {
    const std::shared_ptr<Edit::Scene> scene =
        connections_.currentScene ? connections_.currentScene() : std::shared_ptr<Edit::Scene>();
    if (!scene || scene->playing || playing_.load()) return;
    if (scene->videoRate <= 0 || scene->videoScale <= 0) return;  // no frame has a time
    scene_ = scene;
    rate_ = scene->videoRate;
    scale_ = scene->videoScale;
    // With a frame range selected only the range plays: from the cursor
    // when it lies inside before the range's end, else from the range's start.
    const bool ranged = scene->selectedStart >= 0 && scene->selectedEnd >= scene->selectedStart;
    const int32_t first = ranged ? std::min(scene->selectedStart, scene->length) : 0;
    const int32_t last = ranged ? std::min(scene->selectedEnd, scene->length) : scene->length;
    const int32_t cursor = scene->cursorFrame;
    const int32_t start = ranged && (cursor < first || cursor >= last) ? first : cursor;
    {
        Platform::os::MutexLock lock(frameMutex_);
        nextFrame_ = start;
        requestPosition_ = start;
        fellBehind_ = false;
        requested_.clear();
        lastAsked_ = start - 1;
        asked_.clear();
        lastArrival_ = -1;
        arrived_ = 0;
        frameCost_ = 0;
        jumpCost_ = 0;
        frameCosts_.clear();
        jumpCosts_.clear();
        firstLanding_ = true;
        jumpNext_ = false;
        runEnd_ = -1;
        keys_ = {};
        readFrame_ = -1;
        readSeconds_ = -1;
    }
    holding_ = false;
    {
        Platform::os::MutexLock lock(audioMutex_);
        nextAudioFrame_ = start;
        ++audioRound_;
    }
    startFrame_ = start;
    lastFrame_ = last;
    shown_ = 0;
    lastShown_ = -1;
    longestGap_ = 0;
    longestLaterGap_ = 0;
    startTime_ = frameTime(start);
    endTime_ = frameTime(lastFrame_);
    const double buffer = std::max(bufferTime, 0) / 1000.0;
    framesAhead_ = std::max<int32_t>(2, static_cast<int32_t>(std::llround(rate_ * buffer / scale_)));
    if (Media::XAudio2Service* output = connections_.output) {
        // Without a sound device the picture still plays, silently.
        try {
            output->createPlayer(scene->audioRate);
            output->setVolume(volume);
        } catch (const std::exception& e) {
            System::Log::warn("Render::MoviePlayer::play", "playing without sound: %s", e.what());
        }
    }
    // A play with sound starts its picture and its sound together.
    soundArrived_.store(connections_.output == nullptr || connections_.output->sourceVoice == nullptr || start > last);
    setClock(startTime_ - buffer);
    preroll_ = true;
    timer_.setInterval(kTickMs);
    if (connections_.loop.registerWaitHandle) connections_.loop.registerWaitHandle(timer_.handle(), [this] { tick(); });
    scene->playFrame = start;
    scene->playing = true;
    playing_.store(true);
    if (connections_.events) connections_.events->playStateListeners.call(true);
}

void MoviePlayer::tick() {
    presentFrames();
    submitAudio();
    if (playing_.load() && clock() > endTime_ + kEndMargin) {
        scene_->playFrame = lastFrame_;
        stop();
    }
}

void MoviePlayer::presentFrames() {
    if (!playing_.load()) return;
    requestFrames();
    for (int i = 0; i < kFramesPerTick && playing_.load(); ++i) {
        const double now = clock();
        int32_t frame = 0;
        {
            Platform::os::MutexLock lock(frameMutex_);
            if (frames_.empty()) break;
            const double wait = frameTime(frames_.front()->frame) - now;
            if (wait > 0) {
                // Due before the next tick: the timer wakes the player at its time.
                // The clock's counter ticks leave a wait of whole milliseconds a hair
                // above them, which must not cost a millisecond more.
                const double ms = std::max(1.0, std::ceil(wait * 1000 - 1e-6));
                if (ms < kTickMs) timer_.setInterval(static_cast<uint32_t>(ms), kTickMs);
                break;
            }
            presented_ = std::move(frames_.front());
            frames_.pop_front();
            frame = presented_->frame;
        }
        presentFront(frame, now);
    }
}

void MoviePlayer::presentFront(int32_t frame, double now) {
    scene_->playFrame = frame;
    noteGap(now);
    lastShown_ = now;
    ++shown_;
    if (connections_.events) connections_.events->renderResultListeners.call(kRenderPlayback, frame);
    // Its staging memory goes back to be read into again by a frame to come
    // once the listeners that kept it let it go.
    Platform::os::MutexLock lock(frameMutex_);
    presented_.reset();
}

void MoviePlayer::requestFrames() {
    if (!playing_.load()) return;
    RenderVideoWorker& video = *connections_.video;
    Platform::os::MutexLock lock(frameMutex_);
    double now = clock();
    const double at = counterSeconds();
    // The renderer takes its requests in order: those it still holds are the
    // last ones asked for, the first of them in progress.
    size_t pending = video.pendingTaskCount();
    while (requested_.size() > pending) requested_.pop_front();
    // The play's start-up (its sources opened, their decoders started, their
    // memory first touched) is no measure of its pace: what the first three
    // frames took is never taken for a frame's cost, and the clock waits at
    // the start until the one after them has given the first measure. It
    // waits for the first sound too while that is being rendered, so that
    // the sound starts with the picture (on a starved machine a play could
    // otherwise end before its first sound came).
    const bool started = arrived_ >= kStartFrames - 1;
    const bool soundAwaited = !soundArrived_.load() && connections_.audio->pendingTaskCount() > 0;
    holding_ = ((arrived_ < kStartFrames && !requested_.empty()) || soundAwaited) && now > startTime_;
    if (holding_) {
        setClock(startTime_);
        now = startTime_;
    }
    // A frame costs at least what the one in progress has taken so far, from
    // the first request on; the rest of it is what it still lacks of the cost.
    // One aimed anew costs what such frames cost, and what it takes is no
    // measure of the frames that follow it.
    double cost = frameCost_, left = 0;
    if (started && !requested_.empty()) {
        const double elapsed = std::max(at - std::max(lastArrival_, requested_.front().at), 0.0);
        if (requested_.front().jump) {
            left = std::max(std::max(jumpCost_, cost), elapsed) - elapsed;
        } else {
            cost = std::max(cost, elapsed);
            left = cost - elapsed;
        }
    }
    // The first queued frame cannot arrive by its time: it is dropped with
    // those after it, and the player aims anew; the one in progress finishes.
    // A landing on a key frame, or a frame read on to a little late, is kept
    // while it arrives before the next key frame is due: aimed anew, the player
    // would go on to that one, and the picture would stand a whole group longer
    // than it does for a frame shown a little late.
    bool dropQueued = false;
    if (requested_.size() > 1) {
        const double arrives = now + left + cost;
        const Request& queued = requested_[1];
        const int32_t nextKey = queued.jump || queued.late ? keys_.after(queued.frame) : -1;
        dropQueued = frameTime(queued.frame) < arrives && (nextKey < 0 || frameTime(nextKey) <= arrives);
    }
    if (dropQueued) {
        video.cancelRendering(kRenderPlayback);
        pending = video.pendingTaskCount();
        while (requested_.size() > pending) {
            nextFrame_ = requested_.back().frame;  // asked for again where it can arrive
            requestPosition_ = nextFrame_;
            jumpNext_ = jumpNext_ || requested_.back().jump;
            requested_.pop_back();
            // Never rendered: the steps go on from the frame before it.
            if (!asked_.empty() && asked_.back() == nextFrame_) asked_.pop_back();
        }
    }
    // The next frame asked for arrives a frame's cost after those the
    // renderer holds: a frame due before then is late, and the player goes
    // on from the first that can arrive by its time, aimed anew: that one
    // costs what a frame aimed anew has cost, the frames after it what
    // frames that follow others cost.
    double arrival = now + (requested_.empty() ? cost : left + cost * static_cast<double>(requested_.size()));
    // Late, and the key frames of what it plays known: every frame asked for
    // is one that arrives in time from where the decoders stand, or one a
    // little late that keeps the picture from standing a whole group (see
    // KeyFrameAim). So it goes
    // on while frames come quicker for a while (those a decoder that started
    // anew at a key frame made beside it): the time they save is what lets
    // it read on through a group.
    if (keys_.known() && (fellBehind_ || frameTime(nextFrame_) < arrival)) {
        fellBehind_ = true;
        requestAlongKeys(arrival, cost, at, pending);
        return;
    }
    if (frameTime(nextFrame_) < arrival) {
        // More than two frames' cost on from where the requests had got: a
        // jump, not a step a little longer than planned.
        const double steps = std::max(cost * rate_ / scale_, 1.0);
        if (arrival * rate_ / scale_ > requestPosition_ + 2 * steps) {
            arrival += std::max(jumpCost_ - cost, 0.0);
            jumpNext_ = true;
        }
        const double aim = std::ceil(arrival * rate_ / scale_ - kFrameSlack);
        requestPosition_ = std::min<double>(aim, static_cast<double>(lastFrame_) + 1);
        nextFrame_ = std::max(nextFrame_, static_cast<int32_t>(requestPosition_));
        fellBehind_ = true;
    }
    if (nextFrame_ > lastFrame_) {
        if (preroll_ && now < startTime_ && renderersIdle()) setClock(startTime_);
        return;
    }
    int64_t wanted =
        static_cast<int64_t>(framesAhead_) - static_cast<int64_t>(frames_.size()) - static_cast<int64_t>(pending);
    // Behind with frames slower than their own time, they are asked for a few
    // at a time, each aimed with the cost measured last, and none due more
    // than the buffer time after it can arrive.
    const bool slow = fellBehind_ && cost * rate_ / scale_ > 1;
    if (slow) wanted = std::min<int64_t>(wanted, kBehindAhead - static_cast<int64_t>(pending));
    const double reach = arrival + std::max(bufferTime, 0) / 1000.0;
    if (slow && frameTime(nextFrame_) > reach) {
        // Spaced by a cost since found too high: the renderer goes on with
        // the first frame after those asked for that lies within reach, and
        // never with the one right after the last asked for (that shows next
        // to nothing new for a whole frame's cost, and a source read in
        // steps would take the step for a play frame after frame) nor one
        // nearer than such a source has decoded on.
        const double within = std::floor(reach * rate_ / scale_ + kFrameSlack);
        nextFrame_ = std::min(nextFrame_, std::max(lastAsked_ + std::max(kBehindStep, leastBehindStep()),
                                                   static_cast<int32_t>(within)));
        requestPosition_ = nextFrame_;
    }
    if (wanted > 0) {
        for (double due = reach; wanted > 0 && nextFrame_ <= lastFrame_ && (!slow || frameTime(nextFrame_) <= due);
             --wanted, due += cost, advanceRequest(cost))
            askFor(nextFrame_, at, std::exchange(jumpNext_, false));
    } else if (preroll_ && now < startTime_ && renderersIdle()) {
        setClock(startTime_);  // everything wanted is ready: the pre-roll ends early
    }
}

void MoviePlayer::askFor(int32_t frame, double at, bool jump, int32_t run, bool late, double passed) {
    // Asked for otherwise than along a run told, frames read on freely.
    if (run < 0 && frame > runEnd_) runEnd_ = -1;
    requested_.push_back({frame, at, jump, late, passed});
    lastAsked_ = frame;
    asked_.push_back(frame);
    if (connections_.readAhead) connections_.readAhead(!jump);
    // Three before those the renderer holds, which it may still drop.
    while (asked_.size() > requested_.size() + 3) asked_.pop_front();
    connections_.video->requestRenderingFrame(
        kRenderPlayback, frame,
        [this](int32_t done, Media::RenderBuffer& buffer, Anchor::AnchorList*) { onFrameRendered(done, buffer); },
        run);
}

void MoviePlayer::requestAlongKeys(double arrival, double cost, double at, size_t pending) {
    // One in progress and the next ready to start: the frames chosen may lie
    // far ahead (a key frame a second on), and each is chosen with the cost
    // measured last.
    int64_t wanted = std::min<int64_t>(
        static_cast<int64_t>(framesAhead_) - static_cast<int64_t>(frames_.size()) - static_cast<int64_t>(pending),
        kBehindAhead - static_cast<int64_t>(pending));
    // Where the decoders stand once the frames asked for are drawn.
    int32_t decoder = asked_.empty() ? startFrame_ - 1 : asked_.back();
    const double frame = rate_ / scale_;
    const double landing = std::max(jumpCost_ - cost, 0.0);
    // A group of pictures half a second long or more is not skipped for one
    // frame more before it.
    const auto group = static_cast<int32_t>(std::ceil(0.5 * frame));
    // A frame passed over on the way costs its decoding alone, where the
    // source's reader tells it and drawing is most of what a frame costs
    // (see KeyFrameAim::Arrival).
    const double passed = KeyFrameAim::Arrival{0, 0, cost, passedCost_}.passed();
    for (; wanted > 0; --wanted) {
        const KeyFrameAim::Arrival comes{arrival * frame, (arrival + landing) * frame, cost * frame, passed * frame};
        const int32_t readOnToKey = comes.readOnToKey();
        // A run told to end at the last frame asked for: its decoders hold nothing past it.
        bool drained = runEnd_ >= 0 && decoder == runEnd_;
        int32_t next = KeyFrameAim::next(decoder, comes, keys_, lastFrame_, group, drained);
        // Nor past the end of a run told: a frame read on to past it, over
        // frames passed on the way, would be decoded again from its key frame.
        if (bool past = false;
            next > runEnd_ && runEnd_ > decoder &&
            (KeyFrameAim::decodes(next, decoder, keys_, &past, false, readOnToKey), !past)) {
            drained = true;
            next = KeyFrameAim::next(decoder, comes, keys_, lastFrame_, group, true);
        }
        if (next < 0) break;
        bool anew = false;
        const int32_t count = KeyFrameAim::decodes(next, decoder, keys_, &anew, drained, readOnToKey);
        // A key frame near enough for the reader to read on to is landed on
        // only where a run told with it says so: it then seeks.
        bool far = false;
        KeyFrameAim::decodes(next, decoder, keys_, &far, drained);
        // Read on to a little late where the picture would otherwise stand a whole group.
        const bool late = !anew && frameTime(next) < arrival + passed * (count - 1) - kFrameSlack / frame;
        arrival += (anew ? landing + cost * (count - 1) : passed * (count - 1)) + cost;
        // A landing tells how far its run will read, as chosen with the
        // costs measured now: the sources' decoders decode nothing past it,
        // and no frame after it is asked for before the next landing.
        if (anew)
            runEnd_ = KeyFrameAim::runEnd(
                next, {arrival * frame, (arrival + landing) * frame, cost * frame, passed * frame}, keys_, lastFrame_,
                group);
        const int32_t run = !anew ? -1 : runEnd_ >= 0 ? runEnd_ - next : far ? -1 : lastFrame_ - next;
        askFor(next, at, anew, run, late, (anew ? cost : passed) * (count - 1));
        decoder = next;
        nextFrame_ = next + 1;
        requestPosition_ = nextFrame_;
    }
}

int32_t MoviePlayer::leastBehindStep() const {
    // Where a source read in steps has decoded on to since it handed out the
    // last frame asked for.
    const size_t n = asked_.size();
    if (n < 3) return 0;
    return System::steppedReach(asked_[n - 1] - asked_[n - 2], asked_[n - 2] - asked_[n - 3]);
}

void MoviePlayer::advanceRequest(double cost) {
    // Once behind, frames that take longer than their own time are asked
    // for that far apart: the share of frames dropped is the time lacking.
    const double frames = cost * rate_ / scale_;
    requestPosition_ += fellBehind_ && frames > 1 ? frames : 1;
    double next = std::ceil(requestPosition_ - kFrameSlack);
    if (fellBehind_ && frames > 1) next = std::max(next, static_cast<double>(lastAsked_) + leastBehindStep());
    nextFrame_ = next > static_cast<double>(nextFrame_) + 1
                     ? static_cast<int32_t>(std::min<double>(next, static_cast<double>(lastFrame_) + 1))
                     : nextFrame_ + 1;
}

void MoviePlayer::learnKeys(int32_t frame, const SourceRead& read) {
    passedCost_ = read.decodeSeconds;
    if (read.seconds < 0) {
        keys_ = {};
        return;
    }
    keys_.frames.clear();
    // The key frame the frame's group starts at, `steps` frames on from it
    // (none after it): a decoder drained inside the group decodes the frames
    // after it from there again.
    const auto startAt = [&](double steps) {
        return read.keyBefore < 0 ? -1 : static_cast<int32_t>(std::max(frame + std::min(steps, 0.0), -1.0));
    };
    if (read.step > 0) {
        // A frame of the file first shows at the frame of the scene whose
        // time is nearer to its own than the next one's (halfway: the later),
        // the scene reading the file a step on each frame: a key frame lies
        // at its own stamp, however unevenly the frames before it lie.
        const auto stepsTo = [&](double key) {
            return std::floor((key - read.seconds) / read.step - 0.5 + kFrameSlack) + 1;
        };
        keys_.start = startAt(stepsTo(read.keyBefore));
        for (const double key : read.keysAhead) {
            const auto at = static_cast<int32_t>(std::min<double>(frame + std::max(stepsTo(key), 1.0), INT32_MAX));
            if (keys_.frames.empty() || at > keys_.frames.back()) keys_.frames.push_back(at);
        }
        return;
    }
    // Seconds of the source a second of the scene: from the step between the
    // last two frames drawn that read different frames of it, else its own
    // speed.
    double speed = 1;
    if (readFrame_ >= 0 && frame > readFrame_ && read.seconds > readSeconds_)
        speed = (read.seconds - readSeconds_) / (frameTime(frame) - frameTime(readFrame_));
    if (readFrame_ < 0 || read.seconds != readSeconds_) {
        readFrame_ = frame;
        readSeconds_ = read.seconds;
    }
    const auto framesTo = [&](double key) {
        return std::ceil((key - read.seconds) / speed * rate_ / scale_ - kFrameSlack);
    };
    keys_.start = startAt(framesTo(read.keyBefore));
    for (const double key : read.keysAhead) {
        const auto at = static_cast<int32_t>(std::min<double>(frame + framesTo(key), INT32_MAX));
        if (at > frame && (keys_.frames.empty() || at > keys_.frames.back())) keys_.frames.push_back(at);
    }
}

void MoviePlayer::onFrameRendered(int32_t frame, Media::RenderBuffer& buffer) {
    if (!playing_.load()) return;
    if (connections_.sourceRead) {
        const SourceRead read = connections_.sourceRead();
        Platform::os::MutexLock lock(frameMutex_);
        learnKeys(frame, read);
    }
    if (!buffer.texture) {
        // Nothing to show, but counted among the start-up's frames.
        Platform::os::MutexLock lock(frameMutex_);
        if (arrived_ < kStartFrames) ++arrived_;
        return;
    }
    // Shrunk to the shown size where that is smaller, else the frame's own.
    uint32_t width = shownWidth_.load(), height = shownHeight_.load();
    if (width == 0 || height == 0 || width >= buffer.width || height >= buffer.height) {
        width = buffer.width;
        height = buffer.height;
    }
    auto queued = std::make_shared<const PlayedFrame>(
        PlayedFrame{frame, shownFrames_->submit(buffer, width, height), width, height, buffer.width, buffer.height});
    imagesMade_.store(static_cast<int32_t>(shownFrames_->stagingMade()));
    const double arrived = counterSeconds();
    Platform::os::MutexLock lock(frameMutex_);
    if (!playing_.load()) return;  // stopped meanwhile
    frames_.push_back(std::move(queued));
    // The frame's render began at its request or, when the renderer was
    // still busy then, at the arrival of the frame before. Requests dropped
    // unrendered never arrive.
    while (!requested_.empty() && requested_.front().frame < frame) requested_.pop_front();
    double began = lastArrival_, passed = 0;
    bool jump = false;
    if (!requested_.empty() && requested_.front().frame == frame) {
        began = std::max(began, requested_.front().at);
        jump = requested_.front().jump;
        passed = requested_.front().passed;
        requested_.pop_front();
    }
    lastArrival_ = arrived;
    if (arrived_ < kStartFrames) ++arrived_;
    if (arrived_ < kStartFrames) return;  // the start-up
    const double cost = std::max(arrived - began, 0.0);
    if (jump) {
        // The play's first landing is still its start-up: its source's first
        // seek took two to three times what those after it took.
        if (std::exchange(firstLanding_, false)) return;
        jumpCost_ = jumpCosts_.take(std::max(cost - passed, 0.0));
    } else {
        frameCost_ = frameCosts_.take(std::max(cost - passed, 0.0));
    }
}

bool MoviePlayer::outputStarved() const {
    const Media::XAudio2Service* output = connections_.output;
    if (output == nullptr || !output->isPlaying()) return false;
    if (output->sourceVoice == nullptr) return true;
    Platform::audio::VoiceState state;
    output->sourceVoice->getState(state, Platform::audio::kVoiceNoSamplesPlayed);
    return state.buffersQueued == 0;
}

void MoviePlayer::requestAudio() {
    if (!playing_.load()) return;
    RenderAudioWorker& audio = *connections_.audio;
    if (outputStarved()) {
        Media::XAudio2Service& output = *connections_.output;
        output.stop();
        output.clearBuffer();
        // The block being rendered is not waited for (on a busy machine that
        // held the picture up too): it is dropped when it arrives.
        audio.cancelRendering(kRenderPlayback);
        Platform::os::MutexLock lock(audioMutex_);
        ++audioRound_;
        audioQueue_.clear();
        startTime_ = clock() + kRestartAhead;
        nextAudioFrame_ = static_cast<int32_t>(std::llround(startTime_ * rate_ / scale_));
    }
    Platform::os::MutexLock lock(audioMutex_);
    if (nextAudioFrame_ > lastFrame_) return;
    int64_t wanted = static_cast<int64_t>(framesAhead_) - static_cast<int64_t>(audioQueue_.size()) -
                     static_cast<int64_t>(audio.pendingTaskCount());
    for (; wanted > 0 && nextAudioFrame_ <= lastFrame_; --wanted, ++nextAudioFrame_)
        audio.requestRenderingAudio(kRenderPlayback, nextAudioFrame_,
                                    [this, round = audioRound_](int32_t frame, Media::AudioBuffer& mix) {
                                        onAudioRendered(frame, mix, round);
                                    });
}

void MoviePlayer::onAudioRendered(int32_t frame, Media::AudioBuffer& samples, int32_t round) {
    if (!playing_.load()) return;
    auto block = std::make_unique<System::AlignedBuffer>();
    const int32_t count = std::max(samples.samples, 0);
    block->allocMemory(static_cast<uint32_t>(count) * 8);
    auto* out = reinterpret_cast<float*>(block->data());
    if (count > 0) {
        const float* left = samples.getChannel(0);
        const float* right = samples.getChannel(1);
        for (int32_t i = 0; i < count; ++i) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }
    }
    Platform::os::MutexLock lock(audioMutex_);
    if (!playing_.load() || round != audioRound_) return;
    audioQueue_.push_back(QueuedAudio{frame, std::move(block)});
    soundArrived_.store(true);
}

void MoviePlayer::submitAudio() {
    if (!playing_.load()) return;
    requestAudio();
    Media::XAudio2Service* output = connections_.output;
    if (output == nullptr) return;
    {
        Platform::os::MutexLock lock(audioMutex_);
        while (!audioQueue_.empty() && output->sourceVoice != nullptr) {
            output->releasePlayedBuffers();
            if (output->queuedBlockCount() >= kMaxOutputBlocks || output->queuedBytes() >= kMaxOutputBytes) break;
            std::unique_ptr<System::AlignedBuffer> block = std::move(audioQueue_.front().block);
            audioQueue_.pop_front();
            if (block->size() > 0) output->submitBuffer(std::move(block));
        }
    }
    // Started empty, the next tick would take it for an output run dry; the
    // sound waits with the picture for the first frame.
    if (!output->isPlaying() && !holding_ && clock() >= startTime_ && output->queuedBlockCount() > 0) {
        preroll_ = false;
        output->play();
    }
}

void MoviePlayer::logShown() {
    // The frames whose time came between the start and now, up to the last.
    const double passed = std::floor(clock() * rate_ / scale_ + 1e-9);
    const double reached = std::min<double>(passed, lastFrame_);
    const auto frames = static_cast<int32_t>(std::max<double>(reached - startFrame_ + 1, 0));
    // A player that shows nothing more up to the stop leaves the picture
    // standing that long too; no frame is due after the last one's time.
    noteGap(std::min(clock(), endTime_));
    System::Log::info("Render::MoviePlayer::stop",
                      "playback: shown %d of %d frames, longest gap %lld ms, after the first second %lld ms", shown_,
                      frames, std::llround(longestGap_ * 1000), std::llround(longestLaterGap_ * 1000));
}

void MoviePlayer::noteGap(double until) {
    const double since = lastShown_ >= 0 ? lastShown_ : frameTime(startFrame_);
    longestGap_ = std::max(longestGap_, until - since);
    // A stand that began in the first second counts from its end on.
    const double settled = frameTime(startFrame_) + 1.0;
    if (until > settled) longestLaterGap_ = std::max(longestLaterGap_, until - std::max(since, settled));
}

void MoviePlayer::stop() {
    if (!scene_ || !playing_.load()) return;
    const std::shared_ptr<Edit::Scene> scene = scene_;
    logShown();
    scene->playing = false;
    playing_.store(false);
    if (connections_.loop.unregisterWaitHandle) connections_.loop.unregisterWaitHandle(timer_.handle());
    timer_.clear();
    if (connections_.output) connections_.output->stop();
    // The frame being drawn would be thrown away: a script in it does not
    // keep the stop (and the edit that stops the playback) waiting.
    connections_.video->leavePlayback();
    connections_.video->waitAll();
    connections_.audio->cancelRendering(kRenderPlayback);
    connections_.audio->waitAll();
    {
        Platform::os::MutexLock lock(frameMutex_);
        frames_.clear();
        presented_.reset();
        requested_.clear();
    }
    {
        Platform::os::MutexLock lock(audioMutex_);
        audioQueue_.clear();
    }
    if (connections_.output) connections_.output->clearBuffer();
    if (connections_.readAhead) connections_.readAhead(true);
    scene_.reset();
    if (connections_.events) connections_.events->playStateListeners.call(false);
    const int32_t cursor =
        std::clamp(returnCursorPosition != 0 ? scene->cursorFrame : scene->playFrame, 0, std::max(scene->length, 0));
    scene->cursorFrame = cursor;
    if (connections_.events) connections_.events->cursorFrameListeners.call(cursor);
}

}  // namespace Render
