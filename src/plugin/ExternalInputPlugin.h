#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/AlignedBuffer.h"
#include "media/audio/RawAudioBuffer.h"
#include "plugin/InputFile.h"
#include "plugin/InputPlugin.h"
#include "plugin/PluginCallThread.h"
#include "plugin/host/PluginTable.h"
#include "platform/os/DynamicLibrary.h"

// An input plug-in library ("*.vin2") loaded into the editor. Its table is
// copied at load; every call into the library runs under the crash guard,
// so a fault becomes an exception naming the call ("table.func_read_video").
// A file's calls run on a thread of the file's own and are waited for within
// a limit: a call that does not return by then is given up, the file is
// read no more (the input service refuses its path until the project is
// opened again) and the library stays loaded to the end of the run.
namespace Plugin {

class ExternalInputPlugin : public InputPlugin {
public:
    // One handle the library opened. Reads of one file are serialised unless
    // the table allows concurrent calls.
    class ExternalInputFile : public InputFile {
    public:
        ExternalInputFile(const InputPluginTable* table, std::shared_ptr<std::atomic<bool>> pinned);
        ~ExternalInputFile() override;
        std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame) override;
        std::shared_ptr<Media::AudioBlockBuffer> readAudio(int32_t block) override;

        // Calls func_open and func_info_get; false when the library refuses
        // the file or describes a format this reader does not take, or a
        // call was given up. A call that crashed throws, told to the input
        // service naming the call.
        bool open(const std::wstring& path, const std::wstring& pluginName);

        // How long a call may take before it is given up, in milliseconds:
        // an open (with the information) as long as a host's open, a read
        // or a close as long as a host's read.
        static constexpr uint32_t kOpenLimitMs = 30000;
        static constexpr uint32_t kCallLimitMs = 10000;

    private:
        // Runs the call on the file's thread under the record of running
        // calls; false once it was given up (told to the input service).
        bool call(const char* function, uint32_t limitMs, std::function<void()> body);
        // A call of the open: one that crashed is told to the input service.
        bool openCall(const char* function, std::function<void()> body);

        const InputPluginTable* table_;
        std::shared_ptr<std::atomic<bool>> pinned_;  // the plug-in's: set when a call is given up
        std::wstring path_;
        std::wstring caller_;  // who each call goes to, for the record of running calls
        INPUT_HANDLE handle_ = nullptr;
        std::mutex mutex_;
        std::atomic<bool> givenUp_{false};
        PluginCallThread calls_;
        // The buffers the library writes into, the file's own (not the
        // cache service's shared scratch): a call given up may still write.
        std::shared_ptr<System::AlignedBuffer> videoBuffer_ = std::make_shared<System::AlignedBuffer>();
        std::shared_ptr<Media::RawAudioBuffer> audioBlock_ = std::make_shared<Media::RawAudioBuffer>();
    };

    // Loads the library and copies its table; throws "LoadLibrary",
    // "GetProcAddress" or "no plugin table.".
    explicit ExternalInputPlugin(const std::wstring& path);
    ~ExternalInputPlugin() override;

    std::shared_ptr<InputFile> open(const std::wstring& path) override;
    void showSetting(void* ownerWindow) override;

    const InputPluginTable& table() const { return table_; }

private:
    // Outlives the plug-in when one of its calls was given up: the thread
    // left in it runs the library's code.
    std::unique_ptr<Platform::os::DynamicLibrary> library_ = std::make_unique<Platform::os::DynamicLibrary>();
    InputPluginTable table_{};
    std::shared_ptr<std::atomic<bool>> pinned_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace Plugin
