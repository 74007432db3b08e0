/*
 * Decides when the document goes to disk by comparing its text with the text last written and the
 * text seen one tick earlier. A change is saved at the second tick in a row that finds the same
 * text. Without a path nothing is written.
 */
#include "core/SettingWriter.h"

#include <exception>

#include "core/ConfigParameterBinding.h"
#include "core/IniFile.h"
#include "core/Log.h"

namespace Setting {

SettingWriter::SettingWriter(System::IniFile& document, uint32_t tickMs)
    : document_(document), written_(document.text()) {
    timer_.set(tickMs, [this] { tick(); });
}

void SettingWriter::tick() {
    if (document_.path().empty()) return;
    System::Config::ParameterBinding::writeAllBack(&document_);
    std::string text = document_.text();
    // A change that was undone before it settled needs no write.
    if (text == written_) {
        pending_.clear();
        return;
    }
    if (text != pending_) {
        pending_ = std::move(text);  // still changing: wait for it to settle
        return;
    }
    try {
        System::IniFile::Save(document_, document_.path());
        written_ = std::move(text);
        pending_.clear();
    } catch (const std::exception& e) {
        // Logged by the exception's builder; the next change tries again.
        System::Log::warn("Setting::SettingWriter::tick", "%s", e.what());
        // Counting the failed text as written keeps the same save from being tried again at every
        // tick.
        written_ = std::move(text);
    }
}

void SettingWriter::saveNow() {
    if (document_.path().empty()) return;
    System::Config::ParameterBinding::writeAllBack(&document_);
    try {
        System::IniFile::Save(document_, document_.path());
        written_ = document_.text();
    } catch (const std::exception& e) {
        System::Log::warn("Setting::SettingWriter::saveNow", "%s", e.what());
    }
}

}  // namespace Setting
