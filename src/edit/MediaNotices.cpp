#include "edit/MediaNotices.h"

#include <cwchar>

#include "core/File.h"
#include "core/TranslateService.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"

namespace Edit {
namespace {

std::wstring message(const wchar_t* text) {
    return Translate::translated(Translate::TranslateService::Table::Message, text);
}

}  // namespace

bool MediaNotices::isMediaSource(const wchar_t* effectName) {
    return std::wcscmp(effectName, L"動画ファイル") == 0 || std::wcscmp(effectName, L"音声ファイル") == 0;
}

std::vector<std::wstring> MediaNotices::scan(const Project& project) {
    std::map<std::wstring, std::vector<std::wstring>> found;
    for (const auto& scene : project.getSceneList()) {
        for (int32_t i = 0; i <= scene->lastUsedLayer; ++i) {
            for (const auto& object : scene->getLayer(i).objects) {
                if (object->layer != i) continue;
                for (const auto& effect : object->effects) {
                    if (!isMediaSource(effect->name)) continue;
                    for (const Effect::EffectItem* item : effect->items) {
                        std::wstring path;
                        if (!item->getFilePath(path) || path.empty()) continue;
                        found[path].push_back(scene->name + L" / " + message(L"レイヤー") +
                                              std::to_wstring(object->layer + 1) + L" / " + message(L"フレーム") +
                                              std::to_wstring(object->start) + L" [" + effect->name + L"]");
                    }
                }
            }
        }
    }
    std::vector<std::wstring> missing;
    std::lock_guard lock(mutex_);
    objects_ = std::move(found);
    told_.clear();
    for (const auto& [path, _] : objects_) {
        if (System::File::exists(path)) continue;
        told_.insert(path);
        missing.push_back(notice(L"ファイルが見つかりません", path));
    }
    return missing;
}

std::optional<std::wstring> MediaNotices::unreadable(const std::wstring& path) {
    std::lock_guard lock(mutex_);
    // Only what the opened project names: a file merely probed (dropped,
    // browsed) is not the project's.
    if (!objects_.contains(path) || !told_.insert(path).second) return std::nullopt;
    return notice(L"ファイルを読み込めません", path);
}

std::wstring MediaNotices::notice(const wchar_t* what, const std::wstring& path) const {
    std::wstring text = message(what) + L"\n\n" + path;
    const auto found = objects_.find(path);
    text += L"\n\n" + message(L"オブジェクト") + L" :";
    for (const std::wstring& object : found->second) text += L"\n" + object;
    return text;
}

}  // namespace Edit
