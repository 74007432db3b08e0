#include "plugin/OutputService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "core/ErrorPresenter.h"
#include "core/EventCommandPost.h"
#include "core/EventService.h"
#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/ExceptionPresenter.h"
#include "core/Log.h"
#include "core/StopRequest.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "core/UserText.h"
#include "edit/EditDialogs.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "media/audio/AudioBuffer.h"
#include "media/audio/RawAudioBuffer.h"
#include "media/gpu/FrameReadBack.h"
#include "media/gpu/RenderBuffer.h"
#include "media/image/ImageBuffer.h"
#include "platform/os/FileSystem.h"
#include "plugin/ExternalOutputPlugin.h"
#include "plugin/CutShortExport.h"
#include "plugin/InputService.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputPipe32.h"
#include "plugin/OutputPlugin.h"
#include "plugin/PluginCalls.h"
#include "plugin/avi/AviFileSave.h"
#include "plugin/image/JpgFileSave.h"
#include "plugin/image/PngFileSave.h"
#include "render/RenderService.h"
#include "render/cache/PreLoadCache.h"

namespace Plugin {
namespace {

constexpr const char* kOutputFileScope = "Plugin::OutputService::outputFile";
constexpr const char* kOutputFileEndScope = "Plugin::OutputService::outputFileEnd";
// The step of the waits for the export's save that something may end early.
constexpr uint32_t kSaveWaitStepMs = 100;

// A failed registration goes to the program's error presenter; before one
// is installed it is logged.
void errorPresenter(const std::wstring& text) {
    if (!System::presentErrorIfInstalled(text)) System::Log::error("Plugin::OutputService", L"%ls", text.c_str());
}
OutputService::Presenter presenter;

uint64_t tickCount() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

using Translate::translated;

// The current scene as the job sees it.
ExportScene readScene() {
    ExportScene scene;
    Edit::EditService* edit = Edit::EditService::instance();
    if (!edit || !edit->currentScene()) return scene;
    const Edit::Scene& current = *edit->currentScene();
    scene.width = current.videoWidth;
    scene.height = current.videoHeight;
    scene.rate = static_cast<uint32_t>(std::max(current.videoRate, 0));
    scene.scale = static_cast<uint32_t>(std::max(current.videoScale, 0));
    scene.audioRate = current.audioRate;
    scene.lastFrame = std::max(current.length, 0);
    scene.cursorFrame = current.cursorFrame;
    scene.selectionStart = current.selectedStart;
    scene.selectionEnd = current.selectedEnd;
    return scene;
}

struct IntHash {
    size_t operator()(int32_t key) const { return std::hash<int32_t>{}(key); }
};

}  // namespace

// The two export caches: every stored frame weighs 1, so the limit is a
// number of frames. The video loader renders through the video render worker
// and reads the frame back once, in the format the writer asked for. The
// render thread only submits the read-back; the writer's thread waits for it
// and takes the bytes, so the next frames are drawn while it converts and
// writes this one. The writer waits for a frame within the wait limit; a
// frame that does not come by then stalls the export: the job is stopped,
// every wait released, and the cause kept for the export's end. Once closed
// (stalled, or the export aborted) the caches give nothing more at once.
class OutputService::ExportCaches : public ExportSource {
public:
    ExportCaches() : video_(1), audio_(1) {}

    // Empties both caches for a new job and sets both limits to 1.
    void reset(const ExportScene& scene) {
        video_.clear();
        audio_.clear();
        scene_ = scene;
        setBufferSize(true, 1);
        setBufferSize(false, 1);
    }

    // The job a stall stops, and how long a frame is waited for.
    void watch(const std::shared_ptr<OutputFile>& job, uint32_t waitLimitMs) {
        job_ = job;
        setWaitLimit(waitLimitMs);
    }
    void setWaitLimit(uint32_t limitMs) { waitLimitMs_ = limitMs; }

    // Gives nothing more and releases the writer's wait at once, without
    // waiting for the loads in progress (a plug-in call may never return).
    void close() {
        closed_ = true;
        video_.release();
        audio_.release();
    }

