#pragma once
#include "ui/menus/MenuBase.h"

namespace Menu {

// The "設定" popup: one entry per settings dialog, each opening its dialog
// with the entry's label as the caption. Every entry is a command of the
// shortcut list without a default key.
class SettingMenu final : public MenuBase {
public:
    using MenuBase::MenuBase;
    void createMenu() override;
};

}  // namespace Menu
