#include "app/Application.h"
#include "app/ProgramHost.h"

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/EventCommandPost.h"
#include "core/EventService.h"
#include "core/EventSync.h"
#include "core/Exception.h"
#include "core/ErrorPresenter.h"
#include "core/ExceptionPresenter.h"
#include "core/HookScope.h"
#include "core/Log.h"
#include "core/Logger.h"
#include "core/NoticePresenter.h"
#include "core/Process.h"
#include "core/SettingService.h"
#include "core/SettingWriter.h"
#include "core/TextConvert.h"
#include "core/TextFormat.h"
#include "core/TranslateService.h"
#include "core/WorkerThread.h"
#include "edit/EditObjectCommands.h"
#include "edit/ObjectFlagCommands.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "platform/window/SystemMetrics.h"
#include "edit/Project.h"
#include "edit/ProjectQueries.h"
#include "edit/ReadSection.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckButton.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemFigureSelect.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemFontSelect.h"
#include "effect/EffectItemGroup.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemLayerObject.h"
#include "effect/EffectItemLayerRange.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemScene.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSelectButton.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effect/EffectService.h"
#include "effect/ModelQueries.h"
#include "effect/NameTranslation.h"
#include "effect/OutputView.h"
#include "effects/ServiceCatalog.h"
#include "effects/WaveImageInput.h"
#include "filters/FilterCatalog.h"
#include "filters/MaskPictures.h"
#include "media/gpu/Direct2DService.h"
#include "media/gpu/Direct3DService.h"
#include "media/gpu/RenderBuffer.h"
#include "media/gpu/ResourceService.h"
#include "media/figure/FigureData.h"
#include "media/figure/FigureList.h"
#include "media/figure/SvgDocument.h"
#include "media/resource/ResourceLists.h"
#include "media/image/ImageService.h"
#include "media/decode/MediaService.h"
#include "media/audio/XAudio2Service.h"
#include "plugin/CutShortExport.h"
#include "plugin/InputCacheSource.h"
#include "plugin/InputFile.h"
#include "plugin/InputService.h"
#include "plugin/OutputService.h"
#include "plugin/PluginCalls.h"
#include "render/cache/CacheService.h"
#include "script/ScriptLimits.h"
#include "script/ScriptService.h"
#include "platform/os/AlignedMemory.h"
#include "platform/os/Com.h"
#include "platform/os/CrashGuard.h"
#include "platform/os/Event.h"
#include "platform/window/KeyMap.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/ModalLoop.h"
#include "platform/window/Pointer.h"
#include "platform/window/TopLevel.h"
#include "render/Host.h"
#include "render/RenderService.h"
#include "ui/dialogs/BoxOwner.h"
#include "edit/ObjectEffectCommands.h"
#include "ui/dialogs/DialogItemNumber.h"
#include "ui/dialogs/DialogTemplate.h"
#include "ui/dialogs/EditServiceDialogs.h"
#include "ui/dialogs/LogSettingDialog.h"
#include "ui/dialogs/OutputSettingDialogs.h"
#include "ui/dialogs/ShowError.h"
#include "ui/dialogs/ShowException.h"
#include "ui/dialogs/ShowNotice.h"
#include "ui/framework/NotifyIcon.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/ShortcutList.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/framework/WindowService.h"
#include "ui/menus/MenuBar.h"
#include "ui/menus/SettingMenu.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/ExplorerComponent.h"
#include "ui/panels/LogComponent.h"
#include "ui/panels/ModelMenu.h"
#include "ui/panels/PreviewEditComponent.h"
#include "ui/panels/ObjectListComponent.h"
#include "ui/panels/SceneListComponent.h"
#include "ui/framework/ToolTips.h"
#include "ui/panels/StatusComponent.h"
#include "ui/settings/SettingComponent.h"
#include "effect/PaletteManager.h"
#include "ui/settings/EffectColorSettingComponent.h"
#include "ui/settings/EffectItemColorControl.h"
#include "ui/settings/EffectTextSettingComponent.h"
#include "ui/settings/EffectTimeSettingComponent.h"

