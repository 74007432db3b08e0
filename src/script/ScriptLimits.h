#pragma once
#include <cstdint>

namespace Plugin {

// What the scripts of a project may do, and how long and how large a run may
// grow: the "Script" settings as every run reads them, on any thread. The
// script service sets them from the settings file and the settings dialog.
class ScriptLimits {
public:
    struct Values {
        // On: a project's own scripts get the whole library, as installed
        // script files do.
        bool trustProjectScripts = false;
        int32_t timeLimitSeconds = 5;        // per run; 0: none
        int32_t memoryLimitMegabytes = 512;  // per Lua state; 0: none
    };

    static Values get();
    static void set(const Values& values);
    // How long a run may go on before the thread running it may be given
    // up: the time limit, and five seconds more for the hook to stop it,
    // which on a busy machine may come late; giving a thread up is the last
    // resort. None (UINT32_MAX) without a time limit.
    static uint32_t giveUpLimitMs();
};

}  // namespace Plugin
