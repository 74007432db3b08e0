/*
 * Loads pixel shaders and runs full-target passes with them. Loading creates the device shader and
 * picks the draw function from its input signature, which decides the quad and vertex shader that
 * go with it. A pass binds its target and sources, calls that function and clears them again. The
 * pipeline states and shaders last bound are remembered in the shared Direct3DService, so a run of
 * similar passes skips repeated binds; this works only while the remembered pointers match the
 * context.
 */
#include "media/gpu/PixelShader.h"

#include <cstring>

#include "core/Exception.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/PixelShaderList.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceService.h"
#include "media/gpu/VertexShader.h"

namespace Media {
namespace {

using Platform::gpu::ShaderStage;

// The initial draw function, so that draw can be called before a signature has been recognised;
// such a pass draws nothing.
void drawNothing(PixelShader&, const Platform::gpu::BlendState*, const float*) {}

bool startsWith(const std::string& name, const char* prefix) {
    // A name shorter than the prefix compares unequal, so it simply fails the test.
    return name.compare(0, std::strlen(prefix), prefix) == 0;
}

Resource::ResourceService& resources() {
    Resource::ResourceService* service = Resource::ResourceService::get();
    if (!service) throw System::messageException("Media::PixelShader::draw", "resource service not available.");
    return *service;
}

// Pipeline state through the service's cache, then the quad.
void drawWith(PixelShader& ps, const Platform::gpu::BlendState* blend, const float* factor, VertexShader& vs,
              VertexBufferCommon& quad) {
    Resource::ResourceService& r = resources();
    // The shader must be loaded by now: its device shader is bound below, and all state has to be
    // in place before the quad is drawn.
    Direct3DService& d = *ps.Direct3D;
    Platform::gpu::Context& context = *d.context;
    const Platform::gpu::RasterizerState* rasterizer = r.rasterizerStates[0].createResource();
    // Compared by pointer. Code that sets the rasterizer state on the context directly must update
    // this field too, or a needed bind is skipped here.
    if (rasterizer != d.boundRasterizerState) {
        context.setRasterizerState(rasterizer);
        d.boundRasterizerState = rasterizer;
    }
    if (!blend) blend = r.blendStates[3].createResource();
    // A factor given to an earlier pass must not stay in force for one without.
    if (blend != d.boundBlendState || factor || d.boundBlendFactor) {
        context.setBlendState(blend, factor);
        d.boundBlendState = blend;
        // Only the presence of a factor is remembered, not its values, so a draw with a factor
        // sets the state each time. After such a draw, the first one without a factor sets it once
        // more to clear it, and the next with the same state skips the call.
        d.boundBlendFactor = factor != nullptr;
    }
    // Both shader checks compare the wrapper objects, not the device shaders inside them, so an
    // object that swaps its shader has to clear its entry, as releaseShader does.
    if (&vs != d.boundVertexShader) {
        context.setVertexShader(vs.shader.get(), vs.layout.get());
        d.boundVertexShader = &vs;
    }
    if (&ps != d.boundPixelShader) {
        context.setPixelShader(ps.shader.get());
        d.boundPixelShader = &ps;
    }
    d.drawVertexBuffer(quad);
}

}  // namespace

// The service is looked up once, here, and not owned; it has to exist before a shader is loaded or
// a pass is run.
PixelShader::PixelShader() : Direct3D(Direct3DService::get()), draw(drawNothing) {}

PixelShader::~PixelShader() {
    draw = nullptr;
    // A later object at this address must not pass for the bound one.
    releaseShader();
}

void PixelShader::releaseShader() {
    // The context must not keep the released shader, and the cache must not
    // skip binding the one loaded next.
    if (Direct3D && Direct3D->boundPixelShader == this) {
        // Done before the reset below, while the shader is still alive.
        Direct3D->context->setPixelShader(nullptr);
        Direct3D->boundPixelShader = nullptr;
    }
    shader.reset();
}

void PixelShader::loadFromMemory(const void* code, size_t length) {
    // The old shader goes first, so if creation fails the object is left without it, though draw
    // keeps its earlier choice.
    releaseShader();
    if (const Platform::Result hr = Direct3D->device->createShader(ShaderStage::Pixel, code, length, shader);
        Platform::failed(hr))
        throw System::hresultException("Direct3D.device->CreatePixelShader", "Media::PixelShader::loadFromMemory", hr);
    selectDrawFunction(shader->reflection());
}

void PixelShader::compile(const char* sourceName, const char* source, const char* entryPoint) {
    // ps_5_0 is the Direct3D profile for shader model 5 pixel shaders.
    const std::vector<uint8_t> code = compileFromMemory(sourceName, source, entryPoint, "ps_5_0");
    loadFromMemory(code.data(), code.size());
}

void PixelShader::selectDrawFunction(const Platform::gpu::ShaderReflection& reflection) {
    const auto& in = reflection.inputs;
    auto isFloat = [](const Platform::gpu::SignatureParameter& p) {
        return p.componentType == Platform::gpu::kComponentFloat32;
    };
    // Order matters: the position has to be the first input. SV_Position alone selects drawQuad,
    // and SV_Position then TEXCOORD selects drawQuadUv. With the two swapped, or with a third
    // input, neither branch is taken and a new object goes on drawing nothing.
    const bool position = !in.empty() && startsWith(in[0].semanticName, "SV_Position") && isFloat(in[0]);
    if (in.size() == 1 && position)
        draw = drawQuad;
    else if (in.size() == 2 && position && startsWith(in[1].semanticName, "TEXCOORD") && isFloat(in[1]))
        draw = drawQuadUv;
}

void PixelShader::drawQuad(PixelShader& ps, const Platform::gpu::BlendState* blend, const float* factor) {
    // The list's vertex shader and quad are chosen as a pair, since the vertex layout has to match
    // the buffer's stride.
    Shader::PixelShaderList& list = resources().pixelShaders;
    drawWith(ps, blend, factor, list.positionQuadShader, list.positionQuad);
}

void PixelShader::drawQuadUv(PixelShader& ps, const Platform::gpu::BlendState* blend, const float* factor) {
    Shader::PixelShaderList& list = resources().pixelShaders;
    drawWith(ps, blend, factor, list.textureQuadShader, list.textureQuad);
}

void PixelShader::bindConstant(Buffer* constant) {
    // Slot 0 is b0 in the shader. unbind does not clear it, so the buffer stays bound until
    // another takes its place.
    Direct3D->context->setConstantBuffer(ShaderStage::Pixel, 0, constant);
}

void PixelShader::bindSource(uint32_t slot, Platform::gpu::View* view) {
    Direct3D->context->setShaderResource(ShaderStage::Pixel, slot, view);
}

// Clears the sources so that the next pass may render into them: Direct3D does not let a resource
// be read while it is the target. No target is left bound either, so each pass has to set its own.
void PixelShader::unbind(bool second) {
    Platform::gpu::Context& context = *Direct3D->context;
    context.setShaderResource(ShaderStage::Pixel, 0, nullptr);
    if (second) context.setShaderResource(ShaderStage::Pixel, 1, nullptr);
    context.setRenderTarget(nullptr);
}

void PixelShader::drawToResourceWithConstant(ResourceBuffer& target, Buffer* constant, const BlendState* blend) {
    bindConstant(constant);
    // In the passes here the target is set before the sources, which releases the previous target
    // in case it is now to be read. Target and source must therefore be different resources.
    Direct3D->setResourceTarget(target);
    draw(*this, blend, nullptr);
    unbind(false);
}

void PixelShader::drawResourceToResourceWithConstant(ResourceBuffer& target, ResourceBuffer& source, Buffer* constant,
                                                     const BlendState* blend) {
    bindConstant(constant);
    Direct3D->setResourceTarget(target);
    bindSource(0, source.getShaderResourceView());
    draw(*this, blend, nullptr);
    unbind(false);
}

void PixelShader::drawResourceToRenderWithConstant(RenderBuffer& target, ResourceBuffer& source, Buffer* constant,
                                                   const BlendState* blend) {
    bindConstant(constant);
    Direct3D->setRenderTarget(target);
    bindSource(0, source.getShaderResourceView());
    draw(*this, blend, nullptr);
    unbind(false);
}

void PixelShader::drawResourceToRenderWithFactor(RenderBuffer& target, ResourceBuffer& source, const float factor[4],
                                                 const BlendState* blend) {
    Direct3D->setRenderTarget(target);
    bindSource(0, source.getShaderResourceView());
    // Direct3D uses the factor only where the blend state names it as an operand, so the state
    // passed has to be one that does.
    draw(*this, blend, factor);
    unbind(false);
}

void PixelShader::drawResourceToResource(ResourceBuffer& target, ResourceBuffer& source, const BlendState* blend) {
    Direct3D->setResourceTarget(target);
    bindSource(0, source.getShaderResourceView());
    draw(*this, blend, nullptr);
    unbind(false);
}

void PixelShader::drawResourceToRender(RenderBuffer& target, ResourceBuffer& source) {
    Direct3D->setRenderTarget(target);
    bindSource(0, source.getShaderResourceView());
    // A null blend state turns blending off, so the target's old pixels are replaced.
    draw(*this, nullptr, nullptr);
    unbind(false);
}

void PixelShader::drawTwoResourcesToResource(ResourceBuffer& target, ResourceBuffer& first, ResourceBuffer& second,
                                             const BlendState* blend) {
    Direct3D->setResourceTarget(target);
    bindSource(0, first.getShaderResourceView());
    bindSource(1, second.getShaderResourceView());
    draw(*this, blend, nullptr);
    // True clears slot 1 as well; otherwise the second source would stay bound for later passes.
    unbind(true);
}

void PixelShader::drawTwoResourcesToRender(RenderBuffer& target, ResourceBuffer& first, ResourceBuffer& second,
                                           const BlendState* blend) {
    Direct3D->setRenderTarget(target);
    bindSource(0, first.getShaderResourceView());
    bindSource(1, second.getShaderResourceView());
    draw(*this, blend, nullptr);
    unbind(true);
}

void PixelShader::drawViewToRender(RenderBuffer& target, Platform::gpu::View* view, const BlendState* blend) {
    Direct3D->setRenderTarget(target);
    bindSource(0, view);
    draw(*this, blend, nullptr);
    unbind(false);
}

void PixelShader::drawViewToView(Platform::gpu::View* target, uint32_t width, uint32_t height,
                                 Platform::gpu::View* view) {
    // A bare view comes without a buffer to take the size from, so the caller has to pass the
    // target's own width and height.
    Direct3D->bindTarget(target, width, height);
    bindSource(0, view);
    draw(*this, nullptr, nullptr);
    unbind(false);
}

void PixelShader::drawRenderToResource(ResourceBuffer& target, RenderBuffer& source) {
    Direct3D->setResourceTarget(target);
    bindSource(0, source.createShaderResourceView());
    draw(*this, nullptr, nullptr);
    unbind(false);
}

}  // namespace Media
