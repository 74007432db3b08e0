/*
 * Decodes key frames on several workers before the reader needs them. request hands a chunk to the
 * next worker in turn and files a future under the frame number; take removes that future and
 * waits for its image. A frame that fails arrives as null, and the reader then decodes it itself.
 * mutex_ guards the table of futures and the turn, while a decoder's file and buffers belong to
 * its own thread.
 */
#include "plugin/avi/AviDecodeAhead.h"

#include <exception>

#include "core/File.h"
#include "core/WorkerThread.h"
#include "media/decode/VideoDecompressor.h"
#include "media/image/ImageBuffer.h"

namespace Plugin {

struct AviDecodeAhead::Decoder {
    std::vector<uint32_t> streamFormat;  // the decompressor's own header
    std::unique_ptr<Media::VideoDecompressor> decompressor;
    System::File file;
    std::vector<uint8_t> data;
    // Last: stopped (and joined) first, while the rest still stands.
    Worker::WorkerThread thread{"AviDecodeAhead"};
};

AviDecodeAhead::AviDecodeAhead(const std::wstring& path, const std::vector<uint32_t>& streamFormat,
                               const MakeDecoder& makeDecoder, int32_t format, uint32_t width, uint32_t height,
                               int32_t workers)
    : path_(path), format_(format), width_(width), height_(height) {
    for (int32_t i = 0; i < workers; ++i) {
        auto decoder = std::make_unique<Decoder>();
        // Copied before the decoder is made, which gets a pointer into this copy.
        decoder->streamFormat = streamFormat;
        decoder->decompressor =
            makeDecoder(reinterpret_cast<Media::BitmapInfoHeader*>(decoder->streamFormat.data()));
        // The workers opened so far are kept; with none, request does nothing and take returns
        // null.
        if (!decoder->decompressor) break;
        workers_.push_back(std::move(decoder));
    }
}

AviDecodeAhead::~AviDecodeAhead() {
    // A task still running reads path_ and the image size through this object, so the threads stop
    // before the members go.
    for (auto& worker : workers_) worker->thread.stop();
}

void AviDecodeAhead::request(int32_t frame, Chunk chunk) {
    if (workers_.empty() || chunk.size == 0) return;
    std::lock_guard lock(mutex_);
    if (asked_.count(frame) != 0) return;
    // Shared with the task, so a decode under way can still set its result after drop has
    // forgotten the future.
    auto promise = std::make_shared<std::promise<std::shared_ptr<Media::ImageBuffer>>>();
    asked_.emplace(frame, promise->get_future().share());
    Decoder& worker = *workers_[next_++ % workers_.size()];
    worker.thread.addTask(0, [this, &worker, chunk, promise] {
        std::shared_ptr<Media::ImageBuffer> image;
        try {
            if (!worker.file.isOpen()) worker.file.open(path_, System::File::kRead);
            worker.data.resize(chunk.size);
            worker.file.seek(chunk.position);
            worker.file.readBlock(worker.data.data(), static_cast<int32_t>(chunk.size));
            if (worker.decompressor->decode(worker.data.data(), chunk.size, false)) {
                image = Media::ImageBuffer::make(format_, width_, height_);
                image->copyFromBitmap(worker.decompressor->outputHeader(), worker.decompressor->outputData());
            }
        } catch (const std::exception&) {
            image.reset();  // the reading thread decodes the frame itself
        }
        promise->set_value(std::move(image));
    });
}

std::shared_ptr<Media::ImageBuffer> AviDecodeAhead::take(int32_t frame) {
    std::shared_future<std::shared_ptr<Media::ImageBuffer>> decoded;
    {
        std::lock_guard lock(mutex_);
        auto it = asked_.find(frame);
        if (it == asked_.end()) return nullptr;
        // Moved out under the lock but waited for outside it, so other calls are not held up by
        // the decode.
        decoded = std::move(it->second);
        asked_.erase(it);
    }
    return decoded.get();
}

void AviDecodeAhead::drop() {
    std::lock_guard lock(mutex_);
    // A cancelled task leaves its promise unset, so no take may be waiting meanwhile; AviFileInput
    // makes both calls under its video lock.
    asked_.clear();
    // The decodes not begun yet are not needed any more.
    for (auto& worker : workers_) worker->thread.cancelTask(0);
}

}  // namespace Plugin
