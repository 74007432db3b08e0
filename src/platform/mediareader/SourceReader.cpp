#include "platform/mediareader/SourceReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/mediareader/MatroskaFrameTimes.h"
#include "platform/mediareader/MediaReader.h"

namespace Platform::mediareader {

Result startup(uint32_t, uint32_t) { return kOk; }
Result shutdown() { return kOk; }

namespace {

constexpr AVRational kHundredNs{1, 10000000};
// Frames beyond this edge are refused: a damaged header must not ask for gigabytes.
constexpr int kMaxEdge = 16384;
constexpr int kMaxSampleRate = 768000;
// The most one allocation inside the demuxers and decoders may take: far above any
// frame plane up to the edge limit at 8 bits, far below what a header can claim
// (a chunk size of 4 GB in a file of 60 bytes).
constexpr size_t kMaxAllocation = size_t{300} << 20;
// Compressed audio decodes wrongly just after a seek until the decoder has seen
// this much of what comes before (overlapped transforms, bit reservoirs).
constexpr int64_t kAudioPreroll = 2000000;
// A seek that lands after the asked position, or where no frame follows, steps
// back this far, doubling, before it starts again from the top.
constexpr int64_t kSeekStepBack = 10000000;
constexpr int kSeekTries = 5;
// A seek that lands a group early is asked again this many times, a frame
// later, then two, then four: as far as frames are reordered.
constexpr int kEarlyLandingTries = 3;
// Packets looked at after a seek for the video's first key frame: several
// of the other streams may lie before it.
constexpr size_t kLandingPeek = 64;
constexpr int64_t kNoSample = INT64_MIN;

// A decoded frame waiting to be handed out, with its time from the start, 100 ns.
struct Pending {
    AVFrame* frame = nullptr;
    int64_t time = 0;
    int64_t duration = 0;
    bool valid = false;

    void clear() {
        if (frame != nullptr) av_frame_unref(frame);
        valid = false;
    }
};

struct StreamState {
    int index = -1;
    AVCodecContext* codec = nullptr;
    bool selected = true;
    bool typeSet = false;
    MediaType current;
    SwsContext* sws = nullptr;
    // What `sws` converts when it converts in bands (see bandedConverter); all 0 when it does not.
    struct Shape {
        int width = 0, height = 0, format = -1, outWidth = 0, outHeight = 0, outFormat = -1;
        bool operator==(const Shape&) const = default;
    } swsBands;
    // Rows the converter writes, each with room past its end (see roomyRows),
    // and the caller's own rows as a frame for the converter in bands.
    AVFrame* rows = nullptr;
    AVFrame* callerRows = nullptr;
    SwrContext* swr = nullptr;
    int swrRate = 0;
    int swrFormat = -1;
    AVChannelLayout swrLayout{};
    int64_t nextTime = 0;
    // Video: the decode time of the first packet sent since the seek (100 ns
    // on the file's clock; kNoSample: none yet), and whether a frame has come
    // out since, for a frame the decoder hands out unstamped (see decodeFrame).
    int64_t sentFrom = kNoSample;
    bool handedOut = false;
    bool needKey = false;         // after a seek, packets before a key frame are dropped
    int rotation = 0;             // clockwise quarter turns that show the picture upright, 0..3
    SwsContext* widen = nullptr;  // to a format whose planes turn as they are
    AVFrame* wide = nullptr;
    AVFrame* turned = nullptr;
    Pending held;            // the next frame to hand out (video: read one ahead for its duration)
    // Video samples handed out before: one nobody holds any more takes the next
    // frame in memory already paged in, instead of a new frame's worth of pages.
    std::shared_ptr<Sample> spare[2];
    int nextSpare = 0;
    int64_t dropBefore = 0;  // audio: frames ending at or before this are decoded but not handed out
    int64_t preroll = 0;     // audio: how far before a seek position decoding starts
    // Audio in a container that stamps coarser than a sample (Matroska: to the
    // millisecond): frames end only every `granule` samples from `phase`, so a
    // frame is placed to end on the nearest of those sample positions to its
    // stamp, or right after the frame before when its stamp agrees within a tick.
    int64_t granule = 0;
    int64_t phase = 0;
    int64_t tickSamples = 0;                // how many samples one stamp tick spans, rounded up
    int64_t nextSample = kNoSample;         // where the frame after the last one starts; none after a seek
    // Video: the time the caller reads on to, and the latest time of a frame
    // sent to the decoder since the seek that is shown by then (kNoSample: none).
    int64_t target = kNoSample;
    int64_t latestShown = kNoSample;
    // Where the stream's last packet ends, found by reading the file to its end
    // when it states no length (100 ns on the file's clock); kNoSample: not found.
    int64_t readEnd = kNoSample;

    void releaseConverters() {
        sws_freeContext(sws);
        sws = nullptr;
        swsBands = {};
        swr_free(&swr);
        av_channel_layout_uninit(&swrLayout);
        swrRate = 0;
        swrFormat = -1;
    }
    ~StreamState() {
        releaseConverters();
        sws_freeContext(widen);
        av_frame_free(&rows);
        av_frame_free(&callerRows);
        av_frame_free(&wide);
        av_frame_free(&turned);
        av_frame_free(&held.frame);
        avcodec_free_context(&codec);
    }
};

Result errorResult(int err) {
    if (err == AVERROR(ENOENT)) return kFileNotFound;
    if (err == AVERROR(ENOMEM)) return kOutOfMemory;
    return kUnsupportedByteStream;
}

// Opens the file with the demuxer, `into` null. Only plain local files: a
// playlist inside a media file may name other files or network addresses.
int openLocal(const std::string& path, AVFormatContext** into) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int err = avformat_open_input(into, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    return err;
}

}  // namespace

// Holds a reference to the decoder's frame: its planes stay as they are until
// the last sample that hands it out is gone.
struct Picture {
    AVFrame* frame = av_frame_alloc();
    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() { av_frame_free(&frame); }
};

struct SourceReader::State {
    std::string path;
    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    StreamState video, audio;
    int64_t startTime = 0;         // where time 0 lies in the container, 100 ns
    int64_t startShift = 0;        // from the container's start to the first sample after priming, 100 ns
    std::deque<AVPacket*> queued;  // read ahead while opening, handed out before the demuxer's next
    bool demuxEnded = false;
    bool drainSent = false;
    int32_t seeks = 0;
    // Video frames handed out since the last seek asked for; from the
    // opening on, as many as any seek reads.
    int32_t videoReadsSinceSeek = INT32_MAX;
    // Those handed out between the two seeks before the last.
    int32_t videoReadsRunBefore = INT32_MAX;
    // A seek that lands on a key frame drains the decoder after its packet
    // (landOnly), or once the packets of the frames up to a little later one
    // are sent (landThrough), and the frames it hands out up to that one come
    // from the drained decoder; the last frame handed out (drainedAt) is read
    // past by seeking there again when a later frame is wanted.
    bool landOnly = false;
    bool landed = false;
    int64_t drainedAt = kNoSample;
    // The frame the drained decoder holds every frame up to; kNoSample: the
    // landing's frame alone.
    int64_t drainedThrough = kNoSample;
    // A landing with the frames after it, or reading on from a landing the
    // first time: the decoder is drained once the packets of the frames that
    // show from landFrom to landThrough are sent (landSent, a bit a frame):
    // with bidirectional frames a later frame's packet may come first.
    int64_t landFrom = kNoSample;
    int64_t landThrough = kNoSample;
    uint32_t landSent = 0;
    bool resumed = false;  // since the landing
    // Where the caller's next run ends (setReadEnd); kNoSample: not told.
    int64_t readEnd = kNoSample;
    int32_t decodedVideo = 0;
    int32_t convertedVideo = 0;
    // The video's key frames from the file's own index, in its time base, where
    // the demuxer reads that index only when first asked to seek.
    std::vector<int64_t> videoKeys;
    // Where each key frame of the video shows, in its time base, found with
    // its frame times from every packet of the file. An index that stamps
    // frames by their decode time puts a key frame before the frames shown
    // ahead of it where frames are reordered: these are its own times.
    std::vector<int64_t> videoKeysShown;
    // Where each frame of a video of no steady rate is stamped, in the order
    // they show (100 ns on the file's clock), and where the last one ends as
    // its packet says (kNoSample: it does not say); empty for a steady video.
    std::vector<int64_t> videoTimes;
    int64_t videoTimesEnd = kNoSample;
    bool untouched = true;  // nothing read since the file was opened
    // The presentation's length found by reading to its end, 100 ns; 0 when it states one.
    int64_t readLength = 0;
    // Where the video's first frame lies when the container's index does not
    // say (100 ns on the file's clock); kNoSample: as the index says.
    int64_t videoStart = kNoSample;
    // For such a video, how much later a frame is stamped than its packet's
    // decode time: the frames the decoder holds back (100 ns).
    int64_t videoHeldBack = kNoSample;
    // For such a video, where its last frame ends (100 ns on the file's clock;
    // kNoSample: not known).
    int64_t videoEnd = kNoSample;

    ~State() {
        dropQueued();
        av_frame_free(&frame);
        av_packet_free(&packet);
        avformat_close_input(&format);
    }

    Result openFormat() {
        avformat_close_input(&format);
        if (const int err = openLocal(path, &format); err < 0) {
            format = nullptr;
            return errorResult(err);
        }
        if (int err = avformat_find_stream_info(format, nullptr); err < 0) return errorResult(err);
        startTime =
            format->start_time != AV_NOPTS_VALUE ? av_rescale_q(format->start_time, AV_TIME_BASE_Q, kHundredNs) : 0;
        startTime += startShift;
        dropQueued();
        demuxEnded = false;
        drainSent = false;
        untouched = true;
        return kOk;
    }

    void dropQueued() {
        for (AVPacket* p : queued) av_packet_free(&p);
        queued.clear();
    }

    // The next packet of the file: first those read ahead, then the demuxer's.
    int readPacket(AVPacket* into) {
        if (queued.empty()) return av_read_frame(format, into);
        AVPacket* p = queued.front();
        queued.pop_front();
        av_packet_move_ref(into, p);
        av_packet_free(&p);
        return 0;
    }

    StreamState* pick(uint32_t stream) {
        if (stream == kFirstVideoStream || (video.index >= 0 && stream == static_cast<uint32_t>(video.index)))
            return video.index >= 0 ? &video : nullptr;
        if (stream == kFirstAudioStream || (audio.index >= 0 && stream == static_cast<uint32_t>(audio.index)))
            return audio.index >= 0 ? &audio : nullptr;
        return nullptr;
    }

