/*
 * Runs an export that the library itself drives: save() fills one OUTPUT_INFO and blocks in
 * func_output, while the library asks for frames and sound through static callbacks. They find the
 * running file through currentJob, which save() sets and clears again when the call returns or
 * throws. A callback that finds no job gives an empty answer. Pictures and sound are returned as a
 * pointer into a scratch buffer, so they last only until that buffer is used again.
 */
#include "plugin/ExternalOutputPlugin.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "core/Exception.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "media/image/BitmapInfoHeader.h"
#include "media/image/ImageBuffer.h"
#include "plugin/host/PluginFormat.h"
#include "render/cache/CacheService.h"

namespace Plugin {
namespace {

constexpr const char* kLoadScope = "Plugin::ExternalOutputPlugin::ExternalOutputPlugin";
constexpr const char* kVideoScope = "Plugin::ExternalOutputFile::getVideo";
constexpr const char* kAudioScope = "Plugin::ExternalOutputFile::getAudio";

// The export being saved: the callbacks carry no context. One export runs at a time.
std::atomic<ExternalOutputFile*> currentJob{nullptr};

}  // namespace

// Loads in the same steps as the input side: open, find the export, fetch the table, copy it. A
// failure in any of them throws before the object exists.
ExternalOutputPlugin::ExternalOutputPlugin(const std::wstring& path) {
    System::Log::info(kLoadScope, L"LoadLibrary: %ls", path.c_str());
    // The loader's own words say why: not a library, a missing dependency.
    if (Platform::failed(library_.open(System::wideToUtf8(path))))
        throw System::messageException(kLoadScope, "LoadLibrary() failed.", library_.errorText().c_str());
    using GetTable = OutputPluginTable* (*)();
    auto getTable = reinterpret_cast<GetTable>(library_.symbol(OUTPUT_PLUGIN_TABLE_FUNCTION));
    if (getTable == nullptr)
        throw System::messageException(kLoadScope, "GetProcAddress() failed.", library_.errorText().c_str());
    const OutputPluginTable* table =
        System::guardedCall(OUTPUT_PLUGIN_TABLE_FUNCTION, kLoadScope, [&] { return getTable(); });
    if (table == nullptr) throw System::messageException(kLoadScope, "no plugin table.");
    std::memcpy(&table_, table, sizeof table_);
    name = pluginText(table_.name);
    information = pluginText(table_.information);
    filter = pluginFilter(table_.filefilter);
    // The table uses the editor's own bits for video and sound here, so they are masked and not
    // translated; other bits are dropped. kSetting again depends on func_config.
    flags = table_.flag & (kVideo | kAudio);
    if (table_.func_config != nullptr) flags |= kSetting;
}

ExternalOutputPlugin::~ExternalOutputPlugin() = default;

std::shared_ptr<OutputFile> ExternalOutputPlugin::createOutputFile(const std::wstring& path, const ExportScene& scene,
                                                                   ExportSource* source) {
    // The file keeps a reference to table_, not a copy, so this plug-in must outlive the export.
    return std::make_shared<ExternalOutputFile>(path, scene, source, table_);
}

void ExternalOutputPlugin::showSetting(void* ownerWindow) {
    if (table_.func_config == nullptr) return;
    void* instance = module();
    (void)System::guardedCall("table.func_config", "Plugin::ExternalOutputPlugin::showSetting",
                              [&] { return table_.func_config(ownerWindow, instance); });
}

std::wstring ExternalOutputPlugin::getSettingText() const {
    if (table_.func_get_config_text == nullptr) return {};
    const char16_t* text = System::guardedCall("table.func_get_config_text",
                                               "Plugin::ExternalOutputPlugin::getSettingText",
                                               [&] { return table_.func_get_config_text(); });
    // The text stays the library's; the caller gets a string of its own.
    return pluginText(text);
}

ExternalOutputFile::ExternalOutputFile(std::wstring path, const ExportScene& scene, ExportSource* source,
                                       const OutputPluginTable& table)
    : OutputFile(std::move(path), true, scene, source), table_(table) {}

// Blocks the calling thread until the library has finished, with no time limit. Stopping early
// depends on the library asking func_is_abort.
bool ExternalOutputFile::save() {
    if (table_.func_output == nullptr) return false;
    // Comes before currentJob is set and before audioCount is narrowed to 32 bits below.
    checkRange(INT32_MAX);  // the plug-in's sample count is 32-bit
    currentJob = this;
    // Starting sizes only: the library may change both through func_set_buffer_size during the
    // call.
    setVideoBufferSize(4);
    setAudioBufferSize(4);
    // Must stay alive for the whole call, as info.savefile points into it.
    const std::u16string savefile = System::wideToUtf16(outputPath);
    OUTPUT_INFO info{};
    info.flag = 3;
    info.w = scene.width;
    info.h = scene.height;
    info.rate = static_cast<int32_t>(scene.rate);
    info.scale = static_cast<int32_t>(scene.scale);
    info.n = frameCount;
    info.audio_rate = scene.audioRate;
    info.audio_ch = 2;
    info.audio_n = static_cast<int32_t>(audioCount);
    info.savefile = savefile.c_str();
    info.func_get_video = videoCallback;
    info.func_get_audio = audioCallback;
    info.func_is_abort = abortCallback;
    info.func_rest_time_disp = progressCallback;
    info.func_set_buffer_size = bufferSizeCallback;
    // A destructor does the clearing so that it also happens when the guard turns a fault into an
    // exception; otherwise currentJob would go on pointing at a finished export.
    struct Done {
        ~Done() { currentJob = nullptr; }  // a library calling back afterwards gets nothing
    } done;
    return System::guardedCall("table.func_output", "Plugin::ExternalOutputFile::save",
                               [&] { return table_.func_output(&info); });
}

// The library counts frames from the start of the export: with startFrame 100, its frame 5 is
// scene frame 105. Whatever goes wrong, it gets a non-null pointer to zeroed memory.
void* ExternalOutputFile::videoCallback(int32_t frame, uint32_t code) {
    ExternalOutputFile* job = currentJob.load();
    static System::AlignedBuffer idle;  // for a library that calls when no export runs
    if (job == nullptr) {
        idle.allocMemory(64);
        std::memset(idle.data(), 0, 64);
        return idle.data();
    }
    Cache::CacheService::VideoScratch* shared = Cache::CacheService::outputVideoScratch();
    // The cache service's buffer is shared, so its mutex is held while it is filled. The job's own
    // buffer has no mutex, and the lock stays empty.
    std::unique_lock scratchLock = shared ? std::unique_lock(shared->mutex) : std::unique_lock<std::mutex>();
    System::AlignedBuffer& scratch = shared ? shared->buffer : job->videoBuffer_;
    const int32_t format = pluginRequestFormat(code);
    // Raised to at least 1 before the sizes are used: a negative width would turn into a huge
    // unsigned one.
    const auto width = static_cast<uint32_t>(std::max(job->scene.width, 1));
    const auto height = static_cast<uint32_t>(std::max(job->scene.height, 1));
    // A blank frame, sized for the format asked for where that can be worked out. If the size
    // cannot be had, one byte is allocated so that the pointer is still not null.
    const auto zeros = [&](int32_t sized) {
        Media::BitmapInfoHeader header{};
        try {
            Media::ImageBuffer::getBitmapInfoHeader(sized, width, height, header);
            scratch.allocMemory(std::max<uint32_t>(header.biSizeImage, 1));
        } catch (const std::exception&) {
            scratch.allocMemory(1);
        }
        std::memset(scratch.data(), 0, scratch.size());
        return scratch.data();
    };
    // An unknown code has no format to size a frame by, so the blank is sized as for code 0.
    if (format == 0) return zeros(pluginRequestFormat(0));
    try {
        Media::BitmapInfoHeader header{};
        // The size counts padded rows: at 24 bits and a width of 5, a row has 15 bytes and takes
        // 16.
        Media::ImageBuffer::getBitmapInfoHeader(format, width, height, header);
        const auto image = job->getVideo(job->startFrame + frame, format, true);
        if (!image) return zeros(format);
        scratch.allocMemory(header.biSizeImage);
        // Rows are padded to 4 bytes: the padding is zero, never what the buffer held before.
        std::memset(scratch.data(), 0, header.biSizeImage);
        image->copyToBitmap(header, scratch.data());
        return scratch.data();
    } catch (const std::exception& e) {
        // The failure goes to the log and the library gets a blank frame, so the export carries
        // on.
        System::Log::error(kVideoScope, "%s", e.what());
        return zeros(format);
    }
}

void* ExternalOutputFile::audioCallback(int32_t start, int32_t length, int32_t* delivered, uint32_t format) {
    // Set first, so that each path that gets no sound reports zero samples.
    if (delivered != nullptr) *delivered = 0;
    ExternalOutputFile* job = currentJob.load();
    static System::AlignedBuffer idle;
    if (job == nullptr) {
        idle.allocMemory(64);
        std::memset(idle.data(), 0, 64);
        return idle.data();
    }
    Cache::CacheService::AudioScratch* shared = Cache::CacheService::outputAudioScratch();
    // Held while the block is filled, and empty for the job's own block, as for video.
    std::unique_lock scratchLock = shared ? std::unique_lock(shared->mutex) : std::unique_lock<std::mutex>();
    Media::RawAudioBuffer& raw = shared ? shared->block : job->audioBlock_;
    // Only these two sample formats are passed on. Refusing a length of 0 or less also keeps the
    // unsigned cast below from turning -1 into a huge count.
    if ((format != Media::RawAudioBuffer::kFormatPcm && format != Media::RawAudioBuffer::kFormatIeeeFloat) ||
        length <= 0) {
        raw.sampleCount = 0;
        raw.data.allocMemory(0);
    } else {
        try {
            // The start is relative to the export: with audioStart 48000, a start of 1600 reads
            // from sample 49600. The library is told the count in the block, which need not be the
            // length it asked for.
            job->getAudio(raw, job->audioStart + start, static_cast<uint32_t>(length), static_cast<int32_t>(format));
            if (delivered != nullptr) *delivered = raw.sampleCount;
        } catch (const std::exception& e) {
            System::Log::error(kAudioScope, "%s", e.what());
            // Drops what a failed read may have left half filled; delivered is still 0 from the
            // top.
            raw.sampleCount = 0;
            raw.data.allocMemory(0);
        }
    }
    if (raw.data.data() == nullptr) raw.data.allocMemory(32);  // never a null pointer to the library
    return raw.data.data();
}

// Only answers the question; the library has to ask and then end func_output itself. With no
// export running the answer is 0.
int32_t ExternalOutputFile::abortCallback() {
    ExternalOutputFile* job = currentJob.load();
    return job != nullptr && job->abort.load() ? 1 : 0;
}

void ExternalOutputFile::progressCallback(int32_t done, int32_t total) {
    if (ExternalOutputFile* job = currentJob.load()) {
        job->framesDone = done;
        job->framesTotal = total;
    }
}

// Replaces the sizes save() began with by those the library wants; ignored when no export runs.
void ExternalOutputFile::bufferSizeCallback(int32_t videoFrames, int32_t audioFrames) {
    if (ExternalOutputFile* job = currentJob.load()) {
        job->setVideoBufferSize(videoFrames);
        job->setAudioBufferSize(audioFrames);
    }
}

}  // namespace Plugin
