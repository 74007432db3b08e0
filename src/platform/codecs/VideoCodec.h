#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/codecs/BitmapHeader.h"

// Video decoders found by FourCC; the output is a bottom-up 24- or 32-bit RGB
// bitmap or a top-down YUY2 image, rows raised to a multiple of 4 bytes.
namespace Platform::codecs {

using IcResult = int32_t;
inline constexpr IcResult kIcOk = 0;
inline constexpr IcResult kIcUnsupported = -1;
inline constexpr IcResult kIcBadFormat = -2;
inline constexpr IcResult kIcBadParam = -6;
inline constexpr IcResult kIcError = -100;

inline constexpr uint32_t kDecompressNotKeyFrame = 0x8000000;
inline constexpr uint32_t kBiRgb = 0;

struct VideoCodec;

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Decompress {
    uint32_t flags = 0;
    const BitmapHeader* input = nullptr;
    const void* inputData = nullptr;
    const BitmapHeader* output = nullptr;
    void* outputData = nullptr;
    uint32_t chunkId = 0;
};

struct DecompressEx {
    uint32_t flags = 0;
    const BitmapHeader* source = nullptr;
    const void* sourceData = nullptr;
    const BitmapHeader* destination = nullptr;
    void* destinationData = nullptr;
    Rect destinationRect;
    Rect sourceRect;
};

// The row size of an output bitmap, 0 when the header is not one we write.
uint32_t outputStride(const BitmapHeader& header);

// nullptr when no decoder knows the FourCC (the source's compression when 0).
// extra: the codec's private data, the bytes that follow the header in the
// container's format record (lossless codecs keep their tables there).
VideoCodec* openVideoCodec(uint32_t fourCC, const BitmapHeader& source, const void* extra = nullptr,
                           size_t extraSize = 0);
// The output that keeps the decoded pixels as they are: BI_RGB 32 bits for
// RGB with alpha, BI_RGB 24 bits for RGB or grey without, "YUY2" 16 bits for
// YUV. A stream that says what it holds only in its frames (FFV1) is told by
// its first key frame, when given; false when it stays unknown.
bool ownOutput(VideoCodec* codec, uint32_t& compression, uint16_t& bits, const void* keyFrame = nullptr,
               uint32_t keyFrameSize = 0);
IcResult decompressQuery(VideoCodec* codec, const BitmapHeader& source, const BitmapHeader& output);
IcResult decompressBegin(VideoCodec* codec, const BitmapHeader& source, const BitmapHeader& output);
IcResult decompressExBegin(VideoCodec* codec, const DecompressEx& record);
IcResult decompress(VideoCodec* codec, const Decompress& record);
IcResult decompressEx(VideoCodec* codec, const DecompressEx& record);
IcResult decompressEnd(VideoCodec* codec);
IcResult decompressExEnd(VideoCodec* codec);
IcResult closeVideoCodec(VideoCodec* codec);

// Streams whose frames are stored in another order than they are shown
// (B-frames): the decoder hands a frame out only once the data of later frames
// has come, and keeps its last frames until told that the stream ends. Such a
// stream is read with the calls below, frame data in and shown frames out.
inline constexpr IcResult kIcNeedData = 1;    // no frame until the next frame's data
inline constexpr IcResult kIcStreamEnd = 2;   // every frame has been handed out

// True when the decoder may hand frames out later than their data.
bool delaysFrames(const VideoCodec* codec);
// Starts the stream again at a key frame's data: frames held are dropped.
// atStart: the key frame is the stream's first, whose place is 0 whatever
// follows it (what a decoder leaves out there is no frame of the stream).
void restartStream(VideoCodec* codec, bool atStart);
// Gives the data of the next stored frame; size 0 tells that the stream ends,
// so that the frames held come out. position is handed back with the frame
// the data holds, when it is shown. kIcNeedData when frames are waiting to be
// taken first.
IcResult sendFrameData(VideoCodec* codec, const void* data, uint32_t size, int64_t position);
// The next frame in the order frames are shown, written to out as decompress
// writes it. place: the frame's place among the frames shown from the key
// frame the stream restarted at, which comes first: frames that a decoder
// started there cannot make (B-frames after the key frame shown before it)
// are counted though never handed out. position: what was given with its data.
// kIcBadFormat: a frame was taken but does not fit the output (its place and
// position are set). kIcNeedData, kIcStreamEnd: no frame.
IcResult receiveFrame(VideoCodec* codec, const BitmapHeader& output, void* out, int64_t& place, int64_t& position);

}  // namespace Platform::codecs
