/*
 * Holds a frame's texture, views and side buffers, and turns finished frames into CPU images. The
 * read calls copy into one kept staging buffer and wait for it; the submit calls take staging
 * memory from a pool and return a FrameReadBack with a ticket to wait on. Rows of a 24-bit bitmap
 * are first packed by a shader pass; after that, where the device allows it, frames are drawn in
 * memory the CPU reads and packed on a worker through a table measured from the same pass. That
 * route gives the texture away, so its views must be fetched again for the next frame.
 */
#include "media/gpu/RenderBuffer.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/Exception.h"
#include "core/WorkerThread.h"
#include "media/gpu/Bgr24Rows.h"
#include "media/gpu/CpuAccessBuffer.h"
#include "media/gpu/FramePackers.h"
#include "media/gpu/FrameReadBack.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"
#include "media/gpu/PixelShaderList.h"
#include "media/gpu/ResourceConvert.h"
#include "media/gpu/ResourceBuffer.h"

namespace Media {

using namespace Platform::gpu;

namespace {

// Takes one float through the unordered access view, which suits the one-channel depth formats;
// the colour clears below go through a render target view with four.
void clearDepth(ResourceBuffer& buffer) { buffer.clearUnorderedAccessView(1e10f); }

void clearTransparent(ResourceBuffer& buffer) {
    const float color[4] = {0, 0, 0, 0};
    buffer.Direct3D->context->clearRenderTargetView(buffer.getRenderTargetView(), color);
}

void clearNormal(ResourceBuffer& buffer) {
    const float color[4] = {0, 0, 0, -1};
    buffer.Direct3D->context->clearRenderTargetView(buffer.getRenderTargetView(), color);
}

::Shader::PixelShaderList& pixelShaders() {
    // Looked up at each call rather than kept, so a service that is not there gives an exception
    // here instead of a null dereference at the draw.
    Resource::ResourceService* service = Resource::ResourceService::get();
    if (!service) throw System::messageException("Media::RenderBuffer", "resource service not available.");
    return service->pixelShaders;
}

}  // namespace

RenderBuffer::RenderBuffer(int32_t f, Direct3DService::SampleDesc sample)
    : format(f), sampleCount(sample.count), sampleQuality(sample.quality) {}

RenderBuffer::~RenderBuffer() {
    packer_.reset();
    staging_.reset();
    packed_.reset();
    converted_.reset();
    releaseResource();
    lights.clear();
    normalTransparentBuffer.reset();
    normalBuffer.reset();
    transparentDepthBuffer.reset();
    transparentBuffer.reset();
    depthBuffer.reset();
}

void RenderBuffer::createTexture2D(uint32_t w, uint32_t h) {
    // An unchanged size keeps the texture, its contents and its views. A caller that has given the
    // texture away must therefore set the size to 0 first, as submitBgr24Bits does.
    if (w == width && h == height) return;
    width = w;
    height = h;
    releaseResource();
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.sampleCount = sampleCount;
    // A multisampled texture can only be drawn to; packOnGpu resolves it before reading. Unordered
    // access is asked for in the device's working format alone, so createUnorderedAccessView is
    // meant for buffers of that format.
    if (sampleCount != 1)
        desc.bindFlags = kBindRenderTarget;
    else if (format == Direct3D->pixelFormat)
        desc.bindFlags = kBindRenderTarget | kBindShaderResource | kBindUnorderedAccess;
    else
        desc.bindFlags = kBindRenderTarget | kBindShaderResource;
    if (const Platform::Result hr = Direct3D->device->createTexture(desc, nullptr, texture); Platform::failed(hr))
        throw System::hresultException("Direct3D.device->CreateTexture2D", "Media::RenderBuffer::createTexture2D", hr);
}

void RenderBuffer::createRenderTargetView() {
    // Fetched anew at each call, unlike the two views below, which are kept until releaseResource.
    // Without a texture all three end in the exception through kInvalidArg.
    renderTargetView = nullptr;
    const Platform::Result hr =
        texture ? texture->view(ViewKind::RenderTarget, renderTargetView) : Platform::kInvalidArg;
    if (Platform::failed(hr))
        throw System::hresultException("Direct3D.device->CreateRenderTargetView",
                                       "Media::RenderBuffer::createRenderTargetView", hr);
}

View* RenderBuffer::createShaderResourceView() {
    if (!shaderResourceView) {
        const Platform::Result hr =
            texture ? texture->view(ViewKind::ShaderResource, shaderResourceView) : Platform::kInvalidArg;
        if (Platform::failed(hr))
            throw System::hresultException("Direct3D.device->CreateShaderResourceView",
                                           "Media::RenderBuffer::createShaderResourceView", hr);
    }
    return shaderResourceView;
}

View* RenderBuffer::createUnorderedAccessView() {
    if (!unorderedAccessView) {
        const Platform::Result hr =
            texture ? texture->view(ViewKind::UnorderedAccess, unorderedAccessView) : Platform::kInvalidArg;
        if (Platform::failed(hr))
            throw System::hresultException("Direct3D.device->CreateUnorderedAccessView",
                                           "Media::RenderBuffer::createUnorderedAccessView", hr);
    }
    return unorderedAccessView;
}

void RenderBuffer::releaseResource() {
    // The views are plain pointers obtained from the texture, so they are forgotten before it
    // goes. The null values also make the next create call fetch views of the new texture.
    unorderedAccessView = nullptr;
    shaderResourceView = nullptr;
    renderTargetView = nullptr;
    texture.reset();
}

ResourceBuffer* RenderBuffer::auxiliary(std::unique_ptr<ResourceBuffer>& slot, int32_t auxFormat, Clear clear) {
    // Made again when the frame size changed, so that the shaders never index
    // past a buffer made for a smaller frame.
    const uint32_t w = std::min(width, ResourceBuffer::kMaxSize), h = std::min(height, ResourceBuffer::kMaxSize);
    // Compared with the size held to kMaxSize: a frame wider than the limit would otherwise never
    // match a buffer kept at the limit, and its contents would be lost at each call.
    if (slot && (slot->width != w || slot->height != h)) slot.reset();
    if (!slot) {
        // Cleared only when made; later calls return the buffer with what the passes have written.
        // The slot is filled after the clear, so a clear that throws leaves it empty and the next
        // call starts again.
        auto made = ResourceBuffer::createBlank(width, height, auxFormat);
        clear(*made);
        slot = std::move(made);
    }
    return slot.get();
}

ResourceBuffer* RenderBuffer::getDepthBuffer() { return auxiliary(depthBuffer, PixelFormat::kR32Float, clearDepth); }
ResourceBuffer* RenderBuffer::getTransparentBuffer() { return auxiliary(transparentBuffer, format, clearTransparent); }
ResourceBuffer* RenderBuffer::getTransparentDepthBuffer() {
    return auxiliary(transparentDepthBuffer, PixelFormat::kR32Float, clearDepth);
}
ResourceBuffer* RenderBuffer::getNormalBuffer() {
    return auxiliary(normalBuffer, PixelFormat::kR16G16B16A16Float, clearNormal);
}
ResourceBuffer* RenderBuffer::getNormalTransparentBuffer() {
    return auxiliary(normalTransparentBuffer, PixelFormat::kR16G16B16A16Float, clearNormal);
}

namespace {

// A copy that fails throws: the destination, staging memory kept from an
// earlier frame among them, still holds what it held before.
template <class Destination>
void copyInto(Platform::gpu::Context& context, Destination& destination, Platform::gpu::Texture& source,
              const char* scope) {
    if (const Platform::Result hr = context.copyResource(destination, source); Platform::failed(hr))
        throw System::hresultException("Direct3D.context->CopyResource", scope, hr);
}

}  // namespace

std::unique_ptr<ResourceBuffer> RenderBuffer::createResourceBuffer(bool copy) {
    auto result = std::make_unique<ResourceBuffer>(width, height);
    // Without a texture on either side the caller gets the new buffer with nothing drawn into it,
    // not a null pointer.
    if (!texture || !result->texture) return result;
    // The sample count decides first: a multisampled frame is resolved whatever copy says.
    // Otherwise copy keeps the texels as they are, and its absence sends them through a pixel
    // shader.
    if (sampleCount != 1)
        Direct3D->context->resolveSubresource(*result->texture, *texture);
    else if (copy)
        copyInto(*Direct3D->context, *result->texture, *texture, "Media::RenderBuffer::createResourceBuffer");
    else
        pixelShaders()[14].drawRenderToResource(*result, *this);
    return result;
}

CpuAccessBuffer& RenderBuffer::staging() {
    // One staging buffer serves successive waiting reads, so its contents last only until the next
    // read. A change in size or format replaces it, since a whole-texture copy needs both sides
    // alike.
    if (!staging_ || staging_->texture->width() != width || staging_->texture->height() != height ||
        staging_->texture->format() != format) {
        staging_.reset();
        staging_ = std::make_unique<CpuAccessBuffer>(width, height, format);
    }
    return *staging_;
}

std::shared_ptr<ImageBuffer> RenderBuffer::readImageBuffer() {
    CpuAccessBuffer& staging = this->staging();
    copyInto(*Direct3D->context, *staging.texture, *texture, "Media::RenderBuffer::readImageBuffer");
    // The GPU copies while the image's memory is made ready here: new pages are
    // faulted in beside its work instead of after it.
    (void)Direct3D->context->flush();
    auto image = std::make_shared<ImageBuffer>(format, 0, 0);
    // The image takes the staging texture's row pitch, padding included, which lets the single
    // memcpy below move pitch times height bytes without going row by row.
    image->create(width, height, staging.texture->rowPitch());
    std::memset(image->data(), 0, image->pixels.size());
    // The map must come after the copy has been submitted, and it stays open until the function
    // returns, past the memcpy that reads through it.
    CpuAccessBuffer::Map map(staging, "Media::RenderBuffer::readImageBuffer");
    std::memcpy(image->data(), map.data(), static_cast<size_t>(image->pitch) * height);
    return image;
}

std::shared_ptr<ImageBuffer> RenderBuffer::readYuy2ImageBuffer() {
    CpuAccessBuffer& staging = this->staging();
    copyInto(*Direct3D->context, *staging.texture, *texture, "Media::RenderBuffer::readYuy2ImageBuffer");
    CpuAccessBuffer::Map map(staging, "Media::RenderBuffer::readYuy2ImageBuffer");
    auto image = std::make_shared<ImageBuffer>(PixelFormat::kYuy2, width, height);
    // The mapped pitch is passed on because staging rows may be longer than width texels; the
    // packed image has a pitch of its own.
    image->packYuy2(map.data(), width, height, map.rowPitch());
    return image;
}

RenderBuffer& RenderBuffer::converted(int32_t imageFormat, bool straightAlpha) {
    // Picks the shader by target format. Straight alpha matters only for the two 8-bit formats
    // that have an alpha channel: B8G8R8A8 takes entry 13 when straight and 15 when premultiplied,
    // B8G8R8X8 takes 14 either way, and the rest take 2.
    size_t entry = 2;
    if (imageFormat == PixelFormat::kR8G8B8A8Unorm || imageFormat == PixelFormat::kB8G8R8A8Unorm)
        entry = straightAlpha ? 13 : 15;
    else if (imageFormat == PixelFormat::kB8G8R8X8Unorm)
        entry = 14;
    // Only the last format is kept, so switching between two formats makes a new target each time
    // and ends the life of the reference returned earlier. A new frame size keeps the object and
    // changes just its texture.
    if (!converted_ || converted_->format != imageFormat)
        converted_ = std::make_unique<RenderBuffer>(imageFormat, Direct3D->defaultSampleDesc);
    converted_->createTexture2D(width, height);
    pixelShaders()[entry].drawViewToRender(*converted_, createShaderResourceView(), nullptr);
    return *converted_;
}

std::shared_ptr<ImageBuffer> RenderBuffer::createImageBuffer(int32_t imageFormat, bool straightAlpha) {
    // These two formats are not made by a draw into a target of the format, so they leave for
    // ResourceConvert before converted() is reached.
    if (imageFormat == PixelFormat::kYuy2 || imageFormat == PixelFormat::kR16G16B16A16Snorm)
        return ResourceConvert().convertToImage(*this, imageFormat);
    return converted(imageFormat, straightAlpha).readImageBuffer();
}

// One conversion target serves every frame in flight: the GPU runs the
// submissions in order, and the context puts a barrier between the copy out of
// it and the next frame's conversion into it. Only the staging memory, which
// the CPU reads while the next frames are drawn, is one per frame in flight.
std::shared_ptr<FrameReadBack> RenderBuffer::submitImageBuffer(int32_t imageFormat, bool straightAlpha) {
    // These formats are converted and read before returning; the read-back merely wraps the
    // finished image, so the caller can treat both cases alike.
    if (imageFormat == PixelFormat::kYuy2 || imageFormat == PixelFormat::kR16G16B16A16Snorm)
        return std::make_shared<FrameReadBack>(createImageBuffer(imageFormat, straightAlpha));
    return converted(imageFormat, straightAlpha).submitReadBack();
}

std::shared_ptr<FrameReadBack> RenderBuffer::submitReadBack() {
    if (!texture) throw System::messageException("Media::RenderBuffer::submitReadBack", "no texture.");
    // Shared with each read-back, so the pool lives on while one is in flight even if this buffer
    // is destroyed. For a converted frame this is the pool of the conversion target, not of the
    // frame.
    if (!readBacks_) readBacks_ = std::make_shared<ReadBackPool>();
    std::unique_ptr<CpuAccessBuffer> staging = readBacks_->take(width, height, format);
    Platform::Result hr = Direct3D->context->copyResource(*staging->texture, *texture);
    uint64_t ticket = 0;
    // The copy has to be recorded before the submission whose ticket covers it. Either failure
    // reaches the same throw, and no read-back is returned.
    if (Platform::succeeded(hr)) hr = Direct3D->context->submitReadBack(*staging->texture, ticket);
    if (Platform::failed(hr))
        throw System::hresultException("Direct3D.context->CopyResource", "Media::RenderBuffer::submitReadBack", hr);
    return std::make_shared<FrameReadBack>(readBacks_, std::move(staging), ticket);
}

// What the packing pass makes of each 16-bit float channel value: its byte in the bitmap row.
// Read once from the pass itself (every value, drawn and packed), so that rows packed by the
// CPU through the table hold exactly the bytes the pass gives.
namespace {
std::once_flag bgr24TableMade;
uint8_t bgr24Table[65536];
std::unique_ptr<Bgr24Rows> bgr24Rows;
}  // namespace

void RenderBuffer::makeBgr24Table() {
    // One texel for each of the 65536 bit patterns, in 4 rows of 16384. Three channels carry the
    // same pattern, so any of the three packed bytes gives the answer.
    constexpr uint32_t kWidth = 16384, kHeight = 65536 / kWidth;
    std::vector<uint16_t> texels(static_cast<size_t>(kWidth) * kHeight * 4);
    for (uint32_t i = 0; i < 65536; ++i) {
        uint16_t* t = &texels[static_cast<size_t>(i) * 4];
        t[0] = t[1] = t[2] = static_cast<uint16_t>(i);
        t[3] = 0x3C00;  // 1.0
    }
    RenderBuffer values(PixelFormat::kR16G16B16A16Float, Direct3DService::SampleDesc{1, 0});
    values.createTexture2D(kWidth, kHeight);
    // The row pitch is 8 bytes a texel, four channels of 16 bits.
    values.Direct3D->context->updateSubresource(*values.texture, texels.data(), kWidth * 8);
    // Calls packOnGpu directly: submitBgr24Bits goes through packing(), which would enter the same
    // call_once again while it is still running.
    const FrameReadBack::Rows rows = values.packOnGpu()->rows();
    if (!rows.data || rows.height != kHeight)
        throw System::messageException("Media::RenderBuffer::submitBgr24Bits", "packing table not read.");
    for (uint32_t i = 0; i < 65536; ++i) {
        const uint32_t y = i / kWidth, x = i % kWidth;
        // The packed rows are bottom-up, so the texel row is mirrored. Pattern 20000 lies at y 1,
        // x 3616, and is read from row 2 at byte 10848.
        bgr24Table[i] = rows.data[static_cast<size_t>(kHeight - 1 - y) * rows.pitch + x * 3];
    }
    bgr24Rows = std::make_unique<Bgr24Rows>(bgr24Table);
}

const Bgr24Rows& RenderBuffer::packing() {
    // Runs once for the process, and concurrent callers wait for it. If the making throws, the
    // flag stays unset and the next call tries again.
    std::call_once(bgr24TableMade, &RenderBuffer::makeBgr24Table);
    return *bgr24Rows;
}

bool RenderBuffer::drawWhereTheCpuReads(const TextureDesc& desc) {
    // The table is indexed by 16-bit float patterns, one sample a texel, so other frames stay with
    // the GPU pass.
    if (sampleCount != 1 || format != PixelFormat::kR16G16B16A16Float) return false;
    (void)packing();  // made here, between frames, rather than inside the next one
    // Needs packedReadBacks_ to exist, which submitBgr24Bits sees to. The present texture is let
    // go only once its successor is in hand, so returning false leaves the frame and its views
    // untouched.
    std::unique_ptr<Texture> frame = packedReadBacks_->takeFrame(desc);
    if (!frame && Platform::failed(Direct3D->device->createHostReadTexture(desc, frame))) return false;
    releaseResource();
    texture = std::move(frame);
    return true;
}

std::shared_ptr<FrameReadBack> RenderBuffer::submitBgr24Bits() {
    if (!texture) throw System::messageException("Media::RenderBuffer::submitBgr24Bits", "no texture.");
    if (!packedReadBacks_) packedReadBacks_ = std::make_shared<ReadBackPool>();
    // Taken now because the texture may be moved away below, while its successor must be made from
    // the same description.
    const TextureDesc desc = texture->desc();
    if (!texture->inHostImages()) {
        std::shared_ptr<FrameReadBack> readBack = packOnGpu();
        // The frames after this one are drawn where the CPU reads them.
        (void)drawWhereTheCpuReads(desc);
        return readBack;
    }
    // Drawn where the CPU reads it: the frame itself goes to the read-back, packed there by the
    // table, and the next frame is drawn into another.
    uint64_t ticket = 0;
    // Submitted before the texture is moved out, so a failure leaves the frame in this buffer.
    if (const Platform::Result hr = Direct3D->context->submitHostRead(*texture, ticket); Platform::failed(hr))
        throw System::hresultException("Direct3D.context->Flush", "Media::RenderBuffer::submitBgr24Bits", hr);
    std::unique_ptr<Texture> frame = std::move(texture);
    // The texture is already gone; this drops the views that still point to it. The render target
    // view stays null until createRenderTargetView is called for the next frame.
    releaseResource();
    if (!packer_) {
        packer_ = std::make_unique<Worker::WorkerThread>("FramePacker");
        packers_ = std::make_shared<FramePackers>();
    }
    auto readBack = std::make_shared<FrameReadBack>(packedReadBacks_, std::move(frame), ticket, packing(), packers_);
    // Starts the packing early. The task holds the read-back by shared pointer, so it stays alive
    // until packed even if the caller drops it.
    packer_->addTask(0, [readBack] {
        try {
            (void)readBack->rows();
        } catch (const std::exception&) {
            // Kept by the read-back: whoever reads its rows gets the failure.
        }
    });
    if (!drawWhereTheCpuReads(desc)) {
        const uint32_t w = width, h = height;
        // The size still matches the frame just given away, so createTexture2D would return at
        // once and leave no texture. Zero makes it build one.
        width = height = 0;
        createTexture2D(w, h);
    }
    return readBack;
}

// The rows are packed straight into the staging memory of the read-back where
// the device draws into memory the CPU reads; elsewhere into a packing target
// copied into it. Like the conversion target, one packing target serves every
// frame in flight; each read-back has staging memory of its own.
std::shared_ptr<FrameReadBack> RenderBuffer::packOnGpu() {
    // Four packed bytes fill one RGBA texel, rounded up, which gives the padding of bitmap rows:
    // width 5 is 15 bytes, so 4 texels or 16 bytes.
    const uint32_t packedWidth = (width * 3 + 3) / 4;
    // A multisampled frame cannot be read by the pass: resolve it first.
    std::unique_ptr<ResourceBuffer> resolved;
    // Kept in a local to the end of the function, because source points to a view belonging to it.
    if (sampleCount != 1) resolved = createResourceBuffer(true);
    Platform::gpu::View* source = resolved ? resolved->getShaderResourceView() : createShaderResourceView();
    if (!packedReadBacks_) packedReadBacks_ = std::make_shared<ReadBackPool>();
    std::unique_ptr<CpuAccessBuffer> staging =
        packedReadBacks_->take(packedWidth, height, PixelFormat::kR8G8B8A8Unorm, true);
    Platform::Result hr = Platform::kOk;
    // A null target means that this staging texture cannot be drawn to; then the pass draws into
    // packed_, and a copy brings the rows over.
    if (Platform::gpu::View* target = staging->texture->renderTarget()) {
        pixelShaders().packBgr24.drawViewToView(target, packedWidth, height, source);
    } else {
        if (!packed_)
            packed_ = std::make_unique<RenderBuffer>(PixelFormat::kR8G8B8A8Unorm, Direct3DService::SampleDesc{1, 0});
        packed_->createTexture2D(packedWidth, height);
        pixelShaders().packBgr24.drawViewToRender(*packed_, source, nullptr);
        hr = Direct3D->context->copyResource(*staging->texture, *packed_->texture);
    }
    uint64_t ticket = 0;
    if (Platform::succeeded(hr)) hr = Direct3D->context->submitReadBack(*staging->texture, ticket);
    if (Platform::failed(hr))
        throw System::hresultException("Direct3D.context->CopyResource", "Media::RenderBuffer::submitBgr24Bits", hr);
    return std::make_shared<FrameReadBack>(packedReadBacks_, std::move(staging), ticket);
}

size_t RenderBuffer::readBackStagingCount() const {
    // Follows the pools: this buffer's own, that of the conversion target by recursion, and the
    // one for bitmap rows. Pools not yet made count as 0.
    size_t count = readBacks_ ? readBacks_->madeCount() : 0;
    if (converted_) count += converted_->readBackStagingCount();
    if (packedReadBacks_) count += packedReadBacks_->madeCount();
    return count;
}

void renderBufferSize(const RenderBuffer& buffer, int32_t& width, int32_t& height) {
    width = static_cast<int32_t>(buffer.width);
    height = static_cast<int32_t>(buffer.height);
}

}  // namespace Media
