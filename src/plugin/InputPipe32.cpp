/*
 * Runs an input plug-in in a host process of its own and turns opens, frame reads and sound reads
 * into commands over that process's pipe. The constructor starts the host and loads the plug-in;
 * each later request takes the host's mutex and goes through talk, which sets the time limit and
 * stops the host on any exception. Open files hold a reference to the plug-in and a handle known
 * to the host, and share its mutex, pipe and fallback buffers. Nothing here starts a stopped host
 * again, so later requests through it fail.
 */
#include "plugin/InputPipe32.h"

#include <cstring>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/image/BitmapInfoHeader.h"
#include "media/image/ImageBuffer.h"
#include "plugin/HostProcess.h"
#include "plugin/InputService.h"
#include "plugin/PluginAudioBlock.h"
#include "plugin/host/PluginFormat.h"
#include "render/cache/CacheService.h"

namespace Plugin {
namespace {

constexpr const char* kLoadScope = "Plugin::InputPipe32Process::ControlSection::loadPlugin";
constexpr const char* kControlScope = "Plugin::InputPipe32Process::ControlSection";
// Bounds an image before its byte size is worked out and sent as an int32_t: 16384 × 16384 at 4
// bytes a pixel is 1 GiB, under that type's limit of 2 GiB.
constexpr int32_t kMaxSide = 16384;

void logFailure(const char* text) { System::Log::error("Exception", "%s", text); }

}  // namespace

InputPipe32::InputPipe32(const std::wstring& fileName) : fileName_(System::FileName::getExpandedPath(fileName.c_str())) {
    std::lock_guard lock(mutex_);
    try {
        HostProcess::start(process_, pipe_, L"%AppInstall%/pipe32vin");
        talk(kLoadTimeoutMs, [&](System::Pipe& pipe) {
            pipe.writeInt(kLoadPlugin);
            pipe.writeString(fileName_);
            readDescription(pipe, flags, name, filter, information);
        });
    } catch (const std::exception&) {
        // Covers a start that failed before talk; when the conversation itself failed, talk has
        // already stopped the host and this is a second stop.
        stopHost();
        throw System::messageException(kLoadScope, "load plugin failed.", System::wideToUtf8(fileName_).c_str());
    }
}

// The files must be gone by now: each holds a plain reference to this object and locks its mutex
// when destroyed.
InputPipe32::~InputPipe32() {
    std::lock_guard lock(mutex_);
    HostProcess::quit(process_, pipe_);
}

void InputPipe32::stopHost() { HostProcess::stop(process_, pipe_, kControlScope, fileName_); }

// Callers hold mutex_, so the commands and replies of two threads cannot mix in the pipe.
template <class F>
void InputPipe32::talk(uint32_t timeoutMs, F&& conversation) {
    if (!pipe_) throw System::messageException(kControlScope, "pipe process is not running.",
                                               System::wideToUtf8(fileName_).c_str());
    timedOut_ = false;
    // Waiting goes on while this returns true: with a limit of 10000 ms, 9999 ms waited continues
    // and 10000 gives up. timedOut_ then lets open tell a hung host from a crashed one.
    pipe_->setKeepWaiting([this, timeoutMs](uint64_t waitedMs) {
        if (waitedMs < timeoutMs) return true;
        timedOut_ = true;
        return false;
    });
    try {
        conversation(*pipe_);
    } catch (...) {
        // What is left of the reply cannot be told from the next one: the host goes.
        stopHost();
        throw;
    }
}

void InputPipe32::readDescription(System::Pipe& pipe, int32_t& flags, std::wstring& name, std::wstring& filter,
                                  std::wstring& information) {
    // The whole reply goes into locals first, so an exception halfway leaves the caller's
    // description as it was.
    const int32_t bits = pipe.readInt();
    std::wstring readName, readFilter, readInformation;
    pipe.readString(readName);
    pipe.readString(readFilter);
    pipe.readString(readInformation);
    flags = bits & (kVideo | kAudio | kSetting);
    name = std::move(readName);
    // The filter's pairs keep their NULs; the list ends with one more.
    filter = std::move(readFilter);
    // A filter of "A", NUL, "*.x" gains two NULs here, one that already ends in a NUL gains one,
    // and an empty filter becomes two NULs.
    if (filter.empty() || filter.back() != L'\0') filter.push_back(L'\0');
    filter.push_back(L'\0');
    information = std::move(readInformation);
}

void InputPipe32::readFileInfo(System::Pipe& pipe, InputFile::Info& info) {
    // A stream's fields follow only when its flag is set, in exactly this order; reading them for
    // an absent stream would wait for data the host does not send. Fields not sent stay zero.
    info = InputFile::Info{};
    info.flags = pipe.readInt() & (InputFile::kVideo | InputFile::kAudio);
    if (info.flags & InputFile::kVideo) {
        info.frameCount = pipe.readInt();
        info.videoFormat = pipe.readInt();
        info.width = pipe.readInt();
        info.height = pipe.readInt();
        info.rate = static_cast<uint32_t>(pipe.readInt());
        info.scale = static_cast<uint32_t>(pipe.readInt());
    }
    if (info.flags & InputFile::kAudio) {
        info.audioSampleCount = pipe.readInt64();
        info.audioFormatTag = pipe.readInt();
        info.bitsPerSample = pipe.readInt();
        info.channels = pipe.readInt();
        info.sampleRate = pipe.readInt();
    }
}

namespace {

// What a host describes must be something the readers can make: a known
// pixel format at a sane size, and sound the block conversion takes.
bool usable(const InputFile::Info& info) {
    if (info.flags & InputFile::kVideo) {
        Media::BitmapInfoHeader header{};
        if (info.width <= 0 || info.height <= 0 || info.width > kMaxSide || info.height > kMaxSide) return false;
        try {
            // Called just for its exception on a format it cannot describe; the header is thrown
            // away.
            Media::ImageBuffer::getBitmapInfoHeader(info.videoFormat, static_cast<uint32_t>(info.width),
                                                    static_cast<uint32_t>(info.height), header);
        } catch (const std::exception&) {
            return false;
        }
    }
    if (info.flags & InputFile::kAudio) {
        if (!isBlockAudioFormat(info.audioFormatTag, info.bitsPerSample, info.channels)) return false;
        // A block lasts one second, so the rate is also the number of samples per block, and this
        // limit bounds the block buffer.
        if (info.sampleRate <= 0 || info.sampleRate > 768000) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<InputFile> InputPipe32::open(const std::wstring& path) {
    // The file is let go outside the host's mutex: its destruction closes its handle under it.
    std::shared_ptr<InputPipe32File> file;
    {
        std::lock_guard lock(mutex_);
        // Taken before talk, whose failure stops the host: a request that found no host to begin
        // with must not be reported as a crash in this file.
        const bool running = pipe_ != nullptr;
        try {
            talk(kOpenTimeoutMs, [&](System::Pipe& pipe) {
                pipe.writeInt(kOpen);
                pipe.writeString(path);
                const int32_t handle = pipe.readInt();
                // Handle 0 is the host's refusal and ends the reply: file stays empty and the host
                // keeps running for other files.
                if (handle == 0) return;
                InputFile::Info info;
                readFileInfo(pipe, info);
                file = std::make_shared<InputPipe32File>(*this, handle);
                file->info = info;
            });
        } catch (const std::exception&) {
            logFailure("file load failed.");
            // The host ran and went with its answer unsent (not one that
            // stopped answering): it crashed in the plug-in's open.
            if (running && !timedOut_)
                if (InputService* input = InputService::get())
                    input->reportCrash(path, name + L" (" + fileName_.substr(fileName_.find_last_of(L'/') + 1) +
                                                 L") [" + path + L"] open");
            return nullptr;
        }
    }
    // The conversation itself went well, so the host stays. Returning drops the file, whose
    // destructor sends kClose for the handle; the mutex it needs has been released by now.
    if (file && !usable(file->info)) {
        System::Log::error(kControlScope, L"unusable media format from the host [%ls]", path.c_str());
        return nullptr;
    }
    return file;
}

// Must not run on a thread that holds the host's mutex, which cannot be locked twice. kClose has
// no reply to read, and a failure is logged here because a destructor must not let it out.
InputPipe32::InputPipe32File::~InputPipe32File() {
    std::lock_guard lock(plugin_.mutex_);
    try {
        plugin_.talk(kReadTimeoutMs, [&](System::Pipe& pipe) {
            pipe.writeInt(kClose);
            pipe.writeInt(handle_);
        });
    } catch (const std::exception&) {
        logFailure("file close failed.");
    }
}

std::shared_ptr<Media::ImageBuffer> InputPipe32::InputPipe32File::readVideo(int32_t frame) {
    std::lock_guard lock(plugin_.mutex_);
    if (!(info.flags & kVideo)) return nullptr;
    try {
        std::shared_ptr<Media::ImageBuffer> image;
        plugin_.talk(kReadTimeoutMs, [&](System::Pipe& pipe) {
            pipe.writeInt(kReadVideo);
            pipe.writeInt(handle_);
            pipe.writeInt(frame);
            Cache::CacheService::VideoScratch* shared = Cache::CacheService::videoScratch();
            // Lock order is the host's mutex, then the scratch buffer's. The plug-in's own buffer
            // needs no second lock, as the host's mutex already guards it.
            std::unique_lock scratchLock = shared ? std::unique_lock(shared->mutex) : std::unique_lock<std::mutex>();
            System::AlignedBuffer& scratch = shared ? shared->buffer : plugin_.videoBuffer_;
            Media::BitmapInfoHeader header{};
            Media::ImageBuffer::getBitmapInfoHeader(info.videoFormat, static_cast<uint32_t>(info.width),
                                                    static_cast<uint32_t>(info.height), header);
            scratch.allocMemory(header.biSizeImage);
            // Tells the host how many bytes are wanted; a 1920 × 1080 frame at 32 bits a pixel
            // takes 8294400.
            pipe.writeInt(static_cast<int32_t>(header.biSizeImage));
            const uint32_t got = pipe.readBlock(scratch.data(), header.biSizeImage);
            // A short frame is padded with black, never with what the buffer held before.
            if (got < header.biSizeImage) std::memset(scratch.data() + got, 0, header.biSizeImage - got);
            // Built while the scratch lock is held, since another read may overwrite the buffer
            // afterwards. An exception here also stops the host, as it does anywhere inside talk.
            image = Media::ImageBuffer::make(info.videoFormat, static_cast<uint32_t>(info.width),
                                             static_cast<uint32_t>(info.height));
            image->copyFromBitmap(header, scratch.data());
        });
        return image;
    } catch (const std::exception&) {
        logFailure("read video failed.");
        return nullptr;
    }
}

std::shared_ptr<Media::AudioBlockBuffer> InputPipe32::InputPipe32File::readAudio(int32_t block) {
    std::lock_guard lock(plugin_.mutex_);
    if (!(info.flags & kAudio)) return nullptr;
    try {
        std::shared_ptr<Media::AudioBlockBuffer> result;
        plugin_.talk(kReadTimeoutMs, [&](System::Pipe& pipe) {
            pipe.writeInt(kReadAudio);
            pipe.writeInt(handle_);
            // First sample of the block, then the count: block 3 at 48000 Hz asks for 48000
            // samples from 144000 on.
            pipe.writeInt(static_cast<int32_t>(static_cast<int64_t>(block) * info.sampleRate));
            pipe.writeInt(info.sampleRate);
            Cache::CacheService::AudioScratch* shared = Cache::CacheService::audioScratch();
            std::unique_lock scratchLock = shared ? std::unique_lock(shared->mutex) : std::unique_lock<std::mutex>();
            Media::RawAudioBuffer& raw = shared ? shared->block : plugin_.audioBlock_;
            // Filled with silence before the read, so a reply shorter than a second leaves the
            // rest silent and its length need not be checked.
            const uint32_t bytes = prepareSilentBlock(raw, info.audioFormatTag, info.bitsPerSample, info.channels, info.sampleRate);
            pipe.writeInt(static_cast<int32_t>(bytes));
            (void)pipe.readBlock(raw.data.data(), bytes);
            result = makeAudioBlock(raw);
        });
        return result;
    } catch (const std::exception&) {
        logFailure("read audio failed.");
        return nullptr;
    }
}

void InputPipe32::showSetting(void* ownerWindow) {
    std::lock_guard lock(mutex_);
    if (!(flags & kSetting)) return;
    try {
        talk(kReadTimeoutMs, [&](System::Pipe& pipe) {
            pipe.writeInt(kConfig);
            pipe.writeInt(static_cast<int32_t>(reinterpret_cast<uintptr_t>(ownerWindow)));
            pipe.writeInt(process_.mutexHandle());
            (void)pipe.readInt();
        });
        // Waits after the conversation has ended, so kReadTimeoutMs does not limit it. The host's
        // mutex stays held, so opens and reads through this host wait too.
        process_.waitMutexProcessMessage(static_cast<Platform::window::WindowHandle>(ownerWindow));
    } catch (const std::exception&) {
        logFailure("show config failed.");
    }
}

}  // namespace Plugin
