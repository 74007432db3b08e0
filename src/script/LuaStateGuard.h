#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "script/LuaApi.h"

namespace Plugin {

class LuaModule;

// Watches one Lua state: its allocator keeps the state's memory under the
// cap, and its count hook ends a run that outlives its time or that a stop
// request (closing, a new project, an export's abort) concerns. The guard is
// the allocator's user data, so it outlives the state.
class LuaStateGuard {
public:
    enum class Stop { None, Time, Request, Memory };

    explicit LuaStateGuard(LuaModule& module) : module_(module) {}
    LuaStateGuard(const LuaStateGuard&) = delete;
    LuaStateGuard& operator=(const LuaStateGuard&) = delete;

    // A new state that allocates through this guard and calls its hook.
    lua_State* newState();

    // Arms the limits of the settings for one run of the named script on
    // this thread; endRun disarms them and puts the previous run of the
    // thread (an outer one) back.
    void beginRun(const std::wstring& scriptName);
    void endRun(lua_State* state);

    // For a library function that runs long without a return to the engine
    // (a pattern match): raises the error the hook would, naming the
    // caller's line, once the run on this thread is over its time or a stop
    // request concerns it. Returns when the run may go on.
    static void checkStop(lua_State* state);

    Stop stopped() const { return stop_; }
    // The error text of the stop, naming the script.
    std::string stopMessage() const;
    size_t bytesInUse() const { return used_; }
    // What the run may still take under the memory cap: the state's own
    // memory and what the script asks the library to make (images,
    // buffers). Unlimited while no cap is armed.
    size_t bytesLeft() const { return cap_ == 0 ? SIZE_MAX : cap_ > used_ ? cap_ - used_ : 0; }
    int32_t memoryLimitMegabytes() const { return memoryLimitMegabytes_; }

private:
    static void* allocate(void* userData, void* block, size_t oldSize, size_t newSize);
    static void onCount(lua_State* state, lua_Debug* debug);
    bool shouldStop();
    [[noreturn]] void raiseStop(lua_State* state, int level);

    LuaModule& module_;
    size_t used_ = 0;
    // Armed during a run only: the program's own pushes between runs never fail.
    size_t cap_ = 0;
    std::chrono::steady_clock::time_point deadline_{};
    bool timed_ = false;
    int32_t timeLimitSeconds_ = 0;
    int32_t memoryLimitMegabytes_ = 0;
    uint64_t stopGeneration_ = 0;
    bool running_ = false;
    Stop stop_ = Stop::None;
    std::string scriptName_;
    LuaStateGuard* outer_ = nullptr;
};

}  // namespace Plugin