    // After a seek: decoders empty, nothing held, packets taken from the next key frame on.
    void restart(bool fromKey) {
        for (StreamState* s : {&video, &audio}) {
            s->needKey = fromKey;
            s->held.clear();
            s->nextSample = kNoSample;
            s->latestShown = kNoSample;
            s->sentFrom = kNoSample;
            s->handedOut = false;
            if (s->codec != nullptr) avcodec_flush_buffers(s->codec);
        }
        demuxEnded = false;
        drainSent = false;
    }

    // Opens the file again and decodes from its very start. A file that has
    // lost its streams meanwhile is closed: the reader then only reports errors.
    Result reopen() {
        Result r = openFormat();
        if (succeeded(r) && (video.index >= static_cast<int>(format->nb_streams) ||
                             audio.index >= static_cast<int>(format->nb_streams)))
            r = kUnsupportedByteStream;
        if (failed(r)) {
            avformat_close_input(&format);
            return r;
        }
        restart(false);
        return kOk;
    }

    StreamState* served() {
        if (video.index >= 0 && video.selected) return &video;
        if (audio.index >= 0 && audio.selected) return &audio;
        return nullptr;
    }
};

namespace {

// Clockwise quarter turns that bring the stored picture upright, from the stream's display matrix.
int displayRotation(const AVStream* stream) {
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (data == nullptr || size < 9 * sizeof(int32_t)) return 0;
    int32_t matrix[9];
    std::memcpy(matrix, data, sizeof matrix);
    const double counterClockwise = av_display_rotation_get(matrix);
    if (!std::isfinite(counterClockwise)) return 0;
    const long turns = std::lround(-counterClockwise / 90.0) % 4;
    return static_cast<int>(turns < 0 ? turns + 4 : turns);
}

// Pictures of this many pixels and more are decoded on at most
// kLargePictureThreads threads. Each of a decoder's frame threads holds a
// frame in flight and tables of its own: a seek throws the frames away and
// the decoder frees the tables and makes them anew, which for a 4K picture
// is a frame's decoding and some tens of megabytes of fresh memory a thread.
// Four such threads already decode a 4K stream at several times real time
// (a frame takes about 25 ms of one core); more add to what every seek of a
// play that is behind throws away, not to the frames it shows.
constexpr int64_t kLargePicture = int64_t{3840} * 2160 / 2;
constexpr int kLargePictureThreads = 4;

// The decoder's threads for a video stream: one a core and one more (as the
// decoder would choose), fewer for large pictures.
int videoThreads(const AVCodecParameters* p) {
    const int cores = av_cpu_count() + 1;
    const bool large = int64_t{p->width} * p->height >= kLargePicture;
    return large ? std::min(cores, kLargePictureThreads) : 0;
}

void openDecoder(StreamState& s, const AVStream* stream) {
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr) return;
    s.codec = avcodec_alloc_context3(decoder);
    if (s.codec == nullptr) return;
    // Video decodes on the decoder's own threads, a frame on each and the
    // slices of a frame across them, wherever the reader serves (preview,
    // playback, export); audio is cheap enough on one.
    const bool video = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    s.codec->thread_count = video ? videoThreads(stream->codecpar) : 1;
    if (video) s.codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_parameters_to_context(s.codec, stream->codecpar) < 0) {
        avcodec_free_context(&s.codec);
        return;
    }
    // With the packets' time base the decoder moves a frame's time past the priming it trims.
    s.codec->pkt_timebase = stream->time_base;
    if (avcodec_open2(s.codec, decoder, nullptr) < 0) {
        avcodec_free_context(&s.codec);
        return;
    }
    s.held.frame = av_frame_alloc();
    if (s.held.frame == nullptr) avcodec_free_context(&s.codec);
}

// Samples between the places a frame of this codec can start: Opus frames
// last a multiple of 2.5 ms; a Vorbis packet gives a quarter of each of two
// blocks, so a multiple of a quarter of the short block, which the
// identification header gives; other codecs their fixed frame size. 0: unknown.
int64_t audioGranule(const AVCodecParameters* p) {
    switch (p->codec_id) {
    case AV_CODEC_ID_OPUS:
        return p->sample_rate == 48000 ? 120 : 0;
    case AV_CODEC_ID_VORBIS: {
        // The header is found by its packet type and name inside the laced headers.
        static constexpr uint8_t kName[7] = {1, 'v', 'o', 'r', 'b', 'i', 's'};
        const uint8_t* data = p->extradata;
        const int size = p->extradata_size;
        for (int i = 0; data != nullptr && i + 30 <= size; ++i)
            if (std::memcmp(data + i, kName, sizeof kName) == 0) {
                const int shortBlock = 1 << (data[i + 28] & 0x0f);
                return shortBlock >= 64 ? shortBlock / 4 : 0;
            }
        return 0;
    }
    default:
        return p->frame_size > 0 ? p->frame_size : 0;
    }
}

// Places audio frames on their codec's sample grid where the container's
// stamps are coarser than a sample yet finer than the grid.
void setAudioGranule(StreamState& s, const AVStream* stream) {
    const AVCodecParameters* p = stream->codecpar;
    const AVRational base = stream->time_base;
    if (p->sample_rate <= 0 || base.num <= 0 || base.den <= 0) return;
    const int64_t tick = av_rescale_rnd(p->sample_rate, base.num, base.den, AV_ROUND_UP);
    const int64_t granule = audioGranule(p);
    if (tick > 1 && granule > tick) {
        s.granule = granule;
        s.tickSamples = tick;
    }
}

void findStreams(SourceReader::State& st) {
    for (unsigned i = 0; i < st.format->nb_streams; ++i) {
        const AVStream* stream = st.format->streams[i];
        const auto type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && st.video.index < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            st.video.index = static_cast<int>(i);
            st.video.rotation = displayRotation(stream);
            openDecoder(st.video, stream);
        } else if (type == AVMEDIA_TYPE_AUDIO && st.audio.index < 0) {
            st.audio.index = static_cast<int>(i);
            openDecoder(st.audio, stream);
            const AVCodecDescriptor* d = avcodec_descriptor_get(stream->codecpar->codec_id);
            // Lossy codecs overlap their blocks or borrow bits from earlier packets.
            const bool everyPacketStandsAlone = d != nullptr && (d->props & AV_CODEC_PROP_LOSSLESS);
            const int rate = stream->codecpar->sample_rate;
            int64_t preroll = everyPacketStandsAlone ? 0 : kAudioPreroll;
            if (rate > 0 && stream->codecpar->seek_preroll > 0)
                preroll = std::max(preroll, av_rescale(stream->codecpar->seek_preroll, 10000000, rate));
            st.audio.preroll = preroll;
            setAudioGranule(st.audio, stream);
        }
    }
}

// The packet `at` of those read ahead for the reader, reading one more from
// the file when every one is looked at already: null at the end of the file.
const AVPacket* readAhead(SourceReader::State& st, size_t at) {
    if (at < st.queued.size()) return st.queued[at];
    AVPacket* p = av_packet_alloc();
    if (p == nullptr || av_read_frame(st.format, p) < 0) {
        av_packet_free(&p);
        return nullptr;
    }
    st.queued.push_back(p);
    return p;
}

// Matroska reads its index of key frames only when first asked to seek; until
// then it knows just the key frames it has read past, and how far that is
// depends on how many frames the decoder's threads hold. The index is read
// here once, on a second opening of the file, so that the key frame before a
// position is known however far reading has got.
void findVideoKeys(SourceReader::State& st) {
    if (st.video.index < 0 || std::strncmp(st.format->iformat->name, "matroska", 8) != 0) return;
    AVFormatContext* side = nullptr;
    if (openLocal(st.path, &side) < 0) return;
    const int index = st.video.index;
    if (index < static_cast<int>(side->nb_streams) &&
        side->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        avformat_seek_file(side, index, INT64_MIN, 0, 0, 0) >= 0) {
        AVStream* from = side->streams[index];
        const AVRational base = st.format->streams[index]->time_base;
        const int count = avformat_index_get_entries_count(from);
        for (int i = 0; i < count; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(from, i);
            if (entry == nullptr || entry->timestamp == AV_NOPTS_VALUE || !(entry->flags & AVINDEX_KEYFRAME)) continue;
            st.videoKeys.push_back(av_rescale_q(entry->timestamp, from->time_base, base));
        }
        std::sort(st.videoKeys.begin(), st.videoKeys.end());
    }
    avformat_close_input(&side);
}

// A file written to a pipe (Matroska streamed) states no length anywhere: it
// is found from the stamps of the last packets. They are read from a stretch
// before the file's end, widened until every stream has a packet in it; the
// stretch is bounded, so a file of any size (or one that is all filler, where
// the demuxer searches for its next cluster) costs a bounded read.
void findEnds(SourceReader::State& st) {
    const AVFormatContext* f = st.format;
    if (f->duration != AV_NOPTS_VALUE && f->duration > 0) return;
    for (const StreamState* s : {&st.video, &st.audio})
        if (s->index >= 0 && f->streams[s->index]->duration != AV_NOPTS_VALUE && f->streams[s->index]->duration > 0)
            return;
    constexpr int64_t kFirstStretch = int64_t{4} << 20;
    constexpr int64_t kLongestStretch = int64_t{256} << 20;
    // Times no real file has (a damaged one's, 100 ns or its own clock's) are left out.
    constexpr int64_t kFarthest = int64_t{1} << 50;
    AVFormatContext* side = nullptr;
    if (openLocal(st.path, &side) < 0) return;
    AVPacket* p = av_packet_alloc();
    const int64_t size = side->pb != nullptr ? avio_size(side->pb) : -1;
    for (int64_t stretch = kFirstStretch; p != nullptr && size > 0; stretch *= 4) {
        const int64_t from = std::max<int64_t>(size - std::min(stretch, kLongestStretch), 0);
        if (av_seek_frame(side, -1, from, AVSEEK_FLAG_BYTE) < 0) break;
        int64_t ends[2] = {kNoSample, kNoSample};
        StreamState* streams[2] = {&st.video, &st.audio};
        while (av_read_frame(side, p) >= 0) {
            for (int i = 0; i < 2; ++i) {
                const int index = streams[i]->index;
                const int64_t stamp = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
                if (index != p->stream_index || index < 0 || stamp == AV_NOPTS_VALUE) continue;
                const int64_t length = std::clamp<int64_t>(p->duration, 0, INT32_MAX);
                if (stamp > kFarthest || stamp < -kFarthest) continue;
                const int64_t end = av_rescale_q(stamp + length, side->streams[index]->time_base, kHundredNs);
                if (end > kFarthest || end < -kFarthest) continue;
                ends[i] = std::max(ends[i], end);
            }
            av_packet_unref(p);
        }
        bool all = true;
        for (int i = 0; i < 2; ++i) {
            if (ends[i] != kNoSample) streams[i]->readEnd = ends[i];
            if (streams[i]->index >= 0 && streams[i]->readEnd == kNoSample) all = false;
        }
        if (all || from == 0 || stretch >= kLongestStretch) break;
    }
    av_packet_free(&p);
    avformat_close_input(&side);
    int64_t start = f->start_time != AV_NOPTS_VALUE ? av_rescale_q(f->start_time, AV_TIME_BASE_Q, kHundredNs) : 0;
    if (start > kFarthest || start < -kFarthest) start = 0;
    for (const StreamState* s : {&st.video, &st.audio})
        if (s->readEnd != kNoSample) st.readLength = std::max(st.readLength, s->readEnd - start);
}

