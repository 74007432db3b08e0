#include "render/cache/ImageCache.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/SettingService.h"
#include "edit/Scene.h"
#include "media/decode/FramePlacement.h"
#include "media/decode/KeyFrameIndex.h"
#include "media/image/ImageBuffer.h"
#include "render/cache/CacheBytes.h"
#include "render/cache/CacheSetup.h"
#include "render/cache/MediaInput.h"
#include "render/cache/ScenePath.h"
#include "render/cache/SceneSource.h"

namespace Cache {
namespace {

// The frame of a scene shown at `seconds` of its time by a timeline whose
// frames lie `step` seconds of it apart (0: its own frame nearest the time):
// each first shows at the timeline's frame nearest its own time and stays
// until the next one shows, as a video's frames do. Past the scene's last
// frame the count goes on; a scene of no rate or a time before its start
// takes the frame nearest, halves away from zero.
int64_t frameAt(const Edit::Scene& scene, double seconds, double step) {
    if (scene.videoRate <= 0 || scene.videoScale <= 0 || seconds < 0)
        return std::llround(scene.videoRate * seconds / scene.videoScale);
    return Media::FramePlacement(INT32_MAX, static_cast<uint32_t>(scene.videoRate),
                                 static_cast<uint32_t>(scene.videoScale))
        .frameAt(seconds, step);
}

int32_t toFrame(int64_t frame) {
    if (frame > INT32_MAX) return INT32_MAX;
    if (frame < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(frame);
}

}  // namespace

ImageCache::ImageCache() : binding_(group_, Setting::SettingService::mainSettings()) {
    loadCacheGroup(group_);
    store_ = std::make_unique<Store>(static_cast<uint64_t>(imageCacheSize_ > 0 ? imageCacheSize_ : 0) << 20);
    alive_ = std::make_shared<std::atomic<ImageCache*>>(this);
    listenToScenes(alive_);
}

ImageCache::~ImageCache() {
    alive_->store(nullptr);
    store_->stop();
}

void ImageCache::dropScene(int32_t sceneId) { dropScenePath(*store_, sceneId); }

namespace {

// The run of the landing the thread walks (ImageCache::LandingRun); negative: none.
thread_local int32_t tLandingRun = -1;

}  // namespace

ImageCache::LandingRun::LandingRun(int32_t frames) : before_(std::exchange(tLandingRun, frames)) {}

ImageCache::LandingRun::~LandingRun() { tLandingRun = before_; }

int32_t ImageCache::LandingRun::current() { return tLandingRun; }

void ImageCache::loadFrame(const ImageCacheKey& key, int32_t last) {
    MediaInput* input = input_.load();
    if (input == nullptr) return;
    if (last >= 0) input->setReadEnd(key.path, last);
    auto image = input->readVideo(key.path, key.frame);
    if (!image) return;
    // What the read has measured of the file's decoding, for a late player.
    if (const double seconds = input->decodedFrameSeconds(key.path); seconds >= 0) {
        std::lock_guard lock(lastReadMutex_);
        decodeSeconds_[key.path] = seconds;
    }
    store_->complete(key, image, cacheBytes(*image));
}

std::shared_ptr<Media::ImageBuffer> ImageCache::getImage(const std::wstring& path) {
    ImageCacheKey key{path, 0};
    return store_->get(key, [this, key] { loadFrame(key); });
}

void ImageCache::preloadImage(const std::wstring& path) {
    ImageCacheKey key{path, 0};
    store_->preload(key, [this, key] { loadFrame(key); });
}

bool ImageCache::fileFrame(const std::wstring& path, double seconds, double step, int32_t& frame,
                           int32_t* frameCount, MediaInput::VideoTiming* timed) {
    MediaInput* input = input_.load();
    MediaInput::VideoTiming timing;
    if (input == nullptr || !input->getVideoTiming(path, timing) || timing.scale == 0) return false;
    if (timed != nullptr) *timed = timing;
    // A file that reports no frames is asked for frame -1 (and gives nothing).
    frame = timing.frameCount > 0
                ? Media::FramePlacement(timing.frameCount, timing.rate, timing.scale, timing.frameTimes)
                      .frameAt(seconds, step)
                : -1;
    if (frameCount != nullptr) *frameCount = timing.frameCount;
    return true;
}

std::shared_ptr<Media::ImageBuffer> ImageCache::getMovieFrame(const std::wstring& path, double seconds,
                                                              double step) {
    if (isScenePath(path)) {
        const auto scene = sceneFromPath(scenes_.load(), path);
        if (!scene || scene->videoScale == 0) return nullptr;
        // Rendered only on request: a frame neither cached nor being drawn is
        // not waited for, and its next preload asks for it again.
        return store_->get(ImageCacheKey{path, toFrame(frameAt(*scene, seconds, step))},
                           nullptr);
    }
    int32_t frame = 0;
    MediaInput::VideoTiming timing;
    if (!fileFrame(path, seconds, step, frame, nullptr, &timing)) return nullptr;
    noteFileRead(path, seconds, step, frame, timing);
    ImageCacheKey key{path, frame};
    return store_->get(key, [this, key] { loadFrame(key); });
}

void ImageCache::noteFileRead(const std::wstring& path, double seconds, double step, int32_t frame,
                              const MediaInput::VideoTiming& timing) {
    FileRead read;
    const Media::FramePlacement frames(timing.frameCount, timing.rate, timing.scale, timing.frameTimes);
    // Read at its own time (no step told), the frame read stands for where the file is.
    const bool stepped = step > 0 && std::isfinite(step) && std::isfinite(seconds);
    read.seconds = stepped ? seconds : frames.frameStart(frame);
    read.step = stepped ? step : 0;
    if (const auto keys = timing.rate > 0 ? Media::KeyFrameIndex::find(path) : nullptr) {
        read.keysKnown = true;
        const auto ahead = std::upper_bound(keys->begin(), keys->end(), frame);
        if (ahead != keys->begin()) read.keyBefore = frames.frameStart(*std::prev(ahead));
        for (auto it = ahead; it != keys->end() && read.keysAhead.size() < kKeysAhead; ++it)
            read.keysAhead.push_back(frames.frameStart(*it));
    }
    std::lock_guard lock(lastReadMutex_);
    if (const auto it = decodeSeconds_.find(path); it != decodeSeconds_.end()) read.decodeSeconds = it->second;
    lastRead_ = std::move(read);
}

ImageCache::FileRead ImageCache::lastFileRead() {
    std::lock_guard lock(lastReadMutex_);
    return lastRead_;
}

void ImageCache::preloadMovieFrame(const std::wstring& path, double seconds, double step) {
    if (isScenePath(path)) {
        SceneSource* scenes = scenes_.load();
        const auto scene = sceneFromPath(scenes, path);
        if (!scene || scene->videoScale == 0) return;
        const ImageCacheKey key{path, toFrame(frameAt(*scene, seconds, step))};
        store_->request(key, [this, scenes, scene](const ImageCacheKey& wanted) {
            scenes->renderSceneFrame(scene, wanted.frame, [this, wanted](std::shared_ptr<Media::ImageBuffer> image) {
                if (image)
                    store_->complete(wanted, image, cacheBytes(*image));
                else
                    store_->abandon(wanted);
            });
        });
        return;
    }
    int32_t frame = 0, frameCount = 0;
    if (!fileFrame(path, seconds, step, frame, &frameCount)) return;
    // A landing's run ends at the frame its last frame shows.
    int32_t last = -1;
    if (const int32_t run = LandingRun::current(); run >= 0 && step > 0 && std::isfinite(step)) {
        int32_t end = -1;
        if (fileFrame(path, seconds + run * step, step, end) && end >= frame) last = end;
    }
    preloadFileFrame(path, frame, last);
    // A file read frame after frame (playing, exporting) has its next frame
    // decoded while the current one is drawn, and lets go of the frames it has
    // passed: a long read keeps a few frames, not the whole budget's worth, and
    // the memory of the frames let go takes the frames to come. So does a file
    // that moves forward in short steps (a player dropping the frames it cannot
    // show in time), whose steps do not tell the frame it will ask for next.
    bool forward = false;
    if (const int32_t next = frameToReadAhead(path, frame, frameCount, last, forward); next >= 0) {
        const ImageCacheKey key{path, next};
        store_->preloadIf(key, [this] { return readAhead_.load(); }, [this, key] { loadFrame(key); });
    }
    if (forward) {
        const int64_t passed = static_cast<int64_t>(frame) - kFramesKeptBehind;
        store_->removeIf([&](const ImageCacheKey& key) { return key.frame < passed && key.path == path; });
    }
}

void ImageCache::preloadFileFrame(const std::wstring& path, int32_t frame, int32_t last) {
    ImageCacheKey key{path, frame};
    store_->preload(key, [this, key, last] { loadFrame(key, last); });
}

int32_t ImageCache::frameToReadAhead(const std::wstring& path, int32_t frame, int32_t frameCount, int32_t runLast,
                                     bool& forward) {
    std::lock_guard lock(readAheadMutex_);
    auto [it, added] = lastPreloaded_.try_emplace(path, LastPreload{frame, false});
    LastPreload& last = it->second;
    const bool sequential = !added && last.frame == frame - 1;
    // Two short steps forward in a row: one alone may be two objects showing
    // the file at different times, which step back and forth between them.
    const bool stepped = !added && frame > last.frame && frame - last.frame <= kForwardStepFrames;
    forward = sequential || (stepped && last.steppedForward);
    if (!added && last.frame != frame)
        last = {frame, stepped, sequential ? last.run + 1 : 1, sequential ? last.runBefore : last.run, last.runEnd};
    const bool landing = last.runBefore > 0 && last.runBefore <= kLandingRun && last.run <= last.runBefore;
    // A run told ends where it was told to; reads past its end (the player
    // caught up) read ahead again.
    if (runLast >= 0)
        last.runEnd = runLast;
    else if (frame > last.runEnd)
        last.runEnd = INT32_MAX;
    return sequential && !landing && frame < frameCount - 1 && frame < last.runEnd ? frame + 1 : -1;
}

}  // namespace Cache
