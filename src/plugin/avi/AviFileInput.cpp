/*
 * Reads video frames and one-second sound blocks from AVI files. FileParse turns the headers and
 * one of three index forms into lists of chunk positions, and open then sets up what decoding the
 * streams need. readVideo and readAudio look up chunks in those lists, read them through separate
 * file handles and decode them under separate mutexes. Both remember where they stopped, so
 * reading on in order continues the decoder, while a jump starts again from a key frame or from a
 * computed byte position. open has to succeed before either is of use, as they test the flags and
 * handles it sets.
 */
#include "plugin/avi/AviFileInput.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "core/Exception.h"
#include "core/Log.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/decode/AudioDecompressor.h"
#include "media/decode/VideoDecompressor.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"
#include "platform/codecs/VideoCodec.h"
#include "plugin/PluginAudioBlock.h"
#include "plugin/avi/AviDecodeAhead.h"
#include "plugin/avi/AviFormat.h"
#include "render/cache/CacheService.h"

namespace Plugin {

using namespace Avi;
namespace Codecs = Platform::codecs;

namespace {

constexpr const char* kParseScope = "Plugin::AviFileInput::FileParse::open";
constexpr uint32_t kFormatSizeLimit = 65536;
constexpr uint32_t kSampleRateLimit = 768000;

// Logs why the file is refused and leaves the parse.
[[noreturn]] void refuse(const char* message) {
    System::Log::info(kParseScope, "%s", message);
    throw System::messageException(kParseScope, message);
}

// Works byte by byte and changes only a to z, so "00dc" and "00DC" become equal while digits and
// spaces stay.
uint32_t upper(uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        const uint32_t c = (v >> (8 * i)) & 0xFF;
        if (c >= 'a' && c <= 'z') v -= 0x20u << (8 * i);
    }
    return v;
}

// The two characters that begin the stream's chunk ids, the first in the low byte: stream 1 gives
// "01", which is 0x3130.
uint16_t streamId(uint32_t n) { return static_cast<uint16_t>('0' | ('0' + n) << 8); }

uint32_t dibRow(int32_t width, uint16_t bits) {
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits fill 15 bytes and take 16. The
    // product is formed in 64 bits, as width times bits can exceed 32.
    return static_cast<uint32_t>(((static_cast<uint64_t>(static_cast<uint32_t>(width)) * bits / 8) + 3) & ~uint64_t{3});
}

// Turns the rows of a picture that was stored top-down the right way up.
void flipRows(Media::ImageBuffer& image) {
    std::vector<uint8_t> row(image.pitch);
    // Swaps rows from the outside inwards; with an odd height the middle row stays where it is. A
    // height of 0 would wrap in height - 1, but readStream refuses such pictures.
    for (uint32_t top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = image.data() + size_t{top} * image.pitch;
        uint8_t* b = image.data() + size_t{bottom} * image.pitch;
        std::memcpy(row.data(), a, image.pitch);
        std::memcpy(a, b, image.pitch);
        std::memcpy(b, row.data(), image.pitch);
    }
}

}  // namespace

// Ignores case and treats zero, "DIB " and the same three letters moved up one byte as one value,
// since these all mark uncompressed pictures.
bool AviFileInput::compareFourcc(uint32_t a, uint32_t b) {
    const auto normal = [](uint32_t v) {
        v = upper(v);
        constexpr uint32_t dib = fourCC("DIB ");
        return v == dib || v == static_cast<uint32_t>(dib << 8) ? 0u : v;
    };
    return normal(a) == normal(b);
}

// The state of one parse of the headers and indexes, on its own handle.
class AviFileInput::FileParse {
public:
    // A stretch of the file that holds chunks. start and size stay fixed; cursor is the file
    // position at which the next findChunk goes on.
    struct Range {
        uint64_t size = 0;
        uint64_t start = 0;
        uint64_t cursor = 0;
    };

    explicit FileParse(AviFileInput& owner) : owner_(owner) {}

    // Reads from the outside in: the RIFF header, the header list, its streams, then the index.
    // The order matters, because the index readers match chunks against the stream ids and flags
    // that readStream sets. Damage that makes positions unreliable throws, and AviFileInput::open
    // turns that into false.
    void open(const std::wstring& path) {
        file_.open(path, System::File::kRead);
        fileSize_ = static_cast<uint64_t>(file_.getSize());
        owner_.fileSize_ = static_cast<int64_t>(fileSize_);
        uint8_t head[12];
        if (fileSize_ < 12) throw System::messageException("Media::RiffFile::getRiffChunk", "invalid RIFF file.");
        file_.seek(0);
        file_.readBlock(head, 12);
        if (get32(head) != kRiff) throw System::messageException("Media::RiffFile::getRiffChunk", "invalid RIFF file.");
        if (get32(head + 8) != kAvi) throw System::messageException(kParseScope, "AVI chunk not found.");
        const uint32_t riffSize = get32(head + 4);
        if (riffSize < 4 || 8 + uint64_t{riffSize} > fileSize_) refuse("RIFF size beyond the file.");
        // The RIFF size includes the 4 bytes of the form type, which are read already: a size of
        // 1000 leaves 996 bytes from offset 12, ending at 1008.
        root_ = {riffSize - 4u, 12, 12};
        if (!findChunk(kHdrl, hdrl_, root_)) throw System::messageException(kParseScope, "hdrl chunk not found.");
        Range work = hdrl_;
        // Just the presence of the list counts; the range found is not used. It must be known
        // before the streams are read, as readStream looks for a super index only when odml_ is
        // set.
        odml_ = findChunk(kOdml, work, from(hdrl_));
        Range list = from(hdrl_);
        // n also counts the lists that readStream passes over, because the chunk ids carry the
        // stream's place among all of them. The cursor in list moves on with each find.
        for (uint32_t n = 0; findChunk(kStrl, strl_, list); ++n) readStream(n);
        // No positions means that no super index was found. Then idx1 is used, and without that
        // the movi list is walked chunk by chunk.
        if (positions_.empty()) {
            if (!findChunk(kMovi, movi_, from(root_)))
                throw System::messageException(kParseScope, "movi chunk not found.");
            Range idx1;
            if (findChunk(kIdx1, idx1, from(root_))) {
                readIdx1(idx1);
                owner_.indexKind_ = IndexKind::kIdx1;
            } else {
                scanMovi();
                owner_.indexKind_ = IndexKind::kMoviScan;
            }
        } else {
            readStandardIndex();
            owner_.indexKind_ = IndexKind::kOpenDml;
        }
        Info& info = owner_.info;
        // The header may promise more frames than the index lists. The count is lowered so that
        // each frame number below it has an entry; a header count below the index size is kept.
        if ((info.flags & kVideo) && owner_.videoIndex_.size() < static_cast<size_t>(std::max(info.frameCount, 0))) {
            System::Log::info(kParseScope, "invalid video frame num info.");
            info.frameCount = static_cast<int32_t>(owner_.videoIndex_.size());
        }
        // Likewise for sound: the count worked out from the indexed bytes replaces a larger one
        // from the header.
        if ((info.flags & kAudio) && owner_.derivedSampleCount_ < info.audioSampleCount) {
            System::Log::info(kParseScope, "invalid audio sample num info.");
            info.audioSampleCount = owner_.derivedSampleCount_;
        }
    }

private:
    // A copy with its cursor back at the start, so a search does not depend on where an earlier
    // one ended.
    static Range from(const Range& r) { return {r.size, r.start, r.start}; }

