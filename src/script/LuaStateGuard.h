#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "script/LuaApi.h"

namespace Plugin {

class LuaModule;

// Watches one Lua state: its allocator keeps the state's memory under the
// cap, and its count hook ends a run that outlives its time or that a stop
// request (closing, a new project, an export's abort) concerns. The guard is
// the allocator's user data, so it outlives the state.
//
// The hook is put in place again at the start of every run, and no script
// takes it away: the state's debug.sethook and debug.gethook are the guard's
// own, which keep a script's hook beside the guard's (see installHookLibrary).
// The library functions count the pixels they work on (addWork); once
// enough has gathered, the device is waited for, so that the time the work
// takes is time of the run that asked for it.
class LuaStateGuard {
public:
    enum class Stop { None, Time, Request, Memory };

    // The end of the error a hook function, or another call the limits
    // would not reach, raises on the engine that refuses it.
    static constexpr const char* kHookRefusal =
        " is not allowed with this engine: the script limits do not reach into a hook there";

    explicit LuaStateGuard(LuaModule& module) : module_(module) {}
    LuaStateGuard(const LuaStateGuard&) = delete;
    LuaStateGuard& operator=(const LuaStateGuard&) = delete;

    // A new state that allocates through this guard and calls its hook.
    lua_State* newState();

    // Puts the guard's debug.sethook and debug.gethook in place of the
    // engine's (on a new state, before any script). A script's hook runs
    // beside the guard's, in a coroutine of its own, where the guard's hook
    // still ends it; an engine that calls no hook inside a hook (the one
    // with the compiler) refuses a hook function. False when the state could
    // not be set up.
    bool installHookLibrary(lua_State* state);

    // Puts the finalizers of what the scripts make within the limits' reach
    // (on a new state, before any script): the engines call a finalizer
    // with every hook off, so a proxy's finalizer (newproxy) is not called
    // by the collector but noted, and run as part of the run: after each
    // collectgarbage(), at the end of the run, and when the state closes,
    // for what was kept. No script gets a userdata's own metatable, nor
    // sets one (debug.getmetatable and debug.setmetatable), and the files'
    // shared metatable is kept: the registry gives a stand-in, whose __gc is
    // noted as a proxy's is, and so are the finalizers of ffi.gc and
    // ffi.metatype. A finalizer runs in a run of the script that set it,
    // whichever run collected its object. False when the state could not be
    // set up.
    bool installFinalizers(lua_State* state);
    // Pushes the function that runs the finalizers due and its argument:
    // with all, those of every proxy still kept as well (the state is
    // closing). False, with nothing pushed, on a state without it.
    static bool pushFinalizers(LuaModule& lua, lua_State* state, bool all);
    // The state is about to close: runs every finalizer it holds as a run
    // of the scripts named, under the limits; a stop is logged.
    void runFinalizers(lua_State* state, const std::vector<std::wstring>& scripts);

    // Script code of the run is about to run, or has returned: while it
    // runs, the guard looks at the time as the state allocates, too.
    void enterScript() { inScript_ = true; }
    void leaveScript() { inScript_ = false; }

    // A library function of the run is called, and has returned (given the
    // count enterLibraryCall returned): a thread given up inside one is not
    // parked there (it may hold a lock of the program's).
    uint32_t enterLibraryCall() { return libraryCalls_.fetch_add(1, std::memory_order_relaxed); }
    void leaveLibraryCall(uint32_t outer) { libraryCalls_.store(outer, std::memory_order_relaxed); }
    // In the signal handler of a thread given up: whether none of the
    // thread's runs is inside a library function.
    static bool mayPark();

    // The run in this state was given up: the state allocates nothing more,
    // so that what still runs in it ends at its next allocation.
    void abandon() { abandoned_.store(true, std::memory_order_relaxed); }

    // The clock the time limit is read from; tests put one of their own
    // in place (nullptr: the steady clock).
    using Clock = std::chrono::steady_clock::time_point (*)();
    static void setClock(Clock clock);

    // Arms the limits of the settings for one run of the named script on
    // this thread, with the hook in place; endRun disarms them and puts the
    // previous run of the thread (an outer one) back.
    void beginRun(lua_State* state, const std::wstring& scriptName);
    void endRun(lua_State* state);

    // For a library function that runs long without a return to the engine
    // (a pattern match): raises the error the hook would, naming the
    // caller's line, once the run on this thread is over its time or a stop
    // request concerns it. Returns when the run may go on.
    static void checkStop(lua_State* state);
    // For a library function about to wait (for the device): whether the
    // run is over its time or a stop request concerns it; the run is
    // stopped then.
    bool overTime() { return running_ && shouldStop(); }