    // Why a frame never came, or empty.
    std::wstring stallCause() {
        std::lock_guard lock(stallMutex_);
        return stall_;
    }

    // No load queued or running: nothing of the render refers to these caches.
    bool idle() { return video_.idle() && audio_.idle(); }

    void clear() {
        video_.clear();
        audio_.clear();
    }

    // Ends loading and releases every writer waiting for a frame.
    void stop() {
        audio_.stop();
        video_.stop();
    }

    std::shared_ptr<Media::ImageBuffer> renderVideo(int32_t frame, int32_t format, bool copy) override {
        if (closed_) return nullptr;
        const std::shared_ptr<Media::FrameReadBack> readBack = videoReadBack(frame, format, copy);
        if (!readBack) return nullptr;
        try {
            return readBack->image();
        } catch (const std::exception& e) {
            System::Log::error("Plugin::OutputService::renderVideo", "%s", e.what());
            return nullptr;
        }
    }

    bool packsBgr24Bits() const override { return true; }

    // The rows are waited for here, on the writer's thread, as renderVideo
    // waits for its image.
    std::shared_ptr<Media::FrameReadBack> renderBgr24Bits(int32_t frame) override {
        if (closed_) return nullptr;
        const std::shared_ptr<Media::FrameReadBack> readBack = videoReadBack(frame, kBgr24Bits, false);
        if (!readBack) return nullptr;
        try {
            (void)readBack->rows();
            return readBack;
        } catch (const std::exception& e) {
            System::Log::error("Plugin::OutputService::renderVideo", "%s", e.what());
            return nullptr;
        }
    }

    std::shared_ptr<Media::RawAudioBuffer> renderAudio(int32_t frame, int32_t sampleFormat) override {
        if (closed_) return nullptr;
        audio_.removeIf([frame](int32_t key) { return key < frame; });
        const int64_t ahead = std::min<int64_t>(scene_.lastFrame, static_cast<int64_t>(frame) + audioLimit_ / 2);
        for (int64_t next = int64_t{frame} + 1; next <= ahead; ++next)
            audio_.preload(static_cast<int32_t>(next), audioLoader(static_cast<int32_t>(next), sampleFormat));
        return waitFor(audio_, frame, audioLoader(frame, sampleFormat));
    }

    void setBufferSize(bool video, int32_t frames) override {
        frames = std::max(frames, 1);
        if (video) {
            videoLimit_ = frames;
            video_.setByteLimit(static_cast<uint64_t>(frames));
        } else {
            audioLimit_ = frames;
            audio_.setByteLimit(static_cast<uint64_t>(frames));
        }
    }

private:
    // The format the loader reads back as 24-bit bitmap rows packed on the GPU.
    static constexpr int32_t kBgr24Bits = -24;
    // The step of the wait for a frame.
    static constexpr uint32_t kWaitStepMs = 100;

    std::shared_ptr<Media::FrameReadBack> videoReadBack(int32_t frame, int32_t format, bool copy) {
        // The frames before this one are written: their rows go back to the
        // pool for the frames ahead instead of waiting to be evicted.
        video_.removeIf([frame](int32_t key) { return key < frame; });
        const int64_t ahead = std::min<int64_t>(scene_.lastFrame, static_cast<int64_t>(frame) + videoLimit_ / 2);
        // The frame waited for is asked first: the loads run in order, and at
        // the start none of the frames ahead is asked yet.
        video_.preload(frame, videoLoader(frame, format, copy));
        for (int64_t next = int64_t{frame} + 1; next <= ahead; ++next)
            video_.preload(static_cast<int32_t>(next), videoLoader(static_cast<int32_t>(next), format, copy));
        return waitFor(video_, frame, videoLoader(frame, format, copy));
    }

