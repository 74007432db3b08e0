/*
 * Turns image frames into GPU buffers and rendered frames back into YUY2 or YC48 images. convert
 * works at once, with a CPU table for opaque 32-bit colour going to 16-bit float and a shader pass
 * for the rest. Where it can, convertWhenRead just uploads the decoded texels and marks the buffer
 * pending, and finish later runs the pass. Both directions of YUV take their matrix and offset
 * from colorConstants. The work goes through the device service's context, so the thread rule of
 * ResourceBuffer::setImage holds here too.
 */
#include "media/gpu/ResourceConvert.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/Exception.h"
#include "media/gpu/ConstantBufferCommon.h"
#include "media/gpu/Direct3DService.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceBuffer.h"
#include "media/gpu/ResourceService.h"

namespace Media {
namespace {

Resource::ResourceService& resources() {
    Resource::ResourceService* service = Resource::ResourceService::get();
    if (!service) throw System::messageException("Media::ResourceConvert", "resource service not available.");
    return *service;
}

[[noreturn]] void unsupported(int32_t from, int32_t to) {
    throw System::formatException("Media::ResourceConvert::convert", "unsupported convert format.",
                                  L"DXGI format %d -> %d", from, to);
}

// 1 forces BT.601 and 2 forces BT.709. Any other value decides by height: 719 rows give BT.601,
// 720 give BT.709.
bool useBt709(int32_t colorSpace, uint32_t height) {
    if (colorSpace == 1) return false;
    if (colorSpace == 2) return true;
    return height >= 720;
}

// Draws with the 80 bytes bound to b0 for the pass only.
template <class Draw>
void withConstants(Direct3DService& d3d, const float constants[20], Draw draw) {
    ConstantBufferCommon buffer;
    buffer.create(constants, 20 * sizeof(float));
    d3d.context->setConstantBuffer(Platform::gpu::ShaderStage::Pixel, 0, buffer.buffer.get());
    draw();
    // The buffer is a local, so the slot is emptied before it is destroyed.
    d3d.context->setConstantBuffer(Platform::gpu::ShaderStage::Pixel, 0, nullptr);
}

// What the opaque-copy pass makes of each 8-bit value in each channel of a
// 32-bit colour frame: the working format's 16-bit float texel bits. Read
// once from the pass itself, so a frame converted by the table holds exactly
// the texels the pass would have drawn.
struct OpaqueCopyTable {
    uint16_t channel[3][256] = {};  // R, G, B
    uint16_t alpha = 0;
};

// The first convert that needs the table fills it, and later ones only read it. If filling throws,
// the flag stays unset and the next convert tries again.
std::once_flag tableMade;
OpaqueCopyTable table;

void makeOpaqueCopyTable(Shader::PixelShaderList& shaders) {
    ImageBuffer ramp(PixelFormat::kB8G8R8X8Unorm, 256, 1);
    // Texel i has all four bytes equal to i, so one 256 x 1 draw yields the result of each byte
    // value for red, green and blue together.
    for (uint32_t i = 0; i < 256; ++i) std::memset(ramp.data() + i * 4, static_cast<int>(i), 4);
    ResourceBuffer source(0, 0);
    source.setImage(ramp);
    RenderBuffer drawn(PixelFormat::kR16G16B16A16Float, Direct3DService::SampleDesc{1, 0});
    drawn.createTexture2D(256, 1);
    shaders[14].drawResourceToRender(drawn, source);
    const std::shared_ptr<ImageBuffer> texels = drawn.readImageBuffer();
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t texel[4];
        std::memcpy(texel, texels->data() + i * sizeof texel, sizeof texel);
        for (int c = 0; c < 3; ++c) table.channel[c][i] = texel[c];
        if (i == 0) table.alpha = texel[3];
    }
}

// The frame's texels in the working format, row by row from the table: the
// same bytes as the pass, made on the CPU and uploaded straight into the kept
// texture instead of a second upload texture and a full-frame pass.
void opaqueCopyRows(const ImageBuffer& source, uint8_t* out, uint32_t outPitch) {
    const uint64_t alpha = static_cast<uint64_t>(table.alpha) << 48;
    for (uint32_t y = 0; y < source.height; ++y) {
        // Each row is found by its own side's pitch, since rows may be padded in the image and in
        // the upload memory.
        const uint8_t* from = source.data() + static_cast<size_t>(y) * source.pitch;
        auto* to = reinterpret_cast<uint64_t*>(out + static_cast<size_t>(y) * outPitch);
        // Source bytes run B, G, R and one ignored, while the result has R in its lowest 16 bits,
        // then G, B and alpha. Bytes 10, 20, 30 thus read the blue table at 10, the green at 20
        // and the red at 30.
        for (uint32_t x = 0; x < source.width; ++x, from += 4)
            to[x] = table.channel[0][from[2]] | static_cast<uint64_t>(table.channel[1][from[1]]) << 16 |
                    static_cast<uint64_t>(table.channel[2][from[0]]) << 32 | alpha;
    }
}

}  // namespace