    void readAt(uint64_t position, void* data, uint64_t size) {
        // Tested in this order so that fileSize_ - position cannot wrap: by then position is known
        // to be no larger than the file.
        if (position > fileSize_ || size > fileSize_ - position) refuse("chunk size beyond the file.");
        file_.seek(static_cast<int64_t>(position));
        if (size) file_.readBlock(data, static_cast<int32_t>(size));
    }

    // Walks the chunks of in from its cursor and leaves the cursor behind the match, so calling
    // again with the same range finds the next one. Lists are compared by their type but not
    // entered. A chunk reaching beyond its parent refuses the whole file.
    bool findChunk(uint32_t id, Range& out, Range& in) {
        const uint64_t end = in.start + in.size;
        while (in.cursor >= in.start && in.cursor + 8 <= end) {
            const uint64_t at = in.cursor;
            uint8_t header[8];
            readAt(at, header, 8);
            const uint32_t chunkId = get32(header);
            const uint32_t size = get32(header + 4);
            if (at + 8 + size > end) refuse("chunk size beyond the file.");
            in.cursor = at + 8 + size;
            // Chunks begin at even positions: one at 100 with 5 bytes of data ends at 113, and the
            // next starts at 114. The size itself does not count the pad byte.
            in.cursor += in.cursor & 1;
            if (chunkId == id) {
                out = {size, at + 8, at + 8};
                return true;
            }
            // A list holds its type in its first 4 bytes, so the range handed out begins after
            // them and is 4 bytes shorter.
            if (chunkId == kList && size >= 4) {
                uint8_t type[4];
                readAt(at + 8, type, 4);
                if (get32(type) == id) {
                    out = {size - 4u, at + 12, at + 12};
                    return true;
                }
            }
        }
        return false;
    }
    // Takes a temporary range, for a single search whose cursor is not needed afterwards.
    bool findChunk(uint32_t id, Range& out, Range&& in) { return findChunk(id, out, in); }

    // The strf chunk of the stream, or empty when it is missing or of a size
    // that cannot be its format.
    std::vector<uint32_t> readFormat(uint32_t minimum, const char* scope) {
        Range strf;
        if (!findChunk(kStrf, strf, from(strl_))) return {};
        if (strf.size >= kFormatSizeLimit) {
            System::Log::info(scope, "invalid stream format size.");
            return {};
        }
        if (strf.size < minimum) {
            System::Log::info(scope, "invalid stream format size.");
            return {};
        }
        // Whole 32-bit words, so the header can be read in place, with at least one zero word
        // behind the data: 40 bytes take 11 words. The vector is thus not empty even for a chunk
        // of size 0, and empty can stand for failure.
        std::vector<uint32_t> bytes((strf.size + 3) / 4 + 1, 0);
        readAt(strf.start, bytes.data(), strf.size);
        // The exact byte count is kept apart, since the vector is longer than the chunk.
        formatSize_ = static_cast<uint32_t>(strf.size);
        return bytes;
    }