    // The frame from the cache within the wait limit; past it the export
    // stalls. The wait goes in steps, each measured against the limit then
    // in force.
    template <class Value>
    std::shared_ptr<Value> waitFor(System::PreLoadCache<int32_t, Value, IntHash>& cache, int32_t frame,
                                   const std::function<void()>& loader) {
        const auto started = std::chrono::steady_clock::now();
        for (;;) {
            bool expired = false;
            auto value = cache.getWithin(frame, loader, kWaitStepMs, expired);
            if (!expired || closed_) return value;
            const auto waited = std::chrono::steady_clock::now() - started;
            if (waited >= std::chrono::milliseconds(waitLimitMs_.load())) {
                stalled(frame);
                return value;
            }
        }
    }

    // Names the plug-in calls that have not returned (their plug-in, library
    // and file), stops the job and releases every wait.
    void stalled(int32_t frame) {
        wchar_t head[160];
        std::swprintf(head, sizeof head / sizeof head[0], L"frame %d was not rendered within %g s", frame,
                      waitLimitMs_.load() / 1000.0);
        std::wstring cause = head;
        for (const std::wstring& call : PluginCalls::running()) cause += L"\nplug-in did not return: " + call;
        {
            std::lock_guard lock(stallMutex_);
            if (!stall_.empty()) return;
            stall_ = cause;
        }
        System::Log::error("Plugin::OutputService::renderVideo", L"%ls", cause.c_str());
        if (const std::shared_ptr<OutputFile> job = job_.lock()) job->abort = true;
        close();
    }

    std::function<void()> videoLoader(int32_t frame, int32_t format, bool copy) {
        return [this, frame, format, copy] {
            Render::RenderService* render = Render::RenderService::get();
            if (!render) return;
            Render::RenderVideoWorker& worker = render->video();
            worker.requestRenderingFrame(Render::kRenderExport, frame,
                                         [this, format, copy](int32_t rendered, Media::RenderBuffer& buffer,
                                                              Anchor::AnchorList*) {
                                             try {
                                                 video_.complete(rendered,
                                                                 format == kBgr24Bits
                                                                     ? buffer.submitBgr24Bits()
                                                                     : buffer.submitImageBuffer(format, copy),
                                                                 1);
                                             } catch (const std::exception& e) {
                                                 System::Log::error("Plugin::OutputService::renderVideo", "%s",
                                                                    e.what());
                                             }
                                         });
            worker.waitAll();
        };
    }

    std::function<void()> audioLoader(int32_t frame, int32_t sampleFormat) {
        return [this, frame, sampleFormat] {
            const auto first = [this](int64_t f) -> int64_t {
                if (scene_.rate == 0) return int64_t{0};
                return std::llround(static_cast<double>(scene_.audioRate) * static_cast<double>(f) * scene_.scale /
                                    scene_.rate);
            };
            const int64_t start = first(frame);
            const int32_t count = static_cast<int32_t>(std::max<int64_t>(first(frame + 1) - start, 0));
            std::shared_ptr<Media::RawAudioBuffer> block;
            if (Render::RenderService* render = Render::RenderService::get()) {
                block = renderFrameAudio(render->audio(), frame, count, sampleFormat);
            } else {
                if (!silenceLogged_.exchange(true))
                    System::Log::info("Plugin::OutputService::renderAudio", "no audio renderer: exporting silence");
                block = makeRawBlock(sampleFormat);
                block->sampleCount = count;
                block->data.allocMemory(static_cast<uint32_t>(count * block->blockAlign));
                if (count > 0) std::memset(block->data.data(), 0, block->data.size());
            }
            audio_.complete(frame, std::move(block), 1);
        };
    }

    // An empty stereo block in the writer's sample format (1: 16-bit PCM, else 32-bit float).
    static std::shared_ptr<Media::RawAudioBuffer> makeRawBlock(int32_t sampleFormat) {
        auto block = std::make_shared<Media::RawAudioBuffer>();
        const bool pcm = sampleFormat == Media::RawAudioBuffer::kFormatPcm;
        block->formatTag = pcm ? Media::RawAudioBuffer::kFormatPcm : Media::RawAudioBuffer::kFormatIeeeFloat;
        block->channels = 2;
        block->bitsPerSample = pcm ? 16 : 32;
        block->blockAlign = pcm ? 4 : 8;
        return block;
    }