// Where the audio truly starts. Some containers stamp the first packet before
// the decoder trims its priming (Matroska's codec delay), and some decoders give
// nothing for their first packet (Vorbis, whose first block only overlaps the
// second): the first sample heard is the first the decoder gives, at the stamp
// it gives it, as the ffmpeg tool times it. The first audio frame is decoded
// here, on a decoder of its own, from packets kept for the reader; time 0 moves
// to that sample when that is where the file begins, so that a video starting
// later keeps its distance from the sound.
void findAudioStart(SourceReader::State& st) {
    StreamState& a = st.audio;
    if (a.index < 0 || a.codec == nullptr) return;
    const AVStream* stream = st.format->streams[a.index];
    const int rate = stream->codecpar->sample_rate;
    if (rate <= 0) return;
    AVCodecContext* probe = avcodec_alloc_context3(a.codec->codec);
    AVFrame* frame = av_frame_alloc();
    // A file whose audio comes late is not read far ahead for it.
    constexpr size_t kMaxPackets = 512;
    constexpr int64_t kMaxBytes = 16 << 20;
    int64_t bytes = 0;
    bool sent = false;
    int64_t framePts = AV_NOPTS_VALUE;
    int64_t frameSamples = 0;
    if (probe != nullptr && frame != nullptr && avcodec_parameters_to_context(probe, stream->codecpar) >= 0) {
        probe->pkt_timebase = stream->time_base;
        probe->thread_count = 1;
        if (avcodec_open2(probe, a.codec->codec, nullptr) >= 0) {
            for (size_t n = 0; n < kMaxPackets && bytes < kMaxBytes && framePts == AV_NOPTS_VALUE; ++n) {
                const AVPacket* p = readAhead(st, n);
                if (p == nullptr) break;
                bytes += p->size;
                if (p->stream_index != a.index) continue;
                // Audio whose first packet has no stamp has no start to find.
                if (!sent && p->pts == AV_NOPTS_VALUE) break;
                sent = true;
                if (avcodec_send_packet(probe, p) < 0) continue;
                if (avcodec_receive_frame(probe, frame) == 0 && frame->nb_samples > 0) {
                    framePts = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
                    frameSamples = frame->nb_samples;
                }
            }
        }
    }
    avcodec_free_context(&probe);
    av_frame_free(&frame);
    if (framePts == AV_NOPTS_VALUE) return;
    const int64_t audioStart = av_rescale_q(framePts, stream->time_base, kHundredNs) - st.startTime;
    // Only a start a little after the file's 0 is moved to; more would be a damaged stamp.
    constexpr int64_t kMostShift = 1000000;
    int64_t start = audioStart;
    if (st.video.index >= 0) {
        const AVStream* v = st.format->streams[st.video.index];
        start = std::min(start, v->start_time != AV_NOPTS_VALUE
                                    ? av_rescale_q(v->start_time, v->time_base, kHundredNs) - st.startTime
                                    : 0);
    }
    int64_t shift = 0;
    if (start > 0 && start <= kMostShift) {
        shift = start;
        st.startShift = start;
        st.startTime += start;
    }
    // From the start the first frame is where its stamp puts it; every later
    // one ends a whole number of granules after it.
    if (a.granule > 0) {
        const int64_t firstEnd = av_rescale(audioStart - shift, rate, 10000000) + frameSamples;
        a.phase = ((firstEnd % a.granule) + a.granule) % a.granule;
    }
}

// A container that keeps only the order of its frames (AVI) gives the decoder
// no presentation times: a decoder that holds frames back to put them in order
// (B-frames, in MPEG-4 part 2 also packed with the frame before them) hands
// each out with the stamp of a later packet, the first one too. The first frame
// is decoded here, on a decoder of its own, from packets kept for the reader:
// the video starts where it is stamped, as every frame after it is.
void findVideoStart(SourceReader::State& st) {
    StreamState& v = st.video;
    if (v.index < 0 || v.codec == nullptr) return;
    const AVStream* stream = st.format->streams[v.index];
    const AVCodecDescriptor* d = avcodec_descriptor_get(stream->codecpar->codec_id);
    if (d != nullptr && (d->props & AV_CODEC_PROP_INTRA_ONLY)) return;
    constexpr size_t kMaxPackets = 512;
    constexpr int kMaxVideoPackets = 32;
    constexpr int64_t kMaxBytes = 16 << 20;
    AVCodecContext* probe = nullptr;
    AVFrame* frame = av_frame_alloc();
    int64_t bytes = 0;
    int sent = 0;
    int64_t stamp = AV_NOPTS_VALUE;
    int64_t firstDecode = AV_NOPTS_VALUE;  // the first packet's decode time
    for (size_t n = 0; frame != nullptr && n < kMaxPackets && bytes < kMaxBytes && sent < kMaxVideoPackets; ++n) {
        const AVPacket* p = readAhead(st, n);
        if (p == nullptr) {
            // Frames the decoder still holds at the end of a short stream.
            if (probe != nullptr && avcodec_send_packet(probe, nullptr) >= 0 && avcodec_receive_frame(probe, frame) == 0)
                stamp = frame->best_effort_timestamp;
            break;
        }
        bytes += p->size;
        if (p->stream_index != v.index) continue;
        if (probe == nullptr) {
            // A stream whose packets carry their own times starts where the index says.
            if (p->pts != AV_NOPTS_VALUE) break;
            probe = avcodec_alloc_context3(v.codec->codec);
            if (probe == nullptr || avcodec_parameters_to_context(probe, stream->codecpar) < 0) break;
            probe->pkt_timebase = stream->time_base;
            probe->thread_count = 1;
            if (avcodec_open2(probe, v.codec->codec, nullptr) < 0) break;
        }
        if (sent++ == 0) firstDecode = p->dts;
        if (avcodec_send_packet(probe, p) < 0) continue;
        if (avcodec_receive_frame(probe, frame) == 0) {
            stamp = frame->best_effort_timestamp;
            break;
        }
    }
    avcodec_free_context(&probe);
    av_frame_free(&frame);
    if (stamp == AV_NOPTS_VALUE) return;
    st.videoStart = av_rescale_q(stamp, stream->time_base, kHundredNs);
    if (firstDecode != AV_NOPTS_VALUE && stamp >= firstDecode)
        st.videoHeldBack = av_rescale_q(stamp - firstDecode, stream->time_base, kHundredNs);
    // Each chunk of its index decodes to one frame, the stored half of a
    // packed pair too (a near-empty chunk stands in for it); the empty chunks a
    // writer puts where the decoder holds a frame back are not listed. A frame
    // is stamped as the chunk sent when it comes out, as many chunks after its
    // own as came in before the first frame came out; the frames still held
    // at the end come out at the drain, a tick each after the last chunk's.
    // So the last one ends that many ticks and one after the last chunk,
    // not where the header's count of chunks (the empty ones too) puts it.
    // Only an index that reaches the stream's last chunk tells.
    AVStream* indexed = st.format->streams[v.index];
    const int chunks = avformat_index_get_entries_count(indexed);
    const AVIndexEntry* last = chunks > 0 ? avformat_index_get_entry(indexed, chunks - 1) : nullptr;
    const int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (last != nullptr && last->timestamp != AV_NOPTS_VALUE && stream->duration > 0 && sent > 0 &&
        sent <= chunks && last->timestamp == first + stream->duration - 1)
        st.videoEnd = av_rescale_q(last->timestamp + sent, stream->time_base, kHundredNs);
}

