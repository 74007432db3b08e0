#pragma once
#include <memory>
#include <string>

namespace Plugin {

class ScriptPlugin;

// What one run needs of a script: its name (also the scope of its log lines),
// information text, the folder of its file, its text and its engine.
struct ScriptRecord {
    std::wstring name;
    std::wstring information;
    std::wstring folder;
    std::string scriptText;  // UTF-8
    std::shared_ptr<ScriptPlugin> engine;
    // The text comes from the project (typed into a filter or a text), not
    // from a script file the user installed: it runs with the restricted
    // library unless the user trusts their projects.
    bool fromProject = false;
};

}  // namespace Plugin
