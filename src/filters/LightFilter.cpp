/*
 * Lights a picture in up to two stages built from a vertical pass followed by a horizontal one.
 * The inner stage spreads the alpha over an image of the same size and adds the light onto a copy
 * of the object. The outer stage spreads the alpha of that result into a larger target and lays
 * the object over it. Both stages use the shaders and the constant buffer in the class resource,
 * so createCommonResource has to run before filterVideo.
 */
#include "filters/LightFilter.h"

#include "effect/RenderContext.h"
#include "filters/FilterBase.h"
#include "filters/FilterPasses.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/ResourceBuffer.h"

namespace Effect {
namespace {

// Shader order in the class resource.
enum : size_t { kTrailingAcross, kTrailingAlphaDown, kAcross, kAlphaDown, kInverseAlphaDown };
constexpr size_t kOver = 0;             // blend: premultiplied source over destination
constexpr size_t kAddWhereOpaque = 18;  // blend: source times target alpha added, alpha kept

}  // namespace

LightFilter::LightFilter() {
    role = kFilter;
    media = kVideo;
    placement = kVideo;
    menuGroup = L"光効果";
}

void LightFilter::createCommonResource() {
    // The 24 bytes of Constant are rounded up to 32 because constant buffers are sized in steps of
    // 16. The names below must stay in the order of the enum, which indexes them.
    auto made = ShaderResource::create(5, 32);
    FilterPasses::loadShaders(*made,
                              {"LightTrailingH", "LightTrailingAlphaV", "LightCentredH", "LightCentredAlphaV",
                               "LightCentredInverseAlphaV"},
                              "Effect::LightFilter::createCommonResource");
    resource = std::move(made);
}

std::shared_ptr<Media::ResourceBuffer> LightFilter::filterVideo(Render::RenderContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> image) {
    float outer = static_cast<float>(strength.getValue(context)) * 0.01f;
    const int32_t r = FilterValue::pixels(diffusion.getValue(context));
    const float q = FilterValue::percent(ratio.getValue(context));
    float inner = outer;
    // The ratio weakens one side and leaves the other at full strength. With strength 100, q =
    // 0.25 gives inner 0.75 and outer 1, while q = -0.25 gives inner 1 and outer 0.75.
    if (q > 0)
        inner = (1.0f - q) * outer;
    else if (q < 0)
        outer *= 1.0f + q;
    Constant record{{color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, 1.0f}, r, 0.0f};
    // Number of pixels in a box of radius r, so 25 gives 51 and a radius of 0 still gives 1, which
    // keeps the divisions below valid.
    const float n = static_cast<float>(2 * r + 1);
    auto& shaders = resource->shaders;
    // Colour and radius stay the same for the whole call; only the weight changes, so the record
    // is uploaded again before each draw.
    auto pass = [&](size_t shader, float divive, Media::ResourceBuffer& target, Media::ResourceBuffer& source,
                    const Platform::gpu::BlendState* blendState) {
        record.divive = divive;
        Platform::gpu::Buffer* buffer = FilterPasses::upload(*resource, record);
        shaders[shader]->drawResourceToResourceWithConstant(target, source, buffer, blendState);
    };

    if (inner > 0) {  // added only where the object is opaque
        const bool back = backlight.value != 0;
        auto spread = FilterPasses::newImage(image->width, image->height);
        pass(back ? kInverseAlphaDown : kAlphaDown, 1.0f / n, *spread, *image, nullptr);
        // Lit on a copy: a source may hand the same image on frame after
        // frame, and light added into it would build up.
        std::shared_ptr<Media::ResourceBuffer> lit = FilterPasses::copyImage(*image);
        // The first pass is a plain average, so the strength enters only here. Light from the
        // object's own alpha is added at half strength, backlight at full.
        pass(kAcross, (back ? inner : inner * 0.5f) / n, *lit, *spread, FilterPasses::blend(kAddWhereOpaque));
        image = std::move(lit);
    }
    if (outer <= 0) return image;
    // The glow reaches r pixels past each side. With r = 25 a 100 by 50 image goes to 100 by 100
    // in the first pass and 150 by 100 in the second.
    const uint32_t grow = 2u * static_cast<uint32_t>(r);
    auto down = FilterPasses::newImage(image->width, image->height + grow);
    pass(kTrailingAlphaDown, 1.0f / n, *down, *image, nullptr);
    auto glow = FilterPasses::newImage(image->width + grow, image->height + grow);
    pass(kTrailingAcross, outer / n, *glow, *down, nullptr);
    FilterPasses::shiftCopy(*glow, *image, -r, -r, FilterPasses::blend(kOver));
    return glow;
}

}  // namespace Effect
