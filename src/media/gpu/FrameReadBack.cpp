/*
 * Brings GPU frames to CPU memory apart from their submission. A FrameReadBack starts with a
 * staging buffer, a drawn frame texture or a ready image, and the first image() or rows() call
 * waits for the ticket in waitLocked, under mutex_. A drawn frame is packed into image_ during
 * that wait, while a staging buffer is only mapped, and image() copies it out on request.
 * ReadBackPool keeps staging buffers, images and frame textures for reuse; the read-back returns a
 * staging buffer or a texture only after a successful wait.
 */
#include "media/gpu/FrameReadBack.h"

#include <cstring>

#include "core/Exception.h"
#include "media/gpu/Bgr24Rows.h"
#include "media/gpu/CpuAccessBuffer.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/FramePackers.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"

namespace Media {

namespace {

Platform::os::SizedPool::Key frameKey(const Platform::gpu::TextureDesc& desc) {
    return {desc.width, desc.height, desc.format, desc.bindFlags};
}

}  // namespace

ReadBackPool::ReadBackPool(uint64_t sparePixels) : staging_(sparePixels), images_(sparePixels), frames_(sparePixels) {}

ReadBackPool::~ReadBackPool() = default;

std::unique_ptr<CpuAccessBuffer> ReadBackPool::take(uint32_t width, uint32_t height, int32_t format, bool renderable) {
    // `renderable` is not part of the key: it counts only when a new buffer is made, and a spare
    // is handed out without regard to it.
    if (auto spare = staging_.take<CpuAccessBuffer>({width, height, format, 0})) return spare;
    return std::make_unique<CpuAccessBuffer>(width, height, format, renderable);
}

void ReadBackPool::give(std::unique_ptr<CpuAccessBuffer> buffer) {
    if (!buffer || !buffer->texture) return;
    // Refers to the texture itself, not to the pointer `buffer`, so the sizes can still be read in
    // the call that moves `buffer` away.
    const Platform::gpu::StagingTexture& texture = *buffer->texture;
    staging_.give({texture.width(), texture.height(), texture.format(), 0}, std::move(buffer));
}

size_t ReadBackPool::madeCount() const { return staging_.made(); }

std::shared_ptr<ImageBuffer> ReadBackPool::takeImage(int32_t format, uint32_t width, uint32_t height, uint32_t pitch) {
    // The pitch belongs to the key because images of the same width and height but another pitch
    // have their rows at other offsets.
    return images_.lend<ImageBuffer>({width, height, format, pitch}, [&] {
        auto image = std::make_unique<ImageBuffer>(format, 0, 0);
        image->create(width, height, pitch);
        return image;
    });
}

size_t ReadBackPool::imagesMade() const { return images_.made(); }

std::unique_ptr<Platform::gpu::Texture> ReadBackPool::takeFrame(const Platform::gpu::TextureDesc& desc) {
    return frames_.take<Platform::gpu::Texture>(frameKey(desc));
}

void ReadBackPool::giveFrame(std::unique_ptr<Platform::gpu::Texture> frame) {
    if (frame) {
        const auto key = frameKey(frame->desc());  // before the frame is moved into the call
        frames_.give(key, std::move(frame));
    }
}

FrameReadBack::FrameReadBack(std::shared_ptr<ReadBackPool> pool, std::unique_ptr<CpuAccessBuffer> staging,
                             uint64_t ticket)
    : pool_(std::move(pool)), staging_(std::move(staging)), ticket_(ticket) {}

FrameReadBack::FrameReadBack(std::shared_ptr<ImageBuffer> ready) : image_(std::move(ready)) {}

FrameReadBack::FrameReadBack(std::shared_ptr<ReadBackPool> pool, std::unique_ptr<Platform::gpu::Texture> frame,
                             uint64_t ticket, const Bgr24Rows& rows, std::shared_ptr<FramePackers> packers)
    : pool_(std::move(pool)), ticket_(ticket), frame_(std::move(frame)), rows_(&rows), packers_(std::move(packers)) {}

void FrameReadBack::packFrameLocked(const Platform::gpu::MappedTexture& map) {
    const uint32_t width = frame_->width(), height = frame_->height();
    // Three bytes a pixel, rounded up to a multiple of 4: a width of 1918 needs 5754 bytes and
    // gets a pitch of 5756, which leaves 2 bytes of padding.
    const uint32_t pitch = (width * 3 + 3) / 4 * 4;
    std::shared_ptr<ImageBuffer> image;
    if (pool_) {
        // The image serves as plain memory for 24-bit rows: at 4 bytes a pixel, pitch / 4 pixels
        // make up exactly one row, 1439 for a frame 1918 wide.
        image = pool_->takeImage(PixelFormat::kR8G8B8A8Unorm, pitch / 4, height, pitch);
    } else {
        image = std::make_shared<ImageBuffer>(PixelFormat::kR8G8B8A8Unorm, 0, 0);
        image->create(pitch / 4, height, pitch);
    }
    // Each band's rows in the order of the image's memory, so that what one row writes past its
    // pixels is written over by the next; a band's last row writes no further than its padding.
    const auto* source = static_cast<const uint8_t*>(map.data);
    uint8_t* target = image->data();
    const size_t sourcePitch = map.rowPitch;
    const Bgr24Rows& rows = *rows_;
    const auto packBand = [&](uint32_t first, uint32_t end) {
        const uint32_t padding = pitch - width * 3;
        for (uint32_t row = first; row < end; ++row) {
            // Bitmap rows run bottom up, so target row 0 is read from the last source row, height
            // - 1.
            const auto* from = reinterpret_cast<const uint16_t*>(source + (height - 1 - row) * sourcePitch);
            uint8_t* to = target + static_cast<size_t>(row) * pitch;
            // The last argument is the room after the pixels that pack may overwrite. Within a
            // band that includes the whole next row, which is packed afterwards; the band's last
            // row gets its padding alone, because beyond it lies a row that another thread may
            // have finished, or the end of the image.
            rows.pack(from, to, width, row + 1 < end ? padding + pitch : padding);
            // Cleared after pack, which may have written here; a reused image can also hold bytes
            // of an earlier frame.
            std::memset(to + width * 3, 0, padding);
        }
    };
    // Splits only when each band gets at least 16 rows: with 4 bands, a frame below 64 rows is
    // packed on this thread.
    if (packers_ && height >= packers_->bands() * 16) {
        const uint32_t bands = packers_->bands();
        // A band ends where the next one starts, so rounding loses no row: 1081 rows in 4 bands
        // split at 270, 540 and 810, and the last band takes 271.
        packers_->run([&](uint32_t band) { packBand(height * band / bands, height * (band + 1) / bands); });
    } else {
        packBand(0, height);
    }
    // Set only after all bands are packed. If packing throws, frame_ and waited_ are unchanged and
    // a later call starts over.
    image_ = std::move(image);
    if (pool_) pool_->giveFrame(std::move(frame_));
    frame_.reset();
    pool_.reset();
}

// A copy never waited for may still be writing the staging memory: it is not
// given back for another copy, only released once the GPU is done with it.
FrameReadBack::~FrameReadBack() {
    Platform::os::MutexLock lock(mutex_);
    // waited_ is set only by a successful wait, so staging memory whose wait failed is not given
    // back either. After image() has copied the frame, staging_ and pool_ are already empty.
    if (waited_ && pool_ && staging_) pool_->give(std::move(staging_));
}

void FrameReadBack::waitLocked() {
    // The first failure is kept, and later calls throw it again without another wait.
    if (Platform::failed(failure_))
        throw System::hresultException("Direct3D.context->Map", "Media::FrameReadBack::image", failure_);
    if (waited_) return;
    if (frame_) {
        Platform::gpu::MappedTexture map;
        if (const Platform::Result hr = Direct3DService::get()->device->mapHostRead(*frame_, ticket_, map);
            Platform::failed(hr)) {
            failure_ = hr;
            throw System::hresultException("Direct3D.context->Map", "Media::FrameReadBack::image", hr);
        }
        packFrameLocked(map);
        waited_ = true;
        return;
    }
    // A read-back made from a ready image has neither frame nor staging memory, so there is
    // nothing to wait for.
    if (!staging_) return;
    if (const Platform::Result hr = Direct3DService::get()->device->mapSubmitted(*staging_->texture, ticket_, map_);
        Platform::failed(hr)) {
        failure_ = hr;
        throw System::hresultException("Direct3D.context->Map", "Media::FrameReadBack::image", hr);
    }
    waited_ = true;
}

std::shared_ptr<ImageBuffer> FrameReadBack::image() {
    Platform::os::MutexLock lock(mutex_);
    waitLocked();
    // image_ is already set for a ready image, a packed frame or a repeated call; only staging
    // memory not yet copied goes on from here.
    if (image_ || !staging_) return image_;
    const Platform::gpu::StagingTexture& texture = *staging_->texture;
    std::shared_ptr<ImageBuffer> image;
    if (pool_) {
        image = pool_->takeImage(texture.format(), texture.width(), texture.height(), map_.rowPitch);
    } else {
        image = std::make_shared<ImageBuffer>(texture.format(), 0, 0);
        image->create(texture.width(), texture.height(), map_.rowPitch);
    }
    std::memcpy(image->data(), map_.data, static_cast<size_t>(image->pitch) * texture.height());
    image_ = std::move(image);
    // Given back only after the memcpy, since the next taker may have the GPU write into it. From
    // here on rows() answers from image_.
    if (pool_) pool_->give(std::move(staging_));
    staging_.reset();
    pool_.reset();
    return image_;
}

FrameReadBack::Rows FrameReadBack::rows() {
    Platform::os::MutexLock lock(mutex_);
    waitLocked();
    // Drawn frames end here too, as waitLocked has packed them into image_; their rows are then
    // the 24-bit bottom-up ones.
    if (image_) return {image_->data(), image_->pitch, image_->height};
    if (!staging_) return {};
    return {static_cast<const uint8_t*>(map_.data), map_.rowPitch, staging_->texture->height()};
}

}  // namespace Media
