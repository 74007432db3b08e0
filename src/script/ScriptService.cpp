/*
 * Sets up the script engines, hands them out by name and keeps the script limits. The constructor
 * loads the settings, passes them through setLimits, registers both engines and only then gives
 * movement scripts their finder and creates the helpers. The destructor takes the helpers down in
 * reverse order and then removes the finder. No lock guards plugins_, so registration must be over
 * before other threads look engines up; closingLock_ covers just the names closeStates reports.
 */
#include "script/ScriptService.h"

#include <algorithm>
#include <typeinfo>

#include "core/ErrorPresenter.h"
#include "core/Exception.h"
#include "core/Log.h"
#include "core/ServiceHolder.h"
#include "core/SettingService.h"
#include "core/TextConvert.h"
#include "effect/EffectService.h"
#include "effect/ScriptMovement.h"
#include "script/LuaJitScript.h"
#include "script/LuaScript.h"
#include "script/ScriptEditRunner.h"
#include "script/ScriptFileRegistrar.h"
#include "script/TextInlineScripts.h"

namespace Plugin {

namespace {

constexpr const char* kDefaultEngine = "luaJIT";

// How a movement script finds its engine by name.
std::shared_ptr<Effect::ScriptMovementRunner> findMovementEngine(const std::wstring& name) {
    ScriptService* service = ScriptService::get();
    if (service == nullptr)
        throw System::messageException("Plugin::ScriptService::findScriptPlugin", "not found script plugin.",
                                       System::wideToUtf8(name).c_str());
    return service->findScriptPlugin(System::wideToUtf8(name));
}

template <class Engine>
void registerGuarded(ScriptService& service) {
    // An engine that throws a standard exception is reported to the user and left out; the
    // constructor goes on, so the other engine can still register.
    try {
        service.registerPlugin<Engine>();
    } catch (const std::exception& e) {
        const std::string text = "failed to register script plugin. [" +
                                 Effect::EffectService::typeName(typeid(Engine)) + "]\n\n" + e.what();
        System::presentError(System::utf8ToWide(text));
    }
}

}  // namespace

ScriptService::ScriptService() : binding_(group_, Setting::SettingService::mainSettings()) {
    if (System::IniFile* settings = Setting::SettingService::mainSettings())
        group_.load(*settings);
    else
        for (System::Config::Parameter* parameter : group_.parameters()) parameter->reset();
    // Sends the loaded values once through setLimits, so that a negative one is raised to 0 and
    // ScriptLimits has them before an engine is registered.
    setLimits(limits());
    registerGuarded<LuaScript>(*this);
    registerGuarded<LuaJitScript>(*this);
    Effect::ScriptMovement::setEngineFinder(findMovementEngine);
    inlineScripts_ = std::make_unique<TextInlineScripts>();
    fileRegistrar_ = std::make_unique<ScriptFileRegistrar>();
    editRunner_ = std::make_unique<ScriptEditRunner>();
}

ScriptService::~ScriptService() {
    // plugins_ is a member and outlives this body, so the engines are still registered while the
    // helpers are destroyed.
    editRunner_.reset();
    fileRegistrar_.reset();
    inlineScripts_.reset();
    Effect::ScriptMovement::setEngineFinder(nullptr);
}

ScriptLimits::Values ScriptService::limits() const {
    return {trustProjectScripts_ != 0, timeLimitSeconds_, memoryLimitMegabytes_};
}

void ScriptService::setLimits(const ScriptLimits::Values& values) {
    // A negative limit in the file means none, as 0 does.
    trustProjectScripts_ = values.trustProjectScripts ? 1 : 0;
    timeLimitSeconds_ = std::max(values.timeLimitSeconds, 0);
    memoryLimitMegabytes_ = std::max(values.memoryLimitMegabytes, 0);
    // Reads the members back instead of passing the argument on: for a time limit of -3,
    // ScriptLimits gets 0.
    ScriptLimits::set(limits());
}

void ScriptService::closeStates() {
    for (const auto& [name, engine] : plugins_)
        engine->closeStates([this](const std::vector<std::wstring>& scripts) {
            // Held just for the assignment, not while a state closes, so a watching thread can
            // call closingScripts even when a finalizer does not return.
            const std::lock_guard<std::mutex> lock(closingLock_);
            closing_ = scripts;
        });
}

std::vector<std::wstring> ScriptService::closingScripts() const {
    const std::lock_guard<std::mutex> lock(closingLock_);
    return closing_;
}

ScriptService* ScriptService::get() { return System::ServiceSlot<ScriptService>::instance; }

template <class Engine>
void ScriptService::registerPlugin() {
    auto engine = std::make_shared<Engine>();
    engine->name = Engine::kName;
    engine->description = Engine::kDescription;
    engine->moduleFile = Engine::kModuleFile;
    registerPlugin(std::move(engine));
}

// The template's body is in this source file, so other files can call it only for the classes
// instantiated here; a new engine class they register needs its own line.
template void ScriptService::registerPlugin<LuaScript>();
template void ScriptService::registerPlugin<LuaJitScript>();

void ScriptService::registerPlugin(std::shared_ptr<ScriptPlugin> engine) {
    // Copied first, because engine is empty once it has been moved into the map.
    const std::wstring description = engine->description;
    plugins_.try_emplace(engine->name, std::move(engine));
    System::Log::info("Plugin::ScriptService::registerPlugin", L"register script plugin [%ls]", description.c_str());
}

std::shared_ptr<ScriptPlugin> ScriptService::findScriptPlugin() const { return findScriptPlugin(kDefaultEngine); }

std::shared_ptr<ScriptPlugin> ScriptService::findScriptPlugin(const std::string& name) const {
    const auto found = plugins_.find(name);
    if (found == plugins_.end())
        throw System::messageException("Plugin::ScriptService::findScriptPlugin", "not found script plugin.",
                                       name.c_str());
    return found->second;
}

}  // namespace Plugin
