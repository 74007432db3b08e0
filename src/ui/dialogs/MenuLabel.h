#pragma once
#include <string>
#include <vector>

namespace Dialog {

// The label of an effect menu's group: stored built-in, shown as the menus
// show it (through the effect table while a language is active).
class MenuLabel {
public:
    static std::wstring shown(const std::wstring& label);
    // The label a shown text stands for: the first built-in one shown so,
    // else the text as typed.
    static std::wstring stored(const std::wstring& text, const std::vector<std::wstring>& builtIn);
};

}  // namespace Dialog