    // Takes up one stream list. An impossible picture size or frame rate refuses the file, whereas
    // a sound header that makes no sense is logged and the stream left without its flag, so the
    // video can still be read. Streams of other types are ignored.
    void readStream(uint32_t n) {
        Range strh;
        if (!findChunk(kStrh, strh, from(strl_)) || strh.size < kStreamHeaderMinimum) return;
        uint8_t h[kStreamHeaderMinimum];
        readAt(strh.start, h, sizeof h);
        const uint32_t type = get32(h);
        Info& info = owner_.info;
        if (compareFourcc(type, kVids)) {
            constexpr const char* scope = "Plugin::AviFileInput::FileParse::getVideoStreamHeader";
            owner_.videoId_ = streamId(n);
            std::vector<uint32_t> format = readFormat(0, scope);
            if (format.empty()) return;
            // A format shorter than its header, or a picture without rows or
            // columns, would have the frames read past their data.
            if (formatSize_ < sizeof(Media::BitmapInfoHeader)) refuse("video format shorter than its header.");
            static_assert(std::is_trivially_copyable_v<Media::BitmapInfoHeader>);
            Media::BitmapInfoHeader bitmap;
            std::memcpy(static_cast<void*>(&bitmap), format.data(), sizeof bitmap);
            const uint32_t rate = get32(h + 24), scale = get32(h + 20);
            // INT32_MIN is excluded because the height is negated below and has no positive
            // counterpart in 32 bits.
            if (bitmap.biWidth <= 0 || bitmap.biHeight == 0 || bitmap.biHeight == INT32_MIN)
                refuse("invalid video size.");
            if (rate == 0 || scale == 0) refuse("invalid video frame rate.");
            owner_.videoFormatBuffer_ = std::move(format);
            owner_.videoFormatSize_ = formatSize_;
            info.width = bitmap.biWidth;
            // A negative height marks rows stored top-down.
            info.height = bitmap.biHeight < 0 ? -bitmap.biHeight : bitmap.biHeight;
            owner_.topDown_ = bitmap.biHeight < 0;
            info.rate = rate;
            info.scale = scale;
            info.frameCount = static_cast<int32_t>(std::min<uint32_t>(get32(h + 32), INT32_MAX));
            const uint32_t handler = get32(h + 4);
            // The stream's handler names the codec. When it is zero the format's compression takes
            // its place, with the spellings of uncompressed brought to 0.
            owner_.videoHandler_ = handler != 0                             ? handler
                                   : compareFourcc(bitmap.biCompression, 0) ? 0
                                                                            : bitmap.biCompression;
            info.flags |= kVideo;
            // Done only for a stream that has been accepted, so positions_ gets nothing from one
            // whose header was turned down.
            if (odml_) readSuperIndex();
        } else if (compareFourcc(type, kAuds)) {
            constexpr const char* scope = "Plugin::AviFileInput::FileParse::getAudioStreamHeader";
            owner_.audioId_ = streamId(n);
            std::vector<uint32_t> format = readFormat(16, scope);
            if (format.empty()) return;
            const auto* w = reinterpret_cast<const uint8_t*>(format.data());
            Codecs::WaveFormat& wave = owner_.audioSource_;
            wave.formatTag = get16(w);
            wave.channels = get16(w + 2);
            wave.samplesPerSec = get32(w + 4);
            wave.avgBytesPerSec = get32(w + 8);
            wave.blockAlign = get16(w + 12);
            wave.bitsPerSample = get16(w + 14);
            wave.extra.clear();
            if (formatSize_ >= 18) {
                // The extra size the format states is cut to what the chunk holds: with a stated
                // 100 in a chunk of 30 bytes, 12 are taken.
                const uint32_t extra = std::min<uint32_t>(get16(w + 16), formatSize_ - 18);
                wave.extra.assign(w + 18, w + 18 + extra);
            }
            owner_.audioFormatRead_ = true;
            // The field is the sample size of the stream header. With 0 there the stream gets no
            // kAudio flag and is not played.
            if (get32(h + 44) == 0) return;
            const uint32_t rate = get32(h + 24), scale = get32(h + 20);
            // A missing block size is worked out from the format: 16 bits in 2 channels give 4
            // bytes.
            const uint32_t blockAlign =
                wave.blockAlign != 0 ? wave.blockAlign : wave.bitsPerSample * wave.channels / 8u;
            // Sound is read and decoded a second at a time: a rate beyond any
            // real stream would make those buffers gigabytes large.
            if (rate == 0 || scale == 0 || blockAlign == 0 || wave.channels == 0 || wave.channels > 2 ||
                wave.samplesPerSec == 0 || wave.samplesPerSec > kSampleRateLimit) {
                System::Log::info(scope, "invalid audio stream header.");
                return;
            }
            info.bitsPerSample = wave.bitsPerSample;
            info.sampleRate = static_cast<int32_t>(wave.samplesPerSec);
            info.channels = wave.channels;
            info.audioSampleCount = get32(h + 32);
            // Rate divided by scale is the number of blocks a second, from which readAudio
            // computes byte positions.
            owner_.audioRate_ = rate;
            owner_.audioScale_ = scale;
            owner_.audioBlockAlign_ = blockAlign;
            info.flags |= kAudio;
            if (odml_) readSuperIndex();
        }
    }

    // Collects where the stream's standard indexes lie. Both streams add to the same positions_,
    // as readStandardIndex tells them apart by the chunk id in each index.
    void readSuperIndex() {
        Range indx;
        if (!findChunk(kIndx, indx, from(strl_)) || indx.size < kIndexHeaderSize) return;
        uint8_t header[kIndexHeaderSize];
        readAt(indx.start, header, sizeof header);
        const uint32_t entries = get32(header + 4);
        // Compared by division, before anything is allocated, so a false count cannot ask for more
        // memory than the chunk accounts for.
        if (entries > (indx.size - kIndexHeaderSize) / 16) refuse("index entry count beyond its chunk.");
        std::vector<uint8_t> body(size_t{entries} * 16);
        readAt(indx.start + kIndexHeaderSize, body.data(), body.size());
        // The first 8 bytes of a 16-byte entry are the file position; the rest is not used.
        for (uint32_t i = 0; i < entries; ++i) positions_.push_back(get64(body.data() + 16 * i));
    }

    void addAudio(int64_t position, uint32_t size) {
        // Each entry stores how many sound bytes precede it: chunks of 4000, 4000 and 2000 bytes
        // get 0, 4000 and 8000. The offsets therefore never fall, which the binary search in
        // readAudio relies on.
        owner_.audioIndex_.push_back({audioTotal_, position, size});
        audioTotal_ += size;
    }

    void finishAudio() {
        // Without any sound bytes the derived count is left as it was.
        if (audioTotal_ != 0 && owner_.audioBlockAlign_ != 0)
            owner_.derivedSampleCount_ = audioTotal_ / owner_.audioBlockAlign_;
    }

    void checkData(uint64_t position, uint32_t size) {
        if (position > fileSize_ || size > fileSize_ - position) refuse("index entry beyond the file.");
    }