// A video whose frames do not keep one steady rate (a camera's clock that
// jitters by a few milliseconds, pauses, frames left out, steps of no common
// length) is listed frame by frame: the time each frame is stamped with, in
// the order they show, so that callers place every frame at its own time. The
// stamps of the first frames, read ahead into the queue the reader hands out
// first, tell such a video: one whose stamps all lie on the stated rate within
// a tick of the container's clock is steady. Matroska and MP4 (QuickTime) only;
// the other containers keep one rate or none. The whole stream's packets are
// read once, up to a bound (a video longer than that is taken as steady):
// Matroska's block headers alone, MP4's index, else every packet on a second
// opening of the file.
void findVideoTimes(SourceReader::State& st) {
    if (st.video.index < 0) return;
    const char* container = st.format->iformat->name;
    const bool matroska = std::strncmp(container, "matroska", 8) == 0;
    if (!matroska && std::strncmp(container, "mov,", 4) != 0) return;
    const AVStream* stream = st.format->streams[st.video.index];
    const AVRational base = stream->time_base;
    AVRational stated = stream->avg_frame_rate;
    if (stated.num <= 0 || stated.den <= 0) stated = stream->r_frame_rate;
    if (stated.num <= 0 || stated.den <= 0 || base.num <= 0 || base.den <= 0) return;
    // An MP4 whose average is the rate its stamps were found on is of one rate throughout.
    if (!matroska && av_cmp_q(stated, stream->r_frame_rate) == 0) return;
    constexpr size_t kStamps = 300;
    constexpr size_t kMaxPackets = 2048;
    constexpr int64_t kMaxBytes = 16 << 20;
    std::vector<int64_t> stamps;
    int64_t bytes = 0;
    for (size_t n = 0; stamps.size() < kStamps && n < kMaxPackets && bytes < kMaxBytes; ++n) {
        const AVPacket* p = readAhead(st, n);
        if (p == nullptr) break;
        bytes += p->size;
        if (p->stream_index == st.video.index && p->pts != AV_NOPTS_VALUE) stamps.push_back(p->pts);
    }
    // Too few frames say nothing of a rate.
    if (stamps.size() < 8) return;
    const int64_t origin = *std::min_element(stamps.begin(), stamps.end());
    const double tick = av_q2d(base);
    const double r = av_q2d(stated);
    const bool steady = std::all_of(stamps.begin(), stamps.end(), [&](int64_t stamp) {
        const double frames = static_cast<double>(stamp - origin) * tick * r;
        return std::abs(frames - std::nearbyint(frames)) / r <= tick * 1.0001;
    });
    if (steady) return;
    // MP4 lists every sample in its index, read at opening, by its decode
    // time: a stream without reordered frames shows them at those times.
    if (!matroska && st.video.codec != nullptr && st.video.codec->has_b_frames == 0 &&
        stream->codecpar->video_delay == 0) {
        AVStream* indexed = st.format->streams[st.video.index];
        const int count = avformat_index_get_entries_count(indexed);
        std::vector<int64_t> times;
        for (int i = 0; i < count; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(indexed, i);
            if (entry == nullptr || entry->timestamp == AV_NOPTS_VALUE || (entry->flags & AVINDEX_DISCARD_FRAME))
                continue;
            times.push_back(av_rescale_q(entry->timestamp, base, kHundredNs));
        }
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        if (times.size() >= 2 && times.size() == static_cast<size_t>(count)) {
            st.videoTimes = std::move(times);
            return;
        }
    }
    // Every frame of the stream, from the packets alone (nothing decoded).
    constexpr size_t kMostFrames = size_t{1} << 20;
    constexpr int64_t kMostBytes = int64_t{4} << 30;
    // Matroska's from the headers of its blocks, their bytes passed over: a
    // camera's file of 10 minutes holds a gigabyte or more of them. The first
    // video track listed so is the stream when its first frames are those the
    // demuxer gave.
    if (matroska) {
        MatroskaFrameTimes listed;
        const auto found = listed.read(st.path, kMostFrames, kMostBytes);
        const bool same = listed.stamps.size() >= stamps.size() &&
                          std::equal(stamps.begin(), stamps.end(), listed.stamps.begin());
        if (same && found == MatroskaFrameTimes::Result::kTooLong) return;
        if (same && found == MatroskaFrameTimes::Result::kListed) {
            std::vector<int64_t> times;
            times.reserve(listed.stamps.size());
            int64_t end = kNoSample;
            for (size_t i = 0; i < listed.stamps.size(); ++i) {
                const int64_t at = av_rescale_q(listed.stamps[i], base, kHundredNs);
                times.push_back(at);
                int64_t ends = 0;
                if (listed.lengths[i] > 0 &&
                    !__builtin_add_overflow(at, av_rescale_q(listed.lengths[i], base, kHundredNs), &ends))
                    end = std::max(end, ends);
            }
            std::sort(times.begin(), times.end());
            times.erase(std::unique(times.begin(), times.end()), times.end());
            if (times.size() < 2) return;
            st.videoTimes = std::move(times);
            st.videoTimesEnd = end;
            return;
        }
    }
    AVFormatContext* side = nullptr;
    if (openLocal(st.path, &side) < 0) return;
    std::vector<int64_t> times;
    std::vector<int64_t> keys;
    bool whole = false;
    int64_t end = kNoSample;
    const int index = st.video.index;
    AVPacket* p = av_packet_alloc();
    if (p != nullptr && index < static_cast<int>(side->nb_streams) &&
        side->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        for (unsigned i = 0; i < side->nb_streams; ++i)
            if (static_cast<int>(i) != index) side->streams[i]->discard = AVDISCARD_ALL;
        const AVRational sideBase = side->streams[index]->time_base;
        int64_t read = 0;
        int err = 0;
        while (times.size() < kMostFrames && read < kMostBytes && (err = av_read_frame(side, p)) >= 0) {
            read += p->size;
            if (p->stream_index == index && p->pts != AV_NOPTS_VALUE && !(p->flags & AV_PKT_FLAG_DISCARD)) {
                const int64_t at = av_rescale_q(p->pts, sideBase, kHundredNs);
                times.push_back(at);
                if (p->flags & AV_PKT_FLAG_KEY) keys.push_back(av_rescale_q(p->pts, sideBase, base));
                if (p->duration > 0) end = std::max(end, at + av_rescale_q(p->duration, sideBase, kHundredNs));
            }
            av_packet_unref(p);
        }
        whole = err == AVERROR_EOF;
    }
    av_packet_free(&p);
    avformat_close_input(&side);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (!whole || times.size() < 2) return;
    st.videoTimes = std::move(times);
    st.videoTimesEnd = end;
    std::sort(keys.begin(), keys.end());
    st.videoKeysShown = std::move(keys);
}

// Enum fields of a frame are read as the integers a file put there: a damaged
// stream may carry numbers no enumerator has.
int intField(const void* field) {
    int value = 0;
    std::memcpy(&value, field, sizeof value);
    return value;
}

// Turns every plane of `from` into `to` by `turns` clockwise quarter turns. The
// format must keep its planes' shapes when turned (same subsampling both ways).
bool turnPlanes(const AVFrame* from, AVFrame* to, int turns) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(from->format));
    if (d == nullptr) return false;
    const int w = from->width, h = from->height;
    const int outW = turns % 2 != 0 ? h : w;
    const int outH = turns % 2 != 0 ? w : h;
    if (to->width != outW || to->height != outH || to->format != from->format || to->data[0] == nullptr) {
        av_frame_unref(to);
        to->format = from->format;
        to->width = outW;
        to->height = outH;
        if (av_frame_get_buffer(to, 0) < 0) return false;
    }
    const bool rgb = (d->flags & AV_PIX_FMT_FLAG_RGB) != 0;
    const int planes = av_pix_fmt_count_planes(static_cast<AVPixelFormat>(from->format));
    for (int p = 0; p < planes; ++p) {
        int bytes = 0;
        bool chroma = false;
        for (int c = 0; c < d->nb_components; ++c) {
            if (d->comp[c].plane != p) continue;
            bytes = std::max(bytes, d->comp[c].step);
            if (!rgb && (c == 1 || c == 2)) chroma = true;
        }
        if (bytes <= 0) continue;
        const int pw = chroma ? AV_CEIL_RSHIFT(w, d->log2_chroma_w) : w;
        const int ph = chroma ? AV_CEIL_RSHIFT(h, d->log2_chroma_h) : h;
        const uint8_t* src = from->data[p];
        uint8_t* dst = to->data[p];
        const ptrdiff_t srcPitch = from->linesize[p], dstPitch = to->linesize[p];
        const size_t n = static_cast<size_t>(bytes);
        if (turns == 2) {
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x)
                    std::memcpy(dst + y * dstPitch + x * bytes, src + (ph - 1 - y) * srcPitch + (pw - 1 - x) * bytes,
                                n);
        } else {
            // Out row y, column x; out is ph wide and pw tall.
            for (int y = 0; y < pw; ++y)
                for (int x = 0; x < ph; ++x) {
                    const int sx = turns == 1 ? y : pw - 1 - y;
                    const int sy = turns == 1 ? ph - 1 - x : x;
                    std::memcpy(dst + y * dstPitch + x * bytes, src + sy * srcPitch + sx * bytes, n);
                }
        }
    }
    return av_frame_copy_props(to, from) >= 0;
}

// The frame upright in s.turned; formats whose planes do not turn as they are
// (packed or 4:2:2 chroma, bit planes, palettes) are widened first.
const AVFrame* turnFrame(StreamState& s, const AVFrame* frame) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (d == nullptr) return nullptr;
    if (s.turned == nullptr && (s.turned = av_frame_alloc()) == nullptr) return nullptr;
    const AVFrame* source = frame;
    if ((d->flags & (AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL)) != 0 ||
        d->log2_chroma_w != d->log2_chroma_h) {
        // Palette colours are RGB: they widen to planar RGB, and no YUV matrix comes between.
        const bool rgb = (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) != 0;
        const bool deep = d->comp[0].depth > 8;
        const AVPixelFormat wideFormat =
            rgb ? (deep ? AV_PIX_FMT_GBRP16 : AV_PIX_FMT_GBRP) : (deep ? AV_PIX_FMT_YUV444P16 : AV_PIX_FMT_YUV444P);
        if (s.wide == nullptr && (s.wide = av_frame_alloc()) == nullptr) return nullptr;
        if (s.wide->width != frame->width || s.wide->height != frame->height || s.wide->format != wideFormat) {
            av_frame_unref(s.wide);
            s.wide->format = wideFormat;
            s.wide->width = frame->width;
            s.wide->height = frame->height;
            if (av_frame_get_buffer(s.wide, 0) < 0) return nullptr;
        }
        s.widen = sws_getCachedContext(s.widen, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                       frame->width, frame->height, wideFormat, SWS_POINT, nullptr, nullptr, nullptr);
        if (s.widen == nullptr) return nullptr;
        // The levels stay as they are: the range is applied once, on the way to the output.
        const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(s.widen, coefficients, 0, coefficients, 0, 0, 1 << 16, 1 << 16);
        if (sws_scale(s.widen, frame->data, frame->linesize, 0, frame->height, s.wide->data, s.wide->linesize) <= 0)
            return nullptr;
        if (av_frame_copy_props(s.wide, frame) < 0) return nullptr;
        source = s.wide;
    }
    return turnPlanes(source, s.turned, s.rotation) ? s.turned : nullptr;
}

// A frame the converter can take at all; one that is not is skipped like a damaged packet.
bool convertible(const AVFrame* decoded) {
    return decoded->width > 0 && decoded->height > 0 && decoded->width <= kMaxEdge && decoded->height <= kMaxEdge &&
           decoded->format >= 0 && av_pix_fmt_desc_get(static_cast<AVPixelFormat>(decoded->format)) != nullptr;
}

// A row of a picture in the stream's current format, and the whole picture without the slack.
uint32_t rowBytes(const StreamState& s) { return s.current.width * (s.current.subtype == Subtype::Rgb32 ? 4 : 2); }
size_t pictureBytes(const StreamState& s) { return static_cast<size_t>(rowBytes(s)) * s.current.height; }

// Pictures of this many pixels and more are converted by several threads at
// once, each a band of rows: a 4K frame's conversion is many times the work of
// a small one, and on a machine whose cores are all busy a step that runs on
// one thread gets one thread's share of them.
constexpr int64_t kBandedPixels = int64_t{1} << 20;

// A converter of the frame into w x h of `to` that converts in bands on
// threads of its own, for a picture of kBandedPixels and more of even edges;
// null for any other (the caller converts on its own thread).
SwsContext* bandedConverter(StreamState& s, const AVFrame* frame, int w, int h, AVPixelFormat to) {
    if (int64_t{w} * h < kBandedPixels || (w | h | frame->width | frame->height) & 1) return nullptr;
    const StreamState::Shape shape{frame->width, frame->height, frame->format, w, h, to};
    if (s.sws != nullptr && s.swsBands == shape) return s.sws;
    sws_freeContext(s.sws);
    s.swsBands = {};
    s.sws = sws_alloc_context();
    if (s.sws == nullptr) return nullptr;
    const std::pair<const char*, int64_t> options[] = {
        {"srcw", frame->width}, {"srch", frame->height}, {"src_format", frame->format},
        {"dstw", w},            {"dsth", h},             {"dst_format", to},
        {"sws_flags", SWS_BILINEAR},
        {"threads", 0},  // one a core
    };
    for (const auto& [name, value] : options)
        if (av_opt_set_int(s.sws, name, value, 0) < 0) {
            sws_freeContext(s.sws);
            s.sws = nullptr;
            return nullptr;
        }
    if (sws_init_context(s.sws, nullptr, nullptr) < 0) {
        sws_freeContext(s.sws);
        s.sws = nullptr;
        return nullptr;
    }
    s.swsBands = shape;
    return s.sws;
}

