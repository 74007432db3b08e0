#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ConfigInt.h"
#include "core/ConfigParameterBinding.h"
#include "core/ConfigParameterGroup.h"
#include "script/Fnv1aHash.h"
#include "script/ScriptLimits.h"
#include "script/ScriptPlugin.h"

namespace Plugin {

// The registry of script engines: "lua" and "luaJIT" (the default), filled
// at start-up and only read afterwards. Neither engine touches its library
// before its first run, so the program starts without either installed.
class TextInlineScripts;
class ScriptFileRegistrar;
class ScriptEditRunner;

class ScriptService {
public:
    ScriptService();
    ~ScriptService();
    ScriptService(const ScriptService&) = delete;
    ScriptService& operator=(const ScriptService&) = delete;

    // None while no service exists.
    static ScriptService* get();

    // Creates the engine class's engine with its name, description and module
    // file and registers it.
    template <class Engine>
    void registerPlugin();
    // Inserts an engine under its name (a registered name keeps its engine)
    // and logs "register script plugin [%s]" with its description.
    void registerPlugin(std::shared_ptr<ScriptPlugin> engine);

    // The default engine "luaJIT".
    std::shared_ptr<ScriptPlugin> findScriptPlugin() const;
    // "not found script plugin." with the name as note for a name not registered.
    std::shared_ptr<ScriptPlugin> findScriptPlugin(const std::string& name) const;

    size_t size() const { return plugins_.size(); }

    // Closes the states of every engine on this thread (at the program's
    // exit), which runs their finalizers: no hook stops one of those, so the
    // caller watches the close from another thread, which closingScripts
    // tells the scripts that ran in the state being closed (none between
    // states and after the close).
    void closeStates();
    std::vector<std::wstring> closingScripts() const;

    // The "Script" settings. Setting them stores them and every run that
    // starts afterwards, on any thread, follows them.
    ScriptLimits::Values limits() const;
    void setLimits(const ScriptLimits::Values& values);

private:
    System::Config::ParameterGroup group_{"Script"};
    int32_t trustProjectScripts_ = 0;
    int32_t timeLimitSeconds_ = 5;
    int32_t memoryLimitMegabytes_ = 512;
    System::Config::Int trustParameter_{group_, "TrustProjectScripts", &trustProjectScripts_, 0};
    System::Config::Int timeParameter_{group_, "TimeLimit", &timeLimitSeconds_, 5};
    System::Config::Int memoryParameter_{group_, "MemoryLimit", &memoryLimitMegabytes_, 512};
    System::Config::ParameterBinding binding_;

    std::unordered_map<std::string, std::shared_ptr<ScriptPlugin>, Fnv1aHash> plugins_;
    std::unique_ptr<TextInlineScripts> inlineScripts_;
    std::unique_ptr<ScriptFileRegistrar> fileRegistrar_;
    std::unique_ptr<ScriptEditRunner> editRunner_;
    mutable std::mutex closingLock_;
    std::vector<std::wstring> closing_;  // under closingLock_
};

}  // namespace Plugin
