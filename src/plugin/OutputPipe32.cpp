/*
 * Runs an output plug-in in a separate host process and talks to it over a pipe. Loading, the
 * settings dialog and an export are each one conversation, held from start to end under one mutex
 * so that their messages cannot mix. During an export the roles turn round: after the opening
 * parameters the host sends requests, and this side answers with frames, sound and the abort state
 * until the host says it is done. Both sides must read and write the same values in the same
 * order, so every failure inside an answer still has to send a complete one.
 */
#include "plugin/OutputPipe32.h"

#include <chrono>
#include <cstring>
#include <optional>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "media/audio/RawAudioBuffer.h"
#include "media/image/BitmapInfoHeader.h"
#include "media/image/ImageBuffer.h"
#include "plugin/HostProcess.h"
#include "plugin/InputPipe32.h"
#include "render/cache/CacheService.h"

namespace Plugin {
namespace {

constexpr const char* kLoadScope = "Plugin::OutputPipe32Process::ControlSection::loadPlugin";
constexpr const char* kControlScope = "Plugin::OutputPipe32Process::ControlSection";
constexpr const char* kProcessScope = "Plugin::OutputPipe32Process::ControlSection::processOutputFile";

}  // namespace

OutputPipe32::OutputPipe32(const std::wstring& fileName)
    : fileName_(System::FileName::getExpandedPath(fileName.c_str())) {
    std::lock_guard lock(mutex_);
    // A constructor that throws gets no destructor call, so the host must be stopped here before
    // the error goes on. The caller sees one message naming the plug-in file, whatever step
    // failed.
    try {
        HostProcess::start(process_, pipe_, L"%AppInstall%/pipe32vou");
        pipe_->setKeepWaiting(System::Pipe::timeout(kLoadTimeoutMs));
        pipe_->writeInt(kLoadPlugin);
        pipe_->writeString(fileName_);
        InputPipe32::readDescription(*pipe_, flags, name, filter, information);
    } catch (const std::exception&) {
        stopHost();
        throw System::messageException(kLoadScope, "load plugin failed.", System::wideToUtf8(fileName_).c_str());
    }
}

OutputPipe32::~OutputPipe32() {
    std::lock_guard lock(mutex_);
    HostProcess::quit(process_, pipe_);
}

void OutputPipe32::stopHost() { HostProcess::stop(process_, pipe_, kControlScope, fileName_); }

std::shared_ptr<OutputFile> OutputPipe32::createOutputFile(const std::wstring& path, const ExportScene& scene,
                                                           ExportSource* source) {
    return std::make_shared<OutputPipe32File>(path, scene, source, *this);
}

void OutputPipe32::showSetting(void* ownerWindow) {
    std::lock_guard lock(mutex_);
    // Flags come from the description read at load; a plug-in without the setting flag is not
    // asked.
    if (!(flags & kSetting)) return;
    try {
        if (!pipe_) throw System::messageException(kControlScope, "pipe process is not running.");
        pipe_->setKeepWaiting(System::Pipe::timeout(kLoadTimeoutMs));
        pipe_->writeInt(kConfig);
        // Window handles carry only 32 significant bits on 64-bit Windows, so the cast loses
        // nothing the host needs.
        pipe_->writeInt(static_cast<int32_t>(reinterpret_cast<uintptr_t>(ownerWindow)));
        pipe_->writeInt(process_.mutexHandle());
        (void)pipe_->readInt();
        // Reached only after the host has answered. The mutex stays held through this wait, so an
        // export cannot begin on the same pipe meanwhile.
        process_.waitMutexProcessMessage(static_cast<Platform::window::WindowHandle>(ownerWindow));
    } catch (const std::exception&) {
        System::Log::error("Exception", "show config failed.");
    }
}

bool OutputPipe32File::save() {
    // Throws straight to the caller, before the host hears of the export; errors during the
    // conversation come back as false instead.
    checkRange(INT32_MAX);  // the host is sent 32-bit counts
    setVideoBufferSize(4);
    setAudioBufferSize(4);
    return plugin_.processOutputFile(*this);
}

bool OutputPipe32::processOutputFile(OutputPipe32File& job) {
    std::lock_guard lock(mutex_);
    try {
        if (!pipe_) throw System::messageException(kControlScope, "pipe process is not running.");
        System::Pipe& pipe = *pipe_;
        // The host may work as long as it likes between requests; once the
        // user has asked to abort it has a while to come back and hear it.
        auto abortSeen = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
        // The grace time starts at the first check that sees the abort, not at the abort itself,
        // and later requests do not restart it. The time point sits behind a shared pointer so
        // that copies of this callback share one start.
        pipe.setKeepWaiting([&job, abortSeen](uint64_t) {
            if (!job.abort.load()) return true;
            const auto now = std::chrono::steady_clock::now();
            if (!*abortSeen) *abortSeen = now;
            return now - **abortSeen < std::chrono::milliseconds(kAbortGraceMs);
        });
        pipe.writeInt(kOutput);
        pipe.writeString(job.outputPath);
        pipe.writeInt(job.scene.width);
        pipe.writeInt(job.scene.height);
        pipe.writeInt(static_cast<int32_t>(job.scene.rate));
        pipe.writeInt(static_cast<int32_t>(job.scene.scale));
        // The casts of both counts hold because save has checked the range first.
        pipe.writeInt(job.frameCount);
        pipe.writeInt(job.scene.audioRate);
        pipe.writeInt(static_cast<int32_t>(job.audioCount));
        for (;;) {
            const int32_t request = pipe.readInt();
            switch (request) {
            // The result follows as a second number, nonzero for success. The host is left running
            // for the next conversation.
            case kDone: return pipe.readInt() != 0;
            case kVideo: {
                const int32_t frame = pipe.readInt();
                const int32_t format = pipe.readInt();
                std::shared_ptr<Media::ImageBuffer> image;
                Media::BitmapInfoHeader header{};
                if (format != 0) {
                    // A frame that fails to render must not reach the outer handler, which would
                    // stop the host and end the export.
                    try {
                        // The host counts from the start of the export: with startFrame 100, its
                        // frame 0 is scene frame 100.
                        image = job.getVideo(job.startFrame + frame, format, true);
                        if (image) Media::ImageBuffer::getBitmapInfoHeader(format, image->width, image->height, header);
                    } catch (const std::exception&) {
                        image.reset();  // logged where it was built; answered as not served
                    }
                }
                if (!image) {
                    // The size and the block are both sent even when there is no picture, since
                    // the host's next read expects them.
                    pipe.writeInt(0);
                    pipe.writeBlock(nullptr, 0);
                    break;
                }
                Cache::CacheService::VideoScratch* shared = Cache::CacheService::outputVideoScratch();
                // Locked until the block has gone into the pipe, because the pipe is fed straight
                // from the shared buffer. Without a shared one, the lock holds no mutex and the
                // local buffer serves.
                std::unique_lock scratchLock =
                    shared ? std::unique_lock(shared->mutex) : std::unique_lock<std::mutex>();
                System::AlignedBuffer local;
                System::AlignedBuffer& scratch = shared ? shared->buffer : local;
                scratch.allocMemory(header.biSizeImage);
                // Rows are padded to 4 bytes: the padding is zero, never what the buffer held before.
                std::memset(scratch.data(), 0, header.biSizeImage);
                image->copyToBitmap(header, scratch.data());
                pipe.writeInt(static_cast<int32_t>(header.biSizeImage));
                pipe.writeBlock(scratch.data(), header.biSizeImage);
                break;
            }
            case kAudio: {
                const int32_t start = pipe.readInt();
                const int32_t count = pipe.readInt();
                Cache::CacheService::AudioScratch* shared = Cache::CacheService::outputAudioScratch();
                // As for video, the lock must last until the samples are written, since raw may be
                // the shared block.
                std::unique_lock scratchLock =
                    shared ? std::unique_lock(shared->mutex) : std::unique_lock<std::mutex>();
                Media::RawAudioBuffer local;
                Media::RawAudioBuffer& raw = shared ? shared->block : local;
                uint32_t bytes = 0;
                int32_t samples = 0;
                if (count > 0) {
                    try {
                        job.getAudio(raw, job.audioStart + start, static_cast<uint32_t>(count),
                                     Media::RawAudioBuffer::kFormatPcm);
                        // Can be fewer than asked near the end of the scene, so the host is told
                        // the number delivered.
                        samples = raw.sampleCount;
                        // Two channels of 16 bits make 4 bytes a sample: 1600 samples are 6400
                        // bytes.
                        bytes = static_cast<uint32_t>(samples) * 4;
                    } catch (const std::exception&) {
                        samples = 0;
                        bytes = 0;
                    }
                }
                pipe.writeInt(samples);
                pipe.writeInt(static_cast<int32_t>(bytes));
                pipe.writeBlock(raw.data.data(), bytes);
                break;
            }
            // The abort is only passed on here; the loop goes on until the host ends it or the
            // grace time runs out.
            case kAbort: pipe.writeInt(job.abort.load() ? 1 : 0); break;
            case kProgress: {
                const int32_t done = pipe.readInt();
                const int32_t total = pipe.readInt();
                // Progress gets no reply; the host does not wait for one. The fields are atomic
                // because another thread shows them.
                job.framesDone = done;
                job.framesTotal = total;
                break;
            }
            default:
                // After an unknown request there is no telling how many values follow it, so the
                // conversation cannot go on.
                throw System::messageException(kProcessScope, "invalid pipe command.",
                                               std::to_string(request).c_str());
            }
        }
    } catch (const std::exception&) {
        System::Log::error("Exception", "output file failed.");
        // The exchange may have broken off inside a message, which leaves the pipe unusable for
        // another command, so the host is ended with it.
        stopHost();
        return false;
    }
}

}  // namespace Plugin
