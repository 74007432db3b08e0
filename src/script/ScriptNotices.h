#pragma once
#include <string>
#include <vector>

#include "script/LuaStateGuard.h"

namespace Render {
class RenderContext;
}

namespace Plugin {

// Tells the user, in the error box, in the UI's language and once per object
// and cause, about a script run the sandbox or the engine refused a call or
// a limit stopped: the cause and the script's line, the object, the script
// setting that lifts it and what is drawn instead. Other script errors stay
// in the log; a run stopped on request (closing, a new project, an export's
// abort) is not told.
class ScriptNotices {
public:
    // The run of the named script for the context's object ended with the
    // error message; stop is how its guard stopped it. The line is told with
    // the script file's name, when the script has one.
    static void runFailed(const Render::RenderContext& context, const std::wstring& scriptName,
                          const std::string& message, LuaStateGuard::Stop stop, const std::wstring& file = {});

    // The run of the named script for the context's object did not end,
    // even stopped, and its thread was given up.
    static void runGivenUp(const Render::RenderContext& context, const std::wstring& scriptName);

    // The close of a state the named scripts ran in (made for the project
    // open before) did not end, a finalizer they left running on, and the
    // thread closing it was given up.
    static void closeGivenUp(const std::vector<std::wstring>& scriptNames);

    // The object (scene, layer from 1 and start frame) and the script's
    // effect by its name in the UI's language, as the notices name a run;
    // without the scene when withScene is false.
    static std::wstring runName(const Render::RenderContext& context, const std::wstring& scriptName,
                                bool withScene = true);
};

}  // namespace Plugin