    // The frame's mix from the audio render worker in the writer's sample
    // format; a mix that is not made (a failed render) stays empty, and the
    // writer fills it with silence.
    static std::shared_ptr<Media::RawAudioBuffer> renderFrameAudio(Render::RenderAudioWorker& worker, int32_t frame,
                                                                   int32_t count, int32_t sampleFormat) {
        std::shared_ptr<Media::RawAudioBuffer> block;
        worker.requestRenderingAudio(Render::kRenderExport, frame, [&](int32_t, Media::AudioBuffer& mix) {
            if (mix.samples != count) {
                System::Log::error("Plugin::OutputService::renderAudio", "frame %d: %d samples, %d expected", frame,
                                   mix.samples, count);
                return;
            }
            auto raw = makeRawBlock(sampleFormat);
            try {
                mix.convertTo(*raw);
                block = std::move(raw);
            } catch (const std::exception& e) {
                System::Log::error("Plugin::OutputService::renderAudio", "%s", e.what());
            }
        });
        worker.waitAll();
        return block;
    }

    System::PreLoadCache<int32_t, Media::FrameReadBack, IntHash> video_;
    System::PreLoadCache<int32_t, Media::RawAudioBuffer, IntHash> audio_;
    ExportScene scene_;
    std::weak_ptr<OutputFile> job_;
    std::atomic<uint32_t> waitLimitMs_{kFrameWaitLimitMs};
    std::atomic<bool> closed_{false};
    std::mutex stallMutex_;
    std::wstring stall_;
    std::atomic<int32_t> videoLimit_{1};
    std::atomic<int32_t> audioLimit_{1};
    static inline std::atomic<bool> silenceLogged_{false};
};

OutputService::Presenter OutputService::setPresenter(Presenter next) {
    Presenter previous = std::move(presenter);
    presenter = std::move(next);
    return previous;
}

const OutputService::Presenter& OutputService::currentPresenter() { return presenter; }

OutputService::OutputService() : caches_(std::make_unique<ExportCaches>()) {
    registerPlugin<AviFileSave>();
    registerPlugin<PngFileSave>();
    registerPlugin<JpgFileSave>();
    registerPluginFolder();
    if (Event::EventService* events = Event::EventService::get()) events->setOutputFileEnd([this] { outputFileEnd(); });
}

void OutputService::registerPluginFolder() {
    std::vector<System::File::FileEntry> libraries, older;
    try {
        // Libraries by their full paths; older plug-ins by their bare names, which their hosts look up.
        libraries = System::findFilesByPattern(System::FileName::getExpandedPath(L"%Plugin%/*.vou2"));
        older = System::File::getFileList(System::FileName::getExpandedPath(L"%Plugin%/*.vou"));
    } catch (const std::exception&) {
        // Logged where it was built; the built-in writers stay.
    }
    for (const System::File::FileEntry& entry : libraries)
        registerPlugin(System::wideToUtf8(entry.name),
                       [&] { return std::make_shared<ExternalOutputPlugin>(entry.name); });
    for (const System::File::FileEntry& entry : older)
        registerPlugin(System::wideToUtf8(entry.name), [&] { return std::make_shared<OutputPipe32>(entry.name); });
}

OutputService::~OutputService() {
    if (Event::EventService* events = Event::EventService::get()) events->setOutputFileEnd(nullptr);
    // A save still running is released from its waits and finishes before
    // the caches it reads go away.
    caches_->stop();
    for (const auto& caches : stranded_) caches->stop();
    worker_.stop();
    caches_.reset();
    stranded_.clear();
    progressTimer_.clear();
    current_.reset();
}

OutputPlugin* OutputService::registerPlugin(const std::string& label,
                                            const std::function<std::shared_ptr<OutputPlugin>()>& create) {
    OutputPlugin* added = nullptr;
    try {
        std::shared_ptr<OutputPlugin> plugin = create();
        if (!plugin) throw System::messageException("Plugin::OutputService::registerPlugin", "no plugin.");
        System::Log::info("Plugin::OutputService::registerPlugin", L"register output plugin [%ls]",
                          plugin->name.c_str());
        plugins_.push_back(plugin);
        added = plugin.get();
        plugin->initSetting(counter_++);
    } catch (const std::exception& e) {
        errorPresenter(L"failed to register output plugin. [" + System::utf8ToWide(label) + L"]\n\n" +
                       System::utf8ToWide(e.what()));
    }
    return added;
}

void OutputService::outputFile(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(plugins_.size()))
        throw System::messageException(kOutputFileScope, "not found output plugin.");
    if (isRunning()) return;
    OutputPlugin& plugin = *plugins_[static_cast<size_t>(index)];