ResourceConvert::ResourceConvert()
    : direct3D_(*Direct3DService::get()),
      pixelShaders_(resources().pixelShaders),
      samplerStates_(resources().samplerStates),
      blendStates_(resources().blendStates),
      rasterizerStates_(resources().rasterizerStates) {}

// Writes a 4 x 4 matrix by rows into out[0..15] and an offset into out[16..19]. `output` false
// means YUV to RGB, true RGB to YUV. G8R8_G8B8 counts as YUY2, because an uploaded YUY2 frame
// carries that format; any other format gets the YC48 scale.
void ResourceConvert::colorConstants(float out[20], int32_t format, bool output, int32_t colorSpace, uint32_t height) {
    const bool bt709 = useBt709(colorSpace, height);
    const bool yuy2 = format == PixelFormat::kYuy2 || format == PixelFormat::kG8R8G8B8Unorm;
    double t[16] = {};
    double offset[4] = {};
    t[15] = 1;  // alpha passes through
    if (!output) {
        const double cr_r = bt709 ? 1.5748 : 1.402, cb_g = bt709 ? -0.1873 : -0.344, cr_g = bt709 ? -0.4681 : -0.714,
                     cb_b = bt709 ? 1.8556 : 1.772;
        const double m[3][3] = {{1, 0, cr_r}, {1, cb_g, cr_g}, {1, cb_b, 0}};  // over Y, Cb, Cr
        // YUY2 luma spans 16 to 235 and chroma 16 to 240, so they are stretched by 255/219 and
        // 255/224. In YC48, 4096 stands for 1.0 and is read as 4096/32767, which this factor
        // brings back to 1.
        const double luma = yuy2 ? 255.0 / 219 : 32767.0 / 4096, chroma = yuy2 ? 255.0 / 224 : 32767.0 / 4096;
        // Source texel columns: YUY2 (U, Y, V), YC48 (Y, Cb, Cr).
        const int column[3] = {yuy2 ? 1 : 0, yuy2 ? 0 : 1, 2};  // of Y, Cb, Cr
        // Moves each coefficient to the texel channel that holds its component. For BT.601 YUY2
        // the red row becomes 0 for U, 255/219 = 1.164 for Y and 1.402 * 255/224 = 1.596 for V.
        for (int r = 0; r < 3; ++r) {
            t[r * 4 + column[0]] = m[r][0] * luma;
            t[r * 4 + column[1]] = m[r][1] * chroma;
            t[r * 4 + column[2]] = m[r][2] * chroma;
        }
        // In texel order U, Y, V, so the shift belongs ahead of the matrix: a Y of 235 gives (235
        // - 16)/255 * 255/219 = 1. YC48 chroma is signed around 0 and needs no shift.
        if (yuy2) offset[0] = -128.0 / 255, offset[1] = -16.0 / 255, offset[2] = -128.0 / 255;
    } else {
        const double m601[3][3] = {{0.299, 0.587, 0.114}, {-0.169, -0.331, 0.5}, {0.5, -0.419, -0.081}};
        const double m709[3][3] = {{0.2126, 0.7152, 0.0722}, {-0.1146, -0.3854, 0.5}, {0.5, -0.4542, -0.0458}};
        const double(&m)[3][3] = bt709 ? m709 : m601;
        const double luma = yuy2 ? 219.0 / 255 : 4096.0 / 32767, chroma = yuy2 ? 224.0 / 255 : 4096.0 / 32767;
        // Here the rows are the results Y, Cb, Cr, and the offset follows that order, after the
        // matrix. White in YUY2 gives Y = 219/255 + 16/255 = 235/255, and its chroma rows sum to
        // 0, which leaves 128/255.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) t[r * 4 + c] = m[r][c] * (r == 0 ? luma : chroma);
        if (yuy2) offset[0] = 16.0 / 255, offset[1] = 128.0 / 255, offset[2] = 128.0 / 255;
    }
    for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(t[i]);
    for (int i = 0; i < 4; ++i) out[16 + i] = static_cast<float>(offset[i]);
}

