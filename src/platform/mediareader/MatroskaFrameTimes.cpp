/*
 * Lists the time stamp and length of the frames of a Matroska file's first video track by walking
 * element headers, without decoding. A windowed reader supplies the bytes, and the scan descends
 * from the segment through clusters to single blocks, filling two parallel lists. The track
 * description must come before the first cluster, because blocks are matched by track number.
 * Whatever the scan cannot interpret with certainty ends it with kUnknown, and the lists then
 * still hold the frames found so far.
 */
#include "platform/mediareader/MatroskaFrameTimes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Platform::mediareader {

namespace {

// Element IDs, their length marker kept.
constexpr uint32_t kEbml = 0x1A45DFA3;
constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kInfo = 0x1549A966;
constexpr uint32_t kTimestampScale = 0x2AD7B1;
constexpr uint32_t kTracks = 0x1654AE6B;
constexpr uint32_t kTrackEntry = 0xAE;
constexpr uint32_t kTrackNumber = 0xD7;
constexpr uint32_t kTrackType = 0x83;
constexpr uint64_t kVideoTrack = 1;
constexpr uint32_t kDefaultDuration = 0x23E383;
constexpr uint32_t kTrackTimestampScale = 0x23314F;
constexpr uint32_t kCodecDelay = 0x56AA;
constexpr uint32_t kContentEncodings = 0x6D80;
constexpr uint32_t kCluster = 0x1F43B675;
constexpr uint32_t kClusterTimestamp = 0xE7;
constexpr uint32_t kSimpleBlock = 0xA3;
constexpr uint32_t kBlockGroup = 0xA0;
constexpr uint32_t kBlock = 0xA1;
constexpr uint32_t kBlockDuration = 0x9B;
// The other elements of a segment: a cluster of unknown length ends where one begins.
constexpr uint32_t kSegmentChildren[] = {kInfo,      kTracks,     kCluster,    0x114D9B74 /* SeekHead */,
                                         0x1C53BB6B /* Cues */,   0x1254C367 /* Tags */,
                                         0x1043A770 /* Chapters */, 0x1941A469 /* Attachments */};
// Cannot collide with a real size, since an eight-byte size field carries only 56 bits of value.
constexpr uint64_t kUnknownSize = UINT64_MAX;

// Tells whether an element cannot belong to a cluster: a sibling of clusters, or the start of a
// new EBML header or segment.
bool segmentChild(uint32_t id) {
    return std::find(std::begin(kSegmentChildren), std::end(kSegmentChildren), id) != std::end(kSegmentChildren) ||
           id == kEbml || id == kSegment;
}

// Reads the file at given places through a window of a few kilobytes: the
// headers lie close together where frames are small, and far apart where they
// are large, whose bytes are never read.
class Window {
public:
    explicit Window(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st {};
        // If the size cannot be found it stays 0, and every read of at least one byte then fails.
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0) size_ = static_cast<uint64_t>(st.st_size);
    }
    ~Window() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool ok() const { return fd_ >= 0; }
    uint64_t size() const { return size_; }

    // The bytes [at, at + n) with n at most kSpan; false where the file ends before.
    bool read(uint64_t at, uint8_t* out, size_t n) {
        // Compared by subtraction, so a huge offset cannot overflow at + n.
        if (at > size_ || n > size_ - at) return false;
        // A miss refills the window starting at the wanted offset, which suits a scan that moves
        // forward.
        if (at < from_ || at + n > from_ + filled_) {
            const ssize_t got = ::pread(fd_, bytes_, sizeof bytes_, static_cast<off_t>(at));
            if (got < 0) return false;
            from_ = at;
            filled_ = static_cast<size_t>(got);
            // Fewer bytes than asked for, as when the file shrank after opening, is a failure;
            // from_ and filled_ already describe what the window now holds.
            if (filled_ < n) return false;
        }
        std::memcpy(out, bytes_ + (at - from_), n);
        return true;
    }

    static constexpr size_t kSpan = 4096;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    uint8_t bytes_[kSpan];
    uint64_t from_ = 0;
    size_t filled_ = 0;
};

struct Element {
    uint32_t id = 0;
    uint64_t size = 0;   // kUnknownSize: runs to where its parent's next element begins
    uint64_t data = 0;   // where its content starts
};

