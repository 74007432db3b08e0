#include "script/LuaStateGuard.h"

#include <cstdlib>

#include "core/StopRequest.h"
#include "core/TextConvert.h"
#include "script/LuaModule.h"
#include "script/ScriptLimits.h"

namespace Plugin {

namespace {

// Instructions between two looks at the clock and the stop requests.
constexpr int kCheckInterval = 10000;
// Room above the cap once it was hit, for the error that ends the run.
constexpr size_t kStopSlack = size_t{16} << 20;

// The guard of the run on top of this thread's runs; the hook fires only in
// the state of that run.
thread_local LuaStateGuard* tRunning = nullptr;

}  // namespace

lua_State* LuaStateGuard::newState() {
    lua_State* state = module_.lua_newstate(&LuaStateGuard::allocate, this);
    if (state != nullptr) module_.lua_sethook(state, &LuaStateGuard::onCount, Lua::kMaskCount, kCheckInterval);
    return state;
}

void LuaStateGuard::beginRun(const std::wstring& scriptName) {
    const ScriptLimits::Values limits = ScriptLimits::get();
    scriptName_ = System::wideToUtf8(scriptName);
    stop_ = Stop::None;
    stopGeneration_ = System::StopRequest::generation();
    timeLimitSeconds_ = limits.timeLimitSeconds;
    timed_ = limits.timeLimitSeconds > 0;
    if (timed_) deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(limits.timeLimitSeconds);
    memoryLimitMegabytes_ = limits.memoryLimitMegabytes;
    cap_ = limits.memoryLimitMegabytes > 0 ? static_cast<size_t>(limits.memoryLimitMegabytes) << 20 : 0;
    running_ = true;
    outer_ = tRunning;
    tRunning = this;
}

void LuaStateGuard::endRun(lua_State* state) {
    // A stop made the hook fire on every instruction; back to the interval.
    if (stop_ != Stop::None) module_.lua_sethook(state, &LuaStateGuard::onCount, Lua::kMaskCount, kCheckInterval);
    running_ = false;
    cap_ = 0;
    tRunning = outer_;
    outer_ = nullptr;
}

std::string LuaStateGuard::stopMessage() const {
    const std::string script = "script '" + scriptName_ + "'";
    switch (stop_) {
    case Stop::Time: return script + " ran longer than " + std::to_string(timeLimitSeconds_) + " s and was stopped";
    case Stop::Request: return script + " was stopped";
    case Stop::Memory:
        return script + " used more than " + std::to_string(memoryLimitMegabytes_) + " MB and was stopped";
    case Stop::None: break;
    }
    return {};
}

void* LuaStateGuard::allocate(void* userData, void* block, size_t oldSize, size_t newSize) {
    auto* guard = static_cast<LuaStateGuard*>(userData);
    const size_t old = block != nullptr ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        guard->used_ -= old;
        return nullptr;
    }
    if (newSize > old && guard->cap_ != 0) {
        const size_t limit = guard->stop_ == Stop::Memory ? guard->cap_ + kStopSlack : guard->cap_;
        if (guard->used_ - old + newSize > limit) {
            // The engine raises its memory error; the hook ends the run
            // should the script catch that.
            if (guard->stop_ == Stop::None) guard->stop_ = Stop::Memory;
            return nullptr;
        }
    }
    void* grown = std::realloc(block, newSize);
    if (grown == nullptr) return nullptr;
    guard->used_ = guard->used_ - old + newSize;
    return grown;
}

bool LuaStateGuard::shouldStop() {
    if (stop_ != Stop::None) return true;
    if (System::StopRequest::held() || System::StopRequest::generation() != stopGeneration_)
        stop_ = Stop::Request;
    else if (timed_ && std::chrono::steady_clock::now() >= deadline_)
        stop_ = Stop::Time;
    return stop_ != Stop::None;
}

void LuaStateGuard::raiseStop(lua_State* state, int level) {
    // From now on every instruction of this thread raises the error again,
    // so that a script's own pcall cannot keep it going.
    module_.lua_sethook(state, &LuaStateGuard::onCount, Lua::kMaskCount, 1);
    module_.luaL_where(state, level);
    module_.lua_pushstring(state, stopMessage().c_str());
    module_.lua_concat(state, 2);
    module_.lua_error(state);
    std::abort();  // lua_error does not return
}

void LuaStateGuard::onCount(lua_State* state, lua_Debug*) {
    LuaStateGuard* guard = tRunning;
    if (guard == nullptr || !guard->running_ || !guard->shouldStop()) return;
    guard->raiseStop(state, 0);
}

void LuaStateGuard::checkStop(lua_State* state) {
    LuaStateGuard* guard = tRunning;
    if (guard == nullptr || !guard->running_ || !guard->shouldStop()) return;
    // Level 1: the script's line that called the library function.
    guard->raiseStop(state, 1);
}

}  // namespace Plugin