// The converter writes whole groups of pixels, up to 16 of them (8-bit 4:2:0
// and 4:2:2 to 32-bit colour; 8 for other formats in bands). Where a row is no
// whole number of them it writes past the row's end, into the next row, which
// a row converted after it overwrites; but a band's last row may be written
// after the next band's first, on another thread. Where the row ends too near
// the next, it leaves the last group out instead. Rows of a whole number of 16
// pixels are converted straight into the caller's memory; other rows into rows
// with room (roomyRows) and copied out, so that a picture is the same, byte for
// byte, however it is converted.
constexpr int kWholeGroups = 16;

// Rows of the stream's current format and size for the converter to write,
// each with SourceReader::kPictureSlack bytes of room past its end.
AVFrame* roomyRows(StreamState& s, AVPixelFormat to, int w, int h) {
    const int row = static_cast<int>(rowBytes(s));
    constexpr int kSlack = static_cast<int>(SourceReader::kPictureSlack);
    if (s.rows == nullptr && (s.rows = av_frame_alloc()) == nullptr) return nullptr;
    AVFrame* rows = s.rows;
    if (rows->format != to || rows->height != h || rows->linesize[0] < row + kSlack) {
        av_frame_unref(rows);
        rows->format = to;
        rows->width = w + kSlack / (to == AV_PIX_FMT_BGR0 ? 4 : 2);
        rows->height = h;
        if (av_frame_get_buffer(rows, 0) < 0) return nullptr;
    }
    rows->width = w;
    return rows;
}

// The caller's `h` rows of `pitch` bytes at `out` (with kPictureSlack bytes
// after them) as a frame, for the converter in bands to write into: given a
// frame with no buffer it would make one of its own.
AVFrame* callerRows(StreamState& s, AVPixelFormat to, int w, int h, uint8_t* out, int pitch) {
    if (s.callerRows == nullptr && (s.callerRows = av_frame_alloc()) == nullptr) return nullptr;
    AVFrame* rows = s.callerRows;
    av_frame_unref(rows);
    const size_t size = static_cast<size_t>(pitch) * h + SourceReader::kPictureSlack;
    rows->buf[0] = av_buffer_create(out, size, [](void*, uint8_t*) {}, nullptr, 0);
    if (rows->buf[0] == nullptr) return nullptr;
    rows->format = to;
    rows->width = w;
    rows->height = h;
    rows->data[0] = out;
    rows->linesize[0] = pitch;
    return rows;
}

