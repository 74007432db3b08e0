/*
 * Blurs images on the GPU by chaining one-dimensional box passes. blurImage and expandBlur turn a
 * size into radii and feed the result of one boxPass into the next. boxPass settles the target
 * size, the shader and the pixel or compute route, and drawBoxPass or dispatchBoxPass runs the
 * shader into a pooled image. The passes share one constant buffer in common, rewritten before
 * each shader run, so they have to be issued one after another, and common must be set before a
 * blur starts.
 */
#include "effects/BoxBlur.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <vector>

#include "core/Exception.h"
#include "edit/EffectCatalog.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "media/gpu/ResourceBuffer.h"
#include "shaders/BuiltinShaders.h"

namespace Effect {
namespace {

using Platform::gpu::ShaderStage;

// Shader names by kind, horizontal then vertical.
constexpr const char* kShaderNames[6] = {"BoxTrailingH", "BoxTrailingV", "BoxCentredH",
                                         "BoxCentredV",  "BoxClampedH",  "BoxClampedV"};

// code() reports an unknown shader as null; turning that into an exception here lets the
// constructor use the returned reference unchecked.
const std::vector<uint8_t>& builtinCode(const char* name, ShaderStage stage) {
    const std::vector<uint8_t>* code = Shader::BuiltinShaders::code(name, stage);
    if (!code) throw System::messageException("Effect::BokashiFilter::CommonResource", "built-in shader missing.");
    return *code;
}

// Rounds up so that a partly filled last group still runs: 1920 lines need (1920 + 63) / 64 = 30
// groups, 1921 need 31. The cap avoids groups past the edge of a clamped target.
uint32_t groupsFor(uint32_t count) {
    return (std::min(count, Media::ResourceBuffer::kMaxSize) + BoxBlur::kComputeLanes - 1) / BoxBlur::kComputeLanes;
}

}  // namespace

BoxBlur::CommonResource::CommonResource() {
    // The constant buffer first: a device without one fails before any shader is made.
    constantBuffer.create(nullptr, sizeof constant);
    // Slot i must equal kind * 2, plus 1 for vertical, because boxPass computes its index that
    // way; the name table and Kind have to keep the same order.
    for (size_t i = 0; i < pixelShaders.size(); ++i) {
        const auto& code = builtinCode(kShaderNames[i], ShaderStage::Pixel);
        pixelShaders[i].loadFromMemory(code.data(), code.size());
    }
    for (size_t i = 0; i < computeShaders.size(); ++i) {
        const auto& code = builtinCode(kShaderNames[i], ShaderStage::Compute);
        computeShaders[i].loadFromMemory(code.data(), code.size());
    }
}

BoxBlur::CommonResource::~CommonResource() = default;

BoxBlur::~BoxBlur() = default;

const BoxBlur& BoxBlur::registered() {
    // Missing, or registered as another class: the default-effect lookup's failure.
    const BoxBlur* blur = nullptr;
    if (const Edit::EffectCatalog* catalog = Edit::EffectCatalog::current()) {
        // A lookup that throws leaves blur null just as a failed cast does, so both cases end in
        // the one exception below.
        try {
            blur = dynamic_cast<const BoxBlur*>(&catalog->findEffect(kName));
        } catch (const std::exception&) {
        }
    }
    if (!blur)
        throw System::messageException("Effect::EffectService::getDefaultEffect", "default effect not found",
                                       EffectService::typeName(typeid(BoxBlur)).c_str());
    return *blur;
}

BoxBlur::Image BoxBlur::newImage(uint32_t width, uint32_t height) const {
    Media::Direct3DService* d3d = Media::Direct3DService::get();
    if (!d3d || !d3d->context)
        throw System::messageException("Effect::FilterPasses", "Direct3D service not available.");
    return d3d->pooledImage(width, height);
}

// Each axis gets two boxes whose radii add up to its size. Size 5 with ratio 0 splits into 3 and
// 2, and trailing boxes then grow the image by 2 * 3 + 2 * 2 = 10 pixels, 5 on each side. Size 10
// with ratio 0.5 keeps 10 horizontally and shortens the vertical radius to 5.
BoxBlur::Image BoxBlur::blurImage(Image image, int32_t size, float ratio, int32_t mode) const {
    if (size <= 0 || !image || image->width == 0 || image->height == 0) return image;
    int32_t v = size, h = size;
    if (ratio > 0)
        v = std::max(0, static_cast<int32_t>((1.0f - ratio) * static_cast<float>(size)));
    else if (ratio < 0)
        h = std::max(0, static_cast<int32_t>((1.0f + ratio) * static_cast<float>(size)));
    const int32_t vf = v / 2, hf = h / 2, vc = v - vf, hc = h - hf;
    // Decided once for all four passes, though boxPass can still force compute. Size 100 with
    // ratio 0 sums to 200 and takes the compute shaders; size 99 sums to 198 and is drawn.
    const bool compute = v + h >= kComputeFrom;
    const Kind kind = mode == 2 ? kClamped : mode == 1 ? kCentred : kTrailing;

    Direct3D->context->setConstantBuffer(compute ? ShaderStage::Compute : ShaderStage::Pixel, 0,
                                         common->constantBuffer.buffer.get());
    image = boxPass(std::move(image), kind, true, vc, compute);
    image = boxPass(std::move(image), kind, false, hc, compute);
    // The smaller halves run last. For size 1 they are 0, and boxPass hands the image straight
    // through.
    image = boxPass(std::move(image), kind, true, vf, compute);
    return boxPass(std::move(image), kind, false, hf, compute);
}

// One box per axis gives a flat kernel instead of the trapezoid. Radius 8 turns a 100 x 50 image
// into 100 x 66, then into 116 x 66.
BoxBlur::Image BoxBlur::expandBlur(Image image, int32_t radius) const {
    if (radius <= 0 || !image || image->width == 0 || image->height == 0) return image;
    const bool compute = radius >= kComputeFrom;
    Direct3D->context->setConstantBuffer(compute ? ShaderStage::Compute : ShaderStage::Pixel, 0,
                                         common->constantBuffer.buffer.get());
    image = boxPass(std::move(image), kTrailing, true, radius, compute);
    return boxPass(std::move(image), kTrailing, false, radius, compute);
}

BoxBlur::Image BoxBlur::boxPass(Image image, Kind kind, bool vertical, int32_t radius, bool compute) const {
    if (radius <= 0) return image;
    uint32_t width = image->width, height = image->height;
    // A trailing box looks back 2r pixels, so the last source pixel still counts 2r pixels further
    // on: width 100 with radius 3 needs a target of 106.
    if (kind == kTrailing) (vertical ? height : width) += 2 * static_cast<uint32_t>(radius);
    const size_t index = static_cast<size_t>(kind) * 2 + (vertical ? 1 : 0);
    // A growth past the largest image size: the running sum centres the
    // content in the clamped target, so both sides lose alike and the
    // object's centre stays where it was.
    if (std::max(width, height) > Media::ResourceBuffer::kMaxSize) compute = true;
    if (!compute) return drawBoxPass(std::move(image), common->pixelShaders[index], width, height, radius);
    // One thread per column of a vertical pass, per row of a horizontal one.
    return dispatchBoxPass(std::move(image), common->computeShaders[index], width, height, radius,
                           vertical ? groupsFor(width) : 1, vertical ? 1 : groupsFor(height));
}

// Callers pass the size of the target as it was made, which can be less than the size asked for.
// Radius 3 covers 7 taps, so the factor is 1/7 and a flat area keeps its brightness.
void BoxBlur::uploadConstant(uint32_t width, uint32_t height, int32_t radius) const {
    CommonResource::Constant& c = common->constant;
    c.width = static_cast<int32_t>(width);
    c.height = static_cast<int32_t>(height);
    c.range = radius;
    c.divive = 1.0f / static_cast<float>(2 * radius + 1);
    Direct3D->context->updateSubresource(*common->constantBuffer.buffer, &c);
}

BoxBlur::Image BoxBlur::drawBoxPass(Image image, Media::PixelShader& shader, uint32_t targetWidth,
                                    uint32_t targetHeight, int32_t radius) const {
    if (radius == 0) return image;
    Image target = newImage(targetWidth, targetHeight);
    uploadConstant(target->width, target->height, radius);
    shader.drawResourceToResourceWithConstant(*target, *image, common->constantBuffer.buffer.get(), nullptr);
    return target;
}

BoxBlur::Image BoxBlur::dispatchBoxPass(Image image, Media::ComputeShader& shader, uint32_t targetWidth,
                                        uint32_t targetHeight, int32_t radius, uint32_t groupsAcross,
                                        uint32_t groupsDown) const {
    if (radius == 0) return image;
    Image target = newImage(targetWidth, targetHeight);
    uploadConstant(target->width, target->height, radius);
    Platform::gpu::Context& device = *Direct3D->context;
    device.setConstantBuffer(ShaderStage::Compute, 0, common->constantBuffer.buffer.get());
    device.setShaderResource(ShaderStage::Compute, 0, image->getShaderResourceView());
    device.setUnorderedAccessView(ShaderStage::Compute, 0, target->getUnorderedAccessView());
    shader.dispatch(groupsAcross, groupsDown, 1);
    // The next pass reads this target as its source, and Direct3D does not let a resource be bound
    // for reading and for unordered writing at once, so both slots are emptied.
    device.setShaderResource(ShaderStage::Compute, 0, nullptr);
    device.setUnorderedAccessView(ShaderStage::Compute, 0, nullptr);
    return target;
}

}  // namespace Effect
