/*
 * Decodes image files into RGBA buffers, encodes pixel rows into image files, and turns numbered
 * icon files into premultiplied bitmaps. Each job builds a short chain of objects from the one
 * factory: a stream or decoder, a frame, a format converter, then a copy or write that takes
 * pixels through the chain. Apart from the optional encoder setting, result codes go through one
 * helper that throws, so a method either finishes or unwinds its local objects. The factory is the
 * sole state kept between calls.
 */
#include "media/image/ImageService.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/TextConvert.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"
#include "platform/draw2d/Bitmap.h"
#include "platform/imaging/Imaging.h"

namespace Media {
namespace {

namespace Img = Platform::imaging;

// A success result falls through, so the calls below can stand in sequence without a test between
// them; a failed one leaves the method with the call's text, its scope and the code in the
// exception.
void check(Platform::Result hr, const char* call, const char* scope) {
    if (Platform::failed(hr)) throw System::hresultException(call, scope, hr);
}

constexpr const char* kCannotConvert = "IWICFormatConverter can not convert.";

}  // namespace

ImageService::ImageService() {
    // Throws out of the constructor on failure, so the other methods use the factory without a
    // null test.
    check(Img::createFactory(factory), "CoCreateInstance", "Media::ImageService::ImageService");
}

// Defined here because the header only forward-declares Factory, and unique_ptr needs the complete
// type to delete it.
ImageService::~ImageService() = default;

// Frame 0 of the file with its header read; its pixels wait for the first copy.
std::unique_ptr<Img::DecodedFrame> ImageService::openFrame(const std::wstring& path, const char* scope) const {
    // The decoder is released on return while the frame goes to the caller, so the frame must stay
    // usable without it.
    std::unique_ptr<Img::Decoder> decoder;
    check(factory->createDecoderFromFilename(System::wideToUtf8(path), decoder), "factory->CreateDecoderFromFilename",
          scope);
    std::unique_ptr<Img::DecodedFrame> frame;
    check(decoder->getFrame(0, frame), "decoder->GetFrame", scope);
    return frame;
}

void ImageService::readSize(const std::wstring& path, uint32_t& width, uint32_t& height) {
    constexpr const char* kScope = "Media::ImageService::readSize";
    // The temporary frame lives until the end of the full expression, so it is still there while
    // getSize runs.
    check(openFrame(path, kScope)->getSize(width, height), "frame->GetSize", kScope);
}

std::shared_ptr<ImageBuffer> ImageService::loadFromFile(const std::wstring& path) {
    constexpr const char* kScope = "Media::ImageService::loadFromFile";
    const std::unique_ptr<Img::DecodedFrame> frame = openFrame(path, kScope);
    std::unique_ptr<Img::FormatConverter> converter;
    check(factory->createFormatConverter(converter), "factory->CreateFormatConverter", kScope);
    uint32_t width = 0, height = 0;
    // The size has to be known before the destination buffer can be made.
    check(frame->getSize(width, height), "frame->GetSize", kScope);
    Img::FormatId format = Img::FormatId::Undefined;
    check(frame->getPixelFormat(format), "frame->GetPixelFormat", kScope);

    auto image = ImageBuffer::make(PixelFormat::kR8G8B8A8Unorm, width, height);
    // Two separate outcomes: the query itself may fail, or it may succeed and answer no. The
    // second is no error code, so it gets its own exception.
    bool can = false;
    check(Img::FormatConverter::canConvert(format, Img::FormatId::Rgba32, can), "converter->CanConvert", kScope);
    if (!can) throw System::messageException(kScope, kCannotConvert);
    check(converter->initialize(frame.get(), Img::FormatId::Rgba32), "converter->Initialize", kScope);
    // The null rectangle asks for the whole frame. Rows are written at the buffer's pitch, not at
    // width times 4: a width of 10 needs 40 bytes, but the pitch is 64, and 4 rows take 256 bytes.
    check(converter->copyPixels(nullptr, image->pitch, image->usedSize(), image->data()), "converter->CopyPixels",
          kScope);
    return image;
}

void ImageService::saveToFile(const std::wstring& path, const void* pixels, uint32_t width, uint32_t height,
                              uint32_t pitch, Img::FormatId sourceFormat, Img::FormatId& containerFormat,
                              const wchar_t* optionName, const Img::Variant* optionValue) {
    constexpr const char* kScope = "Media::ImageService::saveToFile";
    // Declared first, so it goes last: until the encoder's commit the file is
    // a temporary one that the stream removes when it goes.
    std::unique_ptr<Img::FileStream> stream;
    check(factory->createStream(stream), "factory->CreateStream", kScope);
    check(stream->initializeFromFilename(System::wideToUtf8(path)), "stream->InitializeFromFilename", kScope);
    std::unique_ptr<Img::Encoder> encoder;
    check(factory->createEncoder(containerFormat, encoder), "factory->CreateEncoder", kScope);
    check(encoder->initialize(stream.get()), "encoder->Initialize", kScope);
    std::unique_ptr<Img::FrameEncode> frame;
    std::unique_ptr<Img::PropertyBag> options;
    check(encoder->createNewFrame(frame, options), "encoder->CreateNewFrame", kScope);
    // The options must be written before the frame is initialized with them; both name and value
    // are needed, otherwise the encoder's defaults stand.
    if (optionName != nullptr && optionValue != nullptr)
        (void)options->write(optionName, *optionValue);  // refused: left out
    check(frame->initialize(options.get()), "frame->Initialize", kScope);
    check(frame->setSize(width, height), "frame->SetSize", kScope);
    check(frame->setResolution(72.0, 72.0), "frame->SetResolution", kScope);
    check(frame->setPixelFormat(containerFormat), "frame->SetPixelFormat", kScope);
    // Read only after setPixelFormat, which may have replaced the requested format with the one
    // the encoder stores. The converter below must produce that one.
    const Img::FormatId target = containerFormat;

    std::unique_ptr<Img::MemoryBitmap> bitmap;
    // The pitch is widened before multiplying, so with a 64-bit size_t a pitch of 65536 and 65536
    // rows do not wrap to 0.
    check(factory->createBitmapFromMemory(width, height, sourceFormat, pitch, static_cast<size_t>(pitch) * height,
                                          static_cast<const uint8_t*>(pixels), bitmap),
          "factory->CreateBitmapFromMemory", kScope);
    std::unique_ptr<Img::FormatConverter> converter;
    check(factory->createFormatConverter(converter), "factory->CreateFormatConverter", kScope);
    bool can = false;
    check(Img::FormatConverter::canConvert(sourceFormat, target, can), "converter->CanConvert", kScope);
    if (!can) throw System::messageException(kScope, kCannotConvert);
    check(converter->initialize(bitmap.get(), target), "converter->Initialize", kScope);
    const Img::Rect rect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    check(frame->writeSource(converter.get(), &rect), "frame->WriteSource", kScope);
    // The frame is finished before its container; the encoder's commit comes last because it
    // completes the file.
    check(frame->commit(), "frame->Commit", kScope);
    check(encoder->commit(), "encoder->Commit", kScope);
}

std::unique_ptr<Platform::draw2d::Bitmap> ImageService::loadFromResource(int32_t id,
                                                                         Platform::draw2d::RenderTarget* /*target*/) {
    constexpr const char* kScope = "Media::ImageService::loadFromResource";
    namespace D2 = Platform::draw2d;
    // An id of 5 gives %AppInstall%/icons/5.png before the variable is expanded.
    const std::wstring path =
        System::FileName::getExpandedPath((L"%AppInstall%/icons/" + std::to_wstring(id) + L".png").c_str());
    // Cleared so that a value left by an earlier call is not reported as the reason; if the open
    // fails without setting one, ENOENT stands in.
    errno = 0;
    std::ifstream file(System::wideToUtf8(path), std::ios::binary);
    if (!file) {
        if (errno == 0) errno = ENOENT;
        throw System::lastErrorException("FindResource", kScope);
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An empty file opens without error, so it is turned away here, with EINVAL as the reason.
    if (bytes.empty()) {
        errno = EINVAL;
        throw System::lastErrorException("SizeofResource", kScope);
    }

    std::unique_ptr<Img::FileStream> stream;
    check(factory->createStream(stream), "factory->CreateStream", kScope);
    // The bytes are declared before the stream, so they outlive it and the objects that decode
    // from it.
    check(stream->initializeFromMemory(bytes.data(), bytes.size()), "stream->InitializeFromMemory", kScope);
    std::unique_ptr<Img::Decoder> decoder;
    check(factory->createDecoderFromStream(*stream, decoder), "factory->CreateDecoderFromStream", kScope);
    std::unique_ptr<Img::DecodedFrame> frame;
    check(decoder->getFrame(0, frame), "decoder->GetFrame", kScope);
    std::unique_ptr<Img::FormatConverter> converter;
    check(factory->createFormatConverter(converter), "factory->CreateFormatConverter", kScope);
    // Blue-first with premultiplied alpha, which must agree with the format number and alpha mode
    // given to the bitmap below.
    check(converter->initialize(frame.get(), Img::FormatId::Pbgra32), "converter->Initialize", kScope);
    uint32_t width = 0, height = 0;
    check(converter->getSize(width, height), "converter->Initialize", kScope);
    // Rows are packed without padding: a 16 by 16 icon has a pitch of 64 and takes 1024 bytes.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    check(converter->copyPixels(nullptr, width * 4, pixels.size(), pixels.data()), "converter->Initialize", kScope);
    std::unique_ptr<D2::Bitmap> bitmap;
    // The same number as PixelFormat::kB8G8R8A8Unorm.
    constexpr int32_t kB8G8R8A8 = 87;
    check(D2::Bitmap::create(width, height, pixels.data(), width * 4, kB8G8R8A8, D2::AlphaMode::Premultiplied, bitmap),
          "target->CreateBitmapFromWicBitmap", kScope);
    return bitmap;
}

}  // namespace Media