// The frame in the stream's current format and size into `out`, rows of the
// format's own pitch, which holds pictureBytes and kPictureSlack more.
bool convertVideo(StreamState& s, const AVFrame* decoded, uint8_t* out, int pitch) {
    if (!convertible(decoded)) return false;
    const int space = intField(&decoded->colorspace);
    const int range = intField(&decoded->color_range);
    const AVPixelFormat decodedFormat = static_cast<AVPixelFormat>(decoded->format);
    // The older full-range formats say so by themselves.
    const bool fullRange = range == AVCOL_RANGE_JPEG || decodedFormat == AV_PIX_FMT_YUVJ420P ||
                           decodedFormat == AV_PIX_FMT_YUVJ422P || decodedFormat == AV_PIX_FMT_YUVJ444P ||
                           decodedFormat == AV_PIX_FMT_YUVJ440P || decodedFormat == AV_PIX_FMT_YUVJ411P;
    const AVFrame* frame = decoded;
    if (s.rotation != 0 && (frame = turnFrame(s, decoded)) == nullptr) return false;
    const bool rgb = s.current.subtype == Subtype::Rgb32;
    const int w = static_cast<int>(s.current.width);
    const int h = static_cast<int>(s.current.height);
    const AVPixelFormat to = rgb ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUYV422;
    const bool banded = bandedConverter(s, frame, w, h, to) != nullptr;
    if (!banded) {
        if (s.swsBands.format >= 0) {  // made for bands: not for this frame
            sws_freeContext(s.sws);
            s.sws = nullptr;
            s.swsBands = {};
        }
        s.sws = sws_getCachedContext(s.sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), w,
                                     h, to, SWS_BILINEAR, nullptr, nullptr, nullptr);
    }
    if (s.sws == nullptr) return false;
    const AVPixFmtDescriptor* source = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (rgb && source != nullptr && !(source->flags & AV_PIX_FMT_FLAG_RGB)) {
        // YUV to RGB with the stream's own matrix; a stream that names none, or one
        // no matrix has, is taken as BT.709 from 720 lines on and BT.601 below, as
        // decoders on other systems do.
        const bool named = space > AVCOL_SPC_RGB && space < AVCOL_SPC_NB && space != AVCOL_SPC_UNSPECIFIED &&
                           space != AVCOL_SPC_RESERVED;
        const int matrix = named ? space : decoded->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
        sws_setColorspaceDetails(s.sws, sws_getCoefficients(matrix), fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    const bool straight = w % kWholeGroups == 0;
    AVFrame* rows = straight ? callerRows(s, to, w, h, out, pitch) : roomyRows(s, to, w, h);
    if (rows == nullptr) return false;
    const bool made = banded ? sws_scale_frame(s.sws, rows, frame) >= 0
                             : sws_scale(s.sws, frame->data, frame->linesize, 0, frame->height, rows->data,
                                         rows->linesize) > 0;
    if (straight) {
        av_frame_unref(rows);  // the caller's memory is the caller's again
        return made;
    }
    if (!made) return false;
    const size_t row = rowBytes(s);
    for (int y = 0; y < h; ++y)
        std::memcpy(out + static_cast<ptrdiff_t>(y) * pitch, rows->data[0] + static_cast<ptrdiff_t>(y) * rows->linesize[0],
                    row);
    return true;
}

bool convertAudio(StreamState& s, const AVFrame* frame, Sample& out) {
    if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0 || frame->nb_samples <= 0 || frame->format < 0)
        return false;
    if (s.swr == nullptr || s.swrRate != frame->sample_rate || s.swrFormat != frame->format ||
        av_channel_layout_compare(&s.swrLayout, &frame->ch_layout) != 0) {
        s.releaseConverters();
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, static_cast<int>(s.current.channels));
        const auto outFormat = s.current.subtype == Subtype::Float ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
        int err = swr_alloc_set_opts2(&s.swr, &outLayout, outFormat, static_cast<int>(s.current.samplesPerSecond),
                                      const_cast<AVChannelLayout*>(&frame->ch_layout),
                                      static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        if (err < 0 || swr_init(s.swr) < 0) {
            swr_free(&s.swr);
            return false;
        }
        s.swrRate = frame->sample_rate;
        s.swrFormat = frame->format;
        if (av_channel_layout_copy(&s.swrLayout, &frame->ch_layout) < 0) {
            s.releaseConverters();
            return false;
        }
    }
    const int capacity = swr_get_out_samples(s.swr, frame->nb_samples);
    if (capacity <= 0) return false;
    const size_t blockAlign = s.current.channels * s.current.bitsPerSample / 8;
    out.bytes.assign(static_cast<size_t>(capacity) * blockAlign, 0);
    uint8_t* planes[1] = {out.bytes.data()};
    const int made =
        swr_convert(s.swr, planes, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (made <= 0) return false;
    out.bytes.resize(static_cast<size_t>(made) * blockAlign);
    return true;
}

// Reading on to the target, a frame that comes in the stream after a later
// one shown by then can never be the one shown at the target: when no frame
// refers to it either (as most bidirectional frames), the decoder drops it
// undecoded. Every other frame decodes as it would. Only while the decoder
// stamps its frames with the packets' own times: a file whose times it found
// out of order is stamped by decoding order instead.
void passOverUnshown(const SourceReader::State& st, StreamState& s, const AVPacket& packet) {
    AVDiscard discard = AVDISCARD_DEFAULT;
    if (packet.pts != AV_NOPTS_VALUE && s.codec->pts_correction_num_faulty_pts == 0) {
        const int64_t time =
            av_rescale_q(packet.pts, st.format->streams[s.index]->time_base, kHundredNs) - st.startTime;
        if (s.latestShown != kNoSample && time < s.latestShown)
            discard = AVDISCARD_NONREF;
        else if (time <= s.target)
            s.latestShown = time;
    }
    // Threaded decoders take it with the packet.
    s.codec->skip_frame = discard;
}

// How long a video frame lasts whose packet states no length: as long as the
// stream's frames do on average. The positions may lie closer than that (a rate
// at which frames on no grid each show): a last frame that lasted one position
// would seem to end before the stream does.
int64_t unstatedFrameLength(const StreamState& s, const AVStream* av) {
    const int64_t position = s.current.frameRateNumerator > 0
                                 ? av_rescale(10000000, s.current.frameRateDenominator, s.current.frameRateNumerator)
                                 : 0;
    const AVRational average = av->avg_frame_rate;
    // A rate below one frame a second is a damaged header's, not a video's.
    if (average.num <= 0 || average.den <= 0 || average.num < average.den) return position;
    return std::max(position, av_rescale(10000000, average.den, average.num));
}

// A video packet that shows at the target the reader reads to, within less
// than a frame: false when it lies before (a seek that landed on an earlier
// key frame reads on from it).
bool landsOnTarget(const SourceReader::State& st, const StreamState& s, const AVPacket& packet);
// Notes a video packet sent on the way to landThrough; true once every frame
// from landFrom to there has been sent.
bool landingSent(SourceReader::State& st, const StreamState& s, const AVPacket& packet);

// Decodes the next frame of s into `into` with its time and duration: 1 for a
// frame, 0 at the end of the stream, -1 on a decoder failure.
int decodeFrame(SourceReader::State& st, StreamState& s, AVFrame* into, int64_t& time, int64_t& duration) {
    const AVStream* av = st.format->streams[s.index];
    for (;;) {
        const int err = avcodec_receive_frame(s.codec, into);
        if (err == 0) {
            if (s.codec->codec_type == AVMEDIA_TYPE_VIDEO) ++st.decodedVideo;
            int64_t pts = into->pts;
            if (s.codec->codec_type == AVMEDIA_TYPE_VIDEO || pts == AV_NOPTS_VALUE) pts = into->best_effort_timestamp;
            time = pts != AV_NOPTS_VALUE ? av_rescale_q(pts, av->time_base, kHundredNs) - st.startTime
                                         : s.nextTime;
            // A video stamped as the decoder hands its frames out (AVI) gets no
            // stamp for the frames handed out when it is drained: at the end of
            // the stream, or after a landing. The first frame since a seek is
            // the key frame it started from, stamped as its packet's decode
            // time and the frames held back; each later one follows the one
            // before.
            if (pts == AV_NOPTS_VALUE && &s == &st.video && !s.handedOut && s.sentFrom != kNoSample &&
                st.videoHeldBack != kNoSample)
                time = s.sentFrom + st.videoHeldBack - st.startTime;
            if (&s == &st.video) s.handedOut = true;
            if (s.codec->codec_type == AVMEDIA_TYPE_VIDEO) {
                duration = into->pkt_duration > 0 ? av_rescale_q(into->pkt_duration, av->time_base, kHundredNs)
                                                  : unstatedFrameLength(s, av);
            } else if (s.granule > 0 && pts != AV_NOPTS_VALUE && into->sample_rate == s.codec->sample_rate &&
                       into->nb_samples > 0) {
                const int rate = into->sample_rate;
                int64_t at = av_rescale(time, rate, 10000000);
                if (s.nextSample == kNoSample || std::abs(at - s.nextSample) > s.tickSamples) {
                    // After a seek: the frame ends on the grid position nearest
                    // to where its stamp puts its end. Its start may be trimmed
                    // (the priming a decoder drops again after a flush), its end not.
                    const int64_t offset = at + into->nb_samples - s.phase + s.granule / 2;
                    const int64_t steps = offset >= 0 ? offset / s.granule : -((-offset + s.granule - 1) / s.granule);
                    at = s.phase + steps * s.granule - into->nb_samples;
                } else {
                    at = s.nextSample;
                }
                s.nextSample = at + into->nb_samples;
                time = av_rescale(at, 10000000, rate);
                duration = av_rescale(s.nextSample, 10000000, rate) - time;
            } else {
                duration = into->sample_rate > 0 ? av_rescale(into->nb_samples, 10000000, into->sample_rate) : 0;
            }
            s.nextTime = time + duration;
            return 1;
        }
        if (err == AVERROR_EOF) return 0;
        if (err != AVERROR(EAGAIN)) return -1;
        if (st.demuxEnded) {
            if (st.drainSent) return 0;
            st.drainSent = true;
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        st.untouched = false;
        if (st.readPacket(st.packet) < 0) {
            st.demuxEnded = true;
            continue;
        }
        if (st.packet->stream_index == s.index && (!s.needKey || (st.packet->flags & AV_PKT_FLAG_KEY))) {
            s.needKey = false;
            if (&s == &st.video && s.sentFrom == kNoSample && st.packet->dts != AV_NOPTS_VALUE)
                s.sentFrom = av_rescale_q(st.packet->dts, av->time_base, kHundredNs);
            if (&s == &st.video && s.target != kNoSample) passOverUnshown(st, s, *st.packet);
            // A damaged packet is dropped; decoding goes on with the next.
            avcodec_send_packet(s.codec, st.packet);
            if (&s == &st.video && ((st.landOnly && landsOnTarget(st, s, *st.packet)) ||
                                    (st.landThrough != kNoSample && landingSent(st, s, *st.packet)))) {
                // The key frame alone, or the frames up to landThrough: the
                // decoder hands them out without the frames after them its
                // threads would decode first.
                st.landOnly = false;
                st.drainedThrough = std::exchange(st.landThrough, kNoSample);
                st.landed = true;
                st.demuxEnded = true;
                st.drainSent = true;
                avcodec_send_packet(s.codec, nullptr);
            }
        }
        av_packet_unref(st.packet);
    }
}

// The time of the last key frame of s at or before `position` (100 ns) that
// its index knows, as getKeyFrameBefore.
Result keyFrameBefore(const SourceReader::State& st, const StreamState& s, int64_t position, int64_t& keyTime) {
    AVStream* av = st.format->streams[s.index];
    const int64_t target = av_rescale_q(position + st.startTime, kHundredNs, av->time_base);
    if (&s == &st.video) {
        const auto& shown = st.videoKeysShown;
        if (const auto after = std::upper_bound(shown.begin(), shown.end(), target); after != shown.begin()) {
            keyTime = av_rescale_q(*std::prev(after), av->time_base, kHundredNs) - st.startTime;
            return kOk;
        }
    }
    const int found = av_index_search_timestamp(av, target, AVSEEK_FLAG_BACKWARD);
    const AVIndexEntry* entry = found >= 0 ? avformat_index_get_entry(av, found) : nullptr;
    bool known = entry != nullptr && entry->timestamp != AV_NOPTS_VALUE;
    int64_t key = known ? entry->timestamp : 0;
    // The later of what the demuxer has seen and the index read at opening.
    if (&s == &st.video) {
        const auto& keys = st.videoKeys;
        if (const auto after = std::upper_bound(keys.begin(), keys.end(), target); after != keys.begin()) {
            key = known ? std::max(key, *std::prev(after)) : *std::prev(after);
            known = true;
        }
    }
    if (!known) return kAttributeNotFound;
    keyTime = av_rescale_q(key, av->time_base, kHundredNs) - st.startTime;
    return kOk;
}

// After a landing on a key frame alone: the decoder is started again from
// that key frame and reads past the frame handed out.
Result resumeAfterLanding(SourceReader::State& st);

// Fills s.held with the next frame unless it holds one: as decodeFrame.
int fillHeld(SourceReader::State& st, StreamState& s) {
    if (s.held.valid) return 1;
    const int r = decodeFrame(st, s, s.held.frame, s.held.time, s.held.duration);
    s.held.valid = r == 1;
    return r;
}

// The next frame of the video stream into `out` with its time and duration,
// its picture as decoded: false with the flags at the end or on a failure.
// Frames the converter cannot take are passed over.
bool takeVideoFrame(SourceReader::State& st, StreamState& s, uint32_t& flags, Sample& out) {
    if (st.drainedAt != kNoSample && !s.held.valid) {
        // The drained decoder hands out the frames up to the one it was drained
        // after, each right after the one before; past that one the frames
        // whose packets were not sent are missing.
        if (st.drainedThrough != kNoSample && fillHeld(st, s) == 1 &&
            2 * (s.held.time - st.drainedThrough) >= unstatedFrameLength(s, st.format->streams[s.index]))
            s.held.clear();
        if (!s.held.valid && failed(resumeAfterLanding(st))) {
            flags = kFlagError;
            return false;
        }
    }
    for (;;) {
        const int r = fillHeld(st, s);
        if (r != 1) {
            flags = r == 0 ? kFlagEndOfStream : kFlagError;
            return false;
        }
        Pending& held = s.held;
        // A frame lasts until the next one starts: container durations are
        // rounded or missing, and frame rates vary.
        int64_t duration = held.duration;
        int64_t nextTime = 0, nextDuration = 0;
        // After a landing the decoder holds nothing after this frame that
        // can be taken for the next (frames whose packets were not sent are
        // missing between): it lasts as long as its packet says.
        if (!st.landed && st.drainedAt == kNoSample && decodeFrame(st, s, st.frame, nextTime, nextDuration) == 1) {
            if (nextTime > held.time) duration = nextTime - held.time;
        } else {
            av_frame_unref(st.frame);
        }
        const bool usable = convertible(held.frame);
        auto picture = std::make_shared<Picture>();
        if (picture->frame == nullptr) {
            flags = kFlagError;
            return false;
        }
        av_frame_move_ref(picture->frame, held.frame);
        const int64_t time = held.time;
        held.clear();
        if (st.frame->buf[0] != nullptr) {
            av_frame_move_ref(held.frame, st.frame);
            held.time = nextTime;
            held.duration = nextDuration;
            held.valid = true;
        }
        if (!usable) continue;  // an undecodable frame is skipped like a damaged packet
        out.time = time;
        out.duration = duration;
        out.picture = std::move(picture);
        if (st.videoReadsSinceSeek < INT32_MAX) ++st.videoReadsSinceSeek;
        if (std::exchange(st.landed, false) || st.drainedAt != kNoSample) st.drainedAt = time;
        return true;
    }
}

// A track length as Matroska's "DURATION" tag writes it, "01:02:03.456789000",
// in 100 ns units; false for anything else.
bool parseTagDuration(const char* text, int64_t& out) {
    int64_t parts[3] = {0, 0, 0};
    const char* at = text;
    for (int i = 0; i < 3; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(*at))) return false;
        int digits = 0;
        while (std::isdigit(static_cast<unsigned char>(*at))) {
            if (++digits > 6) return false;
            parts[i] = parts[i] * 10 + (*at++ - '0');
        }
        if (i < 2 && *at++ != ':') return false;
    }
    if (parts[1] >= 60 || parts[2] >= 60) return false;
    int64_t fraction = 0;
    if (*at == '.') {
        ++at;
        int64_t scale = 1000000;  // the first digit's worth in 100 ns
        for (; std::isdigit(static_cast<unsigned char>(*at)); ++at, scale /= 10) fraction += (*at - '0') * scale;
    }
    if (*at != '\0') return false;
    out = ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 10000000 + fraction;
    return true;
}

}  // namespace

SourceReader::SourceReader(std::unique_ptr<State> s) : state(std::move(s)) {}
SourceReader::~SourceReader() = default;

Result SourceReader::create(const std::string& path, bool, std::unique_ptr<SourceReader>& out) {
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(kMaxAllocation);
    });
    out.reset();
    auto st = std::make_unique<State>();
    st->path = path;
    if (const Result r = st->openFormat(); failed(r)) return r;
    st->packet = av_packet_alloc();
    st->frame = av_frame_alloc();
    if (st->packet == nullptr || st->frame == nullptr) return kOutOfMemory;
    findStreams(*st);
    findEnds(*st);
    findVideoKeys(*st);
    findAudioStart(*st);
    findVideoStart(*st);
    findVideoTimes(*st);
    out.reset(new SourceReader(std::move(st)));
    return kOk;
}

Result SourceReader::getDuration(int64_t& duration) const {
    const AVFormatContext* f = state->format;
    if (f == nullptr) return kNotInitialized;
    if (f->duration != AV_NOPTS_VALUE && f->duration > 0) {
        duration = av_rescale_q(f->duration, AV_TIME_BASE_Q, kHundredNs);
        // Matroska states its length from the file's 0, as its stamps count:
        // a file whose every stream starts late lasts from its start to there.
        if (std::strncmp(f->iformat->name, "matroska", 8) == 0 && f->start_time != AV_NOPTS_VALUE &&
            f->start_time > 0 && f->start_time < f->duration)
            duration -= av_rescale_q(f->start_time, AV_TIME_BASE_Q, kHundredNs);
        return kOk;
    }
    int64_t longest = -1;
    for (const StreamState* s : {&state->video, &state->audio}) {
        if (s->index < 0) continue;
        const AVStream* stream = f->streams[s->index];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            longest = std::max(longest, av_rescale_q(stream->duration, stream->time_base, kHundredNs));
    }
    if (longest < 0) longest = state->readLength > 0 ? state->readLength : -1;
    if (longest < 0) return kAttributeNotFound;
    duration = longest;
    return kOk;
}

