/*
 * Passes the object's image to an installed runner, held in one atomic pointer that this class
 * does not own. A run binds through the Common the instance holds, and later runs with that Common
 * reuse the binding.
 */
#include "filters/ScriptEdit.h"

#include <atomic>

namespace Effect {

namespace {

std::atomic<ScriptEdit::Runner*> gRunner{nullptr};

}  // namespace

ScriptEdit::Runner* ScriptEdit::setRunner(Runner* runner) { return gRunner.exchange(runner); }

ScriptEdit::ScriptEdit() {
    role = kFilter;
    media = kVideo;
    placement = kVideo;
    menuGroup = L"アニメーション効果";
}

void ScriptEdit::createCommonResource() { common = std::make_shared<Common>(); }

std::shared_ptr<Media::ResourceBuffer> ScriptEdit::filterVideo(Render::RenderContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> image) {
    Runner* runner = gRunner.load();
    if (runner == nullptr) return image;
    if (!common) createCommonResource();  // an instance made without the prototype
    // A bind that returns none still spends the flag; only an exception lets a later call try
    // again.
    std::call_once(common->bound, [&] { common->binding = runner->bind(*this); });
    if (!common->binding) return nullptr;
    return runner->run(*this, *common->binding, context, std::move(image));
}

}  // namespace Effect
