/*
 * Lets cairo draw into a GPU texture by way of an image in CPU memory. At the start of a drawing
 * prepare reads the texture back through a staging texture, or zeroes the image when the texture
 * is known to be clear; at the end present converts the whole image to the texture's format and
 * copies it over. Both run under the layer's lock, taken by the base class. Tables built from the
 * half float conversions serve the 16-bit float format, and the outcome of the last transfer is
 * kept for the caller to ask.
 */
#include "platform/draw2d/GpuTarget.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/draw2d/Internal.h"
#include "platform/gpu/Gpu.h"

namespace Platform::draw2d {

// The exponent bias drops from 127 to 15, hence the 112 below: 1.0f has exponent field 127, which
// becomes 15, giving 0x3C00.
uint16_t halfFromFloat(float f) {
    uint32_t x;
    std::memcpy(&x, &f, 4);
    const uint32_t sign = (x >> 16) & 0x8000u;
    const uint32_t absx = x & 0x7FFFFFFFu;
    // Infinity stays infinity; a NaN keeps its sign but loses its payload.
    if (absx >= 0x7F800000u) return uint16_t(sign | 0x7C00u | (absx > 0x7F800000u ? 0x200u : 0));
    // 0x477FF000 is 65520, halfway between the largest half, 65504, and 65536; the tie goes up.
    if (absx >= 0x477FF000u) return uint16_t(sign | 0x7C00u);  // rounds past the largest half
    if (absx < 0x38800000u) {
        // Subnormal halves: the value in units of 2^-24, rounded to nearest even.
        float a;
        std::memcpy(&a, &absx, 4);
        // Rounding up to 1024 gives 0x400, which is already the pattern of the smallest normal
        // half, so no special case is needed.
        return uint16_t(sign | uint32_t(std::nearbyint(a * 16777216.0f)));
    }
    const uint32_t mant = absx & 0x7FFFFFu;
    uint32_t h = ((absx >> 23) - 112) << 10 | (mant >> 13);
    const uint32_t rest = mant & 0x1FFFu;
    // The 13 dropped bits round to nearest, ties to even. A carry out of the mantissa moves into
    // the exponent, which is the correct next value: 0x3BFF becomes 0x3C00.
    if (rest > 0x1000u || (rest == 0x1000u && (h & 1))) ++h;
    return uint16_t(sign | h);
}

// Exact for finite values, since a float can hold each of them.
float floatFromHalf(uint16_t h) {
    const uint32_t sign = uint32_t(h & 0x8000u) << 16;
    const uint32_t exp = (h >> 10) & 0x1Fu, mant = h & 0x3FFu;
    float f;
    if (exp == 0) {
        // Zero and subnormals count in units of 2^-24. The sign is put in as a bit afterwards, so
        // 0x8000 comes out as minus zero.
        f = std::ldexp(float(mant), -24);
        uint32_t x;
        std::memcpy(&x, &f, 4);
        x |= sign;
        std::memcpy(&f, &x, 4);
        return f;
    }
    const uint32_t x = exp == 31 ? sign | 0x7F800000u | (mant << 13) : sign | ((exp + 112) << 23) | (mant << 13);
    std::memcpy(&f, &x, 4);
    return f;
}

namespace {

// The gate for the switches in prepare and present: a format added here needs a case in both and
// its pixel size in present.
bool supported(int32_t format) { return format == 10 || format == 65 || format == 28 || format == 87 || format == 88; }

// The negated test sends NaN to 0 along with the negatives. 0.5 gives 127.5, which rounds to 128.
uint8_t unitToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return uint8_t(std::lround(v * 255.0f));
}

// Byte <-> half float tables: the conversions run for every pixel of every
// drawing into a float texture.
const uint16_t* halfOfByte() {
    // Built on the first call; the language makes that initialisation safe between threads.
    static const auto table = [] {
        std::array<uint16_t, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = halfFromFloat(float(i) / 255.0f);
        return t;
    }();
    return table.data();
}

// Has an entry for each 16-bit pattern, so the lookup needs no range check. Halves below 1 are
// spaced far finer than 1/255, so a byte that present wrote reads back as the same byte.
const uint8_t* byteOfHalf() {
    static const auto table = [] {
        auto t = std::make_unique<uint8_t[]>(65536);
        for (uint32_t h = 0; h < 65536; ++h) t[h] = unitToByte(floatFromHalf(uint16_t(h)));
        return t;
    }();
    return table.get();
}

}  // namespace

// The device and texture are held by reference and must outlive the target. On failure out is
// null.
Result GpuTarget::create(Platform::gpu::Device& device, Platform::gpu::Texture& texture, bool knownClear,
                         std::unique_ptr<GpuTarget>& out) {
    out.reset();
    if (!supported(texture.format()) || texture.sampleCount() != 1) return kInvalidArg;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(texture.width()), int(texture.height()));
    // Cairo returns an error surface rather than null, so the status has to be asked, and the
    // surface is still destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return kOutOfMemory;
    }
    out.reset(new GpuTarget(device, texture, s, knownClear));
    return kOk;
}

// A context left open by an unfinished drawing holds its own reference to the surface, so the base
// destructor can still destroy it afterwards.
GpuTarget::~GpuTarget() { cairo_surface_destroy(surface_); }

