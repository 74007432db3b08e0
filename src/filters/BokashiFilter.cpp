/*
 * Blurs an image, optionally in light space, and keeps the latest result for reuse. filterVideo
 * evaluates the items and compares them, the source and its content stamp with the kept entry;
 * only on a miss does it call blurVideo. That either goes straight to blurImage or puts a
 * conversion pass before and after it. The mutex covers the kept entry but is not held during the
 * blur.
 */
#include "filters/BokashiFilter.h"

#include <algorithm>

#include "core/Exception.h"
#include "effect/RenderContext.h"
#include "filters/FilterPasses.h"
#include "media/gpu/PixelShaderList.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceService.h"

namespace Effect {
namespace {

// The shared shaders of the light-space variant.
constexpr size_t kToLightSpace = 21;
constexpr size_t kFromLightSpace = 22;

}  // namespace

BokashiFilter::BokashiFilter() : FilterClass(kName, kVideo) { menuGroup = L"ぼかし"; }

void BokashiFilter::createCommonResource() { common = std::make_shared<CommonResource>(); }

BokashiFilter::Image BokashiFilter::filterVideo(Render::RenderContext& context, Image image) {
    const int32_t size = FilterValue::pixels(range.getValue(context));
    const float ratio = FilterValue::percent(aspect.getValue(context));
    const int32_t mode = fixedSize.value ? 2 : 0;
    const int32_t strength = FilterValue::pixels(light.getValue(context));
    // A stamp of 0 turns reuse off: nothing is looked up, and the kept entry is cleared
    // afterwards.
    const uint64_t stamp = image ? image->contentStamp : 0;
    if (stamp != 0) {
        const std::lock_guard guard(keptMutex_);
        if (kept_.source == image && kept_.stamp == stamp && kept_.size == size && kept_.ratio == ratio &&
            kept_.mode == mode && kept_.strength == strength && kept_.result)
            return kept_.result;
    }
    // Taken before the image is moved away. Once kept, it also holds the source alive, so no other
    // image can turn up at the same address and match.
    Image source = stamp != 0 ? image : nullptr;
    Image result = blurVideo(std::move(image), size, ratio, mode, strength);
    const std::lock_guard guard(keptMutex_);
    // A result that is the source itself is not kept. Clearing the entry releases the images it
    // held.
    if (stamp != 0 && result && result != source)
        kept_ = Kept{std::move(source), stamp, size, mode, strength, ratio, result};
    else
        kept_ = Kept{};
    return result;
}

BokashiFilter::Image BokashiFilter::blurVideo(Image image, int32_t size, float ratio, int32_t mode,
                                              int32_t strength) {
    if (strength <= 0) return blurImage(std::move(image), size, ratio, mode);

    // In light space bright parts weigh exponentially more, so they spread like light.
    Shader::PixelShaderList* shared = common->pixelShaderList;
    // The common resource's own shader list comes first, and the resource service's list is the
    // fallback.
    if (!shared) {
        Resource::ResourceService* resources = Resource::ResourceService::get();
        if (!resources)
            throw System::messageException("Effect::BokashiFilter::filterVideo", "resource service not available.");
        shared = &resources->pixelShaders;
    }
    Shader::PixelShaderList& list = *shared;
    Platform::gpu::Context& device = *Direct3D->context;
    Platform::gpu::Buffer* constant = list.constantBuffer.buffer.get();
    // A strength of 20 gives base 4, and the way back uses 0.25. The strength is positive here, so
    // the base is above 1 and its reciprocal is finite.
    const float base = 1.0f + 0.15f * static_cast<float>(strength);

    std::shared_ptr<Media::ResourceBuffer> light = FilterPasses::newImage(image->width, image->height);
    list.constant[0] = base;
    device.updateSubresource(*constant, list.constant);
    list[kToLightSpace].drawResourceToResourceWithConstant(*light, *image, constant, nullptr);

    Image blurred = blurImage(std::move(light), size, ratio, mode);
    // Sized from the blurred image, which may differ in size from the input.
    std::shared_ptr<Media::ResourceBuffer> result = FilterPasses::newImage(blurred->width, blurred->height);
    // The way back needs the reciprocal, so the buffer is loaded again after the first draw and
    // the blur.
    list.constant[0] = 1.0f / base;
    device.updateSubresource(*constant, list.constant);
    list[kFromLightSpace].drawResourceToResourceWithConstant(*result, *blurred, constant, nullptr);
    return result;
}

}  // namespace Effect
