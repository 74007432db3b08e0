/*
 * Holds the script settings in three atomics that start from the defaults of ScriptLimits::Values,
 * so threads can read them while another sets them.
 */
#include "script/ScriptLimits.h"

#include <atomic>
#include <cstdint>

namespace Plugin {

namespace {

const ScriptLimits::Values kDefaults;
std::atomic<bool> gTrust{kDefaults.trustProjectScripts};
std::atomic<int32_t> gTime{kDefaults.timeLimitSeconds};
std::atomic<int32_t> gMemory{kDefaults.memoryLimitMegabytes};

}  // namespace

ScriptLimits::Values ScriptLimits::get() { return {gTrust.load(), gTime.load(), gMemory.load()}; }

uint32_t ScriptLimits::giveUpLimitMs() {
    const int32_t seconds = gTime.load();
    // A limit of 5 seconds gives 5 * 1000 + 5000 = 10000 ms.
    return seconds > 0 ? static_cast<uint32_t>(seconds) * 1000 + 5000 : UINT32_MAX;
}

void ScriptLimits::set(const Values& values) {
    gTrust = values.trustProjectScripts;
    gTime = values.timeLimitSeconds;
    gMemory = values.memoryLimitMegabytes;
}

}  // namespace Plugin