    // Reads the indexes the super indexes point to, in the order collected, and appends their
    // entries to the video or sound list. An index for another stream is passed over, but only
    // after its size has been checked.
    void readStandardIndex() {
        for (const uint64_t position : positions_) {
            uint8_t header[8 + kIndexHeaderSize];
            readAt(position, header, sizeof header);
            const uint32_t size = get32(header + 4);
            const uint8_t* h = header + 8;
            const uint32_t entries = get32(h + 4);
            if (size < kIndexHeaderSize || entries > (size - kIndexHeaderSize) / 8 || position + 8 + size > fileSize_)
                refuse("index entry count beyond its chunk.");
            // The low 16 bits of the chunk id are its two stream characters, the form streamId
            // produces.
            const uint16_t stream = static_cast<uint16_t>(get32(h + 8));
            const bool video = (owner_.info.flags & kVideo) && stream == owner_.videoId_;
            const bool audio = (owner_.info.flags & kAudio) && stream == owner_.audioId_;
            if (!video && !audio) continue;
            const uint64_t base = get64(h + 12);
            std::vector<uint8_t> body(size_t{entries} * 8);
            readAt(position + sizeof header, body.data(), body.size());
            for (uint32_t i = 0; i < entries; ++i) {
                const uint32_t offset = get32(body.data() + 8 * i);
                const uint32_t raw = get32(body.data() + 8 * i + 4);
                // The top bit of the size marks a frame that is not a key frame and is not part of
                // the length: 0x80000400 stands for 0x400 bytes and a frame that needs earlier
                // ones.
                const uint32_t length = raw & ~kNotKeyBit;
                // Offsets in a standard index already point at the data, so no chunk header is
                // added, unlike in readIdx1.
                const uint64_t at = base + offset;
                checkData(at, length);
                if (video)
                    owner_.videoIndex_.push_back({static_cast<int64_t>(at), length, static_cast<uint8_t>(raw >> 31)});
                else
                    addAudio(static_cast<int64_t>(at), length);
            }
        }
        finishAudio();
    }

    void readIdx1(const Range& idx1) {
        const uint64_t count = idx1.size / 16;
        std::vector<uint8_t> body(count * 16);
        readAt(idx1.start, body.data(), body.size());
        const uint64_t moviData = movi_.start;
        uint64_t base = 0;
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* e = body.data() + 16 * i;
            const uint32_t offset = get32(e + 8);
            const uint32_t length = get32(e + 12);
            // Offsets count either from the movi type or from the start of the file, and the first
            // entry decides for all. With the movi data at 2048, a first offset of 4 gives base
            // 2052 and one of 2048 gives base 8; both lead to 2056, behind the 8-byte header of
            // the first chunk.
            if (i == 0) base = offset < moviData ? moviData + 4 : 8;
            const auto stream = static_cast<uint16_t>(get32(e));
            const bool video = (owner_.info.flags & kVideo) && stream == owner_.videoId_;
            const bool audio = (owner_.info.flags & kAudio) && stream == owner_.audioId_;
            if (!video && !audio) continue;
            const uint64_t at = base + offset;
            checkData(at, length);
            if (video)
                owner_.videoIndex_.push_back({static_cast<int64_t>(at), length, !(get32(e + 4) & kKeyFrameFlag)});
            else
                addAudio(static_cast<int64_t>(at), length);
        }
        finishAudio();
    }

    // Builds the lists from the chunk headers alone when the file has no index. The data is not
    // read, so whether a frame is a key frame is taken from its chunk id: db counts as key, dc as
    // not key.
    void scanMovi() {
        const uint64_t end = movi_.start + movi_.size;
        const bool hasVideo = owner_.info.flags & kVideo;
        const bool hasAudio = owner_.info.flags & kAudio;
        // The stream characters fill the low half and the chunk kind the high half, giving ids
        // such as "00db" for stream 0.
        const uint32_t key = owner_.videoId_ | uint32_t{fourCC("\0\0db")};
        const uint32_t delta = owner_.videoId_ | uint32_t{fourCC("\0\0dc")};
        const uint32_t wave = owner_.audioId_ | uint32_t{fourCC("\0\0wb")};
        for (uint64_t at = movi_.start; at + 8 <= end;) {
            uint8_t header[8];
            readAt(at, header, 8);
            const uint32_t id = get32(header);
            const uint32_t size = get32(header + 4);
            if (at + 8 + size > end) refuse("chunk size beyond the file.");
            if (id != kList && id != kRiff) {
                if (hasVideo && compareFourcc(id, key))
                    owner_.videoIndex_.push_back({static_cast<int64_t>(at + 8), size, 0});
                else if (hasVideo && compareFourcc(id, delta))
                    owner_.videoIndex_.push_back({static_cast<int64_t>(at + 8), size, 1});
                else if (hasAudio && compareFourcc(id, wave))
                    addAudio(static_cast<int64_t>(at + 8), size);
            }
            at += 8 + uint64_t{size};
            at += at & 1;
        }
        finishAudio();
    }

    AviFileInput& owner_;
    System::File file_;
    uint64_t fileSize_ = 0;
    Range root_, hdrl_, strl_, movi_;
    bool odml_ = false;
    // File positions of the standard indexes of both streams; empty when no super index was found.
    std::vector<uint64_t> positions_;
    // Sound bytes indexed so far, which is the stream offset of the next entry.
    int64_t audioTotal_ = 0;
    // Byte size of the format last read by readFormat.
    uint32_t formatSize_ = 0;
};

AviFileInput::AviFileInput() = default;
AviFileInput::~AviFileInput() = default;

