#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/ServiceHolder.h"
#include "core/Timer.h"
#include "core/WorkerThread.h"
#include "plugin/ExportSource.h"
#include "plugin/InputService.h"

namespace Media {
class RawAudioBuffer;
}

// The output plug-ins and the one export that may run at a time. The job's
// save runs on "OutputFileWorker" while the UI thread shows its progress;
// the worker posts the end, and outputFileEnd tidies up on the UI thread.
// Rendered frames and their sound reach the job through the two export
// caches, which fetch ahead of the writer by half their limit.
namespace Plugin {

class OutputFile;
class OutputPlugin;

class OutputService {
public:
    // What the window layer shows of an export; every member may be empty.
    struct Presenter {
        // The footer's progress: caption, text and ratio; an empty caption clears it.
        std::function<void(const std::wstring& caption, const std::wstring& text, float ratio)> progress;
        // Input off while an export runs (the window then offers Esc and close
        // to abortRequest), on again at its end.
        std::function<void(bool on)> setInput;
        // The desktop notice that an export has finished.
        std::function<void(const std::wstring& title, const std::wstring& text)> notify;
        // The export's save dialog: titled with the plug-in's name, with its
        // settings strip when it has settings. Without it the edit service's
        // save dialog asks for the path.
        std::function<bool(std::wstring& path, OutputPlugin& plugin)> saveDialog;
        // The writers' settings dialogs (each false for Cancel): the AVI
        // formats, one integer within a range, and a menu of choices at the
        // cursor with one checked (the index chosen, -1 for none).
        std::function<bool(void* owner, const std::wstring& title, std::wstring& video, std::wstring& audio)>
            aviFormats;
        std::function<bool(void* owner, const std::wstring& title, const std::wstring& label, int32_t& value,
                           int32_t minimum, int32_t maximum)>
            inputInteger;
        std::function<int32_t(const std::vector<std::wstring>& choices, int32_t checked)> chooseMenu;
    };

    OutputService();
    ~OutputService();
    OutputService(const OutputService&) = delete;
    OutputService& operator=(const OutputService&) = delete;

    static OutputService* get() { return System::ServiceSlot<OutputService>::instance; }
    static Presenter setPresenter(Presenter presenter);
    // The one installed (what the writers' settings use).
    static const Presenter& currentPresenter();

    template <class T>
    OutputPlugin* registerPlugin() {
        return registerPlugin(InputService::className(typeid(T)), [] { return std::make_shared<T>(); });
    }
    // A failure is shown naming the label (the plug-in's file, or the class
    // of a built-in writer) and the reason, and the plug-in left out.
    OutputPlugin* registerPlugin(const std::string& label,
                                 const std::function<std::shared_ptr<OutputPlugin>()>& create);

    const std::vector<std::shared_ptr<OutputPlugin>>& plugins() const { return plugins_; }
    bool isRunning() const { return current_ != nullptr; }
    const std::shared_ptr<OutputFile>& currentJob() const { return current_; }

    // Starts an export with the plug-in at index (UI thread). Throws for an
    // index out of range; does nothing while an export runs or when the save
    // dialog is cancelled.
    void outputFile(int32_t index);
    // Ends the current export (UI thread, on the worker's posted end) once
    // its save has run.
    void outputFileEnd();
    // Without a window nothing receives the posted end: waits until the
    // job's save has run, then ends the export here. With goOn, asked at
    // every step of the wait: once it answers false the wait ends (false)
    // with the export still running.
    bool waitExport(const std::function<bool()>& goOn = {});
    // The program is asked to end (a signal, a logout) (UI thread): a
    // running export stops as its abort stops it, without the question, its
    // save ended on return. What it wrote does not pass for the whole
    // export: a writer that can leaves nothing under the name (a file there
    // from before stays), the file a plug-in wrote is renamed as incomplete,
    // and the next start tells of the export (CutShortExport). False when
    // the save has not ended within limitMs (a call that never returns): the
    // program must then end without its teardown.
    bool endRequest(uint32_t limitMs);
    // Ends the loads the exports asked of the render workers (shutdown, once
    // those have stopped: a load then ends at once), before the render
    // service they use goes.
    void stopLoads();
    // Esc or the close button during an export: asks once whether to stop;
    // an OK while the export still runs sets the job's abort flag and ends
    // the writer's wait for a frame at once. Always false (the message is swallowed).
    bool abortRequest();
    // The progress of the running export, at once.
    void showProgress();
    // Whether the last export ended written (not failed, not aborted).
    bool lastExportSucceeded() const { return lastSucceeded_; }
    // Why the last export failed; empty after one that succeeded or was aborted.
    const std::string& lastFailure() const { return lastFailure_; }

    // How long the export waits for one frame before it ends incomplete,
    // naming the plug-in calls that did not return.
    static constexpr uint32_t kFrameWaitLimitMs = 30000;
    // For tests: that wait, from now on (the running export's too).
    void setFrameWaitLimit(uint32_t limitMs);

    // "%3.2f%% (%d/%d)", after 15 s with 15 frames done with the remaining
    // time and the frames per second.
    static std::wstring progressText(int32_t done, int32_t total, uint64_t elapsedMs);

private:
    class ExportCaches;
    // The plug-in folder's "*.vou2" libraries, then its older "*.vou" plug-ins.
    void registerPluginFolder();
    enum class SaveResult { Written, NotWritten, Threw };

    std::vector<std::shared_ptr<OutputPlugin>> plugins_;
    int32_t counter_ = 0;
    Worker::WorkerThread worker_{"OutputFileWorker"};
    std::shared_ptr<OutputFile> current_;
    System::Timer progressTimer_;
    std::unique_ptr<ExportCaches> caches_;
    // The caches of stopped exports whose loads have not ended yet.
    std::vector<std::unique_ptr<ExportCaches>> stranded_;
    uint32_t frameWaitLimitMs_ = kFrameWaitLimitMs;
    std::atomic<SaveResult> result_{SaveResult::Written};
    // The job whose save has run: an end posted for an earlier export that
    // was already ended another way does not end the next one.
    std::atomic<const OutputFile*> saved_{nullptr};
    std::mutex failureMutex_;
    std::string failure_;  // the text of a save that threw
    bool lastSucceeded_ = false;
    std::string lastFailure_;
    // The output file as the running export found it: whether it was there
    // and when it was written last.
    bool targetExisted_ = false;
    int64_t targetWritten_ = 0;
};

}  // namespace Plugin
