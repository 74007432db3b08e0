/*
 * Finds the fonts and media files that a project names but that are missing or cannot be read, and
 * words a notice listing the objects that use them. A scan walks the project, replaces the shared
 * tables under mutex_ and returns its notices; unreadable and arrived add later finds. The told_
 * and fontsTold_ sets hold each path and family to one notice until the next scan. Failures
 * reported for paths not yet known wait in early_, and the next scan tells those that the project
 * names.
 */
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
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemSelect.h"

namespace Edit {
namespace {

std::wstring message(const wchar_t* text) {
    return Translate::translated(Translate::TranslateService::Table::Message, text);
}

// "folder/name0012.png" -> "folder/name*.png": the last run of digits before
// the extension replaced, as a numbered sequence lists its files. Nothing
// for a name without such digits.
std::optional<std::wstring> sequenceKey(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    // A path without a dot, or with nothing after it, has no extension to keep.
    if (dot == std::wstring::npos || dot + 1 == path.size()) return std::nullopt;
    size_t start = dot;
    while (start > 0 && path[start - 1] >= L'0' && path[start - 1] <= L'9') --start;
    // Neither "name.png", with no digits before the dot, nor "0012.png", with nothing before the
    // digits, gives a key.
    if (start == dot || start == 0) return std::nullopt;
    return path.substr(0, start) + L"*" + path.substr(dot);
}

// Compares the untranslated names, so the answer does not depend on the user's language. A missing
// item, or one that is not a check box, counts as no sequence.
bool isSequence(const Effect::EffectBase& effect) {
    if (std::wcscmp(effect.name, L"画像ファイル") != 0) return false;
    Effect::EffectItem* item = effect.findItemByName(L"連番ファイル");
    const Effect::EffectItemCheck* check = item ? item->to<Effect::EffectItemCheck>() : nullptr;
    return check && check->value != 0;
}

// "scene / レイヤーn / フレームn [effect]", as the notices list an object; the
// effect named in the user's language.
std::wstring objectName(const Scene& scene, const Object& object, const Effect::EffectBase& effect) {
    // Layers are shown counted from 1 and frames as stored: layer 0 at frame 30 reads as layer 1,
    // frame 30.
    return scene.name + L" / " + message(L"レイヤー") + std::to_wstring(object.layer + 1) + L" / " +
           message(L"フレーム") + std::to_wstring(object.start) + L" [" +
           Translate::translated(Translate::TranslateService::Table::Effect, effect.name) + L"]";
}

using FontUsers = std::map<std::wstring, std::vector<std::wstring>>;  // a family not installed -> the objects naming it

void addFontUsers(const Scene& scene, const Object& object, FontUsers& fonts) {
    for (const auto& effect : object.effects) {
        for (const Effect::EffectItem* item : effect->items) {
            if (item->type != Effect::EffectItem::kFont) continue;
            // The cast relies on items of type kFont being select items.
            const std::wstring& family = static_cast<const Effect::EffectItemSelect*>(item)->unlisted;
            // Adds one line per font item, so an object that names the family twice is listed
            // twice.
            if (!family.empty()) fonts[family].push_back(objectName(scene, object, *effect));
        }
    }
}

}  // namespace

bool MediaNotices::isMediaSource(const wchar_t* effectName) {
    for (const wchar_t* source : {L"動画ファイル", L"音声ファイル", L"画像ファイル", L"図形", L"音声波形表示"})
        if (std::wcscmp(effectName, source) == 0) return true;
    return false;
}

std::vector<std::wstring> MediaNotices::scan(const Project& project) {
    std::map<std::wstring, std::vector<std::wstring>> found;
    std::map<std::wstring, std::wstring> sequences;
    FontUsers fonts;
    for (const auto& scene : project.getSceneList()) {
        // The last used layer is included; an index of -1 would skip the loop.
        for (int32_t i = 0; i <= scene->lastUsedLayer; ++i) {
            for (const auto& object : scene->getLayer(i).objects) {
                // Entries that no longer belong to this slot would be listed under a wrong layer.
                if (object->layer != i) continue;
                addFontUsers(*scene, *object, fonts);
                for (const auto& effect : object->effects) {
                    if (!isMediaSource(effect->name)) continue;
                    for (const Effect::EffectItem* item : effect->items) {
                        std::wstring path;
                        if (!item->getFilePath(path) || path.empty()) continue;
                        found[path].push_back(objectName(*scene, *object, *effect));
                        // The first path met stands for the whole sequence, since emplace keeps an
                        // existing entry.
                        if (const auto key = sequenceKey(path); key && isSequence(*effect))
                            sequences.emplace(*key, path);
                    }
                }
            }
        }
    }
    std::vector<std::wstring> notices;
    for (const auto& [family, objects] : fonts) notices.push_back(notice(L"フォントが見つかりません", family, objects));
    // Taken only after the walk, which works on local tables; from here on the shared ones are
    // replaced and read.
    std::lock_guard lock(mutex_);
    // Has to come before the file notices below, which look their objects up in objects_.
    objects_ = std::move(found);
    sequences_ = std::move(sequences);
    told_.clear();
    fontsTold_.clear();
    for (const auto& [family, _] : fonts) fontsTold_.insert(family);
    for (const auto& [path, _] : objects_) {
        if (System::File::exists(path)) continue;
        // Marked as told, so that a later failure to read the same missing file gives no second
        // notice.
        told_.insert(path);
        notices.push_back(notice(L"ファイルが見つかりません", path, path));
    }
    // Read before the scan: the project's render may start before it.
    for (const auto& [path, cause] : early_) {
        const std::wstring* named = owner(path);
        // Paths the project does not name, or that were just told as missing, give nothing and are
        // dropped by the clear below.
        if (named && told_.insert(path).second) notices.push_back(unreadableNotice(path, *named, cause));
    }
    early_.clear();
    return notices;
}

std::optional<std::wstring> MediaNotices::unreadable(const std::wstring& path, const std::wstring& cause,
                                                     bool crashed) {
    // Held to the end, because owner returns a pointer into the shared tables.
    std::lock_guard lock(mutex_);
    // Only what the opened project names: a file merely probed (dropped,
    // browsed) is not the project's. What the scan has not seen yet may be
    // of the project being opened.
    const std::wstring* named = owner(path);
    if (!named) {
        Cause& kept = early_[path];
        // Keeps the first cause that has a text; an entry without one may still be filled in by a
        // later report.
        if (kept.call.empty()) kept = Cause{cause, crashed};
        return std::nullopt;
    }
    // The insertion itself is the test: only the first report of a path gets past it.
    if (!told_.insert(path).second) return std::nullopt;
    return unreadableNotice(path, *named, Cause{cause, crashed});
}

// The caller must hold mutex_, and named must be a key of objects_. The path shown may differ from
// it, as with one picture of a sequence.
std::wstring MediaNotices::unreadableNotice(const std::wstring& path, const std::wstring& named,
                                            const Cause& cause) const {
    std::wstring text = notice(L"ファイルを読み込めません", path, named);
    // Without a cause the text ends after the list of objects.
    if (!cause.call.empty())
        text += L"\n\n" + message(cause.crashed ? L"異常終了したプラグイン" : L"応答しなかったプラグイン") + L" :\n" +
                cause.call;
    return text;
}

// Looks only at the fonts of the given objects, and tells only families that neither the last scan
// nor an earlier call has told.
std::vector<std::wstring> MediaNotices::arrived(const Scene& scene,
                                                const std::vector<std::shared_ptr<Object>>& objects) {
    FontUsers fonts;
    for (const auto& object : objects) addFontUsers(scene, *object, fonts);
    std::vector<std::wstring> notices;
    std::lock_guard lock(mutex_);
    for (const auto& [family, users] : fonts)
        if (fontsTold_.insert(family).second) notices.push_back(notice(L"フォントが見つかりません", family, users));
    return notices;
}

// An exact path wins over a sequence. If the project names name0001.png as a sequence, a failure
// on name0007.png leads to the key name*.png and so back to name0001.png, whose objects are then
// listed.
const std::wstring* MediaNotices::owner(const std::wstring& path) const {
    if (const auto found = objects_.find(path); found != objects_.end()) return &found->first;
    const auto key = sequenceKey(path);
    const auto sequence = key ? sequences_.find(*key) : sequences_.end();
    return sequence != sequences_.end() ? &sequence->second : nullptr;
}

std::wstring MediaNotices::notice(const wchar_t* what, const std::wstring& path, const std::wstring& named) const {
    // The lookup is not checked: named has to come from owner or from objects_ itself, and the
    // lock must be held.
    return notice(what, path, objects_.find(named)->second);
}

std::wstring MediaNotices::notice(const wchar_t* what, const std::wstring& name,
                                  const std::vector<std::wstring>& objects) {
    std::wstring text = message(what) + L"\n\n" + name + L"\n\n" + message(L"オブジェクト") + L" :";
    for (const std::wstring& object : objects) text += L"\n" + object;
    return text;
}

}  // namespace Edit
