#include "script/ScriptLimits.h"

#include <atomic>

namespace Plugin {

namespace {

const ScriptLimits::Values kDefaults;
std::atomic<bool> gTrust{kDefaults.trustProjectScripts};
std::atomic<int32_t> gTime{kDefaults.timeLimitSeconds};
std::atomic<int32_t> gMemory{kDefaults.memoryLimitMegabytes};

}  // namespace

ScriptLimits::Values ScriptLimits::get() { return {gTrust.load(), gTime.load(), gMemory.load()}; }

void ScriptLimits::set(const Values& values) {
    gTrust = values.trustProjectScripts;
    gTime = values.timeLimitSeconds;
    gMemory = values.memoryLimitMegabytes;
}

}  // namespace Plugin
