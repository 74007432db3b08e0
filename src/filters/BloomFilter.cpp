/*
 * Takes the bright parts of the image as a light layer, tints them if a colour is set, and adds
 * four blurred copies of that layer onto a copy of the image. Unless the size is fixed, the copy
 * is first enlarged to make room for the glow. addBlurred does each blur through the shared blur
 * prototype and lines up the centres.
 */
#include "filters/BloomFilter.h"

#include "effect/RenderContext.h"
#include "filters/BokashiFilter.h"
#include "filters/FilterBase.h"
#include "filters/FilterPasses.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/ResourceBuffer.h"

namespace Effect {
namespace {

constexpr size_t kAddOver = 11;  // blend: colours added, alpha over
constexpr size_t kTargetAlpha = 14;

}  // namespace

BloomFilter::BloomFilter() {
    role = kFilter;
    media = kVideo;
    placement = kVideo;
    menuGroup = L"光効果";
}

std::shared_ptr<Media::ResourceBuffer> BloomFilter::filterVideo(Render::RenderContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> image) {
    float e = static_cast<float>(strength.getValue(context)) * 0.01f;
    // Above 100 % the strength climbs three times as fast: 150 % becomes 1.5 + 1.0 = 2.5, for a
    // gain of 3.125.
    if (e > 1.0f) e += 2.0f * (e - 1.0f);
    const float gain = e * 1.25f;
    auto light = FilterPasses::extractBright(*image, FilterValue::percent(threshold.getValue(context)), gain, gain);
    if (!color.unset) {
        const float tint[4] = {color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, 1.0f};
        FilterPasses::fillColor(*light, tint, FilterPasses::blend(kTargetAlpha));
    }

    const int32_t d = FilterValue::pixels(diffusion.getValue(context));
    const bool keep = fixedSize.value != 0;
    // Room for the diffusion on both sides: 250 adds 500 to the width and to the height.
    const uint32_t grow = keep ? 0u : 2u * static_cast<uint32_t>(d);
    std::shared_ptr<Media::ResourceBuffer> result =
        keep ? FilterPasses::copyImage(*image)
             : FilterPasses::expandedImage(*image, image->width + grow, image->height + grow, d, d);
    // Four layers, each radius (speed + 50) % of the one before.
    const int32_t mode = keep ? 1 : 0, speed = FilterValue::pixels(diffusionSpeed.getValue(context));
    int32_t radius = d;
    // These three layers blur copies because the light is needed again; the last one below gives
    // it away. Integer division truncates: diffusion 250 at speed 0 gives radii 250, 125, 62 and
    // 31. A speed above 50 makes the radii grow instead.
    for (int layer = 0; layer < 3; ++layer) {
        addBlurred(*result, FilterPasses::copyImage(*light), radius, mode);
        radius = (speed + 50) * radius / 100;
    }
    addBlurred(*result, std::move(light), radius, mode);
    return result;
}

void BloomFilter::addBlurred(Media::ResourceBuffer& target, std::shared_ptr<Media::ResourceBuffer> layer,
                             int32_t radius, int32_t mode) {
    layer = FilterPasses::blurPrototype().blurImage(std::move(layer), radius, 0.0f, mode);
    if (layer->width == target.width && layer->height == target.height) {
        FilterPasses::shared(FilterPasses::kCopy).drawResourceToResource(target, *layer, FilterPasses::blend(kAddOver));
        return;
    }
    // Half the size difference, taken in signed numbers because the layer may be smaller. A layer
    // 300 wide in a target 500 wide gives -100, so the layer starts at target pixel 100.
    FilterPasses::shiftCopy(target, *layer,
                            (static_cast<int32_t>(layer->width) - static_cast<int32_t>(target.width)) / 2,
                            (static_cast<int32_t>(layer->height) - static_cast<int32_t>(target.height)) / 2,
                            FilterPasses::blend(kAddOver));
}

}  // namespace Effect
