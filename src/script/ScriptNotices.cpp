#include "script/ScriptNotices.h"

#include <mutex>
#include <set>

#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "effect/NameTranslation.h"
#include "effect/RenderContext.h"
#include "script/LuaSandbox.h"
#include "script/ScriptCall.h"

namespace Plugin {

namespace {

std::wstring message(const wchar_t* text) {
    return Translate::translated(Translate::TranslateService::Table::Message, text);
}

struct Cause {
    std::wstring what;        // the refused call, or the limit
    const wchar_t* setting;   // the setting of "スクリプトの設定" that lifts it; none for the device's limit
    const wchar_t* value;     // what to set it to, or none
};

// The cause of a run's end worth telling; false for any other end.
bool causeOf(const std::string& text, LuaStateGuard::Stop stop, Cause& cause) {
    static constexpr const wchar_t* kTime = L"スクリプト実行時間の上限 [秒]";
    static constexpr const wchar_t* kMemory = L"スクリプトのメモリ上限 [MB]";
    switch (stop) {
    case LuaStateGuard::Stop::Time: cause = {message(kTime), kTime, nullptr}; return true;
    case LuaStateGuard::Stop::Memory: cause = {message(kMemory), kMemory, nullptr}; return true;
    case LuaStateGuard::Stop::Request: return false;
    case LuaStateGuard::Stop::None: break;
    }
    if (const size_t at = text.find(LuaSandbox::kRefusal); at != std::string::npos) {
        // "<where>: <call> is not allowed ..."; the call is what follows the last ": ".
        const size_t colon = text.rfind(": ", at);
        const size_t start = colon == std::string::npos ? 0 : colon + 2;
        cause = {System::utf8ToWide(text.substr(start, at - start)), L"プロジェクト内のスクリプト",
                 L"全ての機能を許可する"};
        return true;
    }
    if (text.find(ScriptCall::kImageOverCap) != std::string::npos) {
        cause = {message(kMemory), kMemory, nullptr};
        return true;
    }
    if (text.find(ScriptCall::kImageOverDevice) != std::string::npos) {
        cause = {message(L"画像サイズの上限"), nullptr, nullptr};
        return true;
    }
    return false;
}

std::wstring objectName(const Render::RenderContext& context, const std::wstring& scriptName) {
    const Edit::Object* object = context.object.get();
    std::wstring name;
    if (context.scene != nullptr) name = context.scene->name + L" / ";
    if (object != nullptr)
        name += message(L"レイヤー") + std::to_wstring(object->layer + 1) + L" / " + message(L"フレーム") +
                std::to_wstring(object->start) + L" ";
    // The script's effect by its display name, in the UI's language.
    return name + L"[" + Effect::translateName(scriptName.c_str()) + L"]";
}

std::mutex gMutex;
std::set<std::wstring> gTold;  // object and cause

}  // namespace

void ScriptNotices::runFailed(const Render::RenderContext& context, const std::wstring& scriptName,
                              const std::string& text, LuaStateGuard::Stop stop) {
    Cause cause;
    if (!causeOf(text, stop, cause)) return;
    const std::wstring object = objectName(context, scriptName);
    {
        std::lock_guard lock(gMutex);
        if (!gTold.insert(object + L"\n" + cause.what).second) return;
    }
    std::wstring notice = message(L"スクリプトを止めました") + L"\n\n" + System::utf8ToWide(text) + L"\n\n" +
                          message(L"オブジェクト") + L" :\n" + object;
    if (cause.setting != nullptr) {
        notice += L"\n\n" + message(L"設定") + L" > " + message(L"スクリプトの設定") + L" > " + message(cause.setting);
        if (cause.value != nullptr) notice += L" : " + message(cause.value);
    }
    Edit::Project::postError(notice);
}

}  // namespace Plugin
