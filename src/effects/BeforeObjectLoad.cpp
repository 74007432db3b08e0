#include "effects/BeforeObjectLoad.h"

#include "effect/RenderContext.h"
#include "media/gpu/ResourceBuffer.h"

namespace Effect {

BeforeObjectLoad::BeforeObjectLoad() {
    role = kInput;
    media = kVideo;
    placement = kVideo;
}

std::shared_ptr<Media::ResourceBuffer> BeforeObjectLoad::inputVideo(Render::RenderContext& context) {
    if (!context.resourceCache || !context.previousObjectImage) return nullptr;
    std::shared_ptr<Media::ResourceBuffer> image = std::move(*context.previousObjectImage);
    // The standard draw may have drawn a movie frame still decoded.
    if (image) image->finishConversion();
    return image;
}

}  // namespace Effect