// The element whose header starts at `at`; false past the end or for a malformed header.
bool readElement(Window& file, uint64_t at, Element& e) {
    // Room for the longest header: four bytes of ID and eight of size. The zero fill matters,
    // because a size byte beyond the bytes read shows no marker bit and is refused below.
    uint8_t head[12] = {};
    // The inner minimum keeps the subtraction from wrapping past the end. In a file of 100 bytes,
    // offset 95 gives 5 and offset 200 gives 0.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof head, file.size() - std::min(at, file.size())));
    if (n < 2 || !file.read(at, head, n)) return false;
    // The first set bit gives the length: 0xA3 starts with a 1 and is a one-byte ID, 0x1A has
    // three zeros first and begins a four-byte one.
    int idLength = 1;
    while (idLength <= 4 && !(head[0] & (0x80 >> (idLength - 1)))) ++idLength;
    if (idLength > 4) return false;
    uint32_t id = 0;
    for (int i = 0; i < idLength; ++i) id = id << 8 | head[i];
    const uint8_t first = head[idLength];
    int sizeLength = 1;
    while (sizeLength <= 8 && !(first & (0x80 >> (sizeLength - 1)))) ++sizeLength;
    if (sizeLength > 8 || static_cast<size_t>(idLength + sizeLength) > n) return false;
    // Unlike the ID, the size drops its marker bit. The bytes 0x41 0x2C give 1, then 1 × 256 + 44
    // = 300.
    uint64_t size = first & (0xFF >> sizeLength);
    // All value bits set means unknown length, at any width: 0xFF alone, or 0x01 followed by seven
    // bytes of 0xFF.
    bool allOnes = size == (0xFFu >> sizeLength);
    for (int i = 1; i < sizeLength; ++i) {
        const uint8_t b = head[idLength + i];
        size = size << 8 | b;
        allOnes = allOnes && b == 0xFF;
    }
    e.id = id;
    e.size = allOnes ? kUnknownSize : size;
    e.data = at + static_cast<uint64_t>(idLength + sizeLength);
    // Keeps e.data + e.size within the file for known sizes, so the walks can add the two without
    // overflow.
    if (e.size != kUnknownSize && (e.data > file.size() || e.size > file.size() - e.data)) return false;
    return true;
}

// An unsigned number of up to eight bytes.
bool readUnsigned(Window& file, const Element& e, uint64_t& value) {
    // More than eight bytes would overrun the buffer. Empty content passes and reads as 0.
    if (e.size == kUnknownSize || e.size > 8) return false;
    uint8_t bytes[8];
    if (!file.read(e.data, bytes, static_cast<size_t>(e.size))) return false;
    value = 0;
    for (uint64_t i = 0; i < e.size; ++i) value = value << 8 | bytes[i];
    return true;
}