// False when the file cannot be parsed, is refused or cannot be opened again for reading. A stream
// that merely cannot be decoded loses its flag instead, and the other one stays usable.
bool AviFileInput::open(const std::wstring& path) {
    try {
        FileParse parse(*this);
        parse.open(path);
    } catch (const std::exception&) {
        return false;
    }
    if (info.flags & kVideo) {
        // The decoder may need the first key frame to learn what the stream holds.
        try {
            videoFile_.open(path, System::File::kRead);
        } catch (const std::exception&) {
            return false;
        }
        if (info.frameCount <= 0 || !setupVideoDecoder()) info.flags &= ~kVideo;
        // Set when raw frames are too short for their picture, which rejects the file and not just
        // its video.
        if (refused_) return false;
        if ((info.flags & kVideo) && videoDecoder_ && videoDecoder_->delaysFrames()) {
            // Every chunk with data becomes one frame once the decoder is told
            // the stream ends; an empty chunk (a writer's place holder for
            // the decoder's delay) holds none.
            reordered_ = true;
            const auto chunks = std::min<size_t>(static_cast<size_t>(info.frameCount), videoIndex_.size());
            // From here on a frame number is an index into stored_, not into videoIndex_: chunk
            // sizes of 900, 0 and 300 give stored_ 0 and 2, hence two frames.
            for (size_t i = 0; i < chunks; ++i)
                if (videoIndex_[i].size != 0) stored_.push_back(static_cast<int32_t>(i));
            info.frameCount = static_cast<int32_t>(stored_.size());
            if (stored_.empty()) info.flags &= ~kVideo;
        }
    }
    if ((info.flags & kAudio) && !setupAudio()) info.flags &= ~kAudio;
    path_ = path;
    // True when each chunk has data and is a key frame, so that frames can be decoded in any
    // order. readVideo hands frames to the workers only then.
    everyFrameKey_ = videoDecoder_ && !videoIndex_.empty() &&
                     std::all_of(videoIndex_.begin(), videoIndex_.end(),
                                 [](const VideoIndexEntry& e) { return !e.notKey && e.size != 0; });
    try {
        if (info.flags & kAudio) audioFile_.open(path, System::File::kRead);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Settles how frames become pixels and which image format they are given. Raw kinds get a header
// built here and no decoder, so a null videoDecoder_ later tells readVideo to copy the stored
// bytes.
bool AviFileInput::setupVideoDecoder() {
    const auto& source = *reinterpret_cast<const Media::BitmapInfoHeader*>(videoFormatBuffer_.data());
    const uint32_t handler = videoHandler_;
    const bool raw = compareFourcc(handler, 0) || handler == fourCC("YUY2") || handler == fourCC("PA64") ||
                     handler == fourCC("HF64");
    if (raw) {
        outputHeader_ = {};
        outputHeader_.biSize = 40;
        outputHeader_.biWidth = info.width;
        outputHeader_.biHeight = info.height;
        outputHeader_.biPlanes = 1;
        outputHeader_.biBitCount = source.biBitCount;
        outputHeader_.biCompression = compareFourcc(handler, 0) ? 0 : handler;
        // At 1920 by 1080 with 24 bits a row takes 5760 bytes and the picture 6220800. readVideo
        // reads this many bytes for a raw frame, whatever the chunk's own size.
        const uint64_t image = uint64_t{dibRow(info.width, source.biBitCount)} * static_cast<uint32_t>(info.height);
        if (image == 0 || image > UINT32_MAX) {
            System::Log::info(kParseScope, "invalid video frame size.");
            return false;
        }
        outputHeader_.biSizeImage = static_cast<uint32_t>(image);
        // A stored frame shorter than the picture would be read past its data.
        for (const VideoIndexEntry& entry : videoIndex_)
            if (entry.size != 0 && entry.size < outputHeader_.biSizeImage) {
                System::Log::info(kParseScope, "video frame smaller than its picture.");
                refused_ = true;
                return false;
            }
    } else {
        // The stream's own kind of pixels first: RGB kept RGB, YUV as YUY2 (the
        // codec's own conversion to RGB may use other colour constants).
        auto* header = reinterpret_cast<Media::BitmapInfoHeader*>(videoFormatBuffer_.data());
        // The first attempt that works is kept, so the order of these calls is the order of
        // preference.
        videoDecoder_ = openDecoder(header, 0, 0, true);
        if (!videoDecoder_) videoDecoder_ = openDecoder(header, fourCC("YUY2"), 16);
        if (!videoDecoder_) videoDecoder_ = openDecoder(header, 0, 32);
        if (!videoDecoder_) videoDecoder_ = openDecoder(header, 0, 24);
        if (!videoDecoder_) return false;
        outputHeader_ = videoDecoder_->outputHeader();
    }
    namespace F = Media::PixelFormat;
    // The image format must match the rows that copyFromBitmap is given. Output of a kind not
    // listed here leaves the video out.
    const uint32_t c = outputHeader_.biCompression;
    const uint16_t bits = outputHeader_.biBitCount;
    if (c == 0 && bits == 32)
        info.videoFormat = F::kB8G8R8A8Unorm;
    else if (c == 0 && bits == 24)
        info.videoFormat = F::kB8G8R8X8Unorm;
    else if (c == fourCC("YUY2") && bits == 16)
        info.videoFormat = F::kYuy2;
    else if (c == fourCC("PA64") && bits == 64)
        info.videoFormat = F::kR16G16B16A16Unorm;
    else if (c == fourCC("HF64") && bits == 64)
        info.videoFormat = F::kR16G16B16A16Float;
    else {
        videoDecoder_.reset();
        return false;
    }
    return true;
}

std::unique_ptr<Media::VideoDecompressor> AviFileInput::openDecoder(Media::BitmapInfoHeader* header,
                                                                    uint32_t compression, uint16_t bits,
                                                                    bool ownFormat) {
    const auto codecHeader = std::bit_cast<Codecs::BitmapHeader>(*header);
    // The codec's private data follows the header in strf.
    const auto* format = reinterpret_cast<const uint8_t*>(header);
    const size_t headerSize = sizeof(Media::BitmapInfoHeader);
    // header has to point at the start of a whole format record, not at a lone header: a 60-byte
    // record with a 40-byte header has 20 bytes of codec data right behind it. The workers' copies
    // keep that layout.
    const uint8_t* extra = videoFormatSize_ > headerSize ? format + headerSize : nullptr;
    const size_t extraSize = extra ? videoFormatSize_ - headerSize : 0;
    Codecs::VideoCodec* codec = Codecs::openVideoCodec(videoHandler_, codecHeader, extra, extraSize);
    // Some streams carry a handler that no codec answers to, so the compression in the format is
    // tried next.
    if (!codec) codec = Codecs::openVideoCodec(header->biCompression, codecHeader, extra, extraSize);
    if (!codec) return nullptr;
    auto decoder = std::make_unique<Media::VideoDecompressor>(header, codec);
    if (ownFormat) {
        // The key frame goes to ownOutput before begin, so the choice of pixels can rest on real
        // data. It is empty when none could be read.
        const std::vector<uint8_t> keyFrame = firstKeyFrame();
        if (!decoder->ownOutput(compression, bits, keyFrame.data(), static_cast<uint32_t>(keyFrame.size())))
            return nullptr;
    }
    if (!decoder->begin(compression, bits)) return nullptr;
    return decoder;
}

std::vector<uint8_t> AviFileInput::firstKeyFrame() {
    std::vector<uint8_t> data;
    if (!videoFile_.isOpen()) return data;
    // No compressed frame is larger than the picture at 8 bytes a pixel, with room for headers.
    const uint64_t largest = uint64_t{static_cast<uint32_t>(info.width)} * static_cast<uint32_t>(info.height) * 8 + 65536;
    // Looks for the first key frame with data and tries no other: if that one is too large or
    // cannot be read, the result is empty.
    for (const VideoIndexEntry& entry : videoIndex_) {
        if (entry.size == 0 || entry.notKey) continue;
        if (entry.size > largest || entry.size > static_cast<uint32_t>(INT32_MAX)) break;
        try {
            data.resize(entry.size);
            videoFile_.seek(entry.position);
            videoFile_.readBlock(data.data(), static_cast<int32_t>(entry.size));
        } catch (const std::exception&) {
            data.clear();
        }
        break;
    }
    return data;
}

int32_t AviFileInput::framesDecodedAhead() {
    // Beside the reading thread's own decoder, on a part of the cores: the
    // renderer needs the others.
    return static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency() / 3, 1u, 3u));
}

