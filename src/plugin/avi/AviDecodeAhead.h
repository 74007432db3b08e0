#pragma once
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/image/BitmapInfoHeader.h"

namespace Media {
class ImageBuffer;
class VideoDecompressor;
}  // namespace Media
namespace Worker {
class WorkerThread;
}

// Frames of a video stream in which every frame is a key frame, decoded ahead
// while the stream is read frame after frame (playing, exporting): each worker
// reads and decodes with a file handle and a decoder of its own, so several
// frames decode side by side instead of one after the other on the reading
// thread. A frame asked for is handed out once, to the read that takes it.
namespace Plugin {

class AviDecodeAhead {
public:
    // Where a frame's data lies in the file.
    struct Chunk {
        int64_t position = 0;
        uint32_t size = 0;
    };
    // A decoder of the stream begun on the reader's output format, on the
    // given copy of the stream's format record (a decoder writes each frame's
    // size into it); null when none opens.
    using MakeDecoder = std::function<std::unique_ptr<Media::VideoDecompressor>(Media::BitmapInfoHeader*)>;

    // streamFormat: the stream's format record (strf), copied for each worker.
    // format, width, height: the images handed out (Media::ImageBuffer::make).
    AviDecodeAhead(const std::wstring& path, const std::vector<uint32_t>& streamFormat, const MakeDecoder& makeDecoder,
                   int32_t format, uint32_t width, uint32_t height, int32_t workers);
    // Waits for the decodes under way.
    ~AviDecodeAhead();
    AviDecodeAhead(const AviDecodeAhead&) = delete;
    AviDecodeAhead& operator=(const AviDecodeAhead&) = delete;

    int32_t workerCount() const { return static_cast<int32_t>(workers_.size()); }
    // Starts decoding the frame unless it is asked for already.
    void request(int32_t frame, Chunk chunk);
    // The frame asked for before, waited for while it decodes and handed out
    // once; null when it was not asked for or did not decode.
    std::shared_ptr<Media::ImageBuffer> take(int32_t frame);
    // Forgets every frame asked for and not taken (the read went elsewhere).
    void drop();

private:
    struct Decoder;

    std::wstring path_;
    int32_t format_;
    uint32_t width_, height_;
    std::vector<std::unique_ptr<Decoder>> workers_;
    std::mutex mutex_;
    std::map<int32_t, std::shared_future<std::shared_ptr<Media::ImageBuffer>>> asked_;
    size_t next_ = 0;  // the worker the next frame goes to
};

}  // namespace Plugin
