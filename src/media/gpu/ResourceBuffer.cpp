/*
 * Keeps a GPU texture together with its size, format and views, and fills it from images, clears
 * and copies of other buffers. The views live and die with the texture: replacing or releasing it
 * nulls the three pointers, and the getters make a view again when next asked. Images in another
 * format than the working one go through ResourceConvert. A frame that ResourceConvert left
 * pending is not in the texture yet, and the copies here take the texture as it stands, so
 * finishConversion has to come before them.
 */
#include "media/gpu/ResourceBuffer.h"

#include <algorithm>
#include <atomic>

#include "core/Exception.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"
#include "media/gpu/ResourceConvert.h"

namespace Media {

using namespace Platform::gpu;

// The counter is raised before it is returned, so the first stamp is 1 and 0 stays free to mean
// "not known to stay". Being atomic, it gives different stamps to threads that ask at once.
uint64_t ResourceBuffer::newStamp() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}

ResourceBuffer::ResourceBuffer(uint32_t w, uint32_t h) : ResourceBuffer(w, h, Direct3DService::get()->pixelFormat) {}

// Edges are cut, not refused: 20000 x 100 becomes 16384 x 100. A 0 x 0 buffer gets no texture and
// waits for setImage or a conversion to shape it.
ResourceBuffer::ResourceBuffer(uint32_t w, uint32_t h, int32_t f)
    : width(std::min(w, kMaxSize)), height(std::min(h, kMaxSize)), format(f) {
    if (width != 0 || height != 0) createTexture2D();
}

ResourceBuffer::~ResourceBuffer() { releaseResource(); }