// A float of four or eight bytes.
bool readFloat(Window& file, const Element& e, double& value) {
    uint64_t bits = 0;
    if (!readUnsigned(file, e, bits)) return false;
    if (e.size == 4) {
        float f = 0;
        // The number was gathered big-endian into an integer, so a four-byte float sits in the low
        // 32 bits and is copied out by its bit pattern.
        const uint32_t b = static_cast<uint32_t>(bits);
        std::memcpy(&f, &b, sizeof f);
        value = f;
        return true;
    }
    if (e.size != 8) return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

using Result = MatroskaFrameTimes::Result;

// One pass over one file. It holds references to the window and to the result object, so both must
// outlive it.
class Scan {
public:
    Scan(Window& file, MatroskaFrameTimes& out, size_t mostFrames, int64_t mostBytes)
        : file_(file), out_(out), mostFrames_(mostFrames), mostBytes_(mostBytes) {}

    Result run() {
        uint64_t at = 0;
        Element e;
        if (!readElement(file_, at, e) || e.id != kEbml || e.size == kUnknownSize) return Result::kUnknown;
        at = e.data + e.size;
        if (!readElement(file_, at, e) || e.id != kSegment) return Result::kUnknown;
        // A segment of unknown length is taken to run to the end of the file.
        const uint64_t end = e.size == kUnknownSize ? file_.size() : e.data + e.size;
        at = e.data;
        while (at < end) {
            if (!readElement(file_, at, e)) return Result::kUnknown;
            if (e.id == kCluster) {
                // Without a known track number no block could be assigned.
                if (!trackKnown_) return Result::kUnknown;
                uint64_t next = 0;
                // Hands on kTooLong as well as kUnknown, ending the whole scan.
                if (const Result r = cluster(e, end, next); r != Result::kListed) return r;
                at = next;
                continue;
            }
            // Only the segment and its clusters may have unknown length; elsewhere there would be
            // no way to find the next element.
            if (e.size == kUnknownSize) return Result::kUnknown;
            if (e.id == kInfo && !info(e)) return Result::kUnknown;
            if (e.id == kTracks && !tracks(e)) return Result::kUnknown;
            at = e.data + e.size;
        }
        // What follows the segment (another one, a damaged tail) the demuxer reads otherwise.
        if (end != file_.size()) return Result::kUnknown;
        return trackKnown_ ? Result::kListed : Result::kUnknown;
    }

private:
    bool info(const Element& parent) {
        for (uint64_t at = parent.data; at < parent.data + parent.size;) {
            Element e;
            if (!readElement(file_, at, e) || e.size == kUnknownSize) return false;
            // Zero is refused because frame() divides by this scale.
            if (e.id == kTimestampScale && (!readUnsigned(file_, e, timestampScale_) || timestampScale_ == 0))
                return false;
            at = e.data + e.size;
        }
        return true;
    }

    bool tracks(const Element& parent) {
        for (uint64_t at = parent.data; at < parent.data + parent.size;) {
            Element e;
            if (!readElement(file_, at, e) || e.size == kUnknownSize) return false;
            if (e.id == kTrackEntry && !trackEntry(e)) return false;
            at = e.data + e.size;
        }
        return true;
    }

    bool trackEntry(const Element& parent) {
        // The children may come in any order, so their values are collected first and judged after
        // the loop.
        uint64_t number = 0, type = 0, defaultDuration = 0;
        bool plain = true;  // frames stored as they are, stamped on the segment's scale
        for (uint64_t at = parent.data; at < parent.data + parent.size;) {
            Element e;
            if (!readElement(file_, at, e) || e.size == kUnknownSize) return false;
            if (e.id == kTrackNumber && !readUnsigned(file_, e, number)) return false;
            if (e.id == kTrackType && !readUnsigned(file_, e, type)) return false;
            if (e.id == kDefaultDuration && !readUnsigned(file_, e, defaultDuration)) return false;
            if (e.id == kTrackTimestampScale) {
                double scale = 0;
                if (!readFloat(file_, e, scale)) return false;
                plain = plain && scale == 1.0;
            }
            // A codec delay or content encodings make the track unsuitable, but this counts only
            // if it turns out to be the chosen video track.
            if (e.id == kCodecDelay || e.id == kContentEncodings) plain = false;
            at = e.data + e.size;
        }
        // Other kinds of track are passed over, and so are further video tracks once one is
        // chosen, whatever their properties.
        if (type != kVideoTrack || trackKnown_) return true;
        // A number of 0 also covers an entry with no track number.
        if (!plain || number == 0) return false;
        trackKnown_ = true;
        track_ = number;
        defaultDuration_ = defaultDuration;
        return true;
    }

    // The frames of a cluster; `next` where the element after it starts.
    Result cluster(const Element& parent, uint64_t segmentEnd, uint64_t& next) {
        const bool unknown = parent.size == kUnknownSize;
        const uint64_t end = unknown ? segmentEnd : parent.data + parent.size;
        bool timed = false;
        uint64_t time = 0;
        uint64_t at = parent.data;
        while (at < end) {
            Element e;
            if (!readElement(file_, at, e)) return Result::kUnknown;
            // Leaves `at` on the header of that element, so run() reads it again as a child of the
            // segment.
            if (unknown && segmentChild(e.id)) break;
            if (e.size == kUnknownSize) return Result::kUnknown;
            if (e.id == kClusterTimestamp) {
                if (!readUnsigned(file_, e, time)) return Result::kUnknown;
                timed = true;
            } else if (e.id == kSimpleBlock || e.id == kBlockGroup) {
                // A simple block stands for itself; for a group, blockGroup() puts the inner block
                // here, or leaves ID 0 if there is none, and the group is then skipped.
                Element block = e;
                uint64_t duration = 0;
                if (e.id == kBlockGroup && !blockGroup(e, block, duration)) return Result::kUnknown;
                if (block.id == kBlock || block.id == kSimpleBlock) {
                    if (const Result r = frame(block, timed, time, duration); r != Result::kListed) return r;
                }
            }
            at = e.data + e.size;
        }
        next = at;
        return Result::kListed;
    }

    // The block of a group and the length the group gives it (0: none).
    bool blockGroup(const Element& group, Element& block, uint64_t& duration) {
        block.id = 0;
        for (uint64_t at = group.data; at < group.data + group.size;) {
            Element e;
            if (!readElement(file_, at, e) || e.size == kUnknownSize) return false;
            if (e.id == kBlock) {
                // A second block would make it unclear which one the duration belongs to.
                if (block.id != 0) return false;
                block = e;
            }
            if (e.id == kBlockDuration && !readUnsigned(file_, e, duration)) return false;
            at = e.data + e.size;
        }
        return true;
    }

    Result frame(const Element& block, bool timed, uint64_t clusterTime, uint64_t duration) {
        // The longest block header: a track number of up to eight bytes, two bytes of relative
        // time and one of flags. The shortest takes four.
        uint8_t head[11] = {};
        const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size, sizeof head));
        if (n < 4 || !file_.read(block.data, head, n)) return Result::kUnknown;
        int length = 1;
        while (length <= 8 && !(head[0] & (0x80 >> (length - 1)))) ++length;
        if (length > 8 || static_cast<size_t>(length) + 3 > n) return Result::kUnknown;
        uint64_t number = head[0] & (0xFF >> length);
        for (int i = 1; i < length; ++i) number = number << 8 | head[i];
        // Blocks of other tracks count towards neither limit.
        if (number != track_) return Result::kListed;
        // Signed and big-endian: 0xFF 0xF6 is -10, so in a cluster at time 1000 the frame is
        // stamped 990.
        const int16_t relative = static_cast<int16_t>(head[length] << 8 | head[length + 1]);
        const uint8_t flags = head[length + 2];
        if ((flags & 0x06) != 0 || !timed) return Result::kUnknown;  // laced frames; no cluster time
        const uint64_t bytes = block.size - static_cast<uint64_t>(length) - 3;
        // Counts the frame's size from its header, although its content is not read; frames left
        // without a stamp count too.
        read_ += static_cast<int64_t>(bytes);
        // A frame stamped before the file's 0 has no time, as the demuxer has it.
        if ((relative >= 0 || clusterTime >= static_cast<uint64_t>(-static_cast<int64_t>(relative))) &&
            clusterTime <= static_cast<uint64_t>(INT64_MAX / 2)) {
            // The conditions above keep the sum from going negative or overflowing.
            const int64_t stamp = static_cast<int64_t>(clusterTime) + relative;
            // A block's own duration is already in ticks, while the track's default is in
            // nanoseconds: 40000000 / 1000000 gives 40. Fractions are cut off, and with neither
            // given the length is 0.
            if (duration == 0) duration = defaultDuration_ / timestampScale_;
            // Both lists grow together, so one index serves for a frame's stamp and length.
            out_.stamps.push_back(stamp);
            out_.lengths.push_back(static_cast<int64_t>(duration));
        }
        // Tested after adding, so a file with exactly mostFrames stamped frames already ends as
        // kTooLong.
        if (out_.stamps.size() >= mostFrames_ || read_ >= mostBytes_) return Result::kTooLong;
        return Result::kListed;
    }

    Window& file_;
    MatroskaFrameTimes& out_;
    uint64_t track_ = 0;
    size_t mostFrames_;
    int64_t mostBytes_;
    int64_t read_ = 0;
    // Nanoseconds per tick; this Matroska default of one millisecond holds unless the segment's
    // info gives another.
    uint64_t timestampScale_ = 1000000;
    uint64_t defaultDuration_ = 0;
    bool trackKnown_ = false;
};

}  // namespace

MatroskaFrameTimes::Result MatroskaFrameTimes::read(const std::string& path, size_t mostFrames, int64_t mostBytes) {
    // Emptied first, so the object can be reused and a file that fails to open leaves no old
    // frames behind.
    stamps.clear();
    lengths.clear();
    Window file(path);
    if (!file.ok()) return Result::kUnknown;
    return Scan(file, *this, mostFrames, mostBytes).run();
}

}  // namespace Platform::mediareader