    std::wstring path;
    const bool chosen = presenter.saveDialog ? presenter.saveDialog(path, plugin)
                                             : Edit::EditService::dialogs().saveFileDialog(path, plugin.filter.c_str());
    if (!chosen || path.empty()) return;
    const ExportScene scene = readScene();
    caches_->reset(scene);
    // Only what this export fails to read or gives up is reported at its end.
    if (InputService* input = InputService::get()) (void)input->takeUnreadable();
    (void)Render::RenderVideoWorker::takeGivenUp();
    std::shared_ptr<OutputFile> job = plugin.createOutputFile(path, scene, caches_.get());
    if (!job) return;
    targetExisted_ =
        Platform::succeeded(Platform::os::lastWriteTime(System::wideToUtf8(job->outputPath), targetWritten_));
    caches_->watch(job, frameWaitLimitMs_);
    System::Log::info(kOutputFileScope, L"export file start : %ls", job->outputPath.c_str());

    result_ = SaveResult::Written;
    saved_ = nullptr;
    {
        std::lock_guard lock(failureMutex_);
        failure_.clear();
    }
    worker_.addTask(0, [this, job] {
        try {
            result_ = job->save() ? SaveResult::Written : SaveResult::NotWritten;
        } catch (const std::exception& e) {
            // Told at the export's end, in the user's words; a stopped export
            // (aborted, or a frame that never came) says why there instead of
            // what the writer made of the missing frames.
            result_ = SaveResult::Threw;
            std::lock_guard lock(failureMutex_);
            failure_ = e.what();
        }
        saved_ = job.get();
        (void)Event::postEventCommand(Event::EventCommandType::OutputFileEnd, 0);
    });
    current_ = job;
    job->startTick = tickCount();
    if (presenter.setInput) presenter.setInput(false);
    showProgress();
    if (presenter.progress) progressTimer_.set(500, [this] { showProgress(); });
}

std::wstring OutputService::progressText(int32_t done, int32_t total, uint64_t elapsedMs) {
    const float ratio = total != 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
    char text[512];
    if (elapsedMs >= 15000 && done >= 15) {
        const double remaining =
            static_cast<double>(total - done) * static_cast<double>(elapsedMs) / (static_cast<double>(done) * 1000.0);
        const int64_t seconds = static_cast<int64_t>(std::fabs(remaining));
        char time[64];
        std::snprintf(time, sizeof time, "%s%02lld:%02lld:%02lld", remaining < 0 ? "-" : "",
                      static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                      static_cast<long long>(seconds % 60));
        const float fps = static_cast<float>(static_cast<double>(done) * 1000.0 / static_cast<double>(elapsedMs));
        std::snprintf(text, sizeof text, "%3.2f%% (%d/%d) | RemainingTime %s (%1.2ffps)", ratio * 100.0f, done, total,
                      time, fps);
    } else {
        std::snprintf(text, sizeof text, "%3.2f%% (%d/%d)", ratio * 100.0f, done, total);
    }
    return System::utf8ToWide(text);
}