void AviFileInput::decodeAhead(int32_t frame) {
    // Made at the first read in sequence, so a file that is read here and there starts no workers.
    if (!ahead_) {
        // The workers open their decoders on the output the reader's own decoder settled on, so
        // images from either have the same format.
        const uint32_t compression = outputHeader_.biCompression;
        const uint16_t bits = outputHeader_.biBitCount;
        ahead_ = std::make_unique<AviDecodeAhead>(
            path_, videoFormatBuffer_,
            [this, compression, bits](Media::BitmapInfoHeader* header) {
                return openDecoder(header, compression, bits);
            },
            info.videoFormat, static_cast<uint32_t>(info.width), static_cast<uint32_t>(info.height),
            framesDecodedAhead());
    }
    const int32_t last = std::min(info.frameCount - 1, static_cast<int32_t>(videoIndex_.size()) - 1);
    // With 3 workers a read of frame 10 asks for 11, 12 and 13; the read of 11 then adds just 14,
    // as request ignores frames asked for already. The sum is formed in 64 bits so that it cannot
    // overflow near the largest frame number.
    const int32_t end = std::min<int64_t>(last, static_cast<int64_t>(frame) + ahead_->workerCount());
    for (int32_t next = frame + 1; next <= end; ++next)
        ahead_->request(next, {videoIndex_[next].position, videoIndex_[next].size});
}

// PCM and float are passed on as stored, other formats through a decoder. On false, open clears
// the sound flag and the video is kept.
bool AviFileInput::setupAudio() {
    if (info.audioSampleCount <= 0) return false;
    const uint16_t tag = audioSource_.formatTag;
    if (tag == Codecs::kWaveFormatPcm || tag == Codecs::kWaveFormatIeeeFloat) {
        info.audioFormatTag = tag;
    } else {
        if (!audioFormatRead_) return false;
        audioDecoder_ = std::make_unique<Media::AudioDecompressor>(&audioSource_);
        if (!audioDecoder_->open()) {
            audioDecoder_.reset();
            return false;
        }
        // Decoded sound is 16-bit PCM, so the bit depth from the stream's header is replaced.
        info.audioFormatTag = Codecs::kWaveFormatPcm;
        info.bitsPerSample = 16;
    }
    // These are the formats isBlockAudioFormat names; PCM of 24 bits, for example, leaves the file
    // without sound.
    const bool pcm16 = info.audioFormatTag == Codecs::kWaveFormatPcm && info.bitsPerSample == 16;
    const bool float32 = info.audioFormatTag == Codecs::kWaveFormatIeeeFloat && info.bitsPerSample == 32;
    // A one-second block of more than 2 GB cannot be held.
    const uint64_t blockBytes = uint64_t{static_cast<uint32_t>(info.channels)} * info.bitsPerSample / 8 *
                                static_cast<uint32_t>(info.sampleRate);
    if ((!pcm16 && !float32) || info.channels < 1 || info.channels > 2 || blockBytes > INT32_MAX) {
        audioDecoder_.reset();
        return false;
    }
    return true;
}

