/*
 * Lays a blurred copy of the image over the image itself as a haze. The blur effect's prototype
 * makes the haze, the original is placed centred on a canvas of the haze's size, and the shader
 * blends the haze on top at the chosen strength.
 */
#include "filters/DiffusionFilter.h"

#include "effect/RenderContext.h"
#include "filters/BokashiFilter.h"
#include "filters/FilterBase.h"
#include "filters/FilterPasses.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/ResourceBuffer.h"

namespace Effect {
namespace {

constexpr size_t kOver = 0;  // blend: premultiplied source over destination

}  // namespace

DiffusionFilter::DiffusionFilter() {
    role = kFilter;
    media = kVideo;
    placement = kVideo;
    menuGroup = L"光効果";
}

void DiffusionFilter::createCommonResource() {
    auto made = ShaderResource::create(1, 0);
    FilterPasses::loadShaders(*made, {"DiffusionHaze"}, "Effect::DiffusionFilter::createCommonResource");
    resource = std::move(made);
}

std::shared_ptr<Media::ResourceBuffer> DiffusionFilter::filterVideo(Render::RenderContext& context,
                                                                    std::shared_ptr<Media::ResourceBuffer> image) {
    const int32_t d = FilterValue::pixels(diffusion.getValue(context));
    // The blur works on a copy because the original is needed twice more, for the canvas and as
    // the shader's second input.
    auto haze = FilterPasses::blurPrototype().blurImage(FilterPasses::copyImage(*image), d, 0.0f,
                                                        fixedSize.value ? 1 : 0);
    const int32_t iw = static_cast<int32_t>(image->width), ih = static_cast<int32_t>(image->height);
    const int32_t hw = static_cast<int32_t>(haze->width), hh = static_cast<int32_t>(haze->height);
    std::shared_ptr<Media::ResourceBuffer> result =
        FilterPasses::expandedImage(*image, haze->width, haze->height, (hw - iw) >> 1, (hh - ih) >> 1);
    // The offset leads from haze coordinates back to the image, the reverse of the placement
    // above: a haze 124 wide over an image 100 wide places the image at 12 and passes -12 here.
    struct {
        int32_t offset[2];
        float level;
    } record{{(iw - hw) / 2, (ih - hh) / 2}, FilterValue::percent(strength.getValue(context))};
    Platform::gpu::Buffer* buffer = FilterPasses::uploadShared(record);
    // Bound by hand, as the two-input draw takes no constant buffer.
    FilterPasses::device().setConstantBuffer(Platform::gpu::ShaderStage::Pixel, 0, buffer);
    resource->shaders[0]->drawTwoResourcesToResource(*result, *haze, *image, FilterPasses::blend(kOver));
    return result;
}

}  // namespace Effect
