/*
 * Smears the image along a line in one shader pass. filterVideo evaluates the items and passes
 * them to directionBlur, which also takes its values directly from other callers. It turns length
 * and angle into a displacement, sizes the target to fit, and splits the displacement into sample
 * steps. The shader and constant buffer come from the resource, so createCommonResource must run
 * before a blur of positive length.
 */
#include "filters/BlurDirectionFilter.h"

#include <algorithm>
#include <cmath>

#include "effect/RenderContext.h"
#include "filters/FilterPasses.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/ResourceBuffer.h"

namespace Effect {

BlurDirectionFilter::BlurDirectionFilter() {
    role = kFilter;
    media = kVideo;
    placement = kVideo;
    menuGroup = L"ぼかし";
}

void BlurDirectionFilter::createCommonResource() {
    // Constant takes 24 bytes, and Direct3D constant buffers are sized in multiples of 16, hence
    // 32.
    auto made = ShaderResource::create(1, 32);
    FilterPasses::loadShaders(*made, {"DirectionBlur"}, "Effect::BlurDirectionFilter::createCommonResource");
    resource = std::move(made);
}

std::shared_ptr<Media::ResourceBuffer> BlurDirectionFilter::filterVideo(Render::RenderContext& context,
                                                                        std::shared_ptr<Media::ResourceBuffer> image) {
    // A step ratio of 1 makes the smear equally long on both sides.
    return directionBlur(std::move(image), static_cast<float>(range.getValue(context)),
                         static_cast<float>(angle.getValue(context)), 1.0f, fixedSize.value != 0);
}

std::shared_ptr<Media::ResourceBuffer> BlurDirectionFilter::directionBlur(std::shared_ptr<Media::ResourceBuffer> image,
                                                                          float length, float angle, float stepRatio,
                                                                          bool keepSize) const {
    if (length <= 0) return FilterPasses::copyImage(*image);
    const float theta = angle * 0.017453292f;
    const float dx = -std::sin(theta) * length, dy = std::cos(theta) * length;
    const uint32_t w = image->width, h = image->height;
    uint32_t tw = w, th = h;
    if (!keepSize) {
        // Rounding up before doubling keeps the growth even, so the offset below is a whole number
        // of pixels. Length 20 at 50 degrees moves about 15.3 across and 12.9 down, which adds 32
        // to the width and 26 to the height.
        tw += 2 * static_cast<uint32_t>(std::ceil(std::abs(dx)));
        th += 2 * static_cast<uint32_t>(std::ceil(std::abs(dy)));
    }
    auto target = FilterPasses::newImage(tw, th);
    const double reach = std::hypot(static_cast<double>(w), static_cast<double>(h));
    // About one sample per pixel of length, but at least 5 and no more than the image's diagonal
    // calls for. A 300 by 400 image has a diagonal of 500, so length 1000 uses 500 samples, 2
    // pixels apart.
    const int32_t n = std::max(5, static_cast<int32_t>(std::ceil(std::min(static_cast<double>(length), reach))));
    const Constant record{{(static_cast<float>(w) - static_cast<float>(target->width)) * 0.5f,
                           (static_cast<float>(h) - static_cast<float>(target->height)) * 0.5f},
                          {dx / static_cast<float>(n), dy / static_cast<float>(n)},
                          stepRatio,
                          n};
    Platform::gpu::Buffer* buffer = FilterPasses::upload(*resource, record);
    resource->shaders[0]->drawResourceToResourceWithConstant(*target, *image, buffer, nullptr);
    return target;
}

}  // namespace Effect