namespace {

// Only a change of size makes a texture. A destination that already has the right size but no
// texture is left so, which is why the callers test for one before writing to it.
void fitSize(const ImageBuffer& source, ResourceBuffer& destination) {
    if (destination.width != source.width || destination.height != source.height) {
        destination.width = std::min(source.width, ResourceBuffer::kMaxSize);
        destination.height = std::min(source.height, ResourceBuffer::kMaxSize);
        destination.createTexture2D();
    }
}

}  // namespace

void ResourceConvert::convertWhenRead(const ImageBuffer& source, ResourceBuffer& destination) {
    const bool yuy2 = source.format == PixelFormat::kYuy2;
    // Just YUY2 and opaque 32-bit frames with data, going to a 16-bit float buffer, can wait; the
    // rest is converted at once.
    if ((!yuy2 && source.format != PixelFormat::kB8G8R8X8Unorm) || source.data() == nullptr ||
        destination.format != PixelFormat::kR16G16B16A16Float) {
        convert(source, destination);
        return;
    }
    fitSize(source, destination);
    if (!destination.texture) destination.createTexture2D();
    auto& decoded = destination.decoded;
    if (!decoded) {
        decoded = std::make_unique<ResourceBuffer::DecodedFrame>();
        // An empty holder: setImage gives it the frame's size and format, and frames of the same
        // shape then reuse its texture.
        decoded->source = ResourceBuffer::createBlank(0, 0, PixelFormat::kB8G8R8A8Unorm);
    }
    decoded->source->setImage(source);
    if (decoded->source->width != destination.width || decoded->source->height != destination.height) {
        // Larger than a texture may be: converted (and cut) as convert does.
        decoded->pending = false;
        convert(source, destination);
        return;
    }
    // An opaque colour frame goes through the identity: its colour with alpha 1,
    // as the opaque copy makes it.
    float constants[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (yuy2)
        colorConstants(constants, PixelFormat::kG8R8G8B8Unorm, false, direct3D_.inputYuvColorSpace, source.height);
    // The constant buffer is made once and rewritten only when the numbers change, for instance
    // when a new frame height crosses 720 under the automatic choice. `values` remembers what the
    // buffer holds.
    if (!decoded->constants.buffer)
        decoded->constants.create(constants, sizeof constants);
    else if (std::memcmp(constants, decoded->values, sizeof constants) != 0)
        direct3D_.context->updateSubresource(*decoded->constants.buffer, constants);
    std::memcpy(decoded->values, constants, sizeof constants);
    // From here until finish runs, `texture` does not show this frame.
    decoded->pending = true;
}

void ResourceConvert::finish(ResourceBuffer& destination) {
    if (!destination.conversionPending()) return;
    ResourceBuffer::DecodedFrame& decoded = *destination.decoded;
    // Cleared before the draw, so a finishConversion reached during the pass would return at once
    // instead of starting it again.
    decoded.pending = false;
    direct3D_.context->setConstantBuffer(Platform::gpu::ShaderStage::Pixel, 0, decoded.constants.buffer.get());
    // One shader serves both kinds of frame, since an opaque colour frame was given identity
    // constants by convertWhenRead.
    pixelShaders_[0].drawResourceToResource(destination, *decoded.source, nullptr);
    direct3D_.context->setConstantBuffer(Platform::gpu::ShaderStage::Pixel, 0, nullptr);
}

void ResourceConvert::convert(const ImageBuffer& source, ResourceBuffer& destination) {
    // The new pixels replace a frame still waiting; left pending, that frame would be drawn over
    // them by a later finish.
    if (destination.decoded) destination.decoded->pending = false;
    fitSize(source, destination);
    // The table path needs equal sizes because opaqueCopyRows writes the source's full width and
    // height. A frame cut to the size limit goes on to the pass.
    if (source.format == PixelFormat::kB8G8R8X8Unorm && destination.format == PixelFormat::kR16G16B16A16Float &&
        destination.width == source.width && destination.height == source.height && source.data() != nullptr) {
        std::call_once(tableMade, makeOpaqueCopyTable, pixelShaders_);
        if (!destination.texture) destination.createTexture2D();
        // Written straight into the upload memory of the texture's update.
        const ImageBuffer* from = &source;
        direct3D_.context->updateSubresource(
            *destination.texture,
            [](void* user, uint8_t* rows, uint32_t pitch) {
                // `user` is the address of the local `from`, hence the double dereference; it is
                // valid only until updateSubresource returns.
                opaqueCopyRows(**static_cast<const ImageBuffer**>(user), rows, pitch);
            },
            &from);
        return;
    }
    ResourceBuffer* temporary = &direct3D_.uploadBuffer();
    temporary->setImage(source);  // YUY2 held as G8R8_G8B8; the texture kept for the next frame
    // Read back after setImage, so the switch sees YUY2 under its G8R8_G8B8 name.
    const int32_t from = temporary->format;
    if (destination.format != PixelFormat::kR16G16B16A16Float && destination.format != direct3D_.pixelFormat)
        unsupported(from, destination.format);
    size_t entry = 0;  // by the source format; 0 converts from YUV with the constants
    switch (from) {
    case PixelFormat::kR16G16B16A16Float:
    case PixelFormat::kR16G16B16A16Unorm: entry = 2; break;  // copy
    case PixelFormat::kR8G8B8A8Unorm:
    case PixelFormat::kB8G8R8A8Unorm: entry = 12; break;  // premultiply
    case PixelFormat::kB8G8R8X8Unorm: entry = 14; break;  // opaque copy
    case PixelFormat::kR16G16B16A16Snorm:
    case PixelFormat::kG8R8G8B8Unorm: break;
    default: unsupported(from, destination.format);
    }
    if (entry != 0) {
        pixelShaders_[entry].drawResourceToResource(destination, *temporary, nullptr);
        return;
    }
    float constants[20];
    // The height is the source's, not that of a cut destination, so the automatic BT.601 or BT.709
    // choice follows the real frame.
    colorConstants(constants, from, false, direct3D_.inputYuvColorSpace, source.height);
    withConstants(direct3D_, constants,
                  [&] { pixelShaders_[0].drawResourceToResource(destination, *temporary, nullptr); });
}

// Draws the frame through the RGB to YUV pass into a single-sampled temporary, then reads that
// back as an image. Only YUY2 and 16-bit signed YC48 can be asked for; other formats throw before
// anything is drawn.
std::shared_ptr<ImageBuffer> ResourceConvert::convertToImage(RenderBuffer& source, int32_t format) {
    if ((source.format != PixelFormat::kR16G16B16A16Float && source.format != direct3D_.pixelFormat) ||
        (format != PixelFormat::kYuy2 && format != PixelFormat::kR16G16B16A16Snorm))
        unsupported(source.format, format);
    const bool yuy2 = format == PixelFormat::kYuy2;
    // For YUY2 the pass writes a full Y, Cb, Cr texel for each pixel in 8-bit channels; YC48 needs
    // signed 16-bit ones for its negative chroma.
    RenderBuffer temporary(yuy2 ? PixelFormat::kR8G8B8A8Unorm : PixelFormat::kR16G16B16A16Snorm,
                           Direct3DService::SampleDesc{1, 0});
    temporary.createTexture2D(source.width, source.height);
    float constants[20];
    colorConstants(constants, format, true, direct3D_.outputYuvColorSpace, source.height);
    // A multisampled frame cannot be read by the pass: resolve it first.
    std::unique_ptr<ResourceBuffer> resolved;
    if (source.sampleCount != 1) resolved = source.createResourceBuffer(false);
    withConstants(direct3D_, constants, [&] {
        if (resolved)
            pixelShaders_[1].drawResourceToRender(temporary, *resolved);
        else
            pixelShaders_[1].drawViewToRender(temporary, source.createShaderResourceView(), nullptr);
    });
    // YUY2 shares one chroma pair between two pixels, so the temporary cannot be handed back texel
    // for texel and has its own read.
    return yuy2 ? temporary.readYuy2ImageBuffer() : temporary.readImageBuffer();
}

}  // namespace Media
