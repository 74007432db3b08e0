#pragma once
#include "ui/dialogs/DialogTemplate.h"

namespace Dialog {

// The "Script" settings: whether a project's own scripts get the whole
// library, and the time and memory one script run may take. OK stores them;
// every run that starts afterwards follows them.
class ScriptSettingDialog : public DialogTemplate {
public:
    using DialogTemplate::DialogTemplate;
    bool open();
};

}  // namespace Dialog
