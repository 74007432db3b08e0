/*
 * Builds the render workers, the scene source for the caches and the player, and connects them to
 * the host and the other services. The player and the caches receive raw pointers, so the order of
 * building and teardown matters: workers come first, and whatever points at them is detached or
 * destroyed before they go.
 */
#include "render/RenderService.h"

#include <utility>

#include "core/EventService.h"
#include "core/StopRequest.h"
#include "edit/EditService.h"
#include "edit/ReadSection.h"
#include "media/audio/XAudio2Service.h"
#include "render/Host.h"
#include "render/cache/CacheService.h"

namespace Render {

namespace {

// The workers' ways to the project, bound to the host installed when the
// service is built.
RenderVideoWorker::SceneReader sceneReader(Host& host) {
    return [&host] { return host.openCurrentScene(); };
}

}  // namespace

RenderService::RenderService()
    : video_(std::make_unique<RenderVideoWorker>(sceneReader(host()), RenderVideoWorker::readSettings())),
      audio_(std::make_unique<RenderAudioWorker>(sceneReader(host()))),
      scenes_(std::make_unique<RenderSceneSource>([&host = host()](int32_t id) { return host.findScene(id); },
                                                  *video_, *audio_)) {
    // The caches keep no ownership here; the destructor has to clear this pointer before the scene
    // source goes.
    if (Cache::CacheService* caches = Cache::CacheService::get()) caches->setSceneSource(scenes_.get());
    MoviePlayer::Connections connections;
    // The edit service is looked up at each call, so the player gets a null scene while there is
    // none.
    connections.currentScene = [] {
        const Edit::EditService* edit = Edit::EditService::instance();
        return edit ? edit->currentScene() : std::shared_ptr<Edit::Scene>();
    };
    connections.video = video_.get();
    connections.audio = audio_.get();
    connections.events = Event::EventService::get();
    connections.output = Media::XAudio2Service::get();
    // The callbacks below hold this host by reference, so it must outlive the player.
    Host& loopHost = host();
    connections.loop.registerWaitHandle = [&loopHost](const Platform::os::WaitHandle& handle,
                                                      std::function<void()> tick) {
        loopHost.registerWaitHandle(handle, std::move(tick));
    };
    connections.loop.unregisterWaitHandle = [&loopHost](const Platform::os::WaitHandle& handle) {
        loopHost.unregisterWaitHandle(handle);
    };
    // What the frame drawn last read of a file, and where that file's next key frames lie.
    connections.sourceRead = [] {
        MoviePlayer::SourceRead read;
        if (Cache::CacheService* caches = Cache::CacheService::get()) {
            Cache::ImageCache::FileRead file = caches->imageCache.lastFileRead();
            // While the key frames are unknown, the result keeps its defaults, the timing fields
            // included.
            if (file.keysKnown) {
                read.seconds = file.seconds;
                read.step = file.step;
                read.keysAhead = std::move(file.keysAhead);
                read.keyBefore = file.keyBefore;
                read.decodeSeconds = file.decodeSeconds;
            }
        }
        return read;
    };
    connections.readAhead = [](bool on) {
        if (Cache::CacheService* caches = Cache::CacheService::get()) caches->imageCache.setReadAhead(on);
    };
    player_ = std::make_unique<MoviePlayer>(std::move(connections));
}

bool RenderService::stop(uint32_t limitMs) {
    // A script in a loop would keep the render thread, and this stop, waiting.
    System::StopRequest::Hold scripts;
    player_->stop();
    const bool video = video_->stop(limitMs);
    // The audio stop stands on the left of && so that it runs even when the video worker has
    // failed to stop in time.
    return audio_->stop(limitMs) && video;
}

RenderService::~RenderService() {
    // The player holds raw pointers to both workers, so it goes before them.
    player_.reset();
    if (Cache::CacheService* caches = Cache::CacheService::get()) caches->setSceneSource(nullptr);
    audio_.reset();  // in reverse order of construction
    video_.reset();
}

}  // namespace Render
