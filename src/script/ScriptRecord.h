#pragma once
#include <cstdint>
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
    // The script file's name (without folder) and the line of the file the
    // text begins on: what the engines' messages name. No file for a text
    // of the project's.
    std::wstring file;
    int32_t firstLine = 1;
};

}  // namespace Plugin
