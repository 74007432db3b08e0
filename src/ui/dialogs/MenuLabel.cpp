/*
 * Converts labels between stored and displayed text. The way back has no table of its own:
 * stored() applies shown() to the candidates until one matches, so it depends on the active
 * language.
 */
#include "ui/dialogs/MenuLabel.h"

#include "core/TranslateService.h"

namespace Dialog {

std::wstring MenuLabel::shown(const std::wstring& label) {
    if (label.empty() || !Translate::TranslateService::isActive()) return label;
    return Translate::translated(Translate::TranslateService::Table::Effect, label.c_str());
}

std::wstring MenuLabel::stored(const std::wstring& text, const std::vector<std::wstring>& builtIn) {
    for (const std::wstring& label : builtIn)
        if (text == shown(label)) return label;
    return text;
}

}  // namespace Dialog