Result SourceReader::getStreamEnd(uint32_t stream, int64_t& end) const {
    const StreamState* s = state->pick(stream);
    if (s == nullptr || s->index < 0 || state->format == nullptr) return kInvalidStreamNumber;
    const AVStream* av = state->format->streams[s->index];
    // A video stamped as its decoder hands its frames out ends as many frames
    // after its first frame as it has, not where the header's count of chunks
    // (empty ones too) puts it.
    if (s == &state->video && state->videoStart != kNoSample && state->videoEnd != kNoSample) {
        end = state->videoEnd - state->startTime;
        return kOk;
    }
    const int64_t start = av->start_time != AV_NOPTS_VALUE ? av->start_time : 0;
    if (av->duration != AV_NOPTS_VALUE && av->duration > 0) {
        end = av_rescale_q(start + av->duration, av->time_base, kHundredNs) - state->startTime;
        return kOk;
    }
    // Matroska keeps no length per track; its writers put one in the track's
    // "DURATION" tag (hours:minutes:seconds with up to nine decimals): the time
    // the track's last frame ends, counted from the file's 0 as its stamps are,
    // not from the track's first frame.
    const AVDictionaryEntry* tag = av_dict_get(av->metadata, "DURATION", nullptr, 0);
    int64_t length = 0;
    if (tag != nullptr && parseTagDuration(tag->value, length) && length > 0) {
        end = length - state->startTime;
        return kOk;
    }
    // A file that states no length at all: where its last packet ends.
    if (s->readEnd == kNoSample) return kAttributeNotFound;
    end = s->readEnd - state->startTime;
    return kOk;
}

Result SourceReader::getStreamStart(uint32_t stream, int64_t& start) const {
    const StreamState* s = state->pick(stream);
    if (s == nullptr || s->index < 0 || state->format == nullptr) return kInvalidStreamNumber;
    const AVStream* av = state->format->streams[s->index];
    if (s == &state->video && state->videoStart != kNoSample) {
        start = state->videoStart - state->startTime;
        return kOk;
    }
    if (av->start_time == AV_NOPTS_VALUE) return kAttributeNotFound;
    start = av_rescale_q(av->start_time, av->time_base, kHundredNs) - state->startTime;
    return kOk;
}

Result SourceReader::getVideoFrameTimes(std::vector<int64_t>& times, int64_t& end) const {
    if (state->videoTimes.empty()) return kAttributeNotFound;
    times.clear();
    times.reserve(state->videoTimes.size());
    for (const int64_t t : state->videoTimes) times.push_back(t - state->startTime);
    end = state->videoTimesEnd != kNoSample ? state->videoTimesEnd - state->startTime : kNoSample;
    return kOk;
}

bool SourceReader::videoStartDecoded() const { return state->videoStart != kNoSample; }

Result SourceReader::getKeyFrameBefore(uint32_t stream, int64_t position, int64_t& keyTime) const {
    const StreamState* s = state->pick(stream);
    if (s == nullptr || s->index < 0 || state->format == nullptr) return kInvalidStreamNumber;
    return keyFrameBefore(*state, *s, position, keyTime);
}

Result SourceReader::getStreamSelection(uint32_t stream, bool& selected) const {
    const StreamState* s = state->pick(stream);
    if (s == nullptr) return kInvalidStreamNumber;
    selected = s->selected;
    return kOk;
}

Result SourceReader::setStreamSelection(uint32_t stream, bool selected) {
    if (stream == kAllStreams) {
        state->video.selected = selected;
        state->audio.selected = selected;
        return kOk;
    }
    StreamState* s = state->pick(stream);
    if (s == nullptr) return kInvalidStreamNumber;
    s->selected = selected;
    return kOk;
}

Result SourceReader::setCurrentMediaType(uint32_t stream, const MediaType& type) {
    StreamState* s = state->pick(stream);
    if (s == nullptr) return kInvalidStreamNumber;
    if (s->codec == nullptr) return kInvalidMediaType;
    if (state->format == nullptr) return kNotInitialized;
    const AVStream* av = state->format->streams[s->index];
    MediaType t;
    t.major = type.major;
    t.subtype = type.subtype;
    if (s == &state->video) {
        if (type.major != MajorType::Video || (type.subtype != Subtype::Rgb32 && type.subtype != Subtype::Yuy2))
            return kInvalidMediaType;
        // Frames come upright: a quarter turn swaps the edges.
        const bool across = s->rotation % 2 != 0;
        const int w = across ? s->codec->height : s->codec->width;
        const int h = across ? s->codec->width : s->codec->height;
        if (w <= 0 || h <= 0 || w > kMaxEdge || h > kMaxEdge) return kInvalidMediaType;
        t.width = static_cast<uint32_t>(w);
        t.height = static_cast<uint32_t>(h);
        AVRational rate = av->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) rate = av->r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) rate = AVRational{25, 1};
        t.frameRateNumerator = static_cast<uint32_t>(rate.num);
        t.frameRateDenominator = static_cast<uint32_t>(rate.den);
        t.hasDefaultStride = true;
        t.defaultStride = w * (type.subtype == Subtype::Rgb32 ? 4 : 2);
    } else {
        if (type.major != MajorType::Audio || (type.subtype != Subtype::Float && type.subtype != Subtype::Pcm))
            return kInvalidMediaType;
        const int channels = s->codec->ch_layout.nb_channels;
        const int rate = s->codec->sample_rate;
        // A rate past any real one would ask callers for gigabytes per second.
        if (channels <= 0 || rate <= 0 || rate > kMaxSampleRate) return kInvalidMediaType;
        // More than two channels are mixed down: the callers take mono or stereo.
        t.channels = static_cast<uint32_t>(std::min(channels, 2));
        t.samplesPerSecond = static_cast<uint32_t>(rate);
        t.bitsPerSample = type.subtype == Subtype::Float ? 32 : 16;
    }
    s->releaseConverters();
    s->current = t;
    s->typeSet = true;
    return kOk;
}

Result SourceReader::getCurrentMediaType(uint32_t stream, MediaType& type) const {
    const StreamState* s = state->pick(stream);
    if (s == nullptr) return kInvalidStreamNumber;
    if (s->typeSet) {
        type = s->current;
    } else {
        type = MediaType{};
        type.major = s == &state->video ? MajorType::Video : MajorType::Audio;
    }
    return kOk;
}

