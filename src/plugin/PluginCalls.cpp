/*
 * Keeps one process-wide list of the plug-in calls under way: a Scope enters its text when built
 * and removes it when destroyed, and running copies the texts out under the same mutex.
 */
#include "plugin/PluginCalls.h"

#include <map>
#include <mutex>

#include "core/TextConvert.h"
#include "platform/os/CrashGuard.h"

namespace Plugin {
namespace {

struct Registry {
    std::mutex mutex;
    size_t next = 0;
    std::map<size_t, std::wstring> calls;
};

Registry& registry() {
    static Registry* calls = new Registry;  // a call may outlive the program's teardown
    return *calls;
}

}  // namespace

std::wstring PluginCalls::caller(const std::wstring& plugin, const void* address, const std::wstring& file) {
    return plugin + L" (" + System::utf8ToWide(Platform::os::moduleNameOf(address)) + L") [" + file + L"]";
}

PluginCalls::Scope::Scope(const std::wstring& caller, const char* function) {
    std::wstring text = caller + L" " + System::utf8ToWide(function);
    Registry& calls = registry();
    std::lock_guard lock(calls.mutex);
    // Ids only grow, so the map's key order is the order in which the calls were entered.
    id_ = calls.next++;
    calls.calls.emplace(id_, std::move(text));
}

PluginCalls::Scope::~Scope() {
    Registry& calls = registry();
    std::lock_guard lock(calls.mutex);
    // Removed by id, since two calls running at once may have the same text.
    calls.calls.erase(id_);
}

std::vector<std::wstring> PluginCalls::running() {
    Registry& calls = registry();
    std::lock_guard lock(calls.mutex);
    std::vector<std::wstring> list;
    for (const auto& [id, text] : calls.calls) list.push_back(text);
    return list;
}

}  // namespace Plugin