namespace App {

// Every kind of effect item, named here so the program links each of them
// and everything they ask of the layers above through installed interfaces.
extern const std::type_info* const kEffectItemKinds[];
const std::type_info* const kEffectItemKinds[] = {
    &typeid(Effect::EffectItemButton),       &typeid(Effect::EffectItemCheck),
    &typeid(Effect::EffectItemCheckButton),  &typeid(Effect::EffectItemColor),
    &typeid(Effect::EffectItemComboFile),    &typeid(Effect::EffectItemFigureSelect),
    &typeid(Effect::EffectItemFile),         &typeid(Effect::EffectItemFontSelect),
    &typeid(Effect::EffectItemGroup),        &typeid(Effect::EffectItemInteger),
    &typeid(Effect::EffectItemLayerObject),  &typeid(Effect::EffectItemLayerRange),
    &typeid(Effect::EffectItemMaskSelect),   &typeid(Effect::EffectItemNumber),
    &typeid(Effect::EffectItemScene),        &typeid(Effect::EffectItemSelect),
    &typeid(Effect::EffectItemSelectButton), &typeid(Effect::EffectItemString),
    &typeid(Effect::EffectItemText),
};

namespace {

// Effect display names through the active language's Effect table.
std::wstring effectDisplayName(const wchar_t* name) {
    return Translate::translated(Translate::TranslateService::Table::Effect, name);
}

// What an export shows in the main window: the footer's progress text, and
// input off while it runs, with Esc and the close button asking whether to
// stop it.
Plugin::OutputService::Presenter exportPresenter() {
    Plugin::OutputService::Presenter presenter;
    presenter.progress = [](const std::wstring& caption, const std::wstring& text, float ratio) {
        Window::WindowService* windows = Window::WindowService::get();
        if (!windows || !windows->footer) return;
        if (caption.empty())
            windows->footer->setProgress(L"", nullptr, 0.0f);
        else
            windows->footer->setProgress(caption, &text, ratio);
    };
    presenter.setInput = [](bool on) {
        Window::WindowService* windows = Window::WindowService::get();
        if (!windows || windows->inputEnabled == on) return;
        windows->inputEnabled = on;
        windows->enableTopMenus(on);
        namespace W = Platform::window;
        windows->busyHook = nullptr;
        if (!on)
            windows->busyHook = [](W::WindowHandle&, uint32_t& message, uintptr_t& wParam, intptr_t&) {
                if (message == W::kWmClose || (message == W::kWmKeyDown && wParam == W::kVkEscape))
                    if (Plugin::OutputService* output = Plugin::OutputService::get()) output->abortRequest();
                return false;
            };
    };
    presenter.notify = [](const std::wstring& title, const std::wstring& text) { Window::addNotifyIcon(title, text); };
    Dialog::addOutputSettingDialogs(presenter);
    return presenter;
}

// A change of the palettes' names runs in an edit scope, so that the panels
// and the renders that show preset colours follow it.
void paletteChangeScope(const std::function<void()>& change) {
    if (!Edit::EditGesture::unrecorded(Edit::Refresh::Object, [&](Edit::UpdateSection&) { change(); })) change();
}

// The running program's settings writer, while the service stack holds it.
Setting::SettingWriter*& settingWriter() {
    static Setting::SettingWriter* writer = nullptr;
    return writer;
}

void buildServices(System::ServiceStack& stack) {
    // Creation order; teardown is exactly the reverse. Each service takes one
    // line here, at its place, as it joins the program:
    //  settings, logger, translation, image, media, Direct2D, Direct3D,
    //  audio playback, resources, events, shortcut list, mouse router,
    //  window service, input, output, scripts, caches, effects, undo, edit,
    //  render, then the panels and the menu bar.
    // What a lower layer asks of a higher one is installed beside the service
    // it belongs to and put back as the stack releases that place.
    stack.addHook(Setting::SettingService::setDpiReader, &Platform::window::desktopDpi);
    stack.addHook(Setting::SettingService::setInputTimingsReader, &Platform::window::inputTimings);
    stack.addService<Setting::SettingService>();
    // The settings reach the disk as they change, not only at exit.
    settingWriter() = stack.addOwned<Setting::SettingWriter>(*Setting::SettingService::mainSettings());
    System::Process::SetThreadPriority("MainThreadPriority");
    stack.addService<System::Logger>();
    stack.addService<Translate::TranslateService>();
    stack.addHook(Effect::setNameTranslator, effectDisplayName);
    stack.addService<Media::ImageService>();
    stack.addService<Media::MediaService>();
    stack.addService<Media::Direct2DService>();
    stack.addService<Media::Direct3DService>();
    stack.addService<Media::XAudio2Service>();
    stack.addHook(Resource::ResourceService::setListBuilder, &Resource::ResourceLists::build);
    stack.addService<Resource::ResourceService>();
    stack.addService<Event::EventService>();
    Window::ShortcutList* shortcuts = stack.addService<Window::ShortcutList>();
    Window::WindowMouseService* router = stack.addService<Window::WindowMouseService>();
    // Keys nobody took go to the shortcut list, which ends the router's
    // capture first; a closed popup menu releases a key hold whose key is up.
    // Each looks its service up when it runs: the router goes first at the end.
    router->hooks.shortcut = [](int32_t key, bool) {
        Window::ShortcutList* list = Window::ShortcutList::get();
        return list != nullptr && list->processKey(static_cast<uint32_t>(key));
    };
    shortcuts->setCaptureEnder([] {
        if (Window::WindowMouseService* mouse = Window::WindowMouseService::get()) mouse->cancelCaptureForShortcut();
    });
    stack.addHook(Window::PopupMenu::setKeyHoldReleaser, [] {
        if (Window::WindowMouseService* mouse = Window::WindowMouseService::get()) mouse->releaseKeyHold();
    });
    stack.addService<Window::WindowService>();
    if (Window::WindowService* windows = Window::WindowService::get(); windows && windows->footer)
        windows->footer->setProgress(L"Initializing...", nullptr, 0.0f);
    Plugin::InputService* input = stack.addService<Plugin::InputService>();
    auto* inputForCaches = stack.addOwned<Plugin::InputCacheSource>(*input);
    stack.addService<Plugin::OutputService>();
    stack.addService<Plugin::ScriptService>();
    Cache::CacheService* caches = stack.addService<Cache::CacheService>();
    caches->setMediaInput(inputForCaches);
    static Effect::FilterCatalog builtinEffects;
    stack.addHook(Effect::EffectService::setCatalog, &builtinEffects);
    Effect::EffectService* effects = stack.addService<Effect::EffectService>();
    stack.addOwned<Effect::ServiceCatalog>(*effects);  // the model's catalogue while the service lives
    stack.addOwned<Effect::MaskPictures>(*effects);    // what masks and wipes draw with
    stack.addService<Undo::UndoService>();
    stack.addService<Edit::EditService>();
    // A media file of the open project that cannot be read is told once, naming its objects;
    // during an export the export's own end names it.
    stack.addHook(Plugin::InputService::setUnreadableNotifier, [](const std::wstring& path, const std::wstring& cause,
                                                                  bool crashed) {
        if (const Plugin::OutputService* output = Plugin::OutputService::get(); output && output->isRunning()) return;
        if (Edit::EditService* edit = Edit::EditService::instance()) edit->mediaUnreadable(path, cause, crashed);
    });
    stack.addOwned<Edit::EditObjectCommands>();  // what the effect and alias menu entries run
    // The render workers read the project through the render host; the
    // player's timer runs on the main loop. While the render service lives
    // its player's stop is the one dialogs and edits stop playback with.
    stack.addHook(Render::setHost, static_cast<Render::Host*>(&ProgramHost::instance()));
    stack.addService<Render::RenderService>();
    stack.addService<Component::EditComponent>();
    stack.addService<Component::StatusComponent>();
    stack.addService<Component::SettingComponent>();
    // The panels' host: the settings panel's popups from the menu definitions,
    // the setting panels its rows open, the log settings dialog.
    stack.addService<Component::PreviewEditComponent>();
    stack.addHook(Effect::PaletteManager::setChangeScope, paletteChangeScope);
    stack.addService<Component::EffectColorSettingComponent>();
    // The Display menu lists the panels in the order they are made.
    stack.addService<Component::EffectTimeSettingComponent>();
    stack.addService<Component::EffectTextSettingComponent>();
    // The waveform's preset button opens its menu at the pointer.
    stack.addHook(Effect::WaveImageInput::setMenuShower, [](const std::function<void(Edit::PopupMenu&)>& fill) {
        Window::PopupMenu menu;
        Component::ModelMenu model(menu);
        fill(model);
        menu.show();
    });
    stack.addService<Component::SceneListComponent>();
    stack.addService<Component::ObjectListComponent>();
    // As many explorer panels as the style asks for, owned here rather than by a service slot.
    if (const Setting::SettingService* settings = Setting::SettingService::get()) {
        const int32_t explorerCount = settings->layout.getValue("ExplorerWindowNum").toInt(1);
        auto* explorers = stack.addOwned<std::vector<std::unique_ptr<Component::ExplorerComponent>>>();
        for (int32_t i = 0; i < explorerCount; ++i)
            explorers->push_back(std::make_unique<Component::ExplorerComponent>(i));
    }
    stack.addService<Component::LogComponent>();
    // The Display menu's timeline entries act on the timeline panel.
    stack.addHook(Menu::DisplayMenu::setViews,
                  {[] { return Component::EditComponent::get() && Component::EditComponent::get()->tempoGrid != 0; },
                   [] {
                       if (Component::EditComponent* timeline = Component::EditComponent::get()) timeline->setTempoGrid();
                   },
                   [](Edit::FrameZoom zoom, int32_t frame) {
                       if (Component::EditComponent* timeline = Component::EditComponent::get())
                           timeline->zoomAroundFrame(zoom, frame);
                   },
                   [](int32_t zoom) {
                       if (Component::PreviewEditComponent* preview = Component::PreviewEditComponent::get())
                           preview->canvas().setZoom(zoom);
                   },
                   [] {
                       const Component::PreviewEditComponent* preview = Component::PreviewEditComponent::get();
                       return preview ? preview->canvas().shownZoom() : 100;
                   }});
    stack.addOwned<Menu::MenuBar>(*Window::WindowService::get());
}

// What a media file is, as the input service and the SVG reader see it.
Effect::EffectService::MediaFileProbe mediaFileProbe() {
    Effect::EffectService::MediaFileProbe probe;
    probe.readsExtension = [](const std::wstring& extension) {
        const Plugin::InputService* input = Plugin::InputService::get();
        return input && (input->videoTable().count(extension) != 0 || input->audioTable().count(extension) != 0);
    };
    probe.openFile = [](const std::wstring& path, Effect::EffectService::MediaFileInfo& info) {
        Plugin::InputService* input = Plugin::InputService::get();
        const auto file = input ? input->getVideoOrAudioFile(path) : nullptr;
        if (!file) return false;
        const Plugin::InputFile::Info& i = file->info;
        info.video = (i.flags & Plugin::InputFile::kVideo) != 0;
        info.audio = (i.flags & Plugin::InputFile::kAudio) != 0;
        info.frameCount = i.frameCount;
        info.width = i.width;
        info.height = i.height;
        info.rate = static_cast<int32_t>(i.rate);
        info.scale = static_cast<int32_t>(i.scale);
        info.audioRate = i.sampleRate;
        return true;
    };
    probe.loadsSvg = [](const std::wstring& path) { return Media::SvgDocument::canLoad(path); };
    return probe;
}

// The size the background figure takes: the current scene's. Asked while a
// render holds the project lock, under which the current scene stays.
void currentSceneSize(uint32_t& width, uint32_t& height) {
    const Edit::EditService* edit = Edit::EditService::instance();
    if (!edit || !edit->currentScene()) return;
    const Edit::Scene& scene = *edit->currentScene();
    width = scene.videoWidth > 0 ? static_cast<uint32_t>(scene.videoWidth) : 0;
    height = scene.videoHeight > 0 ? static_cast<uint32_t>(scene.videoHeight) : 0;
}

// Every panel exists: they are arranged and given their rectangles, the
// rest of the window is drawn, and the start-up text leaves the footer.
void applyDockingLayout() {
    Window::WindowService* windows = Window::WindowService::get();
    if (windows == nullptr) return;
    windows->updateLayout();
    if (windows->footer) windows->footer->setProgress(L"", nullptr, 0.0f);
}

// The start-up listeners, among them the offer of the work a run that did
// not end cleanly kept; then an export the end of a run before cut short is
// told.
void callStartupListeners() {
    applyDockingLayout();
    if (Event::EventService* events = Event::EventService::get()) events->startupListeners.call();
    for (const std::wstring& text : Plugin::CutShortExport::takeAll()) Edit::EditService::dialogs().postError(text);
}

// How long the shutdown waits for each render thread to finish its task.
constexpr uint32_t kRenderStopLimitMs = 10000;
constexpr const char* kShutdownScope = "App::shutdown";

// What must outlive the run is written (the exit listeners wrote the resume
// file) and the process ends here, without tearing down the services: a
// thread sits in a call that never returned and would use them still.
[[noreturn]] void endWithoutTeardown() {
    if (Edit::EditService* edit = Edit::EditService::instance()) edit->endWithoutTeardown();
    if (settingWriter()) settingWriter()->saveNow();
    System::Log::info(kShutdownScope, "exit without teardown");
    std::_Exit(0);
}

// A render thread sits in a call that never returned (an in-process
// plug-in's, which nothing can stop): the program ends naming the call.
[[noreturn]] void endWithRenderThreadRunning() {
    const std::vector<std::wstring> calls = Plugin::PluginCalls::running();
    if (calls.empty())
        System::Log::error(kShutdownScope, "a render thread did not end within %u ms", kRenderStopLimitMs);
    for (const std::wstring& call : calls)
        System::Log::error(kShutdownScope, L"plug-in did not return: %ls", call.c_str());
    endWithoutTeardown();
}

// How long closing the script engines may take when the settings set no
// time limit for scripts.
constexpr uint32_t kScriptCloseLimitMs = 10000;

// Closing the script engines' states runs the finalizers of what the scripts
// kept, and neither engine calls a hook inside one: an installed script's
// finalizer that never ends would hold the close, with the window gone, for
// good. The close runs here as ever, watched from a thread of its own; what
// the scripts' time limit stops is stopped by it, and past the time a run is
// given up at the program ends, naming the scripts that ran in the state
// being closed.
void closeScriptStates() {
    Plugin::ScriptService* scripts = Plugin::ScriptService::get();
    if (scripts == nullptr) return;
    const uint32_t giveUpMs = Plugin::ScriptLimits::giveUpLimitMs();
    const uint32_t limitMs =
        scripts->limits().timeLimitSeconds > 0 && giveUpMs != UINT32_MAX ? giveUpMs : kScriptCloseLimitMs;
    Sync::Event closed;
    Worker::WorkerThread watchdog("ScriptCloseWatchdog");
    watchdog.addTask(0, [&closed, scripts, limitMs] {
        if (closed.waitFor(limitMs)) return;
        const std::vector<std::wstring> closing = scripts->closingScripts();
        std::wstring names;
        for (const std::wstring& name : closing) names += (names.empty() ? L"'" : L", '") + name + L"'";
        if (closing.empty())
            System::Log::error(kShutdownScope, "closing the script engines did not end within %u ms", limitMs);
        else
            System::Log::error(kShutdownScope,
                               L"closing the script engines did not end within %u ms: a finalizer left by %ls %ls "
                               L"never ended",
                               limitMs, closing.size() == 1 ? L"script" : L"one of the scripts", names.c_str());
        endWithoutTeardown();
    });
    scripts->closeStates();
    closed.set();
    watchdog.stop();
}

// The exit listeners, then an export still running (the main loop ended by
// an exception), playback, the render threads and the loads the exports
// asked of them stop and the script states close, before anything is torn
// down.
void shutdownSteps() {
    if (Event::EventService* events = Event::EventService::get()) events->exitListeners.call();
    Plugin::OutputService* output = Plugin::OutputService::get();
    if (output && !output->endRequest(kRenderStopLimitMs)) endWithRenderThreadRunning();
    if (Render::RenderService* render = Render::RenderService::get(); render && !render->stop(kRenderStopLimitMs))
        endWithRenderThreadRunning();
    if (output) output->stopLoads();
    closeScriptStates();
}

// Asked to end from outside (SIGTERM, SIGHUP, SIGINT): the main loop ends
// the program as a close does, without the question, once unsaved work is in
// an emergency backup. A running export stops first, as its abort stops it;
// one that does not end in time (a call that never returned) leaves the
// program to end without its teardown once the work is kept.
void endOnRequest(Window::WindowService& windows) {
    System::Log::info("App::mainLoop", "ended from outside by signal %d", Platform::os::endRequestSignal());
    Plugin::OutputService* output = Plugin::OutputService::get();
    const bool exportEnded = output == nullptr || output->endRequest(kRenderStopLimitMs);
    if (Edit::EditService* edit = Edit::EditService::instance()) edit->endRequested();
    if (!exportEnded) {
        if (Event::EventService* events = Event::EventService::get()) events->exitListeners.call();
        endWithoutTeardown();
    }
    Platform::window::destroyWindow(windows.window);
}

// Asked to end while a modal loop runs in the main loop's place (a question,
// a dialog, a file dialog, a popup menu; the offer of a backup at start-up):
// nobody may be there to answer it (a logout). Unsaved work goes to an
// emergency backup, the exit listeners write the resume file, and the program
// ends here, leaving the call that waits for the answer as it is. Before the
// start-up has ended (the offer of a backup is open) nothing of this run's is
// worth the resume file: the one the run before left stays.
bool g_startedUp = false;
[[noreturn]] void endInModalLoop() {
    System::Log::info("App::mainLoop", "ended from outside by signal %d while a question or dialog was open",
                      Platform::os::endRequestSignal());
    // An export stops as in the main loop (the question whether to stop it may be the one open).
    if (Plugin::OutputService* output = Plugin::OutputService::get()) (void)output->endRequest(kRenderStopLimitMs);
    if (Edit::EditService* edit = Edit::EditService::instance()) edit->endRequested();
    if (Event::EventService* events = Event::EventService::get(); events && g_startedUp) events->exitListeners.call();
    endWithoutTeardown();
}

// Set by SIGTERM, SIGHUP and SIGINT from the start-up to the main loop's end
// (a request during start-up waits for the main loop or the first modal
// loop); null outside run.
Platform::os::Event* g_endRequest = nullptr;
Platform::os::Event* setEndRequest(Platform::os::Event* event) { return std::exchange(g_endRequest, event); }

void mainLoop() {
    // The main window keeps the program running until it is closed. Without a
    // display nobody can close it: such a start ends after start-up.
    Window::WindowService* windows = Window::WindowService::get();
    if (windows == nullptr || !Platform::window::hasDisplay()) return;
    Platform::os::Event* request = g_endRequest;
    if (request == nullptr) {
        windows->processMessage();
        return;
    }
    windows->registerWaitHandle(request->handle(), [windows] { endOnRequest(*windows); });
    struct Unregister {
        Window::WindowService& windows;
        Platform::os::WaitHandle handle;
        ~Unregister() { windows.unregisterWaitHandle(handle); }
    } unregister{*windows, request->handle()};
    windows->processMessage();
}

// A fatal signal ends the process: the open project goes to an emergency
// backup first. The write runs in the signal handler, on the failing thread's
// alternate stack, although writing a project is not async-signal-safe: the
// process is dying either way, the handler has the fatal signals at their
// default action (a second fault just ends it) and an alarm ends it should the
// write block on a lock the dying thread held. It writes only while no edit
// scope is open, so the backup is the project as the last closed scope left
// it; a snapshot kept ready at every edit would cost a full project text per
// edit for the rare crash.
void onFatalSignal(int) {
    if (Edit::EditService* edit = Edit::EditService::instance()) edit->crashBackup();
}

void emergencyExit(const std::exception& e) {
    if (Edit::EditService* edit = Edit::EditService::instance())
        edit->applicationException(e);
    else
        Dialog::showException(e);
}

}  // namespace

Steps programSteps() {
    Steps steps;
    steps.build = buildServices;
    steps.startup = callStartupListeners;
    steps.run = mainLoop;
    steps.loopException = emergencyExit;
    steps.shutdown = shutdownSteps;
    return steps;
}

bool endRequested() { return g_endRequest != nullptr && Platform::os::endRequestSignal() != 0; }

void runMessageLoop() {
    namespace W = Platform::window;
    W::Message message{};
    while (W::getMessage(message, nullptr, 0, 0) > 0) {
        W::translateMessage(message);
        W::dispatchMessage(message);
    }
}

int run(const Steps& steps) {
    namespace Os = Platform::os;
    Os::setUpHeap();
    // What the lower layers ask of the higher ones, installed for the life of
    // the program. While the edit service lives it answers the model
    // queries with its open project; these answer before it is built and
    // after it is gone.
    // One error presenter serves the whole program (core, effects, input and output).
    using System::HookScope;
    const System::ExceptionPresenterScope presenter(Dialog::showException);
    const System::NoticePresenterScope notices(Dialog::showNotice);
    const HookScope errors(System::setErrorPresenter, Dialog::showErrorText);
    const HookScope exports(Plugin::OutputService::setPresenter, exportPresenter());
    // What the edit layer asks of the program: dialogs, the timeline, the
    // panels and the render side, each looked up when asked.
    ProgramHost::instance().renewDialogs();
    const HookScope edit(Edit::setHost, static_cast<Edit::Host*>(&ProgramHost::instance()));
    const HookScope sceneSize(Resource::FigureData::setSceneSizeReader, currentSceneSize);
    Edit::ProjectQueries projectQueries;
    const Effect::ModelQueriesScope queries(projectQueries);
    const HookScope frameSize(Effect::setFrameSizeReader, Media::renderBufferSize);
    const HookScope probe(Effect::EffectService::setMediaFileProbe, mediaFileProbe());
    const HookScope fatal(Platform::os::setFatalSignalHandler, onFatalSignal);
    Platform::os::Event ending;
    const HookScope endRequest(setEndRequest, Platform::succeeded(ending.create(false)) ? &ending : nullptr);
    {
        System::ServiceStack stack;
        try {
            if (const auto hr = Os::coInitializeEx(Os::kCoInitApartmentThreaded | Os::kCoInitDisableOle1Dde);
                Platform::failed(hr))
                throw System::hresultException("CoInitializeEx", "wWinMain", hr);
            if (const auto hr = Os::oleInitialize(); Platform::failed(hr))
                throw System::hresultException("OleInitialize", "wWinMain", hr);
            (void)Os::setProcessDpiAwarenessPerMonitorV2();  // older systems keep the default scaling

            if (steps.build) steps.build(stack);
            // Outside start-up and the main loop the signals that ask the
            // program to end keep their default course and end it at once.
            // Inside them the request is served by the main loop and by every
            // modal loop that runs in its place.
            std::optional<HookScope<Platform::os::Event*>> ending;
            std::optional<HookScope<Platform::window::ModalWait>> endingInModal;
            if (g_endRequest != nullptr) {
                endingInModal.emplace(Platform::window::setModalWait,
                                      Platform::window::ModalWait{g_endRequest->handle(), endInModalLoop});
                ending.emplace(Platform::os::setEndRequestEvent, g_endRequest);
            }
            g_startedUp = false;
            if (steps.startup) steps.startup();
            g_startedUp = true;
            try {
                if (steps.run) steps.run();
                ending.reset();
                endingInModal.reset();
            } catch (const std::exception& e) {
                ending.reset();
                endingInModal.reset();
                if (!steps.loopException) throw;
                steps.loopException(e);
            }
            if (steps.shutdown) steps.shutdown();
            stack.releaseAll();
        } catch (const std::exception& e) {
            // Everything built so far goes first, in reverse, so setting groups are written back.
            stack.releaseAll();
            Dialog::showException(e);
        }
    }
    Os::oleUninitialize();
    Os::coUninitialize();
    return 0;
}

}  // namespace App
