#pragma once
#include <string>
#include <vector>

// The calls into in-process plug-ins running now. Such a call cannot be
// stopped; when one never returns, this is what names the plug-in.
namespace Plugin {

class PluginCalls {
public:
    // Records one call for its lifetime: who is called (caller) and the function.
    class Scope {
    public:
        Scope(const std::wstring& caller, const char* function);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        size_t id_;
    };

    // "<plug-in> (<library>) [<file>]": the caller text of a plug-in whose
    // library holds the address, reading the file.
    static std::wstring caller(const std::wstring& plugin, const void* address, const std::wstring& file);
    // "<caller> <function>" for each call running now, oldest first.
    static std::vector<std::wstring> running();
};

}  // namespace Plugin