    // Pixels a library call of the run works on. workDue tells when so much
    // has gathered since the last wait for the device that the run should
    // wait for it now; waitedForWork starts the count again.
    void addWork(uint64_t pixels) {
        work_ += pixels;
        worked_ = true;
    }
    bool workDue() const { return work_ >= kWorkBetweenWaits; }
    void waitedForWork() { work_ = 0; }
    static constexpr uint64_t kWorkBetweenWaits = uint64_t{32} << 20;
    // Whether the run looks at its time and the stop requests after a
    // library call: after each one that counted work, and after every so
    // many of the others (a pixel read in a loop stays cheap).
    bool lookDue() { return worked_ || ++callsSinceLook_ >= kCallsBetweenLooks; }
    void looked() {
        worked_ = false;
        callsSinceLook_ = 0;
    }
    static constexpr uint32_t kCallsBetweenLooks = 64;
    // Instructions between two looks at the clock and the stop requests.
    static constexpr int kCheckInterval = 10000;
    // Bytes, or allocations, that script code takes between two looks at
    // the clock: a run that spends its time in the engine's library
    // (strings repeated, joined or changed, the collector) runs few
    // instructions of its own.
    static constexpr size_t kBytesBetweenLooks = size_t{1} << 20;
    static constexpr uint32_t kAllocationsBetweenLooks = 4096;

    Stop stopped() const { return stop_; }
    // The error text of the stop, naming the script.
    std::string stopMessage() const;
    // The chunk of the run's script is loaded under this name (as its
    // messages show it); the stops name its lines.
    void setChunkName(const std::string& name) { chunkName_ = name; }
    // The stop's text after the line of the script's chunk it was found at
    // ("name:line: "), or, where no line of the script's own was running
    // (inside an allocation of a library call, say), saying so.
    std::string stopError() const;
    size_t bytesInUse() const { return used_; }
    // What the run may still take under the memory cap: the state's own
    // memory and what the script asks the library to make (images,
    // buffers). Unlimited while no cap is armed.
    size_t bytesLeft() const { return cap_ == 0 ? SIZE_MAX : cap_ > used_ ? cap_ - used_ : 0; }
    int32_t memoryLimitMegabytes() const { return memoryLimitMegabytes_; }

private:
    static void* allocate(void* userData, void* block, size_t oldSize, size_t newSize);
    static void onHook(lua_State* state, lua_Debug* debug);
    // The name of the script whose run is in progress on this thread, or nothing.
    static int runningScript(lua_State* state);
    // debug.sethook's way to the engine: (thread or nil, event mask, count).
    static int setHook(lua_State* state);
    void applyHook(lua_State* state, int scriptMask, int scriptCount);
    bool shouldStop();
    // From the allocator, in script code: whether the run is over its time
    // (or asked to stop) at this allocation.
    bool overAtAllocation(size_t grown);
    [[noreturn]] void raiseStop(lua_State* state, int level);
    // The line of the script's chunk running on the thread at the level or
    // the nearest one below it (its callers); 0 when none is.
    int scriptLine(lua_State* state, int level) const;
    // The stop was found: where the script stood is noted once.
    void noteStopLine(lua_State* state, int level);

    LuaModule& module_;
    lua_State* state_ = nullptr;  // the state's main thread
    // The events and count of the main thread's script hook (0: none), and
    // whether any thread of the state has one.
    int mainMask_ = 0;
    int mainCount_ = 0;
    bool scriptHooks_ = false;
    uint64_t work_ = 0;
    bool worked_ = false;
    uint32_t callsSinceLook_ = 0;
    size_t used_ = 0;
    // Armed during a run only: the program's own pushes between runs never fail.
    size_t cap_ = 0;
    std::chrono::steady_clock::time_point deadline_{};
    bool timed_ = false;
    int32_t timeLimitSeconds_ = 0;
    int32_t memoryLimitMegabytes_ = 0;
    uint64_t stopGeneration_ = 0;
    bool running_ = false;
    bool inScript_ = false;
    size_t bytesSinceLook_ = 0;
    uint32_t allocationsSinceLook_ = 0;
    std::atomic<bool> abandoned_{false};
    std::atomic<uint32_t> libraryCalls_{0};
    Stop stop_ = Stop::None;
    int stopLine_ = 0;  // of the script's chunk; 0: not known
    bool stopLineNoted_ = false;
    std::string chunkName_;
    std::string scriptName_;  // the script's key, as the finalizers note it
    std::string shownName_;   // the script's name in the UI's language
    LuaStateGuard* outer_ = nullptr;
};

}  // namespace Plugin