// Returns the image of a frame, or null without video or when decodeShown fails. Raw frames are
// copied, reordered streams go through decodeShown, and others are decoded from a start point up
// to the target.
std::shared_ptr<Media::ImageBuffer> AviFileInput::readVideo(int32_t frame) {
    if (!(info.flags & kVideo) || !videoFile_.isOpen()) return nullptr;
    // Held for the whole read, since the file position, the decoder and the record of the last
    // frame have to change together.
    std::lock_guard state(videoMutex_);
    const int32_t last = static_cast<int32_t>(reordered_ ? stored_.size() : videoIndex_.size()) - 1;
    // Numbers outside the stream are clamped: with 100 frames, 250 gives frame 99 and -1 gives
    // frame 0.
    const int32_t target = frame < 0 ? 0 : std::min(frame, std::min(info.frameCount - 1, last));
    // With a decoder, start moves back to a key frame or to the frame right after the last one
    // read, whichever is nearer. After frame 42, a read of 45 with no key frame in between decodes
    // 43, 44 and 45.
    int32_t start = target;
    if (frame < 0) {
        start = 0;
    } else if (reordered_) {
        // decodeShown finds its own start.
    } else if (videoDecoder_) {
        while (start > 0 && videoIndex_[start].notKey && start != lastFrame_ + 1) --start;
    } else {
        // A raw frame stands alone; an empty one repeats the nearest stored frame.
        while (start > 0 && videoIndex_[start].size == 0) --start;
    }
    // A stream of key frames only read frame after frame has the next frames
    // decoded on the workers while this one is read; a read elsewhere drops them.
    std::shared_ptr<Media::ImageBuffer> decodedAhead;
    if (everyFrameKey_ && frame >= 0) {
        if (target == lastFrame_ + 1) {
            // The following frames are asked for before this one is waited for, so the workers are
            // busy in the meantime. take gives null for a frame that was not asked for earlier,
            // and it is then decoded below.
            decodeAhead(target);
            decodedAhead = ahead_->take(target);
        } else if (ahead_) {
            ahead_->drop();
        }
    }
    // Noted for frames from the workers too, so the next read is still seen as continuing the
    // sequence.
    lastFrame_ = target;
    // The reader's own decoder has not seen this frame, but the next one is a key frame as well
    // and does not build on it.
    if (decodedAhead) {
        lastDecodeCount_ = 1;
        return decodedAhead;
    }

    Cache::CacheService::VideoScratch* shared = Cache::CacheService::videoScratch();
    // The shared scratch buffer is locked until the read ends, always after videoMutex_. Without a
    // cache service the member buffer is used, which videoMutex_ already guards.
    std::unique_lock scratchLock = shared ? std::unique_lock(shared->mutex) : std::unique_lock<std::mutex>();
    System::AlignedBuffer& scratch = shared ? shared->buffer : videoBuffer_;
    auto image = Media::ImageBuffer::make(info.videoFormat, static_cast<uint32_t>(info.width),
                                          static_cast<uint32_t>(info.height));
    lastDecodeCount_ = 0;
    if (!videoDecoder_) {
        const VideoIndexEntry& entry = videoIndex_[start];
        const uint32_t size = outputHeader_.biSizeImage;
        // Reached when the target and all frames before it are empty, so there is no stored
        // picture to repeat.
        if (entry.size == 0) {
            std::memset(image->data(), 0, image->usedSize());
            return image;
        }
        if (scratch.capacity() < size) scratch.allocMemory(size);
        videoFile_.seek(entry.position);
        videoFile_.readBlock(scratch.data(), static_cast<int32_t>(size));
        lastDecodeCount_ = 1;
        image->copyFromBitmap(outputHeader_, scratch.data());
        if (topDown_ && (outputHeader_.biBitCount == 24 || outputHeader_.biBitCount == 32)) flipRows(*image);
        return image;
    }
    if (reordered_) {
        bool decoded = false;
        try {
            decoded = decodeShown(target, scratch);
        } catch (...) {
            outputFrame_ = -1;  // the decoder's state is not known any more
            throw;
        }
        if (!decoded) {
            // No known picture is in the output now; -1 makes the next decodeShown start again
            // from a key frame.
            outputFrame_ = -1;
            return nullptr;
        }
        image->copyFromBitmap(videoDecoder_->outputHeader(), videoDecoder_->outputData());
        return image;
    }
    // Frames on the way to the target are decoded for the decoder's state alone; one image is
    // copied, after the loop.
    for (int32_t i = start; i <= target; ++i) {
        const VideoIndexEntry& entry = videoIndex_[i];
        // An empty chunk has nothing to read, yet it still goes to the decoder with size 0 and
        // counts as a step.
        if (entry.size != 0) {
            if (scratch.capacity() < entry.size) scratch.allocMemory(entry.size);
            videoFile_.seek(entry.position);
            videoFile_.readBlock(scratch.data(), static_cast<int32_t>(entry.size));
        }
        ++lastDecodeCount_;
        videoDecoder_->decode(scratch.data(), entry.size, entry.notKey != 0);
    }
    image->copyFromBitmap(videoDecoder_->outputHeader(), videoDecoder_->outputData());
    return image;
}

bool AviFileInput::sendChunk(int32_t frame, System::AlignedBuffer& scratch) {
    // frame counts the chunks that hold data, and stored_ leads from it to the chunk in the file.
    const VideoIndexEntry& entry = videoIndex_[static_cast<size_t>(stored_[static_cast<size_t>(frame)])];
    if (scratch.capacity() < entry.size) scratch.allocMemory(entry.size);
    videoFile_.seek(entry.position);
    videoFile_.readBlock(scratch.data(), static_cast<int32_t>(entry.size));
    ++lastDecodeCount_;
    // The frame number travels with the data and comes back from receive as position, which is how
    // decodeShown knows the chunk a picture came from.
    return videoDecoder_->send(scratch.data(), entry.size, frame);
}

// Brings the decoder's output to the target in a stream whose pictures come out later than their
// chunks go in. nextData_ is the next chunk to send and outputFrame_ the picture now in the
// output, so reading in order needs no restart. On false the output is not usable and the caller
// resets outputFrame_.
bool AviFileInput::decodeShown(int32_t target, System::AlignedBuffer& scratch) {
    namespace C = Platform::codecs;
    const auto count = static_cast<int32_t>(stored_.size());
    // The frame in the output, or the one before it: the decoder goes on.
    if (outputFrame_ == target) return true;
    // Any step other than to the very next frame restarts, even a short one forwards.
    if (outputFrame_ < 0 || outputFrame_ != target - 1) {
        // From the last key frame at or before the target: it is shown at
        // its own place, or later when B-frames after it are shown before it.
        int32_t from = std::min(target, count - 1);
        for (;;) {
            while (from > 0 && videoIndex_[static_cast<size_t>(stored_[static_cast<size_t>(from)])].notKey) --from;
            videoDecoder_->restart(from == 0);
            restartFrame_ = from;
            nextData_ = from;
            outputFrame_ = -1;
            streamEnded_ = false;
            int64_t place = 0, position = 0;
            // Feeds chunks until the first picture comes out, which shows where this start really
            // leads. receive is asked before each send, so a finished picture is fetched before
            // more data goes in.
            C::IcResult got = C::kIcNeedData;
            while (got == C::kIcNeedData) {
                got = videoDecoder_->receive(place, position);
                if (got != C::kIcNeedData) break;
                if (nextData_ < count) {
                    if (!sendChunk(nextData_++, scratch)) return false;
                } else if (!streamEnded_) {
                    streamEnded_ = true;
                    // An empty send tells the decoder that the stream ends, so it releases the
                    // pictures it still holds. streamEnded_ keeps this to one time for each
                    // restart.
                    if (!videoDecoder_->send(nullptr, 0, 0)) return false;
                } else {
                    break;
                }
            }
            if (got != C::kIcOk && got != C::kIcBadFormat) return false;
            // A chunk marked key that holds no picture of its own (a place
            // holder of packed B-frames), or a target shown before the key
            // frame: from the key frame before.
            const bool startsHere = position == from && from + place <= target;
            // With a start at key frame 12 and a first picture at place 2, the output is frame 14:
            // fine for target 14, too late for 13. At frame 0 nothing earlier is left, so the
            // first picture is accepted as it is.
            if (startsHere || from == 0) {
                outputFrame_ = restartFrame_ + static_cast<int32_t>(place);
                break;
            }
            // Steps off this key frame, so the search at the top of the loop goes on to the one
            // before it.
            --from;
        }
    }
    while (outputFrame_ < target) {
        int64_t place = 0, position = 0;
        const C::IcResult got = videoDecoder_->receive(place, position);
        if (got == C::kIcOk || got == C::kIcBadFormat) {
            // place counts pictures since the restart, so adding the restart frame gives the
            // number in the whole stream. A picture reported as bad format still takes up its
            // place.
            outputFrame_ = restartFrame_ + static_cast<int32_t>(place);
        } else if (got == C::kIcNeedData && nextData_ < count) {
            if (!sendChunk(nextData_++, scratch)) break;
        } else if (got == C::kIcNeedData && !streamEnded_) {
            // The last frames come out once the decoder knows the stream ends.
            streamEnded_ = true;
            if (!videoDecoder_->send(nullptr, 0, 0)) break;
        } else {
            break;  // fewer frames than chunks: the last one stands for the rest
        }
    }
    return true;
}

