#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "plugin/ExportSource.h"

// One export: the output path, the frame range and its sample range, the
// progress the UI thread shows, the abort flag the writer polls between
// frames, and the requests through which the writer takes rendered frames
// and their sound. save() runs on the export worker.
namespace Plugin {

class OutputFile {
public:
    OutputFile(std::wstring path, bool notify, const ExportScene& scene, ExportSource* source);
    virtual ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // True when the file was written; failures throw.
    virtual bool save() = 0;
    // Whether save(), stopped by the abort with `ending` set before its last
    // frame, leaves nothing under the output path and a file there from
    // before as it was. A writer that writes the file itself as it goes (a
    // plug-in) does not: what it left is named as incomplete by the service.
    virtual bool dropsCutShort() const { return false; }

    // The most frames one export writes: what the writers and the plug-ins'
    // frame counts (32-bit) hold.
    static constexpr int64_t kFramesMax = INT32_MAX;
    // The frames the scene asks to export (its selection, or the whole scene)
    // and the first of them, counted without overflow.
    static int64_t framesAsked(const ExportScene& scene, int32_t& first);
    // A movie writer's first step: throws "export range too long", naming the
    // number of frames asked, when they are more than kFramesMax (frameCount
    // is then 0) or their sound more samples than the writer's samplesMax.
    void checkRange(int64_t samplesMax) const;

    // The frame (clamped into the scene) in the format, or empty when it could not be rendered.
    std::shared_ptr<Media::ImageBuffer> getVideo(int32_t frame, int32_t format, bool copy);
    // Whether the source packs 24-bit bitmap rows itself (getBgr24Bits), and
    // the frame (clamped into the scene) as those rows, or empty.
    bool sourcePacksBgr24Bits() const;
    std::shared_ptr<Media::FrameReadBack> getBgr24Bits(int32_t frame);
    // The samples of that one frame, or empty.
    std::shared_ptr<Media::RawAudioBuffer> getAudioBlock(int32_t frame, int32_t sampleFormat);
    // Fills out with count samples from the scene sample start, assembled
    // from the per-frame blocks; a frame whose block is missing adds silence.
    // Past the last frame out holds fewer samples than asked.
    void getAudio(Media::RawAudioBuffer& out, int64_t start, uint32_t count, int32_t sampleFormat);
    // The frames kept ahead; below 2 counts as 1.
    void setVideoBufferSize(int32_t frames);
    void setAudioBufferSize(int32_t frames);
    // The first scene sample of the frame: llround(audio rate × frame × scale ÷ rate).
    int64_t frameFirstSample(int64_t frame) const;

    const std::wstring outputPath;
    const bool notify;
    const ExportScene scene;
    int32_t startFrame = 0;
    int32_t frameCount = 0;  // the frames asked, 0 when they are more than kFramesMax
    int64_t frameRange = 0;  // the frames asked
    int64_t audioStart = 0;
    int64_t audioCount = 0;
    int32_t lastFrame = 0;
    std::atomic<bool> abort{false};
    // Set before the abort when the program is asked to end during the
    // export: what is written so far must not pass for the whole export.
    std::atomic<bool> ending{false};
    std::atomic<int32_t> framesDone{0};
    std::atomic<int32_t> framesTotal{0};
    uint64_t startTick = 0;
    int32_t videoLimit = 1;
    int32_t audioLimit = 1;

private:
    ExportSource* source_;
};

}  // namespace Plugin