namespace {

// How many frames after the frame it seeks to a seek decodes before it
// drains the decoder, or -1 where it reads on. Where each of the last two
// seeks was followed by fewer frames than the decoder's threads hold (a late
// player landing on key frames and reading on to a frame or two before it
// goes on to the next one), the frames they would decode past those are not
// wanted this time either: as many frames as the longer of those runs read
// are decoded. One short run is no such player: a play's first landings come
// while it still learns what its frames cost, and a frame read on past a
// drained decoder is decoded again from the key frame.
int32_t landingFrames(SourceReader::State& st) {
    const StreamState& v = st.video;
    const int32_t reads = std::exchange(st.videoReadsSinceSeek, 0);
    const int32_t longest = std::max(reads, std::exchange(st.videoReadsRunBefore, reads));
    if (st.served() != &v || v.codec == nullptr || v.codec->thread_count <= 1 || longest >= v.codec->thread_count)
        return -1;
    return std::max(longest - 1, 0);
}

// Where a packet of s shows, 100 ns from the start; kNoSample when it is not stamped.
int64_t packetTime(const SourceReader::State& st, const StreamState& s, const AVPacket& packet) {
    if (packet.pts == AV_NOPTS_VALUE) return kNoSample;
    return av_rescale_q(packet.pts, st.format->streams[s.index]->time_base, kHundredNs) - st.startTime;
}

bool landsOnTarget(const SourceReader::State& st, const StreamState& s, const AVPacket& packet) {
    const int64_t time = packetTime(st, s, packet);
    if (time == kNoSample || s.target == kNoSample) return false;
    const int64_t frame = unstatedFrameLength(s, st.format->streams[s.index]);
    return frame > 0 && time <= s.target && s.target - time < frame;
}

bool landingSent(SourceReader::State& st, const StreamState& s, const AVPacket& packet) {
    const int64_t frame = unstatedFrameLength(s, st.format->streams[s.index]);
    const int64_t at = packetTime(st, s, packet);
    if (frame <= 0 || at == kNoSample || st.landFrom == kNoSample) return false;
    const int64_t last =
        std::min<int64_t>((st.landThrough - st.landFrom + frame / 2) / frame, SourceReader::kLongestDrainedRun);
    const int64_t i = (at - st.landFrom + frame / 2) / frame;
    if (at + frame / 2 >= st.landFrom && i <= last && 2 * std::abs(at - (st.landFrom + i * frame)) < frame)
        st.landSent |= uint32_t{1} << i;
    return st.landSent == (uint32_t{2} << last) - 1;
}

// Where the first key frame of s that a seek reads shows, from the packets
// read after it (they stay queued for decoding); kNoSample: none among the
// first few.
int64_t firstKeyRead(SourceReader::State& st, const StreamState& s) {
    for (size_t i = 0; i < kLandingPeek; ++i) {
        const AVPacket* p = readAhead(st, i);
        if (p == nullptr) break;
        if (p->stream_index == s.index && (p->flags & AV_PKT_FLAG_KEY)) return packetTime(st, s, *p);
    }
    return kNoSample;
}

// Leaves the demuxer, just sought to `want` for the video s, at the key frame
// before `want` that the index knows. A demuxer whose index stamps frames by
// their decode time searches it with the time asked for less the stream's
// reorder delay, and a key frame that shows a little sooner after its decoding
// than the first frame does (a phone's jittered stamps) is passed over: the
// seek lands on the key frame before it, and a whole group is decoded for
// nothing. Asked again a little later, it lands there; where it then lands
// after `want` (on the next key frame) or fails, it is sought as asked.
void landOnKeyBefore(SourceReader::State& st, const StreamState& s, int64_t want, const auto& seek) {
    int64_t key = 0;
    const int64_t frame = unstatedFrameLength(s, st.format->streams[s.index]);
    if (frame <= 0 || failed(keyFrameBefore(st, s, want, key)) || key <= 0) return;
    for (int tries = 0;; ++tries) {
        const int64_t landed = firstKeyRead(st, s);
        if (landed == kNoSample || (landed >= key && landed <= want)) return;
        if (landed > want || tries == kEarlyLandingTries || !seek(std::max(want, key) + (frame << tries))) break;
    }
    seek(want);
}

// Moves the served stream to a key frame at or before `position`; with
// `land`, its decoder hands out that key frame alone; with `through`, the
// frames from `position` up to the one that shows then.
Result seekTo(SourceReader::State& st, int64_t position, bool land, int64_t through = kNoSample) {
    for (StreamState* s : {&st.video, &st.audio}) {
        s->held.clear();
        s->dropBefore = 0;
    }
    st.drainedAt = kNoSample;
    st.drainedThrough = kNoSample;
    st.landed = false;
    st.landFrom = through != kNoSample ? position : kNoSample;
    st.landThrough = through;
    st.landSent = 0;
    // Seek on the stream served so that decoding starts at one of its key frames.
    StreamState* served = st.served();
    const int index = served != nullptr ? served->index : -1;
    const AVRational base = index >= 0 ? st.format->streams[index]->time_base : AV_TIME_BASE_Q;
    // Audio decodes from a little earlier so that the decoder has settled by the position.
    const bool audio = served == &st.audio;
    const int64_t want = audio ? position - served->preroll : position;
    if (audio) served->dropBefore = position;
    // Where a seek lands is checked: a demuxer that searches by byte position or
    // by key flags of its own may land after the position. Such a landing steps
    // further back, and at last decoding starts from the top.
    int64_t attempt = want;
    for (int tries = 0;; ++tries) {
        if (attempt <= 0 || tries >= kSeekTries) {
            // From the top the file is read as when it was opened: a seek to the first
            // time may skip leading packets or the priming trimmed at the start.
            if (st.untouched) {
                st.restart(false);
            } else if (const Result r = st.reopen(); failed(r)) {
                return r;
            }
            break;
        }
        const auto seek = [&st, index, base](int64_t at) {
            const int64_t target = av_rescale_q(at + st.startTime, kHundredNs, base);
            st.dropQueued();
            return avformat_seek_file(st.format, index, INT64_MIN, target, target, 0) >= 0;
        };
        if (!seek(attempt)) {
            // Not seekable: start again from the top; the caller reads on to the target.
            if (const Result r = st.reopen(); failed(r)) return r;
            break;
        }
        if (tries == 0 && served == &st.video) landOnKeyBefore(st, *served, want, seek);
        st.restart(true);
        if (served == nullptr || served->codec == nullptr) break;
        st.landOnly = land && tries == 0;
        // A landing that gives no frame at all (past the last key frame of a
        // stream searched by byte position) steps back as a late one does.
        const bool found = fillHeld(st, *served) == 1 && served->held.time <= want;
        st.landOnly = false;
        if (found) break;
        // Not where it was meant to land: read on from the decoder started anew.
        land = false;
        st.landed = false;
        st.landThrough = kNoSample;
        attempt = want - (kSeekStepBack << tries);
    }
    st.landOnly = false;
    return kOk;
}

// A seek to `position` that starts a run told ahead (setReadEnd), when one is
// told and reaches from there no further than a drained landing reads: its
// result in `r`. False when there is none; either way the run told is taken.
bool seekForRunTold(SourceReader::State& st, int64_t position, Result& r) {
    const int64_t end = std::exchange(st.readEnd, kNoSample);
    if (end == kNoSample || end < position || st.served() != &st.video || st.video.codec == nullptr) return false;
    const int64_t length = unstatedFrameLength(st.video, st.format->streams[st.video.index]);
    if (length <= 0 || (end - position) / length >= SourceReader::kLongestDrainedRun) return false;
    st.resumed = true;
    r = seekTo(st, position, false, end);
    return true;
}

Result resumeAfterLanding(SourceReader::State& st) {
    const int64_t shown = st.drainedAt;
    StreamState& v = st.video;
    // A frame wanted past the next key frame is decoded from that key frame,
    // not from the one the landing started at through the frames before it.
    if (int64_t key = 0; v.target != kNoSample && succeeded(keyFrameBefore(st, v, v.target, key)) && key > shown) {
        if (Result r = kOk; seekForRunTold(st, v.target, r)) return r;
        st.resumed = true;
        return seekTo(st, v.target, false);
    }
    // A run told on from the frame handed out: decoded again from the key
    // frame, and drained after the run's last frame.
    if (Result r = kOk; st.readEnd != kNoSample && st.readEnd > shown && seekForRunTold(st, shown, r)) {
        if (failed(r)) return r;
        while (fillHeld(st, v) == 1 && v.held.time <= shown) v.held.clear();
        if (v.held.valid) return kOk;
    }
    // The first time, up to the frame after the one handed out; after that
    // (a play that reads on) the decoder's threads go ahead again.
    const int64_t frame = unstatedFrameLength(v, st.format->streams[v.index]);
    const bool first = !std::exchange(st.resumed, true) && frame > 0;
    if (const Result r = seekTo(st, shown, false, first ? shown + frame : kNoSample); failed(r)) return r;
    while (fillHeld(st, v) == 1 && v.held.time <= shown) v.held.clear();
    st.landThrough = kNoSample;
    if (v.held.valid || !first) return kOk;
    // Nothing came after it that way (its packet was not where it was
    // looked for): from the key frame again, reading on.
    if (const Result r = seekTo(st, shown, false); failed(r)) return r;
    while (fillHeld(st, v) == 1 && v.held.time <= shown) v.held.clear();
    return kOk;
}

}  // namespace

Result SourceReader::setCurrentPosition(int64_t position) {
    State& st = *state;
    ++st.seeks;
    if (st.format == nullptr && failed(st.reopen())) return kNotInitialized;
    position = std::max<int64_t>(position, 0);
    const int32_t after = landingFrames(st);
    // A run told ahead ends where it was told to, however long the runs before were.
    if (Result r = kOk; seekForRunTold(st, position, r)) return r;
    const int64_t frame = after > 0 ? unstatedFrameLength(st.video, st.format->streams[st.video.index]) : 0;
    // A landing with the frames after it is read on from once those are handed out.
    st.resumed = frame > 0;
    if (frame > 0) return seekTo(st, position, false, position + after * frame);
    return seekTo(st, position, after == 0);
}

Result SourceReader::readSample(uint32_t stream, uint32_t& flags, int64_t& timestamp, std::shared_ptr<Sample>& sample) {
    flags = 0;
    timestamp = 0;
    sample.reset();
    State& st = *state;
    StreamState* s = st.pick(stream);
    if (s == nullptr || !s->selected) return kInvalidStreamNumber;
    if (!s->typeSet || s->codec == nullptr) return kNotInitialized;
    if (st.format == nullptr) {
        flags = kFlagError;
        return kOk;
    }
    if (s == &st.video) {
        std::shared_ptr<Sample> out;
        for (std::shared_ptr<Sample>& kept : s->spare)
            if (kept && kept.use_count() == 1) {
                out = kept;
                break;
            }
        if (!out) {
            out = std::make_shared<Sample>();
            s->spare[s->nextSpare] = out;
            s->nextSpare ^= 1;
        }
        for (;;) {
            if (!takeVideoFrame(st, *s, flags, *out)) return kOk;
            // A sample used before keeps its memory; the converter writes every row anew.
            out->bytes.resize(pictureBytes(*s) + kPictureSlack);
            const bool made =
                convertVideo(*s, out->picture->frame, out->bytes.data(), static_cast<int>(rowBytes(*s)));
            out->picture.reset();
            if (!made) continue;  // an undecodable frame is skipped like a damaged packet
            ++st.convertedVideo;
            out->bytes.resize(pictureBytes(*s));
            timestamp = out->time;
            sample = std::move(out);
            return kOk;
        }
    }
    for (;;) {
        const int r = fillHeld(st, *s);
        if (r != 1) {
            flags = r == 0 ? kFlagEndOfStream : kFlagError;
            return kOk;
        }
        Pending& held = s->held;
        if (held.time + held.duration <= s->dropBefore) {
            held.clear();
            continue;
        }
        auto out = std::make_shared<Sample>();
        const bool made = convertAudio(*s, held.frame, *out);
        const int64_t time = held.time;
        const int64_t duration = held.duration;
        held.clear();
        if (!made) continue;
        out->time = time;
        out->duration = duration;
        timestamp = time;
        sample = std::move(out);
        return kOk;
    }
}

Result SourceReader::readVideoFrame(uint32_t& flags, int64_t& timestamp, std::shared_ptr<Sample>& sample) {
    flags = 0;
    timestamp = 0;
    sample.reset();
    State& st = *state;
    StreamState& s = st.video;
    if (s.index < 0 || !s.selected) return kInvalidStreamNumber;
    if (!s.typeSet || s.codec == nullptr) return kNotInitialized;
    if (st.format == nullptr) {
        flags = kFlagError;
        return kOk;
    }
    auto out = std::make_shared<Sample>();
    if (!takeVideoFrame(st, s, flags, *out)) return kOk;
    timestamp = out->time;
    sample = std::move(out);
    return kOk;
}

Result SourceReader::setVideoTarget(int64_t time) {
    StreamState& s = state->video;
    if (s.index < 0) return kInvalidStreamNumber;
    // A frame sent since the seek shows by a later target, not always by an earlier one.
    if (time == kNoTarget || s.target == kNoTarget || time < s.target) s.latestShown = kNoSample;
    s.target = time;
    if (time == kNoTarget && s.codec != nullptr) s.codec->skip_frame = AVDISCARD_DEFAULT;
    return kOk;
}

Result SourceReader::setReadEnd(int64_t time) {
    if (state->video.index < 0) return kInvalidStreamNumber;
    state->readEnd = time == kNoTarget ? kNoSample : time;
    return kOk;
}

Result SourceReader::copyPicture(const Sample& sample, uint8_t* out, uint32_t pitch, uint32_t height, size_t size) {
    State& st = *state;
    StreamState& s = st.video;
    if (!sample.picture || out == nullptr) return kInvalidMediaType;
    if (s.index < 0 || !s.typeSet) return kNotInitialized;
    if (pitch < rowBytes(s) || pitch > static_cast<uint32_t>(INT32_MAX) || height < s.current.height ||
        size < static_cast<size_t>(pitch) * height + kPictureSlack)
        return kInvalidMediaType;
    if (!convertVideo(s, sample.picture->frame, out, static_cast<int>(pitch))) return kUnsupportedByteStream;
    ++st.convertedVideo;
    const size_t filled = static_cast<size_t>(pitch) * s.current.height;
    std::memset(out + filled, 0, static_cast<size_t>(pitch) * height - filled);
    return kOk;
}

int32_t SourceReader::seekCount() const { return state->seeks; }

int32_t SourceReader::decodedVideoFrames() const { return state->decodedVideo; }

int32_t SourceReader::convertedVideoFrames() const { return state->convertedVideo; }

}  // namespace Platform::mediareader
