#include "media/decode/MediaSourceReader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <numeric>
#include <utility>

#include "core/Exception.h"
#include "core/SteppedRead.h"
#include "core/TextConvert.h"
#include "core/WorkerThread.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"
#include "media/audio/RawAudioBuffer.h"
#include "platform/mediareader/MediaReader.h"

namespace Media {
namespace {

namespace MR = Platform::mediareader;

constexpr int64_t kSecond = 10000000;  // 100 ns units
// Frame times are as exact as their container keeps them: Matroska rounds
// them to the millisecond.
constexpr int64_t kStampPrecision = 10000;
// What the stated end of a stream may lie past its true end by rounding.
constexpr int64_t kEndRounding = 1000;
// A seek restarts the decoder, whose threads drop the frames they had in
// flight: a key frame fewer frames than this past the next one saves nothing.
constexpr int64_t kSeekGainFrames = 8;
// The most frames a decoder holds back to put them in order (H.264's largest
// reordering).
constexpr int64_t kMostHeldFrames = 16;
// The pictures let go that are kept for the next frames: those a player and
// the image cache give up together when a play jumps.
constexpr uint64_t kSparePictures = 3;

int32_t clampToInt32(__int128 v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < 0) return 0;
    return static_cast<int32_t>(v);
}

// The audio frame at 100-ns time `time`, to the nearest.
int64_t nearestFrame(uint32_t rate, int64_t time) {
    const __int128 twice = 2 * static_cast<__int128>(rate) * time + kSecond;
    const __int128 div = 2 * static_cast<__int128>(kSecond);
    __int128 q = twice / div;
    if (twice % div != 0 && twice < 0) --q;  // floor
    return static_cast<int64_t>(q);
}

// num / den (both above 0) as a fraction of two numbers below 2^31: exact
// when it reduces to one, else the nearest with a denominator that small.
bool reduceRate(int64_t num, int64_t den, uint32_t& outNum, uint32_t& outDen) {
    if (num <= 0 || den <= 0) return false;
    constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
    const int64_t g = std::gcd(num, den);
    num /= g;
    den /= g;
    if (num <= kMost && den <= kMost) {
        outNum = static_cast<uint32_t>(num);
        outDen = static_cast<uint32_t>(den);
        return true;
    }
    // The convergents of the continued fraction, while both parts fit.
    int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    int64_t a = num, b = den;
    while (b != 0) {
        const int64_t whole = a / b;
        const __int128 p2 = static_cast<__int128>(whole) * p1 + p0;
        const __int128 q2 = static_cast<__int128>(whole) * q1 + q0;
        if (p2 > kMost || q2 > kMost) break;
        p0 = std::exchange(p1, static_cast<int64_t>(p2));
        q0 = std::exchange(q1, static_cast<int64_t>(q2));
        a = std::exchange(b, a % b);
    }
    if (p1 <= 0 || q1 <= 0) return false;
    outNum = static_cast<uint32_t>(p1);
    outDen = static_cast<uint32_t>(q1);
    return true;
}

}  // namespace

MediaSourceReader::MediaSourceReader() = default;
MediaSourceReader::~MediaSourceReader() {
    KeyFrameIndex::withdraw(path, keyFrames_);
    if (ahead_) ahead_->stop();
    currentSample.reset();
    reader.reset();
}

bool MediaSourceReader::open(const std::wstring& file) {
    constexpr const char* kScope = "Media::MediaSourceReader::open";
    try {
        currentSample.reset();
        // The key frames told for the file read before are its reader's no more.
        KeyFrameIndex::withdraw(path, std::exchange(keyFrames_, nullptr));
        keysPublished_ = false;
        keyStampLead_ = 0;
        // Nor what its decoding took.
        decodeTimes_.clear();
        measuredBy_ = DecodeMeasure::None;
        decodedFrameSeconds_.store(-1);
        reader.reset();
        if (const auto hr = MR::SourceReader::create(System::wideToUtf8(file), false, reader); Platform::failed(hr))
            throw System::hresultException("MFCreateSourceReaderFromURL", kScope, hr);
        if (const auto hr = reader->getDuration(duration); Platform::failed(hr))
            throw System::hresultException("source->GetPresentationAttribute", kScope, hr);
        path = file;
        bool selected = false;
        hasVideo = reader->getStreamSelection(MR::kFirstVideoStream, selected) == Platform::kOk;
        hasAudio = reader->getStreamSelection(MR::kFirstAudioStream, selected) == Platform::kOk;
        return true;
    } catch (const std::exception&) {
        // Already logged by the exception's builder.
        return false;
    }
}