void OutputService::showProgress() {
    if (!current_) return;
    const int32_t done = current_->framesDone.load();
    const int32_t total = current_->framesTotal.load();
    const std::wstring text = progressText(done, total, tickCount() - current_->startTick);
    const float ratio = total != 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
    if (presenter.progress)
        presenter.progress(translated(Translate::TranslateService::Table::Message, L"ファイル出力中"), text, ratio);
}

bool OutputService::abortRequest() {
    if (!current_ || current_->abort.load()) return false;
    // The question's message loop may see the export end (or end stopped)
    // before the answer: an OK then changes nothing.
    const std::shared_ptr<OutputFile> job = current_;
    if (Edit::EditService::dialogs().askOkCancel(
            translated(Translate::TranslateService::Table::Message, L"ファイル出力を中断しますか？")) &&
        current_ == job && !job->abort.exchange(true)) {
        caches_->close();               // the writer stops waiting for a frame
        System::StopRequest::raise();  // the script running now ends at once
    }
    return false;
}

void OutputService::setFrameWaitLimit(uint32_t limitMs) {
    frameWaitLimitMs_ = limitMs;
    caches_->setWaitLimit(limitMs);
}

bool OutputService::waitExport(const std::function<bool()>& goOn) {
    if (!current_) return true;
    if (!goOn)
        worker_.waitAll();
    else if (!worker_.waitAll(kSaveWaitStepMs, goOn))
        return false;
    outputFileEnd();
    return true;
}

bool OutputService::endRequest(uint32_t limitMs) {
    if (!current_) return true;
    const std::shared_ptr<OutputFile> job = current_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    // A save that has run is whole (or failed and was told so): only one
    // still running is cut short.
    const bool cutShort = saved_.load() != job.get();
    if (cutShort) {
        System::Log::info(kOutputFileEndScope, L"export cut short by the end of the program : %ls",
                          job->outputPath.c_str());
        job->ending = true;
        job->abort = true;
        // Told at the next start even when the save never comes back.
        CutShortExport::record(job->outputPath, {});
    }
    caches_->close();
    System::StopRequest::raise();
    if (!worker_.waitAll(kSaveWaitStepMs, [&deadline] { return std::chrono::steady_clock::now() < deadline; })) {
        System::Log::error(kOutputFileEndScope, L"the export did not end within %u ms : %ls", limitMs,
                           job->outputPath.c_str());
        return false;
    }
    if (cutShort && !job->dropsCutShort()) {
        // A plug-in wrote the file itself: what it left under the name since
        // the export began is the part written.
        const std::string target = System::wideToUtf8(job->outputPath);
        int64_t written = 0;
        if (Platform::succeeded(Platform::os::lastWriteTime(target, written)) &&
            (!targetExisted_ || written != targetWritten_)) {
            const std::wstring incomplete = CutShortExport::incompleteName(job->outputPath);
            if (Platform::succeeded(Platform::os::renameFile(target, System::wideToUtf8(incomplete)))) {
                System::Log::info(kOutputFileEndScope, L"the part written is now : %ls", incomplete.c_str());
                CutShortExport::record(job->outputPath, incomplete);
            } else {
                System::Log::error(kOutputFileEndScope, L"the part written could not be renamed : %ls",
                                   job->outputPath.c_str());
                CutShortExport::record(job->outputPath, job->outputPath);
            }
        }
    }
    progressTimer_.clear();
    current_.reset();
    saved_ = nullptr;
    lastSucceeded_ = false;
    lastFailure_ = cutShort ? "cut short by the end of the program" : "";
    return true;
}

void OutputService::stopLoads() {
    caches_->stop();
    for (const auto& caches : stranded_) caches->stop();
}

