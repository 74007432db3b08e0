/*
 * Keeps the commands that can have a key and turns key presses into commands. Construction names
 * the keys and reads the user's codes into userCodes; add then looks each command up there by
 * name, so the codes must be loaded before commands register. processKey joins the pressed key
 * with the modifiers held, searches the entries and runs the menu command or the action. Code 0
 * means "no key" throughout.
 */
#include "ui/framework/ShortcutList.h"

#include <algorithm>
#include <exception>

#include "core/File.h"
#include "core/FileName.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/StringHelper.h"
#include "core/TextConvert.h"
#include "edit/UndoService.h"
#include "platform/window/KeyMap.h"
#include "platform/window/KeyboardLayout.h"
#include "ui/framework/MenuText.h"

namespace Window {

namespace {

constexpr const char* kSection = "shortcut";

// Accepts the text only if the whole of it is a number that fits int32_t. "12x" fails because
// stoll stops after 2 of 3 characters; a number too big even for long long throws and is caught.
// On failure value is left as it was.
bool parseDecimal(const std::string& text, int32_t& value) {
    if (text.empty()) return false;
    try {
        size_t used = 0;
        long long parsed = std::stoll(text, &used, 10);
        if (used != text.size() || parsed < INT32_MIN || parsed > INT32_MAX) return false;
        value = static_cast<int32_t>(parsed);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

ShortcutList::ShortcutList() {
    // The punctuation keys by the symbols of the keyboard in use; system.conf may rename them.
    for (const uint32_t vk : Platform::window::KeyboardLayout::kPunctuationKeys)
        Shortcut::setKeyName(static_cast<int32_t>(vk),
                             System::utf8ToWide(Platform::window::KeyboardLayout::keyLabel(vk)));
    // Without a settings service the keys keep the names given so far, and loading still goes on.
    if (auto* settings = Setting::SettingService::get()) {
        const auto& sections = settings->system.document.sections();
        auto it = sections.find("KeyCode");
        if (it != sections.end()) {
            for (const auto& [key, value] : it->second) {
                int32_t number = 0;
                if (!parseDecimal(key, number)) continue;
                // The mask drops modifier bits, so a key written as 4161 (0x1041) names key 0x41.
                Shortcut::setKeyName(number & Shortcut::KeyMask, System::utf8ToWide(value.text));
            }
        }
    }
    load();
}

std::wstring ShortcutList::filePath() { return System::FileName::getExpandedPath(L"%AppData%/keyboard.ini"); }

void ShortcutList::load() {
    constexpr const char* kScope = "Window::ShortcutList::load";
    userCodes.clear();
    System::IniFile file;
    file.loadFile(filePath());
    // Sections are read as shortcut.0, shortcut.1 and so on; an empty section ends the loop just
    // as a missing one does, while a faulty one is passed over.
    for (int32_t n = 0;; ++n) {
        const std::string name = std::string(kSection) + "." + std::to_string(n);
        auto it = file.sections().find(name);
        if (it == file.sections().end() || it->second.empty()) break;
        auto nameValue = it->second.find("name");
        auto codeValue = it->second.find("code");
        int32_t code = 0;
        if (nameValue == it->second.end() || codeValue == it->second.end()) {
            System::Log::warn(kScope, "section [%s] lacks \"name\" or \"code\"; skipped", name.c_str());
            continue;
        }
        if (!parseDecimal(codeValue->second.text, code)) {
            System::Log::warn(kScope, "section [%s] has a code that is no number; skipped", name.c_str());
            continue;
        }
        // emplace keeps the first code when two sections carry the same name.
        userCodes.emplace(System::utf8ToWide(nameValue->second.text), code);
    }
}

bool ShortcutList::save() const {
    const std::wstring path = filePath();
    System::Log::verbose("System::IniFile::Save::Save", "saveFile : %s", System::wideToUtf8(path).c_str());
    try {
        // The text is built in full before the file is opened, so a failure while building it does
        // not touch the file.
        std::string text;
        int32_t n = 0;
        for (const auto& entry : entries) {
            // A command left without a key differs from a non-zero default too, so it is stored
            // with code=0 and stays without one after the next load.
            if (entry.code == entry.defaultCode) continue;
            // n counts written entries only, which keeps the section numbers free of gaps; load
            // would stop at a gap.
            text += "[" + std::string(kSection) + "." + std::to_string(n++) + "]\r\n";
            text += "name=" + System::wideToUtf8(entry.name) + "\r\n";
            text += "code=" + std::to_string(entry.code) + "\r\n";
        }
        System::File file;
        file.open(path, 1);
        if (!text.empty()) file.write(text.data(), static_cast<int32_t>(text.size()));
        file.close();
        return true;
    } catch (const std::exception& e) {
        System::Log::error("Window::ShortcutList::save", "failed to save %s: %s", System::wideToUtf8(path).c_str(),
                           e.what());
        return false;
    }
}

void ShortcutList::add(const std::wstring& name, int32_t defaultCode, std::function<void()> action,
                       Platform::window::MenuHandle menu, int32_t menuId, const std::wstring& displayName) {
    // A command with neither a menu nor an action could do nothing, so it is not registered.
    if (!menu && !action) return;
    Shortcut* holder = find(defaultCode);
    int32_t code = defaultCode;
    auto user = userCodes.find(name);
    if (user != userCodes.end()) {
        code = user->second;
        if (holder) holder->code = 0;
    } else if (holder) {
        code = 0;
    }
    if (menu) MenuText::setShortcutText(menu, menuId, Shortcut::getCodeName(code));
    Shortcut entry;
    entry.name = name;
    entry.code = code;
    entry.defaultCode = defaultCode;
    entry.action = std::move(action);
    entry.menuHandle = menu;
    entry.menuId = menuId;
    entry.displayName = displayName.empty() ? name : displayName;
    entries.push_back(std::move(entry));
}

// The pointer leads into the entries vector, so adding or removing commands makes it invalid.
Shortcut* ShortcutList::find(int32_t code) {
    if (code == 0) return nullptr;
    for (auto& entry : entries)
        if (entry.code == code) return &entry;
    return nullptr;
}

int32_t ShortcutList::liveCode(uint32_t virtualKey) {
    using Platform::window::KeyMap;
    // A negative state means the key is down. The flags lie above the key bits, so adding them
    // works like OR: key 0x41 with Ctrl held gives 0x4041.
    int32_t code = static_cast<int32_t>(virtualKey);
    if (KeyMap::asyncKeyState(Platform::window::kVkControl) < 0) code += Shortcut::CtrlFlag;
    if (KeyMap::asyncKeyState(Platform::window::kVkShift) < 0) code += Shortcut::ShiftFlag;
    if (KeyMap::asyncKeyState(Platform::window::kVkMenu) < 0) code += Shortcut::AltFlag;
    return code;
}

bool ShortcutList::processKey(uint32_t virtualKey) {
    int32_t code = liveCode(virtualKey);
    Shortcut* entry = find(code);
    if (!entry) {
        // Second try without Ctrl and Shift but with Alt kept: 0x6041 becomes 0x0041, and 0x7041
        // becomes 0x1041. An exact match therefore wins over the plain key.
        code &= 0x1FFF;
        if (code == 0 || !(entry = find(code))) return false;
    }
    if (captureEnder_) captureEnder_();
    // Checked after the capture has ended, so the flag is read as the ender left it. While it is
    // set, the command does not run and the key counts as unused.
    if (auto* undo = Undo::UndoService::get(); undo && undo->recording) return false;
    if (entry->menuHandle) {
        if (menuRunner_) menuRunner_(entry->menuId);
    } else if (entry->action) {
        // A copy: the action may register or remove commands.
        auto action = entry->action;
        action();
    }
    return true;
}

// Looks for the exact code only, without the second try that processKey makes; 0 when no entry
// holds it.
int32_t ShortcutList::toDefaultCode(uint32_t virtualKey) {
    Shortcut* entry = find(liveCode(virtualKey));
    return entry ? entry->defaultCode : 0;
}

// The remaining entries keep their order. userCodes is not changed, so a command added again under
// the same name gets the user's code back.
void ShortcutList::remove(const std::function<bool(const Shortcut&)>& predicate) {
    entries.erase(std::remove_if(entries.begin(), entries.end(), predicate), entries.end());
}

}  // namespace Window