void MediaSourceReader::setVideoDecode() {
    MR::MediaType type;
    type.major = MR::MajorType::Video;
    type.subtype = MR::Subtype::Rgb32;
    if (Platform::succeeded(reader->setCurrentMediaType(stream, type))) return;
    type.subtype = MR::Subtype::Yuy2;
    if (Platform::succeeded(reader->setCurrentMediaType(stream, type))) return;
    enableVideoProcessing();
    type.subtype = MR::Subtype::Rgb32;
    if (Platform::succeeded(reader->setCurrentMediaType(stream, type))) return;
    throw System::messageException("Media::MediaSourceReader::setVideoDecode", "can not video decode.");
}

void MediaSourceReader::enableVideoProcessing() {
    currentSample.reset();
    reader.reset();
    if (const auto hr = MR::SourceReader::create(System::wideToUtf8(path), true, reader); Platform::failed(hr))
        throw System::hresultException("MFCreateSourceReaderFromURL", "Media::MediaSourceReader::enableVideoProcessing",
                                       hr);
}

void MediaSourceReader::setAudioDecode() {
    MR::MediaType type;
    type.major = MR::MajorType::Audio;
    type.subtype = MR::Subtype::Float;
    if (Platform::succeeded(reader->setCurrentMediaType(stream, type))) return;
    type.subtype = MR::Subtype::Pcm;
    if (Platform::succeeded(reader->setCurrentMediaType(stream, type))) return;
    throw System::messageException("Media::MediaSourceReader::setAudioDecode", "can not audio decode.");
}

void MediaSourceReader::getVideoInfo() {
    constexpr const char* kScope = "Media::MediaSourceReader::getVideoInfo";
    MR::MediaType type;
    if (const auto hr = reader->getCurrentMediaType(stream, type); Platform::failed(hr))
        throw System::hresultException("source->GetCurrentMediaType", kScope, hr);
    VideoInfo info;
    if (type.subtype == MR::Subtype::Yuy2) {
        info.pixelFormat = PixelFormat::kYuy2;
        info.bytesPerPixel = 2;
    } else if (type.subtype == MR::Subtype::Rgb32) {
        info.pixelFormat = PixelFormat::kB8G8R8X8Unorm;
        info.bytesPerPixel = 4;
    } else {
        throw System::messageException(kScope, "invalid video stream subtype");
    }
    info.width = type.width;
    info.height = type.height;
    info.frameRateNumerator = type.frameRateNumerator;
    info.frameRateDenominator = type.frameRateDenominator;
    const int64_t stride =
        type.hasDefaultStride ? type.defaultStride : static_cast<int64_t>(info.bytesPerPixel) * info.width;
    info.pitch = static_cast<uint32_t>(stride < 0 ? -stride : stride);
    // In 128 bits: a large rate numerator times a long duration overflows 64.
    const __int128 den = static_cast<__int128>(info.frameRateDenominator) * kSecond;
    info.frameCount = den == 0 ? 0 : clampToInt32(static_cast<__int128>(info.frameRateNumerator) * duration / den);
    videoInfo = info;
    // A few pictures of the stream's size are kept for the next frames.
    pictures_.setCap(kSparePictures * info.width * info.height);
    int64_t start = 0, end = 0;
    const int64_t frame = frameTicks();
    // A video stamped as its decoder hands the frames out starts at its first
    // frame however many frames the decoder holds back (H.264's B-frames in AVI).
    videoLag = Platform::succeeded(reader->getStreamStart(stream, start)) && start > 0 &&
                       (start <= frame || (reader->videoStartDecoded() && start <= kMostHeldFrames * frame))
                   ? start
                   : 0;
    frameTimes.reset();
    // A video of no steady rate has as many frames as it lists, each at its
    // own time, and lasts until its last frame ends.
    std::vector<int64_t> times;
    int64_t timesEnd = 0;
    if (den != 0 && Platform::succeeded(reader->getVideoFrameTimes(times, timesEnd)) && times.size() >= 2 &&
        times.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        for (int64_t& t : times) t -= videoLag;
        const int64_t last = times.back() - times[times.size() - 2];
        int64_t length = std::max(timesEnd - videoLag, times.back() + std::max<int64_t>(last, 1));
        if (Platform::succeeded(reader->getStreamEnd(stream, end)) && end - videoLag > times.back())
            length = std::max(length, end - videoLag);
        uint32_t num = 0, den2 = 0;
        if (length > 0 &&
            reduceRate(static_cast<int64_t>(times.size()) * kSecond, length, num, den2)) {
            videoInfo.frameCount = static_cast<int32_t>(times.size());
            videoInfo.frameRateNumerator = num;
            videoInfo.frameRateDenominator = den2;
            frameTimes = std::make_shared<const std::vector<int64_t>>(std::move(times));
            return;
        }
    }
    // Every position before the video's end: the positions of a variable
    // rate may fall short of its last frame at the presentation's length.
    // A stream that states no end of its own (Matroska with no length tag on
    // its track) is counted to the presentation's end, which it never passes.
    const bool ended = den != 0 && Platform::succeeded(reader->getStreamEnd(stream, end));
    if (den != 0 && !ended) end = duration;
    if (den != 0 && end - videoLag > kEndRounding) {
        const __int128 scaled = static_cast<__int128>(info.frameRateNumerator) * (end - videoLag - kEndRounding);
        const int32_t positions = clampToInt32((scaled + den - 1) / den);
        // A video stamped as its decoder hands the frames out (AVI) has the
        // frames its end says: the presentation's length counts the chunks
        // a writer left empty where the decoder holds a frame back.
        videoInfo.frameCount =
            ended && reader->videoStartDecoded() ? positions : std::max(videoInfo.frameCount, positions);
    }
}