void OutputService::outputFileEnd() {
    if (!current_ || saved_.load() != current_.get()) return;
    worker_.waitAll();
    const std::wstring stall = caches_->stallCause();
    if (current_->abort.load()) {
        // A stopped export does not wait for the frames still being rendered:
        // a plug-in call among them may never return. Its caches stay for the
        // render callbacks still to come, and fresh ones serve the next export.
        caches_->close();
        stranded_.push_back(std::move(caches_));
        caches_ = std::make_unique<ExportCaches>();
    } else {
        if (Render::RenderService* render = Render::RenderService::get()) render->video().waitAll();
        caches_->clear();
    }
    std::erase_if(stranded_, [](const std::unique_ptr<ExportCaches>& caches) { return caches->idle(); });
    progressTimer_.clear();
    if (presenter.progress) presenter.progress(L"", L"", 0.0f);
    if (presenter.setInput) presenter.setInput(true);

    std::string failure;
    {
        std::lock_guard lock(failureMutex_);
        failure = failure_;
    }
    lastSucceeded_ = false;
    lastFailure_.clear();
    InputService* input = InputService::get();
    const std::vector<std::wstring> unreadable = input ? input->takeUnreadable() : std::vector<std::wstring>{};
    const std::vector<std::wstring> givenUp = Render::RenderVideoWorker::takeGivenUp();
    if (!stall.empty()) {
        System::Log::error(kOutputFileEndScope, L"export file incomplete : %ls", current_->outputPath.c_str());
        lastFailure_ = System::wideToUtf8(stall);
        Edit::EditService::dialogs().showError(L"export file incomplete: " + stall + L"\n\n" + current_->outputPath);
    } else if (current_->abort.load()) {
        System::Log::info(kOutputFileEndScope, "export file cancel");
    } else if (result_ != SaveResult::Written) {
        // A save that threw or wrote nothing has not exported anything: say so
        // instead of reporting the file complete.
        System::Log::error(kOutputFileEndScope, L"export file failed : %ls", current_->outputPath.c_str());
        lastFailure_ = result_ == SaveResult::Threw ? failure : "no frame could be rendered";
        // What could not be done, to which file and why; the call that
        // failed and its code are in the log.
        const std::wstring headline =
            translated(Translate::TranslateService::Table::Message, L"ファイル出力に失敗しました");
        std::wstring why = result_ == SaveResult::Threw ? System::utf8ToWide(System::userText(failure)) : L"";
        // A failure that names the file says it with its reason.
        if (why.find(current_->outputPath) == std::wstring::npos)
            why = current_->outputPath + (why.empty() ? L"" : L"\n" + why);
        Edit::EditService::dialogs().showError(headline + L"\n\n" + why);
    } else if (!givenUp.empty()) {
        // Frames drawn without what did not end: not a complete export.
        std::wstring list;
        for (const std::wstring& what : givenUp) list += L"\n" + what;
        System::Log::error(kOutputFileEndScope, L"export file incomplete, given up as it did not end : %ls%ls",
                           current_->outputPath.c_str(), list.c_str());
        lastFailure_ = System::wideToUtf8(L"given up as it did not end within its time limit:" + list);
        Edit::EditService::dialogs().showError(L"export file incomplete: given up as it did not end within its time "
                                               L"limit:" +
                                               list + L"\n\n" + current_->outputPath);
    } else if (!unreadable.empty()) {
        // The file is written, but with black frames where these media were:
        // not a complete export.
        std::wstring list;
        for (const std::wstring& path : unreadable) list += L"\n" + path;
        System::Log::error(kOutputFileEndScope, L"export file incomplete, media could not be read : %ls%ls",
                           current_->outputPath.c_str(), list.c_str());
        lastFailure_ = System::wideToUtf8(L"media could not be read:" + list);
        Edit::EditService::dialogs().showError(L"export file incomplete: media could not be read.\n" + list +
                                               L"\n\n" + current_->outputPath);
    } else {
        lastSucceeded_ = true;
        if (current_->notify && presenter.notify)
            presenter.notify(L"Velmo Kirta2",
                             translated(Translate::TranslateService::Table::Message, L"ファイル出力が完了しました"));
        System::Log::info(kOutputFileEndScope, "export file complete");
    }
    current_.reset();
    saved_ = nullptr;
}

}  // namespace Plugin
