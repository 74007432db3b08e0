/*
 * Shows the script limits in force and, on OK, hands all three to the script service in one call.
 * Without the service the default limits are shown and OK stores nothing.
 */
#include "ui/dialogs/ScriptSettingDialog.h"

#include <algorithm>
#include <memory>

#include "core/SettingService.h"
#include "script/ScriptService.h"
#include "ui/dialogs/DialogItemInteger.h"
#include "ui/dialogs/DialogItemListBox.h"
#include "ui/dialogs/DialogItemStatic.h"

namespace Dialog {

bool ScriptSettingDialog::open() {
    Plugin::ScriptService* scripts = Plugin::ScriptService::get();
    const Plugin::ScriptLimits::Values now = scripts ? scripts->limits() : Plugin::ScriptLimits::Values{};
    const Setting::SettingService* settings = Setting::SettingService::get();
    const int32_t memory = settings != nullptr ? std::max(settings->system.installedMemory, 16) : 16384;
    auto* trust = addItem(L"プロジェクト内のスクリプト", now.trustProjectScripts ? 1 : 0);
    // The order counts: index 1 stands for full access both in the preset above and when the
    // choice is read after OK.
    trust->addItem(L"機能を制限する");
    trust->addItem(L"全ての機能を許可する");
    auto* time = addInteger(L"スクリプト実行時間の上限 [秒]", now.timeLimitSeconds, 0, 3600);
    // The stored limit is cut to the field's maximum, so 32768 with 16384 installed appears as
    // 16384, and OK then stores that.
    auto* bytes = addInteger(L"スクリプトのメモリ上限 [MB]", std::min(now.memoryLimitMegabytes, memory), 0, memory);
    append(std::make_unique<DialogItemStatic>(L"上限 0 は制限なし"));
    if (!create()) return false;
    if (scripts != nullptr) scripts->setLimits({trust->selected == 1, time->value, bytes->value});
    return true;
}

}  // namespace Dialog
