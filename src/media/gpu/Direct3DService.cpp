/*
 * Builds the Direct3D device with its settings and working formats, and gives passes their shared
 * targets, draws and reusable images. The constructor works in order: settings, device, working
 * format, then the support reports, since the later steps query the device. The target setters
 * create a missing view and end in bindTarget, which sets target and viewport together. Images
 * from pooledImage return to the pool through the shared pointer that lends them.
 */
#include "media/gpu/Direct3DService.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "media/image/PixelFormat.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/VertexBufferCommon.h"
#include "media/gpu/XYZ_COL.h"
#include "platform/window/MessageBox.h"

namespace Media {
namespace {

constexpr const char* kScope = "Media::Direct3DService::Direct3DService";

struct FormatName {
    const char* name;
    int32_t format;
};

// The entry with the null name ends the list; the constructor's loop stops on it.
const FormatName* checkedFormats() {
    static const FormatName list[] = {
        {"DXGI_FORMAT_R8G8B8A8_UNORM", PixelFormat::kR8G8B8A8Unorm},
        {"DXGI_FORMAT_B8G8R8A8_UNORM", PixelFormat::kB8G8R8A8Unorm},
        {"DXGI_FORMAT_A8_UNORM", PixelFormat::kA8Unorm},
        {"DXGI_FORMAT_R16G16B16A16_FLOAT", PixelFormat::kR16G16B16A16Float},
        {"DXGI_FORMAT_G8R8_G8B8_UNORM", PixelFormat::kG8R8G8B8Unorm},
        {"DXGI_FORMAT_R16G16B16A16_UNORM", PixelFormat::kR16G16B16A16Unorm},
        {"DXGI_FORMAT_R16G16B16A16_SNORM", PixelFormat::kR16G16B16A16Snorm},
        {nullptr, 0},
    };
    return list;
}

}  // namespace

Direct3DService::Direct3DService() : binding_(group_, Setting::SettingService::mainSettings()) {
    // Without a main settings file the parameters are reset one by one instead of loaded.
    if (System::IniFile* settings = Setting::SettingService::mainSettings())
        group_.load(*settings);
    else
        for (System::Config::Parameter* parameter : group_.parameters()) parameter->reset();

    if (const Platform::Result hr = Platform::gpu::Device::create({}, device); Platform::failed(hr))
        throw System::hresultException("D3D11CreateDevice", kScope, hr);
    // This pointer refers into the device and is valid only while the device lives.
    context = &device->context();
    System::Log::info(kScope, "D3D feature level : 0x%08x", device->featureLevel());

    // With no setting service both formats keep the initial values given in the class.
    if (Setting::SettingService* settings = Setting::SettingService::get()) {
        pixelFormat = settings->system.config.getValue("PixelFormat").toInt(PixelFormat::kR16G16B16A16Float);
        maskFormat = settings->system.config.getValue("MaskFormat").toInt(PixelFormat::kA8Unorm);
    }
    // The working format is one of the four-channel colour formats that
    // shaders draw into, sample and write as unordered-access views and whose
    // frames come out as the 16-bit float ones do (16-bit unsigned, 8-bit BGRA);
    // another number, or one the device cannot use so, falls back to 16-bit float.
    if (pixelFormat != PixelFormat::kR16G16B16A16Float) {
        const bool known =
            pixelFormat == PixelFormat::kR16G16B16A16Unorm || pixelFormat == PixelFormat::kB8G8R8A8Unorm;
        // All of these uses must be supported together; a format that can be sampled and drawn
        // into but not written as a typed unordered-access view is turned down.
        constexpr uint32_t kNeeded = Platform::gpu::kFormatSupportTexture2D | Platform::gpu::kFormatSupportShaderSample |
                                     Platform::gpu::kFormatSupportRenderTarget |
                                     Platform::gpu::kFormatSupportBlendable |
                                     Platform::gpu::kFormatSupportTypedUnorderedAccess;
        uint32_t support = 0;
        // The order matters: an unknown number is rejected before the device is asked about it,
        // and the support bits are read only after the query succeeded.
        if (!known || Platform::failed(device->checkFormatSupport(pixelFormat, support)) ||
            (support & kNeeded) != kNeeded) {
            System::Log::warn(kScope, "PixelFormat %d not supported, using %d", pixelFormat,
                              PixelFormat::kR16G16B16A16Float);
            pixelFormat = PixelFormat::kR16G16B16A16Float;
        }
    }
    defaultSampleDesc = {1, 0};

    const int rovs = device->rasterizerOrderedViews() ? 1 : 0;
    System::Log::info(kScope, "D3D ROVsSupported : %d", rovs);
    // Missing support is a warning, not an error: construction goes on once the box is closed.
    if (rovs == 0) {
        // No main window exists while the service is built: the box has no owner.
        namespace W = Platform::window;
        const wchar_t* text = L"D3D ROVs not supported.\n\n一部の機能が正しく動作しない可能性があります";
        // The Japanese text stands unless translation is active and its service exists.
        if (Translate::TranslateService::isActive() && Translate::TranslateService::get())
            text = Translate::TranslateService::get()->translate(Translate::TranslateService::Table::Message, text);
        W::messageBox(nullptr, System::wideToUtf8(text), "Velmo Kirta2", W::kMbTaskModal | W::kMbIconWarning);
    }

    for (const FormatName* f = checkedFormats(); f->name; ++f) {
        uint32_t support = 0;
        // Only a failing query throws; a format without Texture2D support is merely logged as 0.
        if (const Platform::Result hr = device->checkFormatSupport(f->format, support); Platform::failed(hr))
            throw System::hresultException("device->CheckFormatSupport", kScope, hr);
        System::Log::info(kScope, "D3D %s Texture2D Supported : %d", f->name,
                          (support & Platform::gpu::kFormatSupportTexture2D) ? 1 : 0);
    }
}

// Defined here because the upload buffer's unique_ptr needs the complete ResourceBuffer type,
// which the header only declares.
Direct3DService::~Direct3DService() = default;

ResourceBuffer& Direct3DService::uploadBuffer() {
    // Starts at 0 by 0 on the first request, and the same object is handed out from then on. The
    // check takes no lock, so two threads must not get here together.
    if (!uploadBuffer_) uploadBuffer_ = ResourceBuffer::createBlank(0, 0, PixelFormat::kB8G8R8A8Unorm);
    return *uploadBuffer_;
}

std::shared_ptr<ResourceBuffer> Direct3DService::pooledImage(uint32_t width, uint32_t height, int32_t format) {
    // Size and format are settled before the key is made, so equivalent requests share spares: 0
    // by 1080 becomes 1 by 1080, and format 0 gets the same key as the working format named
    // outright.
    width = std::clamp(width, 1u, ResourceBuffer::kMaxSize);
    height = std::clamp(height, 1u, ResourceBuffer::kMaxSize);
    if (format == 0) format = pixelFormat;
    const Platform::os::SizedPool::Key key{width, height, format, 0};
    std::unique_ptr<ResourceBuffer> image = imagePool_.take<ResourceBuffer>(key);
    if (image) {
        // What the last holder left on it belongs to its contents, which the next pass replaces.
        image->contentStamp = 0;
        // A spare must not carry a decoded result or stamp over to its next holder, who would take
        // them for its own image's.
        image->decoded.reset();
    } else {
        image = ResourceBuffer::createBlank(width, height, format);
    }
    // The test checks a returned image against the key it was lent under, since a holder may have
    // changed its texture, size or format meanwhile. The key is captured by value because the
    // image can come back long after this call.
    return imagePool_.lendItem(key, std::move(image), [key](const ResourceBuffer& back) {
        return back.texture && back.width == key.width && back.height == key.height && back.format == key.format;
    });
}

void Direct3DService::bindTarget(Platform::gpu::View* target, uint32_t width, uint32_t height) {
    context->setRenderTarget(target);
    // The viewport starts at the top left corner and covers the full depth range from 0 to 1.
    context->setViewport({0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1});
}

void Direct3DService::setRenderTarget(RenderBuffer& buffer) {
    if (!buffer.renderTargetView) buffer.createRenderTargetView();
    bindTarget(buffer.renderTargetView, buffer.width, buffer.height);
}

// In Direct3D 11 render targets and pixel-stage unordered-access views share their slots, so the
// target has slot 0 and the views start at 1. With a count of 2, views[0] goes to slot 1, views[1]
// to slot 2, and the rest get null. Views beyond the last slot are ignored.
void Direct3DService::setRenderTargetWithUav(RenderBuffer& buffer, uint32_t count, Platform::gpu::View* const* views) {
    if (!buffer.renderTargetView) buffer.createRenderTargetView();
    bindTarget(buffer.renderTargetView, buffer.width, buffer.height);
    // The given views take slots 1 to count; the slots after them are unbound.
    for (uint32_t slot = 1; slot < Platform::gpu::kUnorderedAccessSlots; ++slot)
        context->setUnorderedAccessView(Platform::gpu::ShaderStage::Pixel, slot,
                                        slot <= count ? views[slot - 1] : nullptr);
}

void Direct3DService::setResourceTarget(ResourceBuffer& buffer) {
    if (!buffer.renderTargetView) buffer.createRenderTargetView();
    bindTarget(buffer.renderTargetView, buffer.width, buffer.height);
}

// Shaders, blend state and target are not touched here; the caller sets them beforehand.
void Direct3DService::drawVertexBuffer(VertexBufferCommon& buffer) {
    context->setTopology(buffer.topology);
    context->setVertexBuffer(buffer.buffer.get(), buffer.stride, 0);
    context->draw(buffer.vertexCount, 0);
}

void Direct3DService::drawTriangle(const XYZ_COL vertices[3]) {
    VertexBufferCommon buffer;
    buffer.create(vertices, 3, sizeof(XYZ_COL));
    // A strip of three vertices is exactly one triangle.
    buffer.topology = Platform::gpu::Topology::TriangleStrip;
    drawVertexBuffer(buffer);
}

}  // namespace Media
