/*
 * Handles files dragged in from outside, showing a guide and tip while they hover and creating
 * objects on drop. dragOver judges by the first file alone, whereas drop checks each in turn. Both
 * refuse unless the panel shows the current scene. The guide is an overlay, taken off again by
 * drop, by leave and by hovering with an unsupported file.
 */
#include "ui/panels/timeline/ObjectFileDrop.h"

#include <algorithm>
#include <string>

#include "edit/EditService.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/Project.h"
#include "effect/EffectService.h"
#include "platform/window/SystemMetrics.h"
#include "ui/framework/DropFiles.h"
#include "ui/framework/ToolTips.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"

namespace Component {

namespace {

namespace W = Platform::window;

// The file's extension after its last dot, in lower case; empty without one.
std::wstring lowerExtension(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    const size_t slash = path.find_last_of(L"\\/");
    // A dot in a folder name is no extension: for "a.b\clip" the dot lies before the slash and the
    // result is empty.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    std::wstring extension = path.substr(dot + 1);
    // Only A to Z are lowered, which is enough for comparing with "object".
    for (wchar_t& c : extension)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return extension;
}

// A file whose extension no input plug-in reads: the user is told so, and
// where the extensions the plug-ins read are set.
constexpr const wchar_t* kNoReader =
    L"このファイルには対応していません\n読み込める拡張子は「設定」メニューの「入力プラグインの設定」で変更できます";

}  // namespace

bool ObjectFileDrop::dragOver(int32_t x, int32_t, Window::DropFiles& files) {
    Edit::EditService* edit = Edit::EditService::instance();
    const Effect::EffectService* effects = Effect::EffectService::get();
    EditComponent& panel = area_.panel();
    if (edit == nullptr || effects == nullptr || !panel.scene || edit->currentScene() != panel.scene) return false;
    if (files.files.empty()) return false;
    const std::wstring& first = files.files.front();
    W::Point point = files.point;
    // Puts the tip one cursor height lower, so that the pointer does not cover it.
    point.y += W::getSystemMetrics(W::kSmCyCursor);
    // A file no plug-in reads is still taken, so that its drop can say why
    // nothing is added; the tip says it already.
    if (lowerExtension(first) != L"object" && !effects->isSupportedFile(first)) {
        // Removes the guide that an earlier hover may have left.
        area_.restoreOverlay();
        Window::ToolTips::show(point, L"このファイルには対応していません", 0);
        return true;
    }
    area_.drawInsertGuide(area_.insertFrameAt(x));
    Window::ToolTips::show(point, L"レイヤーに追加", 0);
    return true;
}

bool ObjectFileDrop::drop(int32_t x, int32_t y, Window::DropFiles& files) {
    Edit::EditService* edit = Edit::EditService::instance();
    const Effect::EffectService* effects = Effect::EffectService::get();
    EditComponent& panel = area_.panel();
    // Comes before the checks so that the guide goes away even when the drop is refused.
    area_.restoreOverlay();
    if (edit == nullptr || effects == nullptr || !panel.scene || edit->currentScene() != panel.scene) return false;
    // Worked out once: all the files start at the same frame and differ only in layer.
    const int32_t frame = area_.insertFrameAt(x);
    int32_t layer = std::max(panel.view.layerAt(y), 0);
    for (const std::wstring& file : files.files) {
        // Object files skip the plug-in check, as they are loaded directly and not read through an
        // input effect.
        if (lowerExtension(file) == L"object") {
            Edit::EditCommand::loadObject(file, layer, frame);
        } else if (!effects->isSupportedFile(file)) {
            // Stops at the first unreadable file, so one message is shown; objects added for the
            // files before it stay, and the drop still returns true.
            Edit::Project::postError(kNoReader);
            break;
        } else {
            const std::wstring input = effects->getInputEffectForFile(file);
            // A supported extension may still have no input effect; without a name there is
            // nothing to create.
            if (input.empty()) {
                Edit::Project::postError(L"このファイルには対応していません");
                break;
            }
            Edit::EditCommand::createObject(input, layer, frame, Edit::EditCommand::passFile(file));
        }
        // Three files dropped on layer 2 go to layers 2, 3 and 4.
        ++layer;
    }
    return true;
}

void ObjectFileDrop::leave() { area_.restoreOverlay(); }

}  // namespace Component
