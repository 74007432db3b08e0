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

constexpr const wchar_t* kTime = L"スクリプト実行時間の上限 [秒]";
constexpr const wchar_t* kMemory = L"スクリプトのメモリ上限 [MB]";
constexpr const wchar_t* kTrust = L"プロジェクト内のスクリプト";

struct Cause {
    std::wstring what;        // why the run ended, in the UI's language
    const wchar_t* setting;   // the setting of "スクリプトの設定" that lifts it; none when none does
    const wchar_t* value;     // what to set it to, or none
    const wchar_t* instead;   // what is drawn in its place
};

// A stopped run's script is left out from now on; a refused one fails on
// each run as any failing script does.
constexpr const wchar_t* kLeftOut =
    L"このスクリプトを除いて描画します。スクリプトか上限の設定を変えると、もう一度実行します。";
constexpr const wchar_t* kFailing =
    L"スクリプトが失敗した時と同じく描画します（オブジェクトとフィルタのスクリプトは何も描かず、テキスト内のスクリプトは何も書かず、移動のスクリプトは0を返します）。";

// The call a refusal names: what follows the last ": " before the refusal's text.
std::wstring refusedCall(const std::string& text, size_t at) {
    const size_t colon = text.rfind(": ", at);
    const size_t start = colon == std::string::npos ? 0 : colon + 2;
    return System::utf8ToWide(text.substr(start, at - start));
}

// The cause of a run's end worth telling; false for any other end.
bool causeOf(const std::string& text, LuaStateGuard::Stop stop, Cause& cause) {
    switch (stop) {
    case LuaStateGuard::Stop::Time:
        cause = {message(L"実行時間の上限を超えました"), kTime, nullptr, kLeftOut};
        return true;
    case LuaStateGuard::Stop::Memory:
        cause = {message(L"メモリの上限を超えました"), kMemory, nullptr, kLeftOut};
        return true;
    case LuaStateGuard::Stop::Request: return false;
    case LuaStateGuard::Stop::None: break;
    }
    if (const size_t at = text.find(LuaSandbox::kRefusal); at != std::string::npos) {
        cause = {message(L"許可されていない機能を呼びました") + L" : " + refusedCall(text, at), kTrust,
                 L"全ての機能を許可する", kFailing};
        return true;
    }
    if (const size_t at = text.find(LuaStateGuard::kHookRefusal); at != std::string::npos) {
        cause = {message(L"このエンジンでは使えない機能を呼びました") + L" : " + refusedCall(text, at), nullptr, nullptr,
                 kFailing};
        return true;
    }
    if (text.find(ScriptCall::kImageOverCap) != std::string::npos) {
        cause = {message(L"メモリの上限を超える画像を求めました"), kMemory, nullptr, kLeftOut};
        return true;
    }
    if (text.find(ScriptCall::kImageOverDevice) != std::string::npos) {
        cause = {message(L"画像サイズの上限を超える画像を求めました"), nullptr, nullptr, kFailing};
        return true;
    }
    return false;
}

// The line of the script the message names after its chunk name
// ("wave.anm2:11: ...", "[string "..."]:11: ..."); empty when it names none.
std::wstring lineOf(const std::string& text) {
    size_t pos = 0;
    if (!text.empty() && text[0] == '[') {
        int depth = 0;
        for (; pos < text.size(); ++pos) {
            if (text[pos] == '[') ++depth;
            else if (text[pos] == ']' && --depth == 0) break;
        }
    }
    for (pos = text.find(':', pos); pos != std::string::npos; pos = text.find(':', pos + 1)) {
        size_t end = pos + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end > pos + 1 && end < text.size() && text[end] == ':')
            return System::utf8ToWide(text.substr(pos + 1, end - pos - 1));
    }
    return {};
}

std::mutex gMutex;
std::set<std::wstring> gTold;  // object and cause

}  // namespace

std::wstring ScriptNotices::runName(const Render::RenderContext& context, const std::wstring& scriptName,
                                    bool withScene) {
    const Edit::Object* object = context.object.get();
    std::wstring name;
    if (withScene && context.scene != nullptr) name = context.scene->name + L" / ";
    if (object != nullptr)
        name += message(L"レイヤー") + std::to_wstring(object->layer + 1) + L" / " + message(L"フレーム") +
                std::to_wstring(object->start) + L" ";
    // The script's effect by its display name, in the UI's language.
    return name + L"[" + Effect::translateName(scriptName.c_str()) + L"]";
}

namespace {

// The box for a run of the context's object that ended for the cause, once
// per object and cause.
void tell(const Render::RenderContext& context, const std::wstring& scriptName, const wchar_t* title,
          const Cause& cause, const std::wstring& line) {
    const std::wstring object = ScriptNotices::runName(context, scriptName);
    {
        std::lock_guard lock(gMutex);
        if (!gTold.insert(object + L"\n" + cause.what).second) return;
    }
    std::wstring notice = message(title) + L"\n\n" + cause.what;
    if (!line.empty()) notice += L"\n" + message(L"スクリプトの行") + L" : " + line;
    notice += L"\n\n" + message(L"オブジェクト") + L" :\n" + object;
    if (cause.setting != nullptr) {
        notice += L"\n\n" + message(L"設定") + L" > " + message(L"スクリプトの設定") + L" > " + message(cause.setting);
        if (cause.value != nullptr) notice += L" : " + message(cause.value);
    }
    notice += L"\n\n" + message(cause.instead);
    Edit::Project::postError(notice);
}

}  // namespace

void ScriptNotices::runFailed(const Render::RenderContext& context, const std::wstring& scriptName,
                              const std::string& text, LuaStateGuard::Stop stop, const std::wstring& file) {
    Cause cause;
    if (!causeOf(text, stop, cause)) return;
    const std::wstring line = lineOf(text);
    // A stop names the line it was found at, or says that it is not known.
    const bool stopped = stop == LuaStateGuard::Stop::Time || stop == LuaStateGuard::Stop::Memory;
    if (line.empty() && stopped) {
        tell(context, scriptName, L"スクリプトを止めました", cause, message(L"不明"));
        return;
    }
    tell(context, scriptName, L"スクリプトを止めました", cause,
         file.empty() || line.empty() ? line : file + L":" + line);
}

void ScriptNotices::closeGivenUp(const std::vector<std::wstring>& scriptNames) {
    std::wstring names;
    for (const std::wstring& name : scriptNames)
        names += (names.empty() ? L"[" : L", [") + Effect::translateName(name.c_str()) + L"]";
    {
        std::lock_guard lock(gMutex);
        if (!gTold.insert(L"closing\n" + names).second) return;
    }
    std::wstring notice =
        message(L"スクリプトを打ち切りました") + L"\n\n" +
        message(L"スクリプトが残した後始末の処理が、時間の上限を過ぎても終わらないため打ち切りました");
    notice += L"\n\n" + message(L"スクリプト") + L" :\n" + names;
    notice += L"\n\n" + message(L"設定") + L" > " + message(L"スクリプトの設定") + L" > " + message(kTime);
    Edit::Project::postError(notice);
}

void ScriptNotices::runGivenUp(const Render::RenderContext& context, const std::wstring& scriptName) {
    const Cause cause{message(L"時間の上限を過ぎても終わらないため、実行を打ち切りました"), kTime, nullptr, kLeftOut};
    tell(context, scriptName, L"スクリプトを打ち切りました", cause, {});
}

}  // namespace Plugin
