#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mediareader/MediaType.h"
#include "platform/mediareader/Sample.h"
#include "platform/os/Result.h"

namespace Platform::mediareader {

inline constexpr uint32_t kFirstVideoStream = 0xfffffffc;
inline constexpr uint32_t kFirstAudioStream = 0xfffffffd;
inline constexpr uint32_t kAllStreams = 0xfffffffe;

// Flags of readSample.
inline constexpr uint32_t kFlagError = 0x1;
inline constexpr uint32_t kFlagEndOfStream = 0x2;
inline constexpr uint32_t kFlagCurrentMediaTypeChanged = 0x20;

// Failure codes, the numbers the platform's own reader reports.
inline constexpr Result kAttributeNotFound = static_cast<Result>(0xC00D36E6u);
inline constexpr Result kInvalidMediaType = static_cast<Result>(0xC00D36B4u);
inline constexpr Result kInvalidStreamNumber = static_cast<Result>(0xC00D36B3u);
inline constexpr Result kUnsupportedByteStream = static_cast<Result>(0xC00D36C4u);
inline constexpr Result kNotInitialized = static_cast<Result>(0xC00D36B6u);

// Reads the first video and the first audio stream of one file. Only
// selected streams deliver samples; packets of others are dropped. Video
// frames come upright (the stream's display rotation applied); audio times
// are those of the first sample after the decoder's priming is trimmed.
class SourceReader {
public:
    ~SourceReader();
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    // path is UTF-8. Advanced video processing changes nothing here: every
    // output format is converted anyway.
    static Result create(const std::string& path, bool advancedVideoProcessing, std::unique_ptr<SourceReader>& out);

    // Of the whole presentation, 100 ns units. A file that states no length
    // (one written to a pipe) has the length its last packets end at, found
    // when it was opened.
    Result getDuration(int64_t& duration) const;
    // Where the stream's own index says it ends, 100 ns units; for a file that
    // states no length, where its last packet ends; kAttributeNotFound when
    // neither is known.
    Result getStreamEnd(uint32_t stream, int64_t& end) const;
    // Where the stream's index says its first frame lies, 100 ns units from
    // the presentation's start; kAttributeNotFound when it does not say. A
    // video whose container keeps no presentation times (AVI) starts where its
    // first frame decoded is stamped.
    Result getStreamStart(uint32_t stream, int64_t& start) const;
    // True for such a video: its start is only how late the decoder hands
    // its first frame out (frames it holds back to put them in order), not a
    // time the file gives it.
    bool videoStartDecoded() const;
    // Where each frame of a video of no steady rate lies (jitter, pauses,
    // frames left out), in the order they show, 100 ns from the presentation's
    // start; end is where the last frame ends as the file says, INT64_MIN when
    // it does not say. kAttributeNotFound for a video of one steady rate,
    // whose frame n lies n frames of its rate after its first.
    Result getVideoFrameTimes(std::vector<int64_t>& times, int64_t& end) const;
    // The time of the last key frame at or before the position that the
    // stream's index knows, 100 ns units; kAttributeNotFound when it knows none.
    // The index holds what the container lists or the reading has met so far.
    Result getKeyFrameBefore(uint32_t stream, int64_t position, int64_t& keyTime) const;
    // kOk with the selection when the stream exists, else kInvalidStreamNumber.
    Result getStreamSelection(uint32_t stream, bool& selected) const;
    Result setStreamSelection(uint32_t stream, bool selected);
    Result setCurrentMediaType(uint32_t stream, const MediaType& type);
    Result getCurrentMediaType(uint32_t stream, MediaType& type) const;
    // 100 ns units; decoding goes on from a key frame at or before it, so the next
    // video sample starts at or before the position (or is the stream's first).
    // Audio is decoded from a little earlier for the decoder to settle, and
    // samples that end by the position are left out.
    Result setCurrentPosition(int64_t position);
    // On success sample is null when flags report the end or an error.
    Result readSample(uint32_t stream, uint32_t& flags, int64_t& timestamp, std::shared_ptr<Sample>& sample);
    // The next frame of the video stream as readSample gives it, but with its
    // picture left as decoded (sample->picture, bytes empty): a frame only
    // passed over on the way to another costs no conversion.
    Result readVideoFrame(uint32_t& flags, int64_t& timestamp, std::shared_ptr<Sample>& sample);
    // The caller reads video frames on to the one shown at `time` (100 ns):
    // a frame that no other refers to and that comes after a later frame shown
    // by then is not decoded, as it can be neither shown there nor needed;
    // it is not handed out. kNoTarget (the default) decodes every frame. A
    // target before the last one holds for the frames after the next seek.
    static constexpr int64_t kNoTarget = INT64_MIN;
    Result setVideoTarget(int64_t time);
    // The caller reads video frames after its next seek no further than the
    // one shown at `time` (100 ns) before it seeks again: a late player's run
    // from the key frame it lands on. That seek's decoder is drained once the
    // packets of the frames up to it are sent, so that its threads decode
    // none past it. Taken by the next seek, or by a read past the last frame
    // of a drained run (which decodes again from that run's key frame), and
    // only where the run reaches no more than kLongestDrainedRun frames past
    // it. kNoTarget (the default): the reader goes by how far the runs
    // before read.
    Result setReadEnd(int64_t time);
    static constexpr int32_t kLongestDrainedRun = 31;
    // The picture of a frame from readVideoFrame in the video stream's current
    // format and size, written into `height` rows of `pitch` bytes at `out`
    // (rows below the picture black). `size` must hold the rows and
    // kPictureSlack bytes more: a converter may write a little past the last
    // pixel. Memory narrower or lower than the picture is refused.
    Result copyPicture(const Sample& sample, uint8_t* out, uint32_t pitch, uint32_t height, size_t size);
    static constexpr size_t kPictureSlack = 64;

    // Number of position changes, of decoded video frames and of video frames
    // converted to the output format so far (for callers' tests).
    int32_t seekCount() const;
    int32_t decodedVideoFrames() const;
    int32_t convertedVideoFrames() const;

    struct State;

private:
    explicit SourceReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

}  // namespace Platform::mediareader
