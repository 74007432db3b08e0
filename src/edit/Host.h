#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edit/ObjectFlagCommands.h"
#include "edit/ObjectSplitCommands.h"

namespace Effect {
class EffectItemNumber;
}
namespace Media {
class ImageBuffer;
class RenderBuffer;
}  // namespace Media

namespace Edit {

class EditDialogs;
class KeyHoldRouter;
class Object;
class UpdateSection;

// What the edit layer asks of the program above it: the dialogs and the
// window layer's pointer, tips, number input and questions, the panels'
// answers to anchor clicks and passes, the render side's frames, display
// switches and playback, and the font and figure lists. The
// program implements it once and installs it (through a HookScope) at start-up; each answer looks up what it needs when it runs, so
// it holds while the panels and services come and go. Without one the
// defaults below hold: headless dialogs, no key held, nothing shown or
// stopped, and the number question cancelled.
class Host {
public:
    virtual ~Host() = default;

    // The dialogs in use; null: the built-in headless ones.
    virtual EditDialogs* dialogs() { return nullptr; }
    // The mouse router the selection clicks hold keys on; null while there is none.
    virtual KeyHoldRouter* keyHoldRouter() { return nullptr; }
    // The rendered frame as an image of the clipboard format (87 or 88); null
    // when it cannot be read.
    virtual std::shared_ptr<Media::ImageBuffer> readFrameImage(Media::RenderBuffer& /*buffer*/, int32_t /*format*/) {
        return nullptr;
    }
    // The one-number dialog: title, field label and value, limited to
    // [minimum, maximum]; false for Cancel.
    virtual bool inputNumber(const std::wstring& /*title*/, const std::wstring& /*label*/, double& /*value*/,
                             double /*minimum*/, double /*maximum*/) {
        return false;
    }
    // Told, once its scope has closed, that setMovement gave the item a
    // movement with a time curve.
    virtual void followTimeControl(const std::shared_ptr<Object>& /*object*/, Effect::EffectItemNumber& /*item*/) {}
    // The preview's display switch where the render side keeps it; none
    // without a render side.
    virtual std::optional<int32_t> readViewSwitch(EditCommand::ViewSwitch /*which*/) { return std::nullopt; }
    // Stores the switch; false when no render side keeps it.
    virtual bool storeViewSwitch(EditCommand::ViewSwitch /*which*/, int32_t /*value*/) { return false; }
    // The layer and frame under the timeline's pointer, when it is over the object area.
    virtual std::optional<EditCommand::PastePoint> pointerPosition() { return std::nullopt; }
    // Shows the text in a tool tip at the mouse, moved down by the cursor's
    // height, without time-out.
    virtual void showInfoTip(const std::wstring& /*text*/) {}
    // A click on a key anchor of the object: the object settings panel shows
    // the object's section at the frame. Nothing by default.
    virtual void showSection(const Object& /*object*/, int32_t /*frame*/) {}
    // The preview's button pictures, which anchor passes hand on from the
    // render thread: the clipping-object view's (shown or not) and the
    // camera's (0 editable, 1 not editable, 2 free view). None by default.
    virtual const void* clippingIcon(bool /*visible*/) { return nullptr; }
    virtual const void* cameraIcon(int32_t /*kind*/) { return nullptr; }
    // Stops playback; dialogs and edit scopes stop it first.
    virtual void stopPlayback() {}
    // A project's error text (a load that failed in part, a media notice, a
    // file that cannot be dropped), shown later on the UI thread. By default
    // through the host's dialogs; without them posted to the main window, and
    // logged when there is none.
    virtual void postError(const std::wstring& text);
    // An OK / Cancel question of the model (in the active language); true is
    // OK. Cancel by default.
    virtual bool askQuestion(const std::wstring& /*question*/) { return false; }
    // The font families the text items offer, with the default one; none by default.
    virtual void fontFamilies(std::vector<std::wstring>& /*names*/, std::wstring& /*defaultName*/) {}
    // The figure names in the order projects store them by; none by default.
    virtual void figureNames(std::vector<std::wstring>& /*names*/) {}
    // The project was emptied for another one (opened or made): media files
    // whose reading was given up in the one before may be read again.
    virtual void projectCleared() {}
};

// The installed host (the defaults above when none is); setHost returns the
// one installed before. Not owned.
Host& host();
Host* setHost(Host* host);

}  // namespace Edit
