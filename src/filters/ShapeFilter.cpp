/*
 * Sharpens by drawing the image and a blurred copy of it through one shader into a new image.
 * createCommonResource has to have run before filterVideo, which uses the shader without testing
 * for it.
 */
#include "filters/ShapeFilter.h"

#include "effect/RenderContext.h"
#include "filters/BokashiFilter.h"
#include "filters/FilterBase.h"
#include "filters/FilterPasses.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/ResourceBuffer.h"

namespace Effect {

ShapeFilter::ShapeFilter() {
    role = kFilter;
    media = kVideo;
    placement = kVideo;
    menuGroup = L"加工";
}

void ShapeFilter::createCommonResource() {
    auto made = ShaderResource::create(1, 0);
    FilterPasses::loadShaders(*made, {"Sharpen"}, "Effect::ShapeFilter::createCommonResource");
    // Assigned only after the shaders are loaded, so a throw while loading leaves the member as it
    // was.
    resource = std::move(made);
}

std::shared_ptr<Media::ResourceBuffer> ShapeFilter::filterVideo(Render::RenderContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> image) {
    // The blur is handed its image by move, so it gets a copy; the untouched original is the first
    // input of the final draw.
    std::shared_ptr<Media::ResourceBuffer> copy = FilterPasses::copyImage(*image);
    auto blurred =
        FilterPasses::blurPrototype().blurImage(std::move(copy), FilterValue::pixels(range.getValue(context)), 0.0f, 2);
    const float level = FilterValue::percent(strength.getValue(context));
    Platform::gpu::Buffer* buffer = FilterPasses::uploadShared(level);
    // The blur binds its own constants: ours go to b0 for this pass.
    FilterPasses::device().setConstantBuffer(Platform::gpu::ShaderStage::Pixel, 0, buffer);
    auto target = FilterPasses::newImage(image->width, image->height);
    resource->shaders[0]->drawTwoResourcesToResource(*target, *image, *blurred, nullptr);
    return target;
}

}  // namespace Effect
