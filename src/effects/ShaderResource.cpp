/*
 * Holds the shader programs and the constant buffer of an effect class. create makes the programs
 * without code and, when asked, the buffer; loading the programs is left to the caller. upload
 * then fills the buffer from a record and hands it back for binding.
 */
#include "effects/ShaderResource.h"

#include <array>
#include <cstring>

#include "core/Exception.h"
#include "media/gpu/ComputeShader.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/PixelShader.h"
#include "media/gpu/VertexShader.h"

namespace Effect {

ShaderResource::ShaderResource() = default;

ShaderResource::~ShaderResource() = default;

std::shared_ptr<ShaderResource> ShaderResource::create(size_t programCount, uint32_t constantBytes,
                                                       size_t computeCount) {
    auto resource = std::make_shared<ShaderResource>();
    // Each program draws nothing until its code is loaded.
    for (size_t i = 0; i < programCount; ++i) resource->shaders.push_back(std::make_unique<Media::PixelShader>());
    for (size_t i = 0; i < computeCount; ++i)
        resource->computeShaders.push_back(std::make_unique<Media::ComputeShader>());
    // With 0 bytes constant stays null, no Direct3D service is asked for here, and a later upload
    // throws.
    if (constantBytes > 0) {
        if (!Media::Direct3DService::get())
            throw System::messageException("Effect::ShaderResource::create", "Direct3D service not available.");
        resource->constant = std::make_unique<Media::ConstantBufferCommon>();
        resource->constant->create(nullptr, constantBytes);
        resource->constantBytes = constantBytes;
    }
    return resource;
}

Platform::gpu::Buffer* ShaderResource::upload(const void* record, size_t bytes) {
    // The whole buffer goes up at once: the record padded with zeros.
    std::array<uint8_t, 256> whole{};
    // The last test keeps the 256-byte copy at least as large as the buffer, because
    // updateSubresource gets a pointer without a size. A 20-byte record for a 32-byte buffer goes
    // up followed by 12 zero bytes.
    if (!constant || bytes > constantBytes || constantBytes > whole.size())
        throw System::messageException("Effect::FilterPasses::upload", "constant buffer too small.");
    Media::Direct3DService* d3d = Media::Direct3DService::get();
    if (!d3d || !d3d->context)
        throw System::messageException("Effect::FilterPasses", "Direct3D service not available.");
    std::memcpy(whole.data(), record, bytes);
    Platform::gpu::Buffer* buffer = constant->buffer.get();
    d3d->context->updateSubresource(*buffer, whole.data());
    return buffer;
}

}  // namespace Effect
