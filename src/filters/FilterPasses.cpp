/*
 * Holds the building blocks that filters chain into passes: loading shaders, getting images,
 * sending constants, and small full-image draws such as copy, fill and shrink. A typical pass
 * fills the constant record, takes a new target image and draws the source into it with a shared
 * shader. The passes here share one constant buffer, so a record must be drawn with before the
 * next one is sent. Services are looked up at each call, and a missing one throws.
 */
#include "filters/FilterPasses.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Exception.h"
#include "effect/EffectService.h"
#include "effects/ShaderResource.h"
#include "filters/BlurFilter.h"
#include "filters/BokashiFilter.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/PixelShaderList.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceService.h"
#include "shaders/BuiltinShaders.h"

namespace Effect::FilterPasses {

void loadPixelShader(Media::PixelShader& shader, const char* name, const char* scope) {
    const std::vector<uint8_t>* code = Shader::BuiltinShaders::code(name, Platform::gpu::ShaderStage::Pixel);
    if (!code) throw System::messageException(scope, "built-in shader missing.", name);
    shader.loadFromMemory(code->data(), code->size());
}

void loadShaders(ShaderResource& resource, std::initializer_list<const char*> names, const char* scope) {
    // Checked before loading starts, so too long a list loads nothing. Names fill the slots in
    // order, which callers rely on: the third name given by EdgeFilter lands in slot 2, its
    // kAlphaEdges.
    if (names.size() > resource.shaders.size()) throw System::messageException(scope, "built-in shader missing.");
    size_t index = 0;
    for (const char* name : names) loadPixelShader(*resource.shaders[index++], name, scope);
}

Resource::ResourceService& resources() {
    Resource::ResourceService* service = Resource::ResourceService::get();
    if (!service) throw System::messageException("Effect::FilterPasses", "resource service not available.");
    return *service;
}

namespace {

Media::Direct3DService& direct3D() {
    Media::Direct3DService* d3d = Media::Direct3DService::get();
    // Tests the context as well as the service, so that device() can dereference it without a
    // check.
    if (!d3d || !d3d->context)
        throw System::messageException("Effect::FilterPasses", "Direct3D service not available.");
    return *d3d;
}

}  // namespace

Platform::gpu::Context& device() { return *direct3D().context; }

Shader::PixelShaderList& sharedShaders() { return resources().pixelShaders; }

Media::PixelShader& shared(SharedShader index) { return sharedShaders()[index]; }

const Platform::gpu::BlendState* blend(size_t index) { return resources().blendStates[index].createResource(); }

Platform::gpu::SamplerState* sampler(size_t index) { return resources().samplerStates[index].createResource(); }

void bindSampler(size_t index) {
    // Binding is a store into the context's state: no need to skip a repeat,
    // but the others that skip one must see what is bound.
    Platform::gpu::SamplerState* state = sampler(index);
    device().setSampler(Platform::gpu::ShaderStage::Pixel, 0, state);
    // device() has already thrown if the service is missing, so the pointer needs no test here.
    Media::Direct3DService::get()->boundSampler = state;
}

// Sends a small record through the buffer shared by the passes. The record is zeroed first, so a
// short one such as the two offsets of shiftCopy leaves no stale values behind, and a long one is
// cut to size. The returned buffer holds these values only until the next call.
Platform::gpu::Buffer* uploadShared(const void* record, size_t bytes) {
    Shader::PixelShaderList& list = sharedShaders();
    std::memset(list.constant, 0, sizeof list.constant);
    std::memcpy(list.constant, record, std::min(bytes, sizeof list.constant));
    Platform::gpu::Buffer* buffer = list.constantBuffer.buffer.get();
    device().updateSubresource(*buffer, list.constant);
    return buffer;
}

Platform::gpu::Buffer* upload(ShaderResource& resource, const void* record, size_t bytes) {
    return resource.upload(record, bytes);
}

void upload(Media::ConstantBufferCommon& buffer, const void* record) {
    device().updateSubresource(*buffer.buffer, record);
}

// Images come from the service's pool, so take their pixels as undefined until a pass writes them
// all; use clearedImage where a pass covers only a part.
std::shared_ptr<Media::ResourceBuffer> newImage(uint32_t width, uint32_t height) {
    return direct3D().pooledImage(width, height);
}

std::shared_ptr<Media::ResourceBuffer> copyImage(Media::ResourceBuffer& image) {
    auto copy = newImage(image.width, image.height);
    image.copyInto(*copy);
    return copy;
}

std::shared_ptr<Media::ResourceBuffer> expandedImage(Media::ResourceBuffer& image, uint32_t width, uint32_t height,
                                                     int32_t x, int32_t y) {
    auto expanded = newImage(width, height);
    image.expandInto(*expanded, x, y);
    return expanded;
}

// Lets a caller draw in place without changing an image someone else still holds. The caller must
// move its pointer in, since a copy kept outside raises the count and costs a full copy. Null is
// returned as it is.
std::shared_ptr<Media::ResourceBuffer> ownImage(std::shared_ptr<Media::ResourceBuffer> image) {
    if (!image || image.use_count() == 1) return image;
    return copyImage(*image);
}

void clear(Media::ResourceBuffer& image) {
    const float transparent[4] = {0, 0, 0, 0};
    device().clearRenderTargetView(image.getRenderTargetView(), transparent);
}

std::shared_ptr<Media::ResourceBuffer> clearedImage(uint32_t width, uint32_t height) {
    auto image = newImage(width, height);
    clear(*image);
    return image;
}

// The offset leads from a target pixel to its source pixel, so negative values move the picture
// right and down. DropShadowFilter with X 40 and Y 24 passes -40 and -24 to put the shadow at (40,
// 24).
void shiftCopy(Media::ResourceBuffer& target, Media::ResourceBuffer& source, int32_t offsetX, int32_t offsetY,
               const Platform::gpu::BlendState* blendState) {
    const int32_t offset[2] = {offsetX, offsetY};
    Platform::gpu::Buffer* buffer = uploadShared(offset);
    shared(kShiftCopy).drawResourceToResourceWithConstant(target, source, buffer, blendState);
}

void fillColor(Media::ResourceBuffer& target, const float color[4], const Platform::gpu::BlendState* blendState) {
    Platform::gpu::Buffer* buffer = uploadShared(color, 16);
    shared(kFillColor).drawToResourceWithConstant(target, buffer, blendState);
}

std::shared_ptr<Media::ResourceBuffer> extractBright(Media::ResourceBuffer& source, float threshold, float ratio,
                                                     float limit) {
    const float record[3] = {threshold, ratio, limit};
    Platform::gpu::Buffer* buffer = uploadShared(record);
    auto target = newImage(source.width, source.height);
    shared(kExtractBright).drawResourceToResourceWithConstant(*target, source, buffer, nullptr);
    return target;
}

std::shared_ptr<Media::ResourceBuffer> shrink(Media::ResourceBuffer& source, int32_t factor) {
    // Factors below 1 count as 1, which also keeps the divisions below valid.
    const uint32_t t = static_cast<uint32_t>(std::max(factor, 1));
    const int32_t record[2] = {static_cast<int32_t>(t), 0};
    Platform::gpu::Buffer* buffer = uploadShared(record);
    // Sizes round up so that a partial cell at the border is kept: with factor 4, 1081 rows give
    // (1081 + 3) / 4 = 271. The second pass reads the reduced rows and reuses the same record.
    auto rows = newImage(source.width, (source.height + t - 1) / t);
    shared(kShrinkVertical).drawResourceToResourceWithConstant(*rows, source, buffer, nullptr);
    auto cells = newImage((source.width + t - 1) / t, rows->height);
    shared(kShrinkHorizontal).drawResourceToResourceWithConstant(*cells, *rows, buffer, nullptr);
    return cells;
}

std::shared_ptr<Media::ResourceBuffer> toLightSpace(Media::ResourceBuffer& source, float base) {
    Platform::gpu::Buffer* buffer = uploadShared(base);
    auto target = newImage(source.width, source.height);
    shared(kToLightSpace).drawResourceToResourceWithConstant(*target, source, buffer, nullptr);
    return target;
}

std::shared_ptr<Media::ResourceBuffer> fromLightSpace(Media::ResourceBuffer& source, float base) {
    // The shader gets the reciprocal, so callers can give both directions the same base: 2 is sent
    // as 0.5. The base must not be zero.
    Platform::gpu::Buffer* buffer = uploadShared(1.0f / base);
    auto target = newImage(source.width, source.height);
    shared(kFromLightSpace).drawResourceToResourceWithConstant(*target, source, buffer, nullptr);
    return target;
}

namespace {

EffectService& effects() {
    EffectService* service = EffectService::get();
    if (!service) throw System::messageException("Effect::FilterPasses", "effect service not available.");
    return *service;
}

}  // namespace

// Hands out the service's default instance so that other filters can run its blur without owning
// one. Pass the radius as an argument, as DropShadowFilter does, and leave the items alone,
// because the instance is shared.
BokashiFilter& blurPrototype() { return effects().getDefaultEffect<BokashiFilter>(); }

BlurFilter& radialPrototype() { return effects().getDefaultEffect<BlurFilter>(); }

}  // namespace Effect::FilterPasses