// Returns nothing, so a failed transfer is kept in transfer_ and the image stays as it was.
void GpuTarget::prepare(cairo_surface_t* surface) {
    const uint32_t w = texture_.width(), h = texture_.height();
    const int32_t format = texture_.format();
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (knownClear_) {
        // Good for one drawing: after that the texture holds pixels that must be read back.
        knownClear_ = false;
        std::memset(data, 0, size_t(stride) * h);
        // Cairo must be told that its pixels were written directly.
        cairo_surface_mark_dirty(surface);
        return;
    }
    std::unique_ptr<Platform::gpu::StagingTexture> staging;
    transfer_ = device_.createStagingTexture(w, h, format, staging);
    if (failed(transfer_)) return;
    Platform::gpu::Context& context = device_.context();
    (void)context.copyResource(*staging, texture_);
    Platform::gpu::MappedTexture mapped;
    transfer_ = context.map(*staging, mapped);
    if (failed(transfer_)) return;
    for (uint32_t y = 0; y < h; ++y) {
        // Mapped rows can be wider than the pixels in them, so each row is found by the pitch.
        const uint8_t* src = static_cast<const uint8_t*>(mapped.data) + size_t(y) * mapped.rowPitch;
        uint8_t* dst = data + size_t(y) * stride;
        for (uint32_t x = 0; x < w; ++x, dst += 4) {
            uint8_t r = 0, g = 0, b = 0, a = 0;
            switch (format) {
            case 10: {
                uint16_t c[4];
                std::memcpy(c, src + x * 8, 8);
                const uint8_t* byte = byteOfHalf();
                r = byte[c[0]];
                g = byte[c[1]];
                b = byte[c[2]];
                a = byte[c[3]];
                break;
            }
            // Colour stays zero, so this format reads back as black of varying alpha.
            case 65: a = src[x]; break;
            case 28: r = src[x * 4], g = src[x * 4 + 1], b = src[x * 4 + 2], a = src[x * 4 + 3]; break;
            case 87: b = src[x * 4], g = src[x * 4 + 1], r = src[x * 4 + 2], a = src[x * 4 + 3]; break;
            case 88: b = src[x * 4], g = src[x * 4 + 1], r = src[x * 4 + 2], a = 255; break;
            }
            // Cairo needs colour within alpha.
            dst[0] = std::min(b, a);
            dst[1] = std::min(g, a);
            dst[2] = std::min(r, a);
            dst[3] = a;
        }
    }
    context.unmap(*staging);
    cairo_surface_mark_dirty(surface);
}

// The painted area is not used: the whole texture is replaced.
Result GpuTarget::present(cairo_surface_t* surface, const PaintedArea&) {
    const uint32_t w = texture_.width(), h = texture_.height();
    const int32_t format = texture_.format();
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint32_t bytes = format == 10 ? 8 : format == 65 ? 1 : 4;
    // Starts zeroed, which is what lets the loop skip transparent pixels without writing them.
    std::vector<uint8_t> pixels(size_t(w) * h * bytes);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* src = data + size_t(y) * stride;
        uint8_t* dst = pixels.data() + size_t(y) * w * bytes;
        for (uint32_t x = 0; x < w; ++x, src += 4) {
            const uint8_t b = src[0], g = src[1], r = src[2], a = src[3];
            // Transparent pixels (most of a text's box) are zero in every format but BGRX.
            if ((b | g | r | a) == 0 && format != 88) continue;
            switch (format) {
            case 10: {
                const uint16_t* half = halfOfByte();
                // The image holds blue first and this format red first, so the order is swapped
                // here.
                const uint16_t c[4] = {half[r], half[g], half[b], half[a]};
                std::memcpy(dst + x * 8, c, 8);
                break;
            }
            case 65: dst[x] = a; break;
            case 28: dst[x * 4] = r, dst[x * 4 + 1] = g, dst[x * 4 + 2] = b, dst[x * 4 + 3] = a; break;
            case 87: dst[x * 4] = b, dst[x * 4 + 1] = g, dst[x * 4 + 2] = r, dst[x * 4 + 3] = a; break;
            case 88: dst[x * 4] = b, dst[x * 4 + 1] = g, dst[x * 4 + 2] = r, dst[x * 4 + 3] = 255; break;
            }
        }
    }
    // The pixels cross in a texture of their own, a spare of an earlier drawing of the size when
    // there is one: the copy out of it is recorded before any later update of it.
    const Platform::os::SizedPool::Key key{w, h, format, Platform::gpu::kBindShaderResource};
    // The key covers size, format and binding, so a spare that matches can stand in for a new
    // texture.
    Platform::os::SizedPool& spares = device_.uploadTextures();
    std::unique_ptr<Platform::gpu::Texture> upload = spares.take<Platform::gpu::Texture>(key);
    if (upload) {
        device_.context().updateSubresource(*upload, pixels.data(), w * bytes);
        transfer_ = kOk;
    } else {
        Platform::gpu::TextureDesc desc;
        desc.width = w;
        desc.height = h;
        desc.format = format;
        desc.bindFlags = Platform::gpu::kBindShaderResource;
        Platform::gpu::InitialData initial{pixels.data(), w * bytes};
        transfer_ = device_.createTexture(desc, &initial, upload);
        // Nothing has been copied yet, so the target texture keeps its former pixels.
        if (failed(transfer_)) return transfer_;
    }
    (void)device_.context().copyResource(texture_, *upload);
    spares.give(key, std::move(upload));
    return kOk;
}

}  // namespace Platform::draw2d
