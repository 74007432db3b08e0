#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ConfigInt.h"
#include "core/ConfigParameterBinding.h"
#include "core/ConfigParameterGroup.h"
#include "render/cache/CacheKey.h"
#include "render/cache/MediaInput.h"
#include "render/cache/PreLoadCache.h"

namespace Media {
class ImageBuffer;
}

// Decoded still images and movie frames by path and frame, within the
// "ImageCacheSize" budget (megabytes). Frames of files load on the cache's
// worker; frames of scenes ("*" and the id) are drawn by the video render
// worker and handed back.
namespace Cache {

class SceneSource;

class ImageCache {
public:
    using Store = System::PreLoadCache<ImageCacheKey, Media::ImageBuffer, CacheKeyHash>;

    ImageCache();
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    void setMediaInput(MediaInput* input) { input_.store(input); }
    void setSceneSource(SceneSource* scenes) { scenes_.store(scenes); }
    SceneSource* sceneSource() const { return scenes_.load(); }

    std::shared_ptr<Media::ImageBuffer> getImage(const std::wstring& path);
    void preloadImage(const std::wstring& path);
    // The frame shown at t seconds; empty when there is none. `step` is how
    // many seconds of the medium the frames of the timeline that shows it lie
    // apart (0: a frame of the medium's own): a file's frame shows from the
    // timeline frame nearest its own time (Media::FramePlacement).
    std::shared_ptr<Media::ImageBuffer> getMovieFrame(const std::wstring& path, double seconds, double step = 0);
    void preloadMovieFrame(const std::wstring& path, double seconds, double step = 0);

    // Frames of a file read frame after frame that stay cached behind the one
    // asked for last; the ones before are dropped.
    static constexpr int32_t kFramesKeptBehind = 1;
    // A file asked for forward twice in a row, each step at most this many
    // frames (a player skipping frames it cannot show in time), lets go of
    // the frames it passed as one read frame after frame does.
    static constexpr int32_t kForwardStepFrames = 64;
    // Frames read one after another between two jumps, this many or fewer: a
    // player too late for every frame landing on a key frame and reading on
    // to a frame or two before it jumps to the next. Its next run that is no
    // longer than the one before has no frame read ahead: the player does
    // not ask for it, and reading it would start the decoder again at the
    // key frame.
    static constexpr int32_t kLandingRun = 4;

    // Whether a file read frame after frame has its next frame read ahead,
    // as the player's latest request tells: one that starts the decoders
    // anew at a key frame (a late player landing after reading on through a
    // group) turns it off, as the frame after the one read last will never
    // be shown, and reading it would hold up the landing on the cache's one
    // worker. Decided when the worker gets to the read: by then the player
    // has mostly asked for what comes next. On while nothing plays.
    void setReadAhead(bool on) { readAhead_.store(on); }

    // A late player's landing on a key frame, with the frames of the timeline
    // it reads on to after it before it lands again (0: none). While one
    // lives on a thread, each file frame that thread preloads starts such a
    // run: the file is read no further than the frame the run's last frame
    // shows (its `step` on from the landing), neither by the cache's reading
    // ahead nor by the file's decoder, whose threads would otherwise decode
    // frames past it that nobody asks for. Negative: no such landing.
    class LandingRun {
    public:
        explicit LandingRun(int32_t frames);
        ~LandingRun();
        LandingRun(const LandingRun&) = delete;
        LandingRun& operator=(const LandingRun&) = delete;
        // The run of the landing this thread walks; negative: none.
        static int32_t current();

    private:
        int32_t before_;
    };

    // Where a file was read last, in seconds of the file, and the seconds of
    // it a frame of the timeline reading it moves on (0: not told), with
    // where the file's next key frames after the frame read there start:
    // where its decoder stands once the frame is drawn, and where reading
    // the file anew decodes one frame.
    struct FileRead {
        double seconds = -1;  // negative: none
        double step = 0;
        bool keysKnown = false;
        std::vector<double> keysAhead;  // at most kKeysAhead, ascending
        double keyBefore = -1;          // the key frame at or before the frame read; negative: none known
        // The seconds the decoding of a frame of the file that a read passes
        // over took lately, -1 when not known.
        double decodeSeconds = -1;
    };
    static constexpr size_t kKeysAhead = 4;
    FileRead lastFileRead();

    // Megabytes.
    int32_t sizeSetting() const { return imageCacheSize_; }
    void setByteLimit(uint64_t bytes) { store_->setByteLimit(bytes); }
    // Stores the setting and trims the cache to its budget, least recently used first.
    void setSizeSetting(int32_t megabytes) {
        imageCacheSize_ = megabytes;
        setByteLimit(static_cast<uint64_t>(megabytes) * 1048576);
    }
    // Drops every cached frame of the scene (the scene-changed listener).
    void dropScene(int32_t sceneId);
    Store& store() { return *store_; }

private:
    // The file frame for t (and the file's frame count), or false when the file does not open.
    bool fileFrame(const std::wstring& path, double seconds, double step, int32_t& frame,
                   int32_t* frameCount = nullptr, MediaInput::VideoTiming* timing = nullptr);
    void noteFileRead(const std::wstring& path, double seconds, double step, int32_t frame,
                      const MediaInput::VideoTiming& timing);
    // With `last`, the read starts a run that ends there (see LandingRun).
    void loadFrame(const ImageCacheKey& key, int32_t last = -1);
    void preloadFileFrame(const std::wstring& path, int32_t frame, int32_t last = -1);
    // The frame after `frame` when the file is being read frame after frame
    // (the frame before was the last one asked for ahead), past the length
    // of a short run before the last jump and not past the end of a run
    // told, else -1; `forward` tells whether it is read so or moves forward
    // in short steps. `runLast` ends the run that `frame` starts (-1: none told).
    int32_t frameToReadAhead(const std::wstring& path, int32_t frame, int32_t frameCount, int32_t runLast,
                             bool& forward);

    struct LastPreload {
        int32_t frame = 0;
        bool steppedForward = false;  // the step that reached it was a short one forward
        int32_t run = 1;              // frames asked for one after another up to it
        int32_t runBefore = 0;        // the run the last other step ended; 0 before any
        int32_t runEnd = INT32_MAX;   // the last frame of a landing's run told; INT32_MAX: none
    };

    std::atomic<MediaInput*> input_{nullptr};
    std::atomic<SceneSource*> scenes_{nullptr};
    std::atomic<bool> readAhead_{true};
    System::Config::ParameterGroup group_{"Cache"};
    int32_t imageCacheSize_ = 768;
    System::Config::Int imageCacheSizeParameter_{group_, "ImageCacheSize", &imageCacheSize_, 768};
    System::Config::ParameterBinding binding_;
    std::unique_ptr<Store> store_;
    std::mutex lastReadMutex_;
    FileRead lastRead_;
    std::unordered_map<std::wstring, double> decodeSeconds_;  // by file path, as its reads left it
    std::mutex readAheadMutex_;
    std::unordered_map<std::wstring, LastPreload> lastPreloaded_;  // by file path
    std::shared_ptr<std::atomic<ImageCache*>> alive_;          // the scene listener's way back; cleared on destruction
};

}  // namespace Cache
