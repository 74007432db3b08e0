/*
 * Averages an image along the rays from a centre, with one pixel shader on the GPU. A caller with
 * no instance of its own takes the catalogue's through registered() and calls radialBlur(), which
 * works out how far the zoom reaches, derives the sample count from that reach and draws into a
 * pooled image. The shader and constant buffer in resource must exist before a strength above 0 is
 * asked for.
 */
#include "effects/RadialBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "core/Exception.h"
#include "edit/EffectCatalog.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/ResourceBuffer.h"

namespace Effect {
namespace {

constexpr const char* kScope = "Effect::FilterPasses";

Media::Direct3DService& direct3D() {
    Media::Direct3DService* d3d = Media::Direct3DService::get();
    if (!d3d || !d3d->context) throw System::messageException(kScope, "Direct3D service not available.");
    return *d3d;
}

}  // namespace

RadialBlur::~RadialBlur() = default;

const RadialBlur& RadialBlur::registered() {
    // Missing, or registered as another class: the default-effect lookup's failure.
    const RadialBlur* blur = nullptr;
    if (const Edit::EffectCatalog* catalog = Edit::EffectCatalog::current()) {
        try {
            blur = dynamic_cast<const RadialBlur*>(&catalog->findEffect(kName));
        } catch (const std::exception&) {
        }
    }
    // The three ways to miss meet here: no catalogue, a lookup that threw, and a filter of another
    // class, for which the pointer cast gives null.
    if (!blur)
        throw System::messageException("Effect::EffectService::getDefaultEffect", "default effect not found",
                                       EffectService::typeName(typeid(RadialBlur)).c_str());
    return *blur;
}

std::shared_ptr<Media::ResourceBuffer> RadialBlur::radialBlur(Media::ResourceBuffer& image, float& centreX,
                                                              float& centreY, float strength, float x, float y,
                                                              bool keepSize) const {
    // Without strength the caller still gets an image of its own, and the centre pair stays as it
    // was.
    if (strength <= 0) {
        auto copy = direct3D().pooledImage(image.width, image.height);
        image.copyInto(*copy);
        return copy;
    }
    const int32_t w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float cx = fw * 0.5f + x, cy = fh * 0.5f + y;
    // Scale of the zoom, for strengths below 100: strength 50 gives 2, so a 1000 pixel wide image
    // with its centre at 500 reaches from -500 to 1500.
    const float k = 100.0f / (100.0f - strength);
    int32_t left = std::min(0, static_cast<int32_t>(cx - k * cx - 0.5f));
    int32_t top = std::min(0, static_cast<int32_t>(cy - k * cy - 0.5f));
    int32_t right = std::max(w, static_cast<int32_t>(cx - (cx - fw) * k + 0.5f));
    int32_t bottom = std::max(h, static_cast<int32_t>(cy - (cy - fh) * k + 0.5f));

    const int32_t gx = std::max(std::abs(left), std::abs(right - w));
    const int32_t gy = std::max(std::abs(top), std::abs(bottom - h));
    // About one sample per pixel of the longest reach, with each axis capped at the image size and
    // never fewer than 10. Reaches of 500 and 300 give 583. This is taken before the bounds are
    // reset or cut below, so keepSize does not change the count.
    const int32_t n = std::max(10, static_cast<int32_t>(std::hypot(static_cast<double>(std::min(gx, w)),
                                                                   static_cast<double>(std::min(gy, h)))));

    const int32_t limit = static_cast<int32_t>(Media::ResourceBuffer::kMaxSize);
    if (keepSize) {
        left = top = 0;
        right = w;
        bottom = h;
    } else {
        right = std::min(right, left + limit);
        bottom = std::min(bottom, top + limit);
        // Example: width 1000, x 100 and strength 50 give left -600 and right 1400, so the growth
        // is uneven by -200 and centreX rises by 100.
        centreX -= static_cast<float>(right - w + left) * 0.5f;
        centreY -= static_cast<float>(bottom - h + top) * 0.5f;
    }

    const Constant record{n,
                          strength * 0.01f / static_cast<float>(n),
                          {cx, cy},
                          {static_cast<float>(left), static_cast<float>(top)}};
    Platform::gpu::Buffer* buffer = resource->upload(&record, sizeof record);
    auto target = direct3D().pooledImage(static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top));
    resource->shaders[0]->drawResourceToResourceWithConstant(*target, image, buffer, nullptr);
    return target;
}

}  // namespace Effect
