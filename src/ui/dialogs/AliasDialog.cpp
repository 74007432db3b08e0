#include "ui/dialogs/AliasDialog.h"

#include <memory>
#include <string>
#include <vector>

#include "core/TranslateService.h"
#include "effect/EffectService.h"
#include "ui/dialogs/DialogItemNameComboBox.h"
#include "ui/dialogs/DialogItemNameText.h"
#include "ui/dialogs/MenuLabel.h"

namespace Dialog {

namespace {

std::wstring dialogText(const wchar_t* text) {
    if (!Translate::TranslateService::isActive()) return text;
    return Translate::translated(Translate::TranslateService::Table::Dialog, text);
}

}  // namespace

std::wstring AliasDialog::captionFor(const std::wstring& suffix) {
    return dialogText(L"エイリアスを作成") + L" - " + suffix;
}

AliasDialog::AliasDialog(const std::wstring& captionSuffix) { caption = captionFor(captionSuffix); }

bool AliasDialog::show(std::wstring& name, std::wstring& label) {
    DialogItemNameText* nameItem = addItem(L"エイリアス名", name);
    // The labels show as the menus show them; a shown label chosen or typed
    // is kept as the built-in label it stands for, so the alias files the
    // same in every language.
    std::vector<std::wstring> builtIn;
    if (const Effect::EffectService* effects = Effect::EffectService::get())
        for (const std::wstring* text : effects->getEffectLabelList()) builtIn.push_back(*text);
    auto labelBox = std::make_unique<DialogItemNameComboBox>(L"ラベル", MenuLabel::shown(label));
    for (const std::wstring& text : builtIn) labelBox->choices.push_back(MenuLabel::shown(text));
    DialogItemNameComboBox* labelItem = append(std::move(labelBox));
    if (!create()) return false;
    name = nameItem->text;
    label = MenuLabel::stored(labelItem->text, builtIn);
    return true;
}

}  // namespace Dialog
