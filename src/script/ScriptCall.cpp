#include "script/ScriptCall.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/TextConvert.h"
#include "media/gpu/Direct3DService.h"
#include "core/WorkerThread.h"
#include "effect/NameTranslation.h"
#include "media/gpu/ResourceBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "plugin/InputFile.h"
#include "plugin/InputService.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"
#include "script/LuaStateGuard.h"

namespace Plugin {

namespace {

// The failure of the last library call of this thread that failed.
struct Pending {
    std::string text;
    std::exception_ptr thrown;
};
thread_local Pending tPending;

// Waits until the device has done the work recorded so far; the images
// released meanwhile are freed then.
void waitForDevice() {
    Media::Direct3DService* device = Media::Direct3DService::get();
    if (device != nullptr && device->context) (void)device->context->finish();
}

uint64_t retiredImageBytes() {
    Media::Direct3DService* device = Media::Direct3DService::get();
    return device != nullptr && device->device ? device->device->retiredBytes() : 0;
}

}  // namespace

int ScriptCall::type(int index) const { return lua->lua_type(state, index); }

int32_t ScriptCall::integer(int index) const {
    return static_cast<int32_t>(static_cast<uint64_t>(lua->luaL_checkinteger(state, index)));
}

int64_t ScriptCall::integer64(int index) const { return lua->luaL_checkinteger(state, index); }

double ScriptCall::number(int index) const { return lua->luaL_checknumber(state, index); }

std::string_view ScriptCall::string(int index) const {
    size_t length = 0;
    const char* text = lua->luaL_checklstring(state, index, &length);
    return {text, length};
}

bool ScriptCall::boolean(int index) const { return lua->lua_toboolean(state, index) != 0; }

int ScriptCall::pushNumber(double value) const {
    lua->lua_pushnumber(state, value);
    return 1;
}

int ScriptCall::pushInteger(int64_t value) const {
    lua->lua_pushnumber(state, static_cast<double>(value));
    return 1;
}

int ScriptCall::pushBoolean(bool value) const {
    lua->lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

int ScriptCall::pushString(std::string_view text) const {
    // Through a Lua string of its own length: the text may hold NULs.
    const std::string copy(text);
    lua->lua_pushstring(state, copy.c_str());
    return 1;
}

int ScriptCall::fail(const char* format, ...) const {
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    tPending.text = buffer;
    tPending.thrown = nullptr;
    return kFailed;
}

bool ScriptCall::allowsImage(int64_t width, int64_t height, uint32_t bytesPerPixel,
                             const Media::ResourceBuffer* replaced) const {
    // Named as the user sees the script, in the UI's language.
    const std::string script = System::wideToUtf8(Effect::translateName(instance->record().name.c_str()));
    constexpr int64_t kSide = Media::ResourceBuffer::kMaxSize;
    if (width > kSide || height > kSide) {
        fail("script '%s' asked for an image of %lld x %lld, %s (%lld x %lld)", script.c_str(),
             static_cast<long long>(width), static_cast<long long>(height), kImageOverDevice,
             static_cast<long long>(kSide), static_cast<long long>(kSide));
        return false;
    }
    if (width <= 0 || height <= 0) return true;
    LuaStateGuard& guard = instance->guard();
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * bytesPerPixel;
    // What the run keeps of its images counts against the cap with the
    // state's own memory; an image the new one replaces goes with the call.
    uint64_t held = instance->imageBytesHeld();
    if (replaced != nullptr)
        held -= std::min<uint64_t>(held, uint64_t{replaced->width} * replaced->height * kImagePixelBytes);
    const auto leftWith = [&](uint64_t released) {
        const uint64_t taken = held + released;
        return guard.bytesLeft() > taken ? guard.bytesLeft() - taken : 0;
    };
    // Images released (replaced, or dropped from the named buffers) stay
    // in memory until the device has done the work recorded before: they
    // count too, and are freed by waiting for that work when they stand in
    // the way.
    uint64_t left = leftWith(retiredImageBytes());
    if (bytes > left && guard.bytesLeft() != SIZE_MAX) {
        // A run past its time waits for the device no more.
        if (guard.overTime()) {
            fail("%s", guard.stopMessage().c_str());
            return false;
        }
        waitForDevice();
        left = leftWith(retiredImageBytes());
    }
    if (bytes <= left) return true;
    constexpr uint64_t kMegabyte = uint64_t{1} << 20;
    const auto megabytes = [](uint64_t n) { return static_cast<unsigned long long>((n + kMegabyte - 1) / kMegabyte); };
    fail("script '%s' asked for an image of %lld x %lld (%llu MB), more than the %llu %s %d MB "
         "(its images hold %llu MB)",
         script.c_str(), static_cast<long long>(width), static_cast<long long>(height), megabytes(bytes),
         static_cast<unsigned long long>(left / kMegabyte), kImageOverCap, guard.memoryLimitMegabytes(),
         megabytes(held));
    return false;
}

bool ScriptCall::allowsFileImage(const std::wstring& path, const Media::ResourceBuffer* replaced) const {
    InputService* input = InputService::get();
    const std::shared_ptr<InputFile> file = input ? input->getInputFile(path, InputFile::kVideo) : nullptr;
    return !file || allowsImage(file->info.width, file->info.height, kImagePixelBytes, replaced);
}

void ScriptCall::countWork(uint64_t pixels) const { instance->guard().addWork(pixels); }

void ScriptCall::countWork(const Media::ResourceBuffer* image) const {
    if (image != nullptr) countWork(uint64_t{image->width} * image->height);
}

Render::RenderContext& ScriptCall::renderContext() const { return instance->getRenderVideoTarget(); }

int ScriptCall::run(lua_State* state, int (*body)(ScriptCall&)) {
    // A run given up (a finalizer past its limit) calls nothing more.
    Worker::WorkerThread::stopIfGivenUp();
    // Only trivially destructible objects live in this frame: the Lua error
    // below may leave it by longjmp.
    ScriptCall call;
    call.state = state;
    call.lua = LuaInstance::currentModule();
    call.instance = dynamic_cast<LuaInstance*>(ScriptPluginInstance::current());
    if (call.lua == nullptr || call.instance == nullptr) return 0;
    call.count = call.lua->lua_gettop(state);
    LuaStateGuard& guard = call.instance->guard();
    const uint32_t outerCalls = guard.enterLibraryCall();
    int results = kFailed;
    // Only the program's exceptions are caught: a Lua error of the engine
    // that unwinds as a foreign exception passes through.
    try {
        results = body(call);
    } catch (const std::exception& e) {
        tPending.text = e.what();
        tPending.thrown = std::current_exception();
        results = kFailed;
    }
    // The run ends here when it is over its time (or asked to stop),
    // however few instructions of its own it ran between its calls. The
    // work the call recorded for the device counts toward the run's time:
    // once enough has gathered, the run waits for it, unless it is over its
    // time already, and looks again.
    guard.leaveLibraryCall(outerCalls);
    const bool workDue = guard.workDue();
    if (workDue || guard.lookDue()) {
        guard.looked();
        LuaStateGuard::checkStop(state);
    }
    if (workDue) {
        waitForDevice();
        guard.waitedForWork();
        LuaStateGuard::checkStop(state);
    }
    if (results == kFailed) return call.lua->luaL_error(state, "%s", tPending.text.c_str());
    return results;
}

bool ScriptCall::takeThrown(std::string_view luaMessage, std::exception_ptr& thrown) {
    if (!tPending.thrown) return false;
    const std::string_view text = tPending.text;
    const bool same = luaMessage.size() >= text.size() && luaMessage.substr(luaMessage.size() - text.size()) == text;
    if (!same) return false;
    thrown = std::move(tPending.thrown);
    tPending.thrown = nullptr;
    return true;
}

void ScriptCall::clearThrown() {
    tPending.thrown = nullptr;
    tPending.text.clear();
}

}  // namespace Plugin
