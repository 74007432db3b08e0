/*
 * Makes the staging textures GPU images are read back through, and maps them for the CPU for as
 * long as a Map object lives.
 */
#include "media/gpu/CpuAccessBuffer.h"

#include "core/Exception.h"
#include "media/gpu/Direct3DService.h"

namespace Media {

CpuAccessBuffer::CpuAccessBuffer(uint32_t width, uint32_t height, int32_t format) {
    if (const Platform::Result hr =
            Direct3DService::get()->device->createStagingTexture(width, height, format, texture);
        Platform::failed(hr))
        throw System::hresultException("Direct3DService::get().device->CreateTexture2D",
                                       "Media::CpuAccessBuffer::CpuAccessBuffer", hr);
}

CpuAccessBuffer::CpuAccessBuffer(uint32_t width, uint32_t height, int32_t format, bool renderable) {
    // A device that refuses the renderable kind causes no error here: the plain constructor runs
    // instead, and only its failure throws.
    if (renderable &&
        Platform::succeeded(
            Direct3DService::get()->device->createRenderableStaging(width, height, format, texture)))
        return;
    *this = CpuAccessBuffer(width, height, format);
}

// When mapping fails the constructor throws, so the destructor never runs and nothing is unmapped.
// The buffer is held by reference and must outlive the mapping.
CpuAccessBuffer::Map::Map(CpuAccessBuffer& buffer, const char* scope) : buffer_(buffer) {
    if (const Platform::Result hr = Direct3DService::get()->context->map(*buffer.texture, mapped_);
        Platform::failed(hr))
        throw System::hresultException("Direct3D.context->Map", scope, hr);
}

CpuAccessBuffer::Map::~Map() { Direct3DService::get()->context->unmap(*buffer_.texture); }

}  // namespace Media
