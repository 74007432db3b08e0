/*
 * Fills bitmaps with premultiplied B, G, R, A pixels, either from caller memory or from a render
 * target's surface. Creating and overwriting share one argument check and one conversion routine,
 * which relies on that check and does no bounds testing itself. The conversion also decides
 * whether the bitmap counts as opaque, while a copy from a target clears that mark. Only the copy
 * from a target takes the layer lock here.
 */
#include "platform/draw2d/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/draw2d/Internal.h"
#include "platform/draw2d/Lock.h"
#include "platform/draw2d/RenderTarget.h"

namespace Platform::draw2d {

namespace {

Result checkSource(uint32_t width, uint32_t height, const void* data, uint32_t pitch, int32_t format) {
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return kInvalidArg;
    if (format != 87 && format != 88 && format != 28) return kInvalidArg;
    // Pitch matters only when there is data to read. The side limit above keeps width * 4 at 65536
    // or less, so the product cannot overflow.
    if (data != nullptr && pitch < width * 4) return kInvalidArg;
    return kOk;
}

}  // namespace

Result Bitmap::create(uint32_t width, uint32_t height, const void* data, uint32_t pitch, int32_t format,
                      AlphaMode alpha, std::unique_ptr<Bitmap>& out) {
    // Cleared before the check, so a failed call leaves the caller with null and not an earlier
    // bitmap.
    out.reset();
    if (const Result r = checkSource(width, height, data, pitch, format); failed(r)) return r;
    std::unique_ptr<Bitmap> b(new Bitmap(width, height));
    // Without data the zeroed pixels stay transparent and the bitmap is not marked opaque, even
    // for format 88.
    if (data != nullptr) b->fill(data, pitch, format, alpha);
    out = std::move(b);
    return kOk;
}

Result Bitmap::write(uint32_t width, uint32_t height, const void* data, uint32_t pitch, int32_t format,
                     AlphaMode alpha) {
    if (const Result r = checkSource(width, height, data, pitch, format); failed(r)) return r;
    // checkSource lets null data pass, and fill walks this bitmap's own size, so both must be
    // refused here.
    if (data == nullptr || width != width_ || height != height_) return kInvalidArg;
    fill(data, pitch, format, alpha);
    return kOk;
}

void Bitmap::fill(const void* data, uint32_t pitch, int32_t format, AlphaMode alpha) {
    const bool opaque = format == 88 || alpha == AlphaMode::Ignore;
    opaque_ = opaque;
    if (opaque && format != 28) {
        // Already in the bitmap's order: the rows as they are, alpha made
        // opaque, in one pass over each row (whole pixels, which the compiler
        // takes several at a time).
        for (uint32_t y = 0; y < height_; ++y) {
            const uint8_t* src = static_cast<const uint8_t*>(data) + size_t(y) * pitch;
            uint8_t* dst = pixels_.data() + size_t(y) * width_ * 4;
            for (uint32_t x = 0; x < width_; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, src + size_t(x) * 4, 4);
                // The top byte of the little-endian word is the fourth byte in memory, the alpha.
                pixel |= 0xff000000u;
                std::memcpy(dst + size_t(x) * 4, &pixel, 4);
            }
        }
        return;
    }
    for (uint32_t y = 0; y < height_; ++y) {
        const uint8_t* src = static_cast<const uint8_t*>(data) + size_t(y) * pitch;
        uint8_t* dst = pixels_.data() + size_t(y) * width_ * 4;
        for (uint32_t x = 0; x < width_; ++x, src += 4, dst += 4) {
            uint8_t bl = src[0], g = src[1], r = src[2], a = src[3];
            if (format == 28) std::swap(bl, r);
            if (opaque) {
                a = 255;
            } else if (alpha == AlphaMode::Straight) {
                // Adding 127 rounds to nearest: colour 200 at alpha 128 gives (25600 + 127) / 255
                // = 100.
                bl = uint8_t((bl * a + 127) / 255);
                g = uint8_t((g * a + 127) / 255);
                r = uint8_t((r * a + 127) / 255);
            } else {
                // Premultiplied input keeps colour within alpha.
                bl = std::min(bl, a);
                g = std::min(g, a);
                r = std::min(r, a);
            }
            dst[0] = bl;
            dst[1] = g;
            dst[2] = r;
            dst[3] = a;
        }
    }
}

Result Bitmap::copyFromRenderTarget(uint32_t x, uint32_t y, RenderTarget& target, int32_t left, int32_t top,
                                    int32_t right, int32_t bottom) {
    std::lock_guard lock(layerLock());
    cairo_surface_t* s = target.surface();
    if (s == nullptr) return kWrongState;
    opaque_ = false;  // the target's pixels, of any alpha
    // Cairo may still hold pending drawing; flushing brings it into the pixels before they are
    // read directly.
    cairo_surface_flush(s);
    const int64_t sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    for (int64_t sy = std::max<int64_t>(top, 0); sy < std::min<int64_t>(bottom, sh); ++sy) {
        const int64_t dy = int64_t(y) + (sy - top);
        // dy grows with each row, so all later rows would fall below the bitmap too.
        if (dy >= height_) break;
        const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(right, sw);
        // Columns cut off at the left shift the destination equally: left -10 with x 5 starts
        // reading at 0 and writing at 15.
        const int64_t dx0 = int64_t(x) + (x0 - left);
        const int64_t count = std::min<int64_t>(x1 - x0, int64_t(width_) - dx0);
        if (count <= 0 || dx0 < 0) continue;
        std::memcpy(pixels_.data() + (dy * width_ + dx0) * 4, data + sy * stride + x0 * 4, size_t(count) * 4);
    }
    return kOk;
}

}  // namespace Platform::draw2d
