/*
 * Runs a script as a scene change effect: controlVideo takes the frame from before the object,
 * gives the script instance a buffer made from it as the object image, and executes the effect's
 * text. preInputVideo requests that frame ahead of time, and controlVideo returns without running
 * anything when it gets none. Exceptions from the script are logged and passed to the run record,
 * and the anchor list is cut back to its former length either way.
 */
#include "script/SceneChangeScript.h"

#include <cstddef>
#include <memory>
#include <string>

#include "core/Exception.h"
#include "core/Log.h"
#include "edit/Object.h"
#include "effect/AnchorList.h"
#include "effect/RenderContext.h"
#include "effects/SceneChange.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/RenderVideoWorker.h"
#include "script/ScriptPlugin.h"
#include "script/ScriptPluginInstance.h"
#include "script/StoppedScripts.h"

namespace Effect {

SceneChangeScript::SceneChangeScript(const wchar_t* scriptName) : ScriptEffect(scriptName, kControl, kVideo) {
    menuGroup = L"シーンチェンジ";
}

std::shared_ptr<EffectBase> SceneChangeScript::createInstance() const {
    return std::make_shared<SceneChangeScript>(name);
}

void SceneChangeScript::preInputVideo(Render::RenderContext& context) { SceneChange::requestBeforeFrame(context); }

OutputView SceneChangeScript::getOutputView(Render::RenderContext& context) { return context.view; }

void SceneChangeScript::controlVideo(Render::RenderContext& context) {
    constexpr const char* kScope = "Effect::SceneChangeScript::controlVideo";
    Media::RenderBuffer* rendered = SceneChange::beforeFrame(context, kScope);
    if (!rendered) return;
    // The script shows no handles of its own: whatever it adds is dropped
    // afterwards, while the handles of the layers below stay.
    Anchor::AnchorList* anchors = context.anchorList;
    const size_t anchorsBefore = anchors ? anchors->size() : 0;
    // A script a limit stopped is left out until its object or its text change.
    {
        const std::string& text = commonResource().scriptText;
        Plugin::StoppedScripts::Run run(Plugin::StoppedScripts::of(*this), context, text);
        try {
            // A null instance skips the script, while the anchor cleanup below still runs.
            if (Plugin::ScriptPluginInstance* instance =
                    run.start([&] { return engine().createEffectInstance(*this, context); })) {
                instance->setObjectImage(rendered->createResourceBuffer(true));
                // Without an object there is no start and end to measure against, so the instance
                // keeps the progress it was created with.
                if (context.object)
                    instance->sceneChangeProgress =
                        SceneChange::progressAt(context.frame, context.object->start, context.object->end);
                instance->executeEffect(text);
            }
        } catch (const std::exception& e) {
            System::Log::warn(kScope, "script exception: %s", e.what());
            (void)run.failed(e.what());
        }
    }
    // With 3 anchors before and 5 after the run, items 3 and 4 are erased. This stands after the
    // catch so that a script that threw partway is cleaned up as well.
    if (anchors && anchors->size() > anchorsBefore)
        anchors->items.erase(anchors->items.begin() + static_cast<std::ptrdiff_t>(anchorsBefore), anchors->items.end());
}

}  // namespace Effect
