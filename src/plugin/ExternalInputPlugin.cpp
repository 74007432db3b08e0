/*
 * Turns a library's table of C functions into input files the editor can read. The constructor
 * fills the name, filter and flags from the table, and open() hands out a file that keeps a
 * pointer to the plug-in's copy of it. A read takes the lock if one is needed, picks a buffer,
 * goes through call() and converts the result. What the library fills is held by shared pointers
 * inside the closures, since a call that ran out of time may still write there. That outcome is
 * kept in two flags: givenUp_ ends the file's reads, pinned_ is shared with the plug-in and keeps
 * the library loaded.
 */
#include "plugin/ExternalInputPlugin.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "media/audio/AudioBlockBuffer.h"
#include "media/image/BitmapInfoHeader.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"
#include "plugin/InputService.h"
#include "plugin/PluginAudioBlock.h"
#include "plugin/PluginCalls.h"
#include "plugin/host/PluginFormat.h"

namespace Plugin {
namespace {

constexpr const char* kLoadScope = "Plugin::ExternalInputPlugin::ExternalInputPlugin";
constexpr const char* kOpenScope = "Plugin::ExternalInputPlugin::ExternalInputFile::open";
constexpr const char* kReadVideoScope = "Plugin::ExternalInputPlugin::ExternalInputFile::readVideo";
constexpr const char* kReadAudioScope = "Plugin::ExternalInputPlugin::ExternalInputFile::readAudio";
constexpr const char* kCloseScope = "Plugin::ExternalInputPlugin::ExternalInputFile::~ExternalInputFile";
constexpr const char* kSettingScope = "Plugin::ExternalInputPlugin::showSetting";

// Frames larger than this on a side are refused rather than allocated.
constexpr int32_t kMaxSide = 16384;

}  // namespace

// A throw leaves the constructor before the object exists, so a library without a table never
// becomes a plug-in. The destructor below does not run then; library_ goes as an ordinary member.
ExternalInputPlugin::ExternalInputPlugin(const std::wstring& path) {
    System::Log::info(kLoadScope, L"LoadLibrary: %ls", path.c_str());
    // The loader's own words say why: not a library, a missing dependency.
    if (Platform::failed(library_->open(System::wideToUtf8(path))))
        throw System::messageException(kLoadScope, "LoadLibrary() failed.", library_->errorText().c_str());
    using GetTable = InputPluginTable* (*)();
    // The symbol comes back untyped: the cast is right only for a library whose export takes no
    // arguments and returns a table pointer.
    auto getTable = reinterpret_cast<GetTable>(library_->symbol(INPUT_PLUGIN_TABLE_FUNCTION));
    if (getTable == nullptr)
        throw System::messageException(kLoadScope, "GetProcAddress() failed.", library_->errorText().c_str());
    const InputPluginTable* table =
        System::guardedCall(INPUT_PLUGIN_TABLE_FUNCTION, kLoadScope, [&] { return getTable(); });
    if (table == nullptr) throw System::messageException(kLoadScope, "no plugin table.");
    // The copy still holds pointers to the library's functions, so they can be called only while
    // library_ stays loaded.
    std::memcpy(&table_, table, sizeof table_);
    name = pluginText(table_.name);
    information = pluginText(table_.information);
    filter = pluginFilter(table_.filefilter);
    flags = 0;
    // The library's flag bits are translated one by one into the editor's own. kSetting has no bit
    // in the table: it is set when there is a func_config to call.
    if (table_.flag & INPUT_PLUGIN_FLAG_VIDEO) flags |= kVideo;
    if (table_.flag & INPUT_PLUGIN_FLAG_AUDIO) flags |= kAudio;
    if (table_.func_config != nullptr) flags |= kSetting;
}

ExternalInputPlugin::~ExternalInputPlugin() {
    if (!pinned_->load()) return;
    // A thread sits in the library: it stays loaded to the end of the run.
    static auto* kept = new std::vector<std::unique_ptr<Platform::os::DynamicLibrary>>;  // reachable to the end
    // Plug-ins may be destroyed on different threads, and they all share the one list.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    kept->push_back(std::move(library_));
}

std::shared_ptr<InputFile> ExternalInputPlugin::open(const std::wstring& path) {
    if (table_.func_open == nullptr || table_.func_info_get == nullptr) return nullptr;
    // The file points into this object's table_, so the plug-in must outlive the files it opened.
    // The file is made before it is opened so that its destructor closes the handle if a later
    // step of the open refuses.
    auto file = std::make_shared<ExternalInputFile>(&table_, pinned_);
    if (!file->open(path, name)) return nullptr;
    return file;
}

// Runs on the caller's thread and without a time limit, unlike a file's calls: a settings window
// may stay open as long as the user likes.
void ExternalInputPlugin::showSetting(void* ownerWindow) {
    if (table_.func_config == nullptr) return;
    void* module = library_->nativeHandle();
    (void)System::guardedCall("table.func_config", kSettingScope,
                              [&] { return table_.func_config(ownerWindow, module); });
}

ExternalInputPlugin::ExternalInputFile::ExternalInputFile(const InputPluginTable* table,
                                                          std::shared_ptr<std::atomic<bool>> pinned)
    : table_(table), pinned_(std::move(pinned)) {}

// The body is handed to the file's own thread while the caller waits for up to limitMs. It must
// own or share what it touches, because after a false return it may still be running.
bool ExternalInputPlugin::ExternalInputFile::call(const char* function, uint32_t limitMs, std::function<void()> body) {
    if (givenUp_.load()) return false;
    {
        // The braces end the record before the giving up below, so it covers only the time spent
        // waiting.
        const PluginCalls::Scope running(caller_, function);
        if (calls_.run(limitMs, std::move(body))) return true;
    }
    // Nothing stops a call into the library: its thread is left in it, and
    // the file is read no more.
    givenUp_ = true;
    // The plug-in's destructor reads this flag and then keeps the library, whose code the thread
    // is still running.
    pinned_->store(true);
    const std::wstring call = caller_ + L" " + System::utf8ToWide(function);
    // Limits are in milliseconds and logged in whole seconds: 30000 is shown as 30 s.
    System::Log::error("Plugin::ExternalInputPlugin::ExternalInputFile::call",
                       L"plug-in did not return within %u s, given up: %ls", limitMs / 1000, call.c_str());
    if (InputService* input = InputService::get()) input->reportGivenUp(path_, call);
    return false;
}

// A call given up returns false and was already reported by call(); only a crash is reported here,
// so neither is told twice.
bool ExternalInputPlugin::ExternalInputFile::openCall(const char* function, std::function<void()> body) {
    try {
        return call(function, kOpenLimitMs, std::move(body));
    } catch (const std::exception&) {
        // The call crashed (the guard made the fault an exception, logged
        // there): the file is told unreadable naming the plug-in and the call.
        if (InputService* input = InputService::get())
            input->reportCrash(path_, caller_ + L" " + System::utf8ToWide(function));
        throw;
    }
}

bool ExternalInputPlugin::ExternalInputFile::open(const std::wstring& path, const std::wstring& pluginName) {
    path_ = path;
    // path_ and caller_ must be set before the first openCall(), which uses them for the record
    // and the reports.
    caller_ = PluginCalls::caller(pluginName, reinterpret_cast<const void*>(table_->func_open), path);
    // What the calls fill is shared with them: a call given up may fill it late.
    struct Opened {
        INPUT_HANDLE handle = nullptr;
        INPUT_INFO record{};
        bool described = false;
    };
    auto opened = std::make_shared<Opened>();
    // The closures copy the function pointer, the name and the shared record instead of capturing
    // this, since they may outlive the file object.
    const auto funcOpen = table_->func_open;
    if (!openCall("table.func_open", [funcOpen, opened, name = System::wideToUtf16(path)] {
            opened->handle =
                System::guardedCall("table.func_open", kOpenScope, [&] { return funcOpen(name.c_str()); });
        }))
        return false;
    // Kept before the information is asked for, so the destructor closes the handle even if the
    // description is refused.
    handle_ = opened->handle;
    if (handle_ == nullptr) return false;
    const auto funcInfo = table_->func_info_get;
    if (!openCall("table.func_info_get", [funcInfo, opened] {
            opened->described = System::guardedCall("table.func_info_get", kOpenScope,
                                                    [&] { return funcInfo(opened->handle, &opened->record); });
        }))
        return false;
    if (!opened->described) return false;
    // The format pointers in the record belong to the library. Their values are copied into info
    // and the pointers are not kept.
    const INPUT_INFO& record = opened->record;
    info = Info{};
    // A stream that is flagged but cannot be taken refuses the whole file; it is not dropped to
    // leave the other one.
    if (record.flag & kVideo) {
        const PluginBitmapInfoHeader* header = record.format;
        if (header == nullptr) return false;
        const int32_t format = pluginVideoFormat(header->biCompression, header->biBitCount);
        const int32_t width = header->biWidth;
        // A bitmap header marks top-down rows by a negative height: -1080 is a picture 1080 high.
        const int32_t height = std::abs(header->biHeight);
        // A side of 16384 still passes, 16385 does not. readVideo() sizes its buffer from these
        // numbers without checking them again.
        if (format == 0 || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
        info.flags |= kVideo;
        info.frameCount = record.n;
        info.rate = static_cast<uint32_t>(record.rate);
        info.scale = static_cast<uint32_t>(record.scale);
        info.videoFormat = format;
        info.width = width;
        info.height = height;
    }
    if (record.flag & kAudio) {
        const PluginWaveFormat* wave = record.audio_format;
        if (wave == nullptr) return false;
        if (!isBlockAudioFormat(wave->wFormatTag, wave->wBitsPerSample, wave->nChannels)) return false;
        // The rate is also the number of samples in one block, so this bounds what readAudio()
        // asks for at once; a rate of 0 would make every block empty.
        if (wave->nSamplesPerSec == 0 || wave->nSamplesPerSec > 768000) return false;
        info.flags |= kAudio;
        info.audioSampleCount = record.audio_n;
        info.audioFormatTag = wave->wFormatTag;
        info.sampleRate = static_cast<int32_t>(wave->nSamplesPerSec);
        info.bitsPerSample = wave->wBitsPerSample;
        info.channels = wave->nChannels;
    }
    return true;
}

ExternalInputPlugin::ExternalInputFile::~ExternalInputFile() {
    // A handle whose call was given up is left to the library's thread.
    if (handle_ == nullptr || table_->func_close == nullptr || givenUp_.load()) return;
    try {
        // The close is subject to the limit too: if it hangs, call() pins the library as for a
        // read.
        const auto funcClose = table_->func_close;
        (void)call("table.func_close", kCallLimitMs, [funcClose, handle = handle_] {
            (void)System::guardedCall("table.func_close", kCloseScope, [&] { return funcClose(handle); });
        });
    } catch (const std::exception&) {
        // Logged where it was built; a destructor cannot pass it on.
    }
}

std::shared_ptr<Media::ImageBuffer> ExternalInputPlugin::ExternalInputFile::readVideo(int32_t frame) {
    if (!(info.flags & kVideo) || table_->func_read_video == nullptr) return nullptr;
    // An empty lock stands for a table that allows concurrent calls; owns_lock() below tells the
    // two cases apart.
    std::unique_lock fileLock = (table_->flag & INPUT_PLUGIN_FLAG_CONCURRENT) ? std::unique_lock<std::mutex>()
                                                                             : std::unique_lock(mutex_);
    // Checked after the lock is taken, because the read waited for may have been given up
    // meanwhile. The thread left in it may still write to videoBuffer_, which must then not be
    // resized below.
    if (givenUp_.load()) return nullptr;
    // The file's own buffer, one read at a time; concurrent reads each take one of their own.
    const std::shared_ptr<System::AlignedBuffer> buffer =
        fileLock.owns_lock() ? videoBuffer_ : std::make_shared<System::AlignedBuffer>();
    Media::BitmapInfoHeader header{};
    Media::ImageBuffer::getBitmapInfoHeader(info.videoFormat, static_cast<uint32_t>(info.width),
                                            static_cast<uint32_t>(info.height), header);
    buffer->allocMemory(header.biSizeImage);
    const auto read = table_->func_read_video;
    if (!call("table.func_read_video", kCallLimitMs, [read, handle = handle_, frame, buffer] {
            void* data = buffer->data();
            (void)System::guardedCall("table.func_read_video", kReadVideoScope,
                                      [&] { return read(handle, frame, data); });
        }))
        return nullptr;
    // The image is a fresh copy, so the next read can reuse the file's buffer while the caller
    // keeps this one.
    auto image = Media::ImageBuffer::make(info.videoFormat, static_cast<uint32_t>(info.width),
                                          static_cast<uint32_t>(info.height));
    image->copyFromBitmap(header, buffer->data());
    return image;
}

// A block is one second of sound, sampleRate samples long. A negative block makes no call and
// returns the block as prepareSilentBlock() left it.
std::shared_ptr<Media::AudioBlockBuffer> ExternalInputPlugin::ExternalInputFile::readAudio(int32_t block) {
    if (!(info.flags & kAudio) || table_->func_read_audio == nullptr) return nullptr;
    std::unique_lock fileLock = (table_->flag & INPUT_PLUGIN_FLAG_CONCURRENT) ? std::unique_lock<std::mutex>()
                                                                             : std::unique_lock(mutex_);
    if (givenUp_.load()) return nullptr;
    const std::shared_ptr<Media::RawAudioBuffer> raw =
        fileLock.owns_lock() ? audioBlock_ : std::make_shared<Media::RawAudioBuffer>();
    // Prepared before the call, so where the library writes less than a full block the rest keeps
    // its prepared content and not the last read's sound.
    prepareSilentBlock(*raw, info.audioFormatTag, info.bitsPerSample, info.channels, info.sampleRate);
    if (block >= 0) {
        // At 48000 Hz block 3 starts at sample 144000. The product is taken in 64 bits: in a
        // signed 32-bit one, block 44740 would already overflow.
        const auto start = static_cast<uint32_t>(static_cast<int64_t>(block) * info.sampleRate);
        const auto length = static_cast<uint32_t>(info.sampleRate);
        const auto read = table_->func_read_audio;
        if (!call("table.func_read_audio", kCallLimitMs, [read, handle = handle_, start, length, raw] {
                void* data = raw->data.data();
                (void)System::guardedCall("table.func_read_audio", kReadAudioScope,
                                          [&] { return read(handle, start, length, data); });
            }))
            return nullptr;
    }
    return makeAudioBlock(*raw);
}

}  // namespace Plugin
