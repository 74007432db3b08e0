/*
 * Filters a copy of the picture drawn so far and blends the result back into the same frame
 * through a mask. controlVideo drives it: it runs the collected object chain over the copy, works
 * out how the result lies over the frame, then either copies it whole through the shared offset
 * shader or draws it together with the mask picture. The masked draw uses the constant block and
 * programs made by createCommonResource without testing for them, so that call has to come first.
 */
#include "effects/PartEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Exception.h"
#include "effect/RenderContext.h"
#include "effects/BoxBlur.h"
#include "effects/ShaderResource.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/PixelShaderList.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceService.h"
#include "render/VideoPass.h"
#include "shaders/BuiltinShaders.h"

namespace Effect {

namespace {

constexpr const char* kScope = "Effect::PartEffect::controlVideo";
// The shared offset copy (reads outside the source give 0), the blend states
// that mix by the second output, and the sampler with a transparent border.
constexpr size_t kOffsetCopy = 5;
constexpr size_t kMixBySecond = 5;     // output x m + frame x (1 - m)
constexpr size_t kMixBySecondInv = 4;  // output x (1 - m) + frame x m
constexpr size_t kBorderSampler = 0;

// The name must match a built-in pixel shader; a missing one throws here, at creation, and not
// later in the middle of a draw.
void load(Media::PixelShader& program, const char* name) {
    const std::vector<uint8_t>* code = Shader::BuiltinShaders::code(name, Platform::gpu::ShaderStage::Pixel);
    if (!code) throw System::messageException("Effect::PartEffect::CommonResource", "built-in shader missing.");
    program.loadFromMemory(code->data(), code->size());
}

// Throws instead of returning null, so callers use the shared shaders, samplers and blend states
// without a test.
Resource::ResourceService& resources() {
    Resource::ResourceService* service = Resource::ResourceService::get();
    if (!service) throw System::messageException(kScope, "resource service not available.");
    return *service;
}

}  // namespace

PartEffect::PartEffect() {
    role = kControl;
    media = kVideo;
    placement = kVideo;
    positionItems = {&x, &y};
}

// The count of 2 has to follow the Program enum, whose values index the shader array.
void PartEffect::createCommonResource() {
    resource = ShaderResource::create(2, sizeof(Constant));
    load(*resource->shaders[kColourMask], "PartEffect");
    load(*resource->shaders[kCoverageMask], "PartEffectCoverage");
}

// A sceneId of 0 or more counts as a mask even while the list index is 0.
bool PartEffect::noMask() const { return mask.sceneId < 0 && mask.index == 0; }

void PartEffect::preInputVideo(Render::RenderContext& context) {
    if (!noMask()) mask.preloadMaskImage(context);
}

OutputView PartEffect::getOutputView(Render::RenderContext& context) {
    OutputView view = context.view;
    view.x = view.y = view.z = 0;
    view.centerX = view.centerY = view.centerZ = 0;
    return view;
}

void PartEffect::copyWhole(Media::RenderBuffer& frame, Media::ResourceBuffer& filtered, int32_t dx, int32_t dy) {
    Shader::PixelShaderList& list = resources().pixelShaders;
    static_assert(sizeof list.constant >= 2 * sizeof(int32_t));
    // The whole block is uploaded, so clearing it keeps values of an earlier user of this shared
    // block away from the shader. memcpy then stores the integer bits without conversion.
    std::memset(list.constant, 0, sizeof list.constant);
    std::memcpy(&list.constant[0], &dx, sizeof dx);
    std::memcpy(&list.constant[1], &dy, sizeof dy);
    Platform::gpu::Buffer* buffer = list.constantBuffer.buffer.get();
    Media::Direct3DService::get()->context->updateSubresource(*buffer, list.constant);
    list[kOffsetCopy].drawResourceToRenderWithConstant(frame, filtered, buffer, nullptr);
}

void PartEffect::controlVideo(Render::RenderContext& context) {
    Media::RenderBuffer* frame = context.view.frameBuffer;
    if (!frame || !frame->texture || frame->width == 0 || frame->height == 0) return;
    // The filters below see no enclosing camera or group.
    context.view.cameraControl.reset();
    context.view.groupControl.reset();

    Image filtered(frame->createResourceBuffer(true));
    Render::VideoPass::collectObjectChain(context, kVideo);
    filtered = Render::VideoPass::filterVideo(context, std::move(filtered), nullptr);
    // Dropped before the test below, so the chain does not stay in the context when the filters
    // return no image.
    context.chain.reset();
    if (!filtered) return;

    const float frameW = static_cast<float>(frame->width), frameH = static_cast<float>(frame->height);
    // A filtered image 20 pixels wider than the frame, with centre and position 0, gives dx = 10:
    // frame pixel 0 reads image pixel 10, which keeps both centred.
    const int32_t dx = static_cast<int32_t>(
        std::lroundf((static_cast<float>(filtered->width) - frameW) * 0.5f + context.view.centerX - context.view.x));
    const int32_t dy = static_cast<int32_t>(
        std::lroundf((static_cast<float>(filtered->height) - frameH) * 0.5f + context.view.centerY - context.view.y));

    const double a = angle.getValue(context) * (3.14159265358979323846 / 180);
    const long n = std::lround(size.getValue(context));
    const float c = static_cast<float>(aspect.getValue(context) / 100);
    const bool inverted = invert.value != 0;

    if (noMask()) {
        if (!inverted) copyWhole(*frame, *filtered, dx, dy);
        return;
    }
    // Such a mask has no area, so inverted it leaves the whole frame filtered. Leaving here also
    // keeps w and h below from becoming 0 through the aspect and then being divided by.
    if (n < 1 || c <= -1 || c >= 1) {
        if (inverted) copyWhole(*frame, *filtered, dx, dy);
        return;
    }
    Image picture = mask.getMaskImage(context, static_cast<uint32_t>(n), static_cast<uint32_t>(n));
    if (!picture || picture->width == 0 || picture->height == 0) return;
    // Format and scale are taken before the blur replaces the picture, so if the blur enlarges it,
    // the soft edge adds to the chosen size.
    const bool coverage = picture->format == Media::Direct3DService::get()->maskFormat;
    // Fits the longer side to n: a 200 x 100 picture with n = 100 gives u = 0.5 and a mask of 100
    // x 50.
    const float u = static_cast<float>(n) / static_cast<float>(std::max(picture->width, picture->height));
    if (const long b = std::lround(blur.getValue(context)); b > 0)
        picture = BoxBlur::registered().blurImage(std::move(picture), static_cast<int32_t>(b), 0, 0);
    float w = static_cast<float>(picture->width) * u, h = static_cast<float>(picture->height) * u;
    // The aspect only ever shrinks one side: 0.25 turns a width of 100 into 75, -0.25 a height of
    // 50 into 37.5.
    if (c > 0) w *= 1 - c;
    if (c < 0) h *= 1 + c;

    Constant constant{};
    constant.offset[0] = dx;
    constant.offset[1] = dy;
    // Moves the origin to the mask's centre: with a frame 1920 wide and X = 100 the offset is
    // -1060, so 1060 becomes 0.
    constant.offsetMask[0] = frameW * -0.5f - static_cast<float>(x.getValue(context));
    constant.offsetMask[1] = frameH * -0.5f - static_cast<float>(y.getValue(context));
    constant.inverseMaskSize[0] = 1 / w;
    constant.inverseMaskSize[1] = 1 / h;
    constant.angleS = static_cast<float>(std::sin(a));
    constant.angleC = static_cast<float>(std::cos(a));
    Media::Direct3DService& d3d = *Media::Direct3DService::get();
    Platform::gpu::Buffer* buffer = resource->constant->buffer.get();
    d3d.context->updateSubresource(*buffer, &constant);

    Resource::ResourceService& shared = resources();
    Platform::gpu::SamplerState* sampler = shared.samplerStates[kBorderSampler].createResource();
    // boundSampler mirrors what the device holds; it must be updated with every change, or later
    // draws would skip a binding they need.
    if (d3d.boundSampler != sampler) {
        d3d.context->setSampler(Platform::gpu::ShaderStage::Pixel, 0, sampler);
        d3d.boundSampler = sampler;
    }
    Media::PixelShader& program = *resource->shaders[coverage ? kCoverageMask : kColourMask];
    d3d.context->setConstantBuffer(Platform::gpu::ShaderStage::Pixel, 0, buffer);
    // Inversion happens in the blend state alone, by swapping the weights of output and frame, so
    // both programs serve either case.
    program.drawTwoResourcesToRender(*frame, *filtered, *picture,
                                     shared.blendStates[inverted ? kMixBySecondInv : kMixBySecond].createResource());
}

}  // namespace Effect
