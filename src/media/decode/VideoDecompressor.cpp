/*
 * Turns compressed frames into one bitmap buffer through a codec. begin settles the output format
 * and starts the codec by the plain route or, when that is refused, by the extended one; the flag
 * it sets decides how decode sends its frames and which end call close makes. Frames go either
 * through decode, or through send and receive for streams that delay them. Both ways write to the
 * same output buffer, so a frame has to be used before the next one is read.
 */
#include "media/decode/VideoDecompressor.h"

#include <bit>

#include "core/Exception.h"

namespace Media {

namespace Codecs = Platform::codecs;

namespace {

// The headers are converted by copying raw bytes, so their fields must also keep the same order,
// which this size check alone does not prove.
static_assert(sizeof(Codecs::BitmapHeader) == sizeof(BitmapInfoHeader));

Codecs::BitmapHeader toCodec(const BitmapInfoHeader& h) { return std::bit_cast<Codecs::BitmapHeader>(h); }

// A negative height marks a top-down bitmap, but a rectangle needs the plain extent: 1920 x -1080
// gives {0, 0, 1920, 1080}.
Codecs::Rect frameRect(const BitmapInfoHeader& h) {
    const int32_t height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    return {0, 0, h.biWidth, height};
}

}  // namespace

VideoDecompressor::VideoDecompressor(BitmapInfoHeader* source, Codecs::VideoCodec* codec)
    : source_(source), codec_(codec) {}

VideoDecompressor::~VideoDecompressor() { close(); }

// Refused while an earlier begin is active. After a failure neither flag is set, so the caller can
// try again with another format.
bool VideoDecompressor::begin(uint32_t compression, uint16_t bits) {
    if (!codec_ || !source_ || begun_ || begunEx_) return false;
    output_ = {};
    output_.biSize = 40;
    output_.biWidth = source_->biWidth;
    output_.biHeight = source_->biHeight;
    output_.biPlanes = 1;
    output_.biBitCount = bits ? bits : source_->biBitCount;
    output_.biCompression = compression;
    const Codecs::BitmapHeader out = toCodec(output_);
    const uint32_t stride = Codecs::outputStride(out);
    // The stride is 0 for sizes and formats no codec writes, which keeps the
    // image size from wrapping around.
    if (stride == 0) return false;
    // Widened before the sign is dropped, because the lowest 32-bit height has no positive 32-bit
    // counterpart. A height of -1080 with a stride of 5760 gives 6220800 bytes.
    const int64_t height = output_.biHeight < 0 ? -static_cast<int64_t>(output_.biHeight) : output_.biHeight;
    output_.biSizeImage = static_cast<uint32_t>(height * stride);
    const Codecs::BitmapHeader in = toCodec(*source_);
    if (Codecs::decompressQuery(codec_, in, out) != Codecs::kIcOk) return false;
    if (Codecs::decompressBegin(codec_, in, out) == Codecs::kIcOk) {
        begun_ = true;
        return true;
    }
    Codecs::DecompressEx record;
    record.source = &in;
    record.destination = &out;
    // The output took its width and height from the source, so one rectangle serves both sides and
    // nothing is scaled.
    record.destinationRect = frameRect(output_);
    record.sourceRect = frameRect(output_);
    if (Codecs::decompressExBegin(codec_, record) == Codecs::kIcOk) {
        begunEx_ = true;
        return true;
    }
    return false;
}

bool VideoDecompressor::ownOutput(uint32_t& compression, uint16_t& bits, const void* keyFrame,
                                  uint32_t keyFrameSize) const {
    return Codecs::ownOutput(codec_, compression, bits, keyFrame, keyFrameSize);
}

bool VideoDecompressor::decode(const void* data, uint32_t size, bool flag) {
    if (!codec_ || !source_ || (!begun_ && !begunEx_)) return false;
    // Written into the reader's own header, and before the copy below, so that the codec sees this
    // frame's size.
    source_->biSizeImage = size;
    outputBuffer_.allocMemory(output_.biSizeImage);
    const Codecs::BitmapHeader in = toCodec(*source_);
    const Codecs::BitmapHeader out = toCodec(output_);
    const uint32_t flags = flag ? Codecs::kDecompressNotKeyFrame : 0;
    // Frames must take the route that begin opened.
    if (begunEx_) {
        Codecs::DecompressEx record{
            flags, &in, data, &out, outputBuffer_.data(), frameRect(output_), frameRect(output_)};
        return guardedSend("Media::VideoDecompressor::decodeEx", true, &record) == Codecs::kIcOk;
    }
    // The chunk id follows AVI naming: stream 00, with dc for a frame that is not a key frame and
    // db for a key frame.
    Codecs::Decompress record{flags, &in, data, &out, outputBuffer_.data(), fourCC(flag ? "00dc" : "00db")};
    return guardedSend("Media::VideoDecompressor::decode", false, &record) == Codecs::kIcOk;
}

void VideoDecompressor::restart(bool atStart) {
    if (codec_) System::guardedCall("ICSendMessage", "Media::VideoDecompressor::restart", [&] {
        Codecs::restartStream(codec_, atStart);
        return 0;
    });
}

bool VideoDecompressor::send(const void* data, uint32_t size, int64_t position) {
    if (!codec_ || (!begun_ && !begunEx_)) return false;
    return System::guardedCall("ICSendMessage", "Media::VideoDecompressor::send", [&] {
               return Codecs::sendFrameData(codec_, data, size, position);
           }) == Codecs::kIcOk;
}

// Before a successful begin or after close the result is kIcBadParam, which callers must expect
// besides the frame results.
Codecs::IcResult VideoDecompressor::receive(int64_t& place, int64_t& position) {
    if (!codec_ || (!begun_ && !begunEx_)) return Codecs::kIcBadParam;
    outputBuffer_.allocMemory(output_.biSizeImage);
    const Codecs::BitmapHeader out = toCodec(output_);
    return System::guardedCall("ICSendMessage", "Media::VideoDecompressor::receive", [&] {
        return Codecs::receiveFrame(codec_, out, outputBuffer_.data(), place, position);
    });
}

// The record's type is lost in the pointer, so extended must match it: true for DecompressEx,
// false for Decompress.
Codecs::IcResult VideoDecompressor::guardedSend(const char* scope, bool extended, const void* record) {
    return System::guardedCall("ICSendMessage", scope, [&] {
        return extended ? Codecs::decompressEx(codec_, *static_cast<const Codecs::DecompressEx*>(record))
                        : Codecs::decompress(codec_, *static_cast<const Codecs::Decompress*>(record));
    });
}

// The codec is ended by its matching call before it is closed. Clearing the pointer makes a second
// close, such as the destructor's, do nothing.
void VideoDecompressor::close() {
    if (!codec_) return;
    if (begun_) Codecs::decompressEnd(codec_);
    if (begunEx_) Codecs::decompressExEnd(codec_);
    begun_ = begunEx_ = false;
    Codecs::closeVideoCodec(codec_);
    codec_ = nullptr;
}

}  // namespace Media
