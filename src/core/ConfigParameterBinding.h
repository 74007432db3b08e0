#pragma once
#include "core/ConfigParameterGroup.h"

// Writes a group back into its document when the owner goes, and whenever
// the document's owner asks every live binding to (the settings writer,
// while the program runs). Declared after the parameters, so it is destroyed
// before them.
namespace System::Config {

class ParameterBinding {
public:
    ParameterBinding(ParameterGroup& group, IniFile* document);
    ~ParameterBinding();
    ParameterBinding(const ParameterBinding&) = delete;
    ParameterBinding& operator=(const ParameterBinding&) = delete;

    // Every parameter's text into the document now.
    void writeBack();
    // writeBack of every live binding to the document, on the thread that
    // changes the bound settings (the UI thread).
    static void writeAllBack(const IniFile* document);

private:
    ParameterGroup& group_;
    IniFile* document_;
};

}  // namespace System::Config
