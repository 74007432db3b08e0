#pragma once
#include <cstdint>
#include <string>

#include "core/Timer.h"

namespace System {
class IniFile;
}

namespace Setting {

// Keeps the main settings file on disk in step with the running program, so
// that a crash loses no setting: the settings live in plain variables that
// anything may change, so at every tick of a UI-thread timer the live
// bindings write their values into the document, and a document whose text
// changed and then held still for a whole tick is saved (the writer that
// replaces the file in place). A burst of changes (a panel edge dragged)
// gives one write once it stops.
class SettingWriter {
public:
    static constexpr uint32_t kTickMs = 1000;

    // Watches the document from now; its text as it stands counts as written.
    // The tick is shorter in tests.
    explicit SettingWriter(System::IniFile& document, uint32_t tickMs = kTickMs);
    ~SettingWriter() = default;
    SettingWriter(const SettingWriter&) = delete;
    SettingWriter& operator=(const SettingWriter&) = delete;

    // The timer's work: bindings into the document, then the write when due.
    void tick();
    // Bindings into the document and the document to disk now, changed or not
    // (an exit that skips the teardown).
    void saveNow();

private:
    System::IniFile& document_;
    std::string written_;  // the text on disk
    std::string pending_;  // the changed text seen at the last tick
    System::Timer timer_;
};

}  // namespace Setting