void MediaSourceReader::getAudioInfo() {
    constexpr const char* kScope = "Media::MediaSourceReader::getAudioInfo";
    MR::MediaType type;
    if (const auto hr = reader->getCurrentMediaType(stream, type); Platform::failed(hr))
        throw System::hresultException("source->GetCurrentMediaType", kScope, hr);
    AudioInfo info;
    if (type.subtype == MR::Subtype::Float)
        info.formatTag = RawAudioBuffer::kFormatIeeeFloat;
    else if (type.subtype == MR::Subtype::Pcm)
        info.formatTag = RawAudioBuffer::kFormatPcm;
    else
        throw System::messageException(kScope, "invalid audio stream subtype");
    info.channels = type.channels;
    info.sampleRate = type.samplesPerSecond;
    info.bitsPerSample = type.bitsPerSample;
    info.blockAlign = info.bitsPerSample * info.channels / 8;
    info.totalSampleFrames = static_cast<int64_t>(static_cast<__int128>(info.sampleRate) * duration / kSecond);
    audioInfo = info;
}

bool MediaSourceReader::selectVideoStream() {
    constexpr const char* kScope = "Media::MediaSourceReader::selectVideoStream";
    try {
        if (!reader) throw System::messageException(kScope, "no reader");
        stream = MR::kFirstVideoStream;
        setVideoDecode();
        getVideoInfo();
        if (const auto hr = reader->setStreamSelection(MR::kAllStreams, false); Platform::failed(hr))
            throw System::hresultException("source->SetStreamSelection", kScope, hr);
        if (const auto hr = reader->setStreamSelection(MR::kFirstVideoStream, true); Platform::failed(hr))
            throw System::hresultException("source->SetStreamSelection", kScope, hr);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool MediaSourceReader::selectAudioStream() {
    constexpr const char* kScope = "Media::MediaSourceReader::selectAudioStream";
    try {
        if (!reader) throw System::messageException(kScope, "no reader");
        stream = MR::kFirstAudioStream;
        setAudioDecode();
        getAudioInfo();
        if (const auto hr = reader->setStreamSelection(MR::kAllStreams, false); Platform::failed(hr))
            throw System::hresultException("source->SetStreamSelection", kScope, hr);
        if (const auto hr = reader->setStreamSelection(MR::kFirstAudioStream, true); Platform::failed(hr))
            throw System::hresultException("source->SetStreamSelection", kScope, hr);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void MediaSourceReader::publishKeyFrames() {
    const int64_t frame = frameTicks();
    if (frame <= 0 || videoInfo.frameCount <= 0) return;
    // From the end back, one key frame before another, each looked for half
    // a frame before the last (a position rounds to the container's ticks).
    // An index may stamp key frames by their decode time, the same few frames
    // before they show for each: the first, where the video starts, is frame 0.
    std::vector<int64_t> keys;
    int64_t before = std::max<int64_t>(duration, 0) + videoLag;
    for (int64_t key = 0; keys.size() <= static_cast<size_t>(videoInfo.frameCount);
         before = key - std::max<int64_t>(frame / 2, 1)) {
        if (Platform::failed(reader->getKeyFrameBefore(stream, before, key)) || (!keys.empty() && key >= keys.back()))
            break;
        keys.push_back(key);
        if (key <= videoLag) break;
    }
    if (keys.empty()) return;
    const int64_t first = keys.back();
    keyStampLead_ = std::clamp<int64_t>(videoLag - first, 0, kMostHeldFrames * frame);
    KeyFrameIndex::Frames frames;
    frames.reserve(keys.size());
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        const __int128 den = static_cast<__int128>(videoInfo.frameRateDenominator) * kSecond;
        int64_t n = static_cast<int64_t>(
            (2 * static_cast<__int128>(*it - first) * videoInfo.frameRateNumerator + den) / (2 * den));
        // A video that lists its frames: the first frame at or after the key's time.
        if (frameTimes)
            n = std::lower_bound(frameTimes->begin(), frameTimes->end(), *it - videoLag - kStampPrecision / 10) -
                frameTimes->begin();
        if (n < videoInfo.frameCount && (frames.empty() || n > frames.back()))
            frames.push_back(static_cast<int32_t>(n));
    }
    KeyFrameIndex::withdraw(path, keyFrames_);
    keyFrames_ = KeyFrameIndex::publish(path, std::move(frames));
}

bool MediaSourceReader::needsSeek(int64_t t) const {
    return !currentSample || t < lastRequest || sampleTime > t + kSecond;
}

bool MediaSourceReader::keyFrameNearer(int64_t t, int64_t gainFrames) const {
    // Decoding on passes every frame from the next one; from a key frame after
    // it only those from the key frame. A key frame the index stamps before t
    // that shows after it is none: a seek there would start from the key
    // frame before it.
    const int64_t next = sampleTime + sampleDuration;
    const int64_t due = t + videoLag;
    if (!currentSample || due <= next) return false;
    int64_t key = 0;
    return Platform::succeeded(reader->getKeyFrameBefore(stream, due - keyStampLead_, key)) &&
           key + keyStampLead_ > next + gainFrames * frameTicks();
}

void MediaSourceReader::seekVideoPosition(int64_t t) {
    currentSample.reset();
    if (const auto hr = reader->setCurrentPosition(t); Platform::failed(hr))
        throw System::hresultException("source->SetCurrentPosition", "Media::MediaSourceReader::seekVideoPosition", hr);
}

void MediaSourceReader::seekAudioPosition(int64_t t) {
    currentSample.reset();
    sampleFrames = 0;
    if (const auto hr = reader->setCurrentPosition(t); Platform::failed(hr))
        throw System::hresultException("source->SetCurrentPosition", "Media::MediaSourceReader::seekAudioPosition", hr);
}

int64_t MediaSourceReader::frameTicks() const {
    return videoInfo.frameRateNumerator == 0
               ? 0
               : static_cast<int64_t>(static_cast<__int128>(kSecond) * videoInfo.frameRateDenominator /
                                      videoInfo.frameRateNumerator);
}

void MediaSourceReader::getVideoSample(int64_t t, const std::atomic<bool>* stop) {
    videoEnded = false;
    // The frame on screen at t: the last to start by then, to the precision
    // of the container's stamps, counted from the video's first frame. A
    // sample lasts until the next one starts.
    const int64_t due = t + videoLag;
    // A video that lists its frames is read on to the frame stamped at t:
    // the length a frame states may reach past the next one's stamp.
    const auto before = [&] {
        return frameTimes ? sampleTime < due : sampleTime + sampleDuration <= due + kStampPrecision;
    };
    // A read that passes frames over takes the decoding of each, the frames
    // coming out of the decoder back to back: that is what a frame passed
    // over costs. A read after a seek takes the seek, the decoder's threads
    // started anew and a key frame: more than that, but never less. A read
    // of the frame right after the last one takes what was left of its
    // decoding, which the decoder's threads went on with while the frame
    // before was drawn: next to nothing. Each kind is taken only until one
    // named before it has measured: a player that took a frame passed over
    // for next to nothing would pass a second of 4K frames at a time on a
    // busy machine.
    const bool readsOn = currentSample != nullptr;
    const int32_t decodedBefore = reader->decodedVideoFrames();
    const auto readStarted = std::chrono::steady_clock::now();
    while ((!currentSample || before()) && (stop == nullptr || !stop->load())) {
        uint32_t flags = 0;
        int64_t time = 0;
        std::shared_ptr<MR::Sample> sample;
        // Left as decoded: only the frame handed out is converted, by readVideo.
        if (const auto hr = reader->readVideoFrame(flags, time, sample); Platform::failed(hr))
            throw System::hresultException("source->ReadSample", "Media::MediaSourceReader::getVideoSample", hr);
        if (flags & (MR::kFlagEndOfStream | MR::kFlagError)) {
            videoEnded = true;
            break;
        }
        if (flags & MR::kFlagCurrentMediaTypeChanged) getVideoInfo();
        if (!sample) {
            videoEnded = true;
            break;
        }
        sampleDuration = sample->duration;
        sampleTime = time;
        currentSample = std::move(sample);
        // A sample without a duration would never end before t.
        if (sampleDuration <= 0 && sampleTime >= due) break;
    }
    if (const int32_t frames = reader->decodedVideoFrames() - decodedBefore; frames > 0) {
        const DecodeMeasure kind = !readsOn     ? DecodeMeasure::Seek
                                   : frames > 1 ? DecodeMeasure::Pass
                                                : DecodeMeasure::NextFrame;
        if (kind > measuredBy_) decodeTimes_.clear();
        if (kind >= measuredBy_) {
            measuredBy_ = kind;
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - readStarted;
            decodedFrameSeconds_.store(decodeTimes_.take(took.count() / frames));
        }
    }
}

int64_t MediaSourceReader::videoTime(int32_t frame) const {
    if (frameTimes) {
        const auto& times = *frameTimes;
        return std::max<int64_t>(times[static_cast<size_t>(std::clamp<int64_t>(frame, 0, times.size() - 1))], 0);
    }
    const double exact =
        static_cast<double>(frame) * kSecond * videoInfo.frameRateDenominator / videoInfo.frameRateNumerator;
    const int64_t t = exact <= 0 ? 0 : exact >= static_cast<double>(duration) ? duration : std::llround(exact);
    return std::clamp<int64_t>(t, 0, std::max<int64_t>(duration, 0));
}

void MediaSourceReader::waitForDecodeAhead() {
    if (ahead_) ahead_->waitAll();
}

void MediaSourceReader::stopDecodeAhead() {
    if (!ahead_) return;
    aheadStop_.store(true);
    ahead_->cancelTask(0);
    ahead_->waitAll();
    aheadStop_.store(false);
}

void MediaSourceReader::scheduleDecodeAhead(int32_t frame) {
    const int32_t step = lastFrame_ >= 0 ? frame - lastFrame_ : 0;
    const int32_t reach = System::steppedReach(step, lastStep_);
    lastStep_ = step;
    lastFrame_ = frame;
    if (reach <= 0 || static_cast<int64_t>(frame) + reach >= videoInfo.frameCount || frame + step > runEnd_) return;
    // A next step past a key frame is read from that key frame (a late
    // player landing on key frames), and one past the end is never taken:
    // decoding on toward it would be lost.
    if (static_cast<int64_t>(frame) + step >= videoInfo.frameCount ||
        keyFrameNearer(videoTime(frame + step), kSeekGainFrames))
        return;
    if (!ahead_) ahead_ = std::make_unique<Worker::WorkerThread>("DecodeAhead");
    const int64_t t = videoTime(frame + reach);
    aheadTarget_ = t + videoLag;
    ahead_->addTask(0, [this, t] { decodeAhead(t); });
}

void MediaSourceReader::decodeAhead(int64_t t) {
    try {
        if (!currentSample) return;
        // Frames passed over that no other refers to are not decoded; the
        // next request seeks if it lies before t.
        (void)reader->setVideoTarget(t + videoLag);
        if (keyFrameNearer(t, kSeekGainFrames)) seekVideoPosition(t);
        getVideoSample(t, &aheadStop_);
    } catch (const std::exception&) {
        // Already logged by the exception's builder; the next request seeks.
        currentSample.reset();
    }
}

std::shared_ptr<ImageBuffer> MediaSourceReader::makePicture(uint32_t bytes) {
    const VideoInfo info = videoInfo;
    const Platform::os::SizedPool::Key key{info.width, info.height, info.pixelFormat, info.pitch};
    std::unique_ptr<ImageBuffer> image = pictures_.take<ImageBuffer>(key);
    if (!image) image = std::make_unique<ImageBuffer>(info.pixelFormat, 0, 0);
    image->pixels.allocMemory(bytes);
    image->create(info.width, info.height, info.pitch);
    // Back for the next frames unless a holder reshaped it.
    return pictures_.lendItem(key, std::move(image), [info, bytes](const ImageBuffer& back) {
        return back.format == info.pixelFormat && back.width == info.width && back.height == info.height &&
               back.pitch == info.pitch && back.pixels.capacity() >= bytes;
    });
}

std::shared_ptr<ImageBuffer> MediaSourceReader::readVideo(int32_t frame) {
    if (!reader || videoInfo.frameRateNumerator == 0) return nullptr;
    stopDecodeAhead();
    const int64_t t = videoTime(frame);
    // Decoding ahead may have passed the frame shown at t, or dropped it
    // undecoded as one nothing refers to: from a key frame again.
    const bool passed = aheadTarget_ != INT64_MIN && t + videoLag < aheadTarget_;
    aheadTarget_ = INT64_MIN;
    // Frames passed over on the way that no other refers to are not decoded.
    (void)reader->setVideoTarget(t + videoLag);
    // A run told ahead: where this read starts the decoder anew, it is
    // drained after the packets of the run's last frame.
    const int32_t end = std::exchange(readEnd_, -1);
    const bool landing = end >= frame;
    if (landing)
        runEnd_ = end;
    else if (frame > runEnd_)
        runEnd_ = INT32_MAX;
    (void)reader->setReadEnd(runEnd_ != INT32_MAX && frame <= runEnd_ ? videoTime(runEnd_) + videoLag
                                                                       : MR::SourceReader::kNoTarget);
    // A landing's read seeks to any key frame ahead: the player found the
    // frames on the way to it dearer than a seek.
    if (passed || needsSeek(t) || keyFrameNearer(t, landing ? 0 : kSeekGainFrames)) seekVideoPosition(t);
    lastRequest = t;
    getVideoSample(t);
    // Known once reading has begun.
    if (!keysPublished_) {
        keysPublished_ = true;
        publishKeyFrames();
    }
    if (!currentSample) return nullptr;
    // The stream ended more than a frame before the time asked for, inside the
    // length the container states: the file is cut off there, and showing the
    // last frame it had would hide that.
    if (videoEnded) {
        const int64_t reached = sampleTime + sampleDuration + frameTicks();
        int64_t end = 0;
        if (t + videoLag > reached && Platform::succeeded(reader->getStreamEnd(stream, end)) && end > reached) return nullptr;
    }
    // Converted straight into the image's rows; the store holds the slack the
    // converter may write past the last row.
    const uint64_t rows = static_cast<uint64_t>(videoInfo.pitch) * videoInfo.height;
    if (rows + MR::SourceReader::kPictureSlack > UINT32_MAX) return nullptr;
    const std::shared_ptr<ImageBuffer> image = makePicture(static_cast<uint32_t>(rows + MR::SourceReader::kPictureSlack));
    // The decoding ahead starts beside the conversion: it leaves the picture
    // of the frame handed out as it is and uses none of the converter's state.
    const std::shared_ptr<MR::Sample> shown = currentSample;
    scheduleDecodeAhead(frame);
    if (Platform::failed(
            reader->copyPicture(*shown, image->data(), image->pitch, image->height, image->pixels.capacity())))
        return nullptr;
    return image;
}

void MediaSourceReader::getAudioSample(int64_t p) {
    while (!currentSample || p >= sampleStart + sampleFrames) {
        uint32_t flags = 0;
        int64_t time = 0;
        std::shared_ptr<MR::Sample> sample;
        if (const auto hr = reader->readSample(stream, flags, time, sample); Platform::failed(hr))
            throw System::hresultException("source->ReadSample", "Media::MediaSourceReader::getAudioSample", hr);
        if (flags & (MR::kFlagEndOfStream | MR::kFlagError)) {
            sampleFrames = 0;
            return;
        }
        if (flags & MR::kFlagCurrentMediaTypeChanged) getAudioInfo();
        if (!sample) {
            sampleFrames = 0;
            return;
        }
        // Rounded to the nearest frame: the time stamp itself was rounded to 100 ns.
        sampleStart = sampleFrames != 0 ? sampleStart + sampleFrames : nearestFrame(audioInfo.sampleRate, time);
        sampleFrames =
            audioInfo.blockAlign == 0
                ? 0
                : static_cast<int32_t>(std::min<size_t>(sample->bytes.size() / audioInfo.blockAlign,
                                                        static_cast<size_t>(std::numeric_limits<int32_t>::max())));
        sampleTime = time;
        currentSample = std::move(sample);
        // An empty sample is stepped over; sampleFrames 0 makes the next one place itself by its time.
    }
}

std::shared_ptr<AudioBlockBuffer> MediaSourceReader::readAudio(int32_t second) {
    if (!reader) return nullptr;
    const int64_t t = std::clamp<int64_t>(static_cast<int64_t>(second) * kSecond, 0, std::max<int64_t>(duration, 0));
    // A request reads on to the end of its second, so the kept sample may lie past the start of a
    // repeated one, or the stream may have ended there: both need a seek as well.
    const int64_t start = static_cast<int64_t>(audioInfo.sampleRate) * second;
    if (needsSeek(t) || sampleFrames == 0 || sampleStart > start) seekAudioPosition(t);
    lastRequest = t;

    const uint32_t rate = audioInfo.sampleRate;
    const uint32_t align = audioInfo.blockAlign;
    RawAudioBuffer raw;
    raw.formatTag = audioInfo.formatTag;
    raw.bitsPerSample = static_cast<int32_t>(audioInfo.bitsPerSample);
    raw.channels = static_cast<int32_t>(audioInfo.channels);
    raw.blockAlign = static_cast<int32_t>(align);
    raw.sampleCount = static_cast<int32_t>(rate);
    const uint64_t bytes = static_cast<uint64_t>(align) * rate;
    if (bytes > UINT32_MAX - 32)
        throw System::formatException("Media::MediaSourceReader::readAudio", "invalid audio stream",
                                      L"rate=%u align=%u", rate, align);
    const auto used = static_cast<uint32_t>(bytes);
    raw.data.allocMemory((used + 31) & ~31u);
    std::memset(raw.data.data(), 0, raw.data.capacity());
    raw.data.allocMemory(used);

    int64_t p = start;
    int64_t filled = 0;
    while (filled < rate && align != 0) {
        getAudioSample(p);
        if (sampleFrames == 0 || !currentSample) break;
        const int64_t k = p - sampleStart;
        if (k < 0) {
            // The stream starts later or has a gap here: keep the silence until its sample begins.
            const int64_t gap = std::min<int64_t>(-k, rate - filled);
            filled += gap;
            p += gap;
            continue;
        }
        if (k >= sampleFrames) break;
        const int64_t n = std::min<int64_t>(rate - filled, sampleFrames - k);
        std::memcpy(raw.data.data() + filled * align, currentSample->bytes.data() + k * align,
                    static_cast<size_t>(n) * align);
        filled += n;
        p += n;
    }
    return std::make_shared<AudioBlockBuffer>(raw);
}

}  // namespace Media