std::unique_ptr<ResourceBuffer> ResourceBuffer::createBlank(uint32_t w, uint32_t h, int32_t f) {
    // The constructor that takes a format is private, so std::make_unique cannot call it.
    return std::unique_ptr<ResourceBuffer>(new ResourceBuffer(w, h, f));
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::createFromImageBuffer(const std::shared_ptr<ImageBuffer>& image) {
    if (!image) return nullptr;
    // Starts empty in the working format, so the texture is made just once, at the image's size,
    // by convert or setImage.
    auto buffer = std::make_unique<ResourceBuffer>(0, 0);
    if (image->format != buffer->format) {
        ResourceConvert().convert(*image, *buffer);
        return buffer;
    }
    buffer->setImage(*image);
    return buffer;
}

void ResourceBuffer::finishConversion() {
    if (conversionPending()) ResourceConvert().finish(*this);
}

void ResourceBuffer::setImage(const ImageBuffer& image) {
    // YUY2 stores two pixels as Y0 U Y1 V, which lines up with G8R8_G8B8. A shader therefore reads
    // U in red, Y in green and V in blue, the column order ResourceConvert::colorConstants relies
    // on.
    const int32_t wanted = image.format == PixelFormat::kYuy2 ? PixelFormat::kG8R8G8B8Unorm : image.format;
    if (texture && width == image.width && height == image.height && format == wanted && image.data() != nullptr) {
        // The same shape again (the next frame of a movie): the texture and its
        // views stay, only the texels are replaced.
        Direct3D->context->updateSubresource(*texture, image.data(), image.pitch);
        return;
    }
    // createTexture2D reads these three members, so they are set before it is called.
    width = image.width;
    height = image.height;
    format = wanted;
    releaseResource();
    const InitialData initial{image.data(), image.pitch};
    createTexture2D(&initial);
}

void ResourceBuffer::createTexture2D(const InitialData* initial) {
    texture.reset();
    // These are plain pointers to views of the texture just dropped, so they must not outlive it.
    renderTargetView = shaderResourceView = unorderedAccessView = nullptr;
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.sampleCount = 1;
    // The other formats, such as an uploaded YUY2 or 32-bit colour frame, are bound for reading
    // only and serve as the source of a pass.
    const bool drawable =
        format == Direct3D->pixelFormat || format == Direct3D->maskFormat || format == PixelFormat::kR32Float;
    desc.bindFlags = drawable ? kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess : kBindShaderResource;
    if (const Platform::Result hr = Direct3D->device->createTexture(desc, initial, texture); Platform::failed(hr))
        throw System::hresultException("Direct3D.device->CreateTexture2D", "Media::ResourceBuffer::createTexture2D",
                                       hr);
}

// A missing texture is treated like a failed call, so both end in the same exception; `call` and
// `scope` only name the place in it. The returned pointer is never released by this class.
View* ResourceBuffer::makeView(ViewKind kind, const char* call, const char* scope) {
    View* view = nullptr;
    const Platform::Result hr = texture ? texture->view(kind, view) : Platform::kInvalidArg;
    if (Platform::failed(hr)) throw System::hresultException(call, scope, hr);
    return view;
}

void ResourceBuffer::createShaderResourceView() {
    // Nulled first, so that a throw from makeView leaves no stale pointer and the next getter
    // tries again.
    shaderResourceView = nullptr;
    shaderResourceView = makeView(ViewKind::ShaderResource, "Direct3D.device->CreateShaderResourceView",
                                  "Media::ResourceBuffer::createShaderResourceView");
}

void ResourceBuffer::createRenderTargetView() {
    renderTargetView = nullptr;
    renderTargetView = makeView(ViewKind::RenderTarget, "Direct3D.device->CreateRenderTargetView",
                                "Media::ResourceBuffer::createRenderTargetView");
}

void ResourceBuffer::createUnorderedAccessView() {
    unorderedAccessView = nullptr;
    unorderedAccessView = makeView(ViewKind::UnorderedAccess, "Direct3D.device->CreateUnorderedAccessView",
                                   "Media::ResourceBuffer::createUnorderedAccessView");
}

// Callers should ask again after setImage, createTexture2D or releaseResource, since a pointer
// kept from before may belong to a texture that is gone.
View* ResourceBuffer::getShaderResourceView() {
    if (!shaderResourceView) createShaderResourceView();
    return shaderResourceView;
}

View* ResourceBuffer::getRenderTargetView() {
    if (!renderTargetView) createRenderTargetView();
    return renderTargetView;
}

View* ResourceBuffer::getUnorderedAccessView() {
    if (!unorderedAccessView) createUnorderedAccessView();
    return unorderedAccessView;
}

// Size, format, stamp and any decoded frame stay as they were; only the GPU objects go.
void ResourceBuffer::releaseResource() {
    unorderedAccessView = nullptr;
    renderTargetView = nullptr;
    shaderResourceView = nullptr;
    texture.reset();
}

void ResourceBuffer::clearUnorderedAccessView(float value) {
    const float values[4] = {value, value, value, value};
    // The view is made here if needed, so a buffer without a texture throws.
    Direct3D->context->clearUnorderedAccessViewFloat(getUnorderedAccessView(), values);
}

void ResourceBuffer::copyRegion(ResourceBuffer& source, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    if (x + w < width || y + h < height || !texture || !source.texture) return;
    // The box is limited to the source and to this buffer, so that a box that
    // reaches past the source copies what it covers instead of nothing.
    Box box;
    box.left = x;
    box.top = y;
    // With a source 100 wide, x = 80, w = 50 and this buffer 50 wide, right is min(130, 100, 130)
    // = 100: 20 columns are copied and the remaining 30 keep their old pixels.
    box.right = std::min({x + w, source.width, x + width});
    box.bottom = std::min({y + h, source.height, y + height});
    if (box.left >= box.right || box.top >= box.bottom) return;
    Direct3D->context->copySubresourceRegion(*texture, 0, 0, *source.texture, &box);
}

// The copy starts with contentStamp 0 and no decoded frame, whatever this buffer has.
std::unique_ptr<ResourceBuffer> ResourceBuffer::clone() {
    auto copy = std::make_unique<ResourceBuffer>(width, height);
    copyInto(*copy);
    return copy;
}

// CopyResource needs both textures to have the same size and compatible formats. If either texture
// is missing, nothing is copied and nothing is thrown.
void ResourceBuffer::copyInto(ResourceBuffer& target) {
    if (target.texture && texture)
        if (const Platform::Result hr = Direct3D->context->copyResource(*target.texture, *texture); Platform::failed(hr))
            throw System::hresultException("Direct3D.context->CopyResource", "Media::ResourceBuffer::clone", hr);
}

std::unique_ptr<ResourceBuffer> ResourceBuffer::createExpanded(uint32_t W, uint32_t H, int32_t x, int32_t y) {
    auto result = std::make_unique<ResourceBuffer>(W, H);
    expandInto(*result, x, y);
    return result;
}

void ResourceBuffer::expandInto(ResourceBuffer& target, int32_t x, int32_t y) {
    const float transparent[4] = {0, 0, 0, 0};
    // The clear comes first, so parts the copy does not reach stay transparent, even when the copy
    // is skipped. It throws when the target has no texture, so the copy below can rely on one.
    Direct3D->context->clearRenderTargetView(target.getRenderTargetView(), transparent);
    Box box;
    // A negative position cuts the source instead of moving the destination: x = -10 gives left =
    // 10 and dx = 0. Subtracting in unsigned arithmetic also holds for the smallest int32_t, which
    // has no positive counterpart.
    box.left = x < 0 ? 0u - static_cast<uint32_t>(x) : 0;
    box.top = y < 0 ? 0u - static_cast<uint32_t>(y) : 0;
    const uint32_t dx = x < 0 ? 0 : static_cast<uint32_t>(x);
    const uint32_t dy = y < 0 ? 0 : static_cast<uint32_t>(y);
    // Limited to the source and to what lies inside the result from the
    // destination point, so that nothing reaches past either.
    box.right = std::min(width, box.left + target.width);
    box.bottom = std::min(height, box.top + target.height);
    // The test keeps the unsigned subtraction from wrapping. For a source 100 wide, a target 60
    // wide and x = 50, right goes from 60 to 10, so columns 0 to 9 land at 50 to 59.
    if (dx < target.width) box.right = std::min(box.right, box.left + (target.width - dx));
    if (dy < target.height) box.bottom = std::min(box.bottom, box.top + (target.height - dy));
    if (dx < target.width && dy < target.height && box.left < box.right && box.top < box.bottom && texture)
        Direct3D->context->copySubresourceRegion(*target.texture, dx, dy, *texture, &box);
}

Platform::gpu::Texture& ResourceBuffer::getSurface() {
    if (!texture)
        throw System::hresultException("buffer.As", "Media::ResourceBuffer::getSurface", Platform::kInvalidArg);
    return *texture;
}

}  // namespace Media
