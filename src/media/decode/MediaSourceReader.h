#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/MiddleMeasure.h"
#include "media/decode/KeyFrameIndex.h"
#include "platform/os/SizedPool.h"

namespace Platform::mediareader {
class SourceReader;
struct Sample;
}  // namespace Platform::mediareader
namespace Worker {
class WorkerThread;
}

// Decodes one stream of a media file: the first video stream as YUY2 or BGRX
// frames by index, or the first audio stream as one-second planar float
// blocks. Sequential requests read on; backward requests, jumps and requests
// past a key frame seek.
//
// A video read forward in steps of a few frames (a player that shows only the
// frames it can render in time) is decoded on toward the next step on a
// thread of the reader's own while its caller draws the frame it got (two
// steps in a row of about one length tell such a play): the
// decoder works beside the drawing instead of after it. Decoding ahead goes
// only part of the way the last steps went, and a request before where it
// got seeks as a backward request does, so every frame handed out is the
// one shown at its time.
//
// The pictures handed out come back to the reader when their last holder
// lets them go (the image cache drops the frames a play has passed) and the
// next frames are converted into their memory, instead of into fresh pages
// the system has to clear: a 4K frame is 33 MB.
//
// A video stream's key frames are told to the key frame index from its first
// frame read until its reader closes, so that a player can aim where decoding is cheap.
namespace Media {

class ImageBuffer;
class AudioBlockBuffer;

class MediaSourceReader {
public:
    struct VideoInfo {
        int32_t frameCount = 0;
        int32_t pixelFormat = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t pitch = 0;
        uint32_t frameRateNumerator = 0;
        uint32_t frameRateDenominator = 0;
        int32_t bytesPerPixel = 0;
    };
    struct AudioInfo {
        int64_t totalSampleFrames = 0;
        int32_t formatTag = 0;
        uint32_t bitsPerSample = 0;
        uint32_t channels = 0;
        uint32_t sampleRate = 0;
        uint32_t blockAlign = 0;
    };

    MediaSourceReader();
    ~MediaSourceReader();
    MediaSourceReader(const MediaSourceReader&) = delete;
    MediaSourceReader& operator=(const MediaSourceReader&) = delete;

    bool open(const std::wstring& path);
    bool selectVideoStream();
    bool selectAudioStream();
    std::shared_ptr<ImageBuffer> readVideo(int32_t frame);
    // The next frame read, where it starts the decoding anew (a late player
    // landing on a key frame), begins a run of frames read no further than
    // `last` before the next such frame: the decoder decodes none past it,
    // nor does the decoding ahead. -1: the run goes as far as the reads do.
    void setReadEnd(int32_t last) { readEnd_ = last; }
    std::shared_ptr<AudioBlockBuffer> readAudio(int32_t second);
    // Returns once the decoding ahead posted so far has run (for tests).
    void waitForDecodeAhead();
    // Pictures whose memory was made anew, not taken back from one let go.
    size_t picturesMade() const { return pictures_.made(); }
    // The seconds the decoding of a video frame took lately in reads that
    // passed frames over (the middle of the last few; before the first such
    // read, in reads after a seek; before those, in any read), -1 before
    // any: what a frame costs that a read passes on its way to a later one,
    // decoded and never converted, at the pace the machine gives the reader
    // now. Read from any thread.
    double decodedFrameSeconds() const { return decodedFrameSeconds_.load(); }

    std::wstring path;
    bool hasVideo = false;
    bool hasAudio = false;
    VideoInfo videoInfo;
    AudioInfo audioInfo;
    std::unique_ptr<Platform::mediareader::SourceReader> reader;
    int64_t duration = 0;
    uint32_t stream = 0;
    std::shared_ptr<Platform::mediareader::Sample> currentSample;
    int64_t sampleTime = 0;
    int64_t sampleDuration = 0;
    int64_t lastRequest = 0;
    int64_t sampleStart = 0;
    int32_t sampleFrames = 0;
    bool videoEnded = false;  // the last video read met the end of the stream
    // Where each frame starts (100 ns, counted as frame times are) for a
    // video of no steady rate, one a frame: frame n is the n-th frame shown.
    // Null for a steady video, whose frame n starts n frames of its rate in.
    std::shared_ptr<const std::vector<int64_t>> frameTimes;
    // How late the video's first frame lies, when by less than a frame (a
    // container that starts with the sound): frame times count from it.
    int64_t videoLag = 0;

private:
    std::unique_ptr<Worker::WorkerThread> ahead_;  // made on the first decoding ahead
    std::atomic<bool> aheadStop_{false};
    int32_t lastFrame_ = -1;  // the video frame asked for last; -1: none
    int32_t lastStep_ = 0;    // and how far it lay from the one before
    int32_t readEnd_ = -1;    // as told for the next read (setReadEnd)
    // The last frame the run since the last seek reads; INT32_MAX: not told.
    int32_t runEnd_ = INT32_MAX;
    // Where the last decoding ahead was headed (100 ns, with the lag), while
    // it may have moved the stream there; INT64_MIN: it has not.
    int64_t aheadTarget_ = INT64_MIN;
    // The memory of pictures handed out and let go, for the next frames.
    Platform::os::SizedPool pictures_{0};
    // The decoding seconds a frame of the last few reads of the decoder, for
    // decodedFrameSeconds, of the kind of read that measured last: the kinds
    // in the order they come to be taken, each a truer measure of a frame
    // passed over than those before it.
    enum class DecodeMeasure { None, NextFrame, Seek, Pass };
    System::MiddleMeasure<5> decodeTimes_;
    DecodeMeasure measuredBy_ = DecodeMeasure::None;
    std::atomic<double> decodedFrameSeconds_{-1};
    // The key frames told to the index, withdrawn on closing.
    std::shared_ptr<const KeyFrameIndex::Frames> keyFrames_;
    bool keysPublished_ = false;
    // How long before it shows the index stamps a key frame (an index of
    // decode times, where frames are reordered), as the first one is stamped.
    int64_t keyStampLead_ = 0;

    // Tells the index the key frames of the video stream as its index has them.
    void publishKeyFrames();

    void setVideoDecode();
    void enableVideoProcessing();
    void setAudioDecode();
    void getVideoInfo();
    void getAudioInfo();
    bool needsSeek(int64_t t) const;
    // A key frame lies between the next frame and t, more than `gainFrames`
    // frames past the next one: a seek decodes less.
    bool keyFrameNearer(int64_t t, int64_t gainFrames) const;
    void seekVideoPosition(int64_t t);
    void seekAudioPosition(int64_t t);
    // Reads on to the frame shown at t; with stop, until it is set.
    void getVideoSample(int64_t t, const std::atomic<bool>* stop = nullptr);
    // The decoding ahead: stops it after the frame in progress, and waits.
    void stopDecodeAhead();
    // After frame was handed out: decodes on toward the next step, if any.
    void scheduleDecodeAhead(int32_t frame);
    void decodeAhead(int64_t t);
    int64_t frameTicks() const;              // one frame at the stream's rate, in 100 ns
    int64_t videoTime(int32_t frame) const;  // where the frame starts, in 100 ns, within the duration
    // An image of the stream's format and size, its store holding `bytes`:
    // the memory of one let go when there is one.
    std::shared_ptr<ImageBuffer> makePicture(uint32_t bytes);
    void getAudioSample(int64_t p);
};

}  // namespace Media
