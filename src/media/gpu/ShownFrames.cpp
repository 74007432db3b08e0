/*
 * Draws a finished frame into staging memory and returns a read-back that owns that memory until
 * the rows are wanted. The source is resolved if multisampled, then copied texel by texel or
 * sampled down to the shown size. Where the staging texture offers no render target, the pass goes
 * through an own texture and a GPU copy. Submission ends with a ticket, without waiting for the
 * GPU.
 */
#include "media/gpu/ShownFrames.h"

#include "core/Exception.h"
#include "media/gpu/CpuAccessBuffer.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/FrameReadBack.h"
#include "media/gpu/PixelShaderList.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceService.h"
#include "media/image/PixelFormat.h"

namespace Media {

namespace {

constexpr size_t kCopy = 2;         // the texel at the pixel
constexpr size_t kSample = 11;      // a filtered sample at the texture coordinate
constexpr size_t kLinearClamp = 1;  // sampler: linear, edges repeated

}  // namespace

// The pool is shared with every read-back handed out, so it stays alive while one of them does,
// even after this object is destroyed.
ShownFrames::ShownFrames() : pool_(std::make_shared<ReadBackPool>()) {}

ShownFrames::~ShownFrames() = default;

std::shared_ptr<FrameReadBack> ShownFrames::submit(RenderBuffer& frame, uint32_t width, uint32_t height) {
    static constexpr const char* kScope = "Media::ShownFrames::submit";
    if (!frame.texture || frame.width == 0 || frame.height == 0) throw System::messageException(kScope, "no texture.");
    Resource::ResourceService* resources = Resource::ResourceService::get();
    if (!resources) throw System::messageException(kScope, "resource service not available.");
    // Both edges must shrink, otherwise the frame keeps its own size: 1920x1080 asked for at
    // 960x540 is scaled, but at 1920x540 it stays 1920x1080.
    if (width == 0 || height == 0 || width >= frame.width || height >= frame.height) {
        width = frame.width;
        height = frame.height;
    }
    const bool scaled = width != frame.width || height != frame.height;
    Direct3DService& d3d = *frame.Direct3D;
    // A multisampled frame cannot be read by the pass: resolve it first.
    std::unique_ptr<ResourceBuffer> resolved;
    if (frame.sampleCount != 1) resolved = frame.createResourceBuffer(true);
    // The view may belong to the resolved buffer, which therefore lives until the function
    // returns.
    Platform::gpu::View* source = resolved ? resolved->getShaderResourceView() : frame.createShaderResourceView();
    PixelShader& pass = resources->pixelShaders[scaled ? kSample : kCopy];
    if (scaled) {
        Platform::gpu::SamplerState* sampler = resources->samplerStates[kLinearClamp].createResource();
        // The service remembers the sampler in slot 0 to avoid binding it again; the record must
        // change together with the binding.
        if (d3d.boundSampler != sampler) {
            d3d.context->setSampler(Platform::gpu::ShaderStage::Pixel, 0, sampler);
            d3d.boundSampler = sampler;
        }
    }
    std::unique_ptr<CpuAccessBuffer> staging = pool_->take(width, height, PixelFormat::kB8G8R8A8Unorm, true);
    Platform::Result hr = Platform::kOk;
    if (Platform::gpu::View* target = staging->texture->renderTarget()) {
        pass.drawViewToView(target, width, height, source);
    } else {
        // Made once with a single sample, then sized for each frame that takes this path.
        if (!target_)
            target_ = std::make_unique<RenderBuffer>(PixelFormat::kB8G8R8A8Unorm, Direct3DService::SampleDesc{1, 0});
        target_->createTexture2D(width, height);
        pass.drawViewToRender(*target_, source, nullptr);
        hr = d3d.context->copyResource(*staging->texture, *target_->texture);
    }
    uint64_t ticket = 0;
    // A failed copy skips the submission and reaches the same throw below.
    if (Platform::succeeded(hr)) hr = d3d.context->submitReadBack(*staging->texture, ticket);
    if (Platform::failed(hr)) throw System::hresultException("Direct3D.context->CopyResource", kScope, hr);
    return std::make_shared<FrameReadBack>(pool_, std::move(staging), ticket);
}

size_t ShownFrames::stagingMade() const { return pool_->madeCount(); }

}  // namespace Media