// Returns one second of sound, or null without a sound stream. The block starts out silent and is
// filled from the front, so a stream that ends early is completed with silence. A negative block
// is silence throughout.
std::shared_ptr<Media::AudioBlockBuffer> AviFileInput::readAudio(int32_t block) {
    if (!(info.flags & kAudio) || !audioFile_.isOpen()) return nullptr;
    std::lock_guard state(audioMutex_);
    Cache::CacheService::AudioScratch* shared = Cache::CacheService::audioScratch();
    std::unique_lock scratchLock = shared ? std::unique_lock(shared->mutex) : std::unique_lock<std::mutex>();
    Media::RawAudioBuffer& raw = shared ? shared->block : audioBlock_;
    const uint32_t bytes = prepareSilentBlock(raw, info.audioFormatTag, info.bitsPerSample, info.channels, info.sampleRate);
    uint8_t* out = raw.data.data();
    uint32_t filled = 0;
    uint64_t offset = 0;
    if (block < 0) {
        lastBlock_ = block;
        return makeAudioBlock(raw);
    }
    if (audioDecoder_ && block == lastBlock_ + 1) {
        // The last chunk decoded may have given more than its block could take, and the surplus is
        // still at the end of the decoder's data. With 10000 bytes decoded and 4000 left, copying
        // starts at byte 6000. Skipping this would lose sound between blocks.
        size_t& left = audioDecoder_->undelivered();
        const size_t n = std::min<size_t>(left, bytes);
        std::memcpy(out, audioDecoder_->decodedData() + (audioDecoder_->decodedSize() - left), n);
        left -= n;
        filled = static_cast<uint32_t>(n);
    } else {
        // The stream's byte position of the block's first second, exact for any rate and scale.
        const auto units = static_cast<unsigned __int128>(block) * audioRate_ / audioScale_;
        // At 48000 blocks a second of 4 bytes, block 2 starts at byte 384000. The product is
        // formed in 128 bits and capped, so that it still fits a signed 64-bit offset.
        const auto position = static_cast<uint64_t>(std::min<unsigned __int128>(units * audioBlockAlign_, INT64_MAX));
        // Finds the first entry that begins after the position; the one before it holds the
        // position. With entries at 0, 4000 and 8000, position 5000 gives entry 1 and an offset of
        // 1000.
        const auto found = std::upper_bound(audioIndex_.begin(), audioIndex_.end(), position,
                                            [](uint64_t p, const AudioIndexEntry& e) {
                                                return p < static_cast<uint64_t>(e.streamOffset);
                                            });
        currentAudioEntry_ = found == audioIndex_.begin() ? 0 : static_cast<uint32_t>(found - audioIndex_.begin() - 1);
        offset =
            audioIndex_.empty() ? 0 : position - static_cast<uint64_t>(audioIndex_[currentAudioEntry_].streamOffset);
        if (audioDecoder_ && !audioDecoder_->open()) audioDecoder_.reset();
    }
    lastBlock_ = block;
    // currentAudioEntry_ moves on as entries are used, which is where a decoded stream continues
    // with the next block. Uncompressed sound computes its entry anew each time, so a chunk used
    // in part is found again.
    while (filled < bytes && currentAudioEntry_ < audioIndex_.size()) {
        const AudioIndexEntry& entry = audioIndex_[currentAudioEntry_++];
        // Passes over empty chunks, and over the last chunk when the position lies beyond the end
        // of the stream; the block then stays silent.
        if (offset >= entry.size) {
            offset = 0;
            continue;
        }
        const uint32_t rest = entry.size - static_cast<uint32_t>(offset);
        audioFile_.seek(entry.position + static_cast<int64_t>(offset));
        offset = 0;
        if (!audioDecoder_) {
            // Takes no more than the block still needs, so the copy ends exactly at its last byte.
            const uint32_t n = std::min(rest, bytes - filled);
            audioFile_.readBlock(out + filled, static_cast<int32_t>(n));
            filled += n;
            continue;
        }
        if (audioSourceBytes_.size() < rest) audioSourceBytes_.resize(rest);
        audioFile_.readBlock(audioSourceBytes_.data(), static_cast<int32_t>(rest));
        // Compressed data goes in up to the end of its chunk even when less is needed, as the
        // amount of sound it yields is known only after decoding.
        audioDecoder_->insertSourceData(audioSourceBytes_.data(), rest);
        audioDecoder_->decode();
        const size_t produced = audioDecoder_->decodedSize();
        const size_t n = std::min<size_t>(produced, bytes - filled);
        std::memcpy(out + filled, audioDecoder_->decodedData(), n);
        // What did not fit is left for the next block. This is above 0 only when the block is
        // full, so the loop ends before another decode could replace the data.
        audioDecoder_->undelivered() = produced - n;
        filled += static_cast<uint32_t>(n);
    }
    return makeAudioBlock(raw);
}

}  // namespace Plugin
