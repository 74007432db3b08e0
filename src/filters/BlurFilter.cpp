/*
 * Feeds the inherited radial blur with the view's centre and the evaluated range, X and Y, and
 * returns the image it makes. createCommonResource loads the shader for it.
 */
#include "filters/BlurFilter.h"

#include "effect/RenderContext.h"
#include "filters/FilterBase.h"
#include "filters/FilterPasses.h"

namespace Effect {

BlurFilter::BlurFilter() {
    role = kFilter;
    media = kVideo;
    placement = kVideo;
    menuGroup = L"ぼかし";
}

void BlurFilter::createCommonResource() {
    auto made = ShaderResource::create(1, 32);
    FilterPasses::loadShaders(*made, {"RadialBlur"}, "Effect::BlurFilter::createCommonResource");
    // Stored only after loading, so an exception on the way leaves the resource as it was.
    resource = std::move(made);
}

std::shared_ptr<Media::ResourceBuffer> BlurFilter::filterVideo(Render::RenderContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> image) {
    return radialBlur(*image, context.view.centerX, context.view.centerY, static_cast<float>(range.getValue(context)),
                      static_cast<float>(x.getValue(context)), static_cast<float>(y.getValue(context)),
                      fixedSize.value != 0);
}

}  // namespace Effect
