/*
 * Lets a test replace single answers of the edit layer's host while the others keep coming from
 * the host underneath. A call from the edit layer lands in an override of Slots, which tries its
 * own slot, then the host in before, then, in the calls that need a result, the base class. The
 * setters all reach the one static Slots object through slots(), which installs it on demand, so
 * calling a setter is the whole set-up. That object is shared by the program: a slot left set by
 * one test still answers in the next.
 */
#pragma once
// The edit layer's host in the tests (edit/Host.h): one test host, installed
// the first time a test sets one of its slots, answers with what a slot holds
// and leaves an empty slot to the host installed before it (the defaults when
// none was). Each setter sets one slot and returns what it held before, as the
// hooks do, so a HookScope or a fixture's tear-down puts it back.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "edit/EditDialogs.h"
#include "edit/Host.h"
#include "edit/KeyHoldRouter.h"
#include "edit/ObjectFlagCommands.h"
#include "edit/ObjectSplitCommands.h"
#include "edit/UpdateSection.h"

namespace TestSupport::EditHost {

using PlaybackStop = std::function<void()>;
using NumberInput = std::function<bool(const std::wstring& title, const std::wstring& label, double& value,
                                       double minimum, double maximum)>;
using TimeControlTarget =
    std::function<void(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber& item)>;
using PointerPosition = std::function<std::optional<Edit::EditCommand::PastePoint>()>;
using InfoTipShow = std::function<void(const std::wstring& text)>;
using SectionShow = std::function<void(const Edit::Object& object, int32_t frame)>;
using FrameImageReader = std::shared_ptr<Media::ImageBuffer> (*)(Media::RenderBuffer& buffer, int32_t format);
using ErrorPost = std::function<void(const std::wstring& text)>;
using QuestionAnswer = std::function<bool(const std::wstring& question)>;
using FontList = std::function<void(std::vector<std::wstring>& names, std::wstring& defaultName)>;
using FigureList = std::function<void(std::vector<std::wstring>& names)>;
// Both functions are swapped by one setter call, but each may be empty on its own. With only read
// set, reads come from the test while stores still go to the earlier host.
struct ViewSwitches {
    std::function<int32_t(Edit::EditCommand::ViewSwitch which)> read;
    std::function<void(Edit::EditCommand::ViewSwitch which, int32_t value)> store;
};

// An empty function or a null pointer counts as unset, so it does not silence a call but passes it
// on to the earlier host. To silence one, set a function that does nothing.
class Slots : public Edit::Host {
public:
    // The slot shares ownership, but dialogs() hands out the bare pointer, so a caller must not
    // keep that pointer beyond the moment the slot is replaced.
    std::shared_ptr<Edit::EditDialogs> dialogSlot;
    std::shared_ptr<Edit::KeyHoldRouter> keySlot;
    // A plain function pointer, unlike the std::function slots: a reader cannot capture state, and
    // the explicit null is what makes it start out unset.
    FrameImageReader frameSlot = nullptr;
    NumberInput numberSlot;
    TimeControlTarget timeSlot;
    ViewSwitches switchSlot;
    PointerPosition pointerSlot;
    InfoTipShow tipSlot;
    SectionShow sectionSlot;
    PlaybackStop stopSlot;
    ErrorPost errorSlot;
    QuestionAnswer questionSlot;
    FontList fontSlot;
    FigureList figureSlot;
    // Not owned, so the earlier host has to live as long as calls may be passed on to it.
    Edit::Host* before = nullptr;

    Edit::EditDialogs* dialogs() override {
        if (dialogSlot) return dialogSlot.get();
        // The qualified call runs the base version directly; a plain dialogs() would come back to
        // this override and never end.
        return before ? before->dialogs() : Edit::Host::dialogs();
    }
    Edit::KeyHoldRouter* keyHoldRouter() override {
        if (keySlot) return keySlot.get();
        return before ? before->keyHoldRouter() : Edit::Host::keyHoldRouter();
    }
    std::shared_ptr<Media::ImageBuffer> readFrameImage(Media::RenderBuffer& buffer, int32_t format) override {
        if (frameSlot) return frameSlot(buffer, format);
        return before ? before->readFrameImage(buffer, format) : Edit::Host::readFrameImage(buffer, format);
    }
    // value is handed on by reference, so a number written by the slot lands in the caller's
    // variable. The limits are only passed along; nothing here holds the number to them.
    bool inputNumber(const std::wstring& title, const std::wstring& label, double& value, double minimum,
                     double maximum) override {
        if (numberSlot) return numberSlot(title, label, value, minimum, maximum);
        return before ? before->inputNumber(title, label, value, minimum, maximum)
                      : Edit::Host::inputNumber(title, label, value, minimum, maximum);
    }
    // With no slot and no earlier host this does nothing: the base version is not called, whereas
    // postError does fall back to it.
    void followTimeControl(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber& item) override {
        if (timeSlot) return timeSlot(object, item);
        if (before) before->followTimeControl(object, item);
    }
    std::optional<int32_t> readViewSwitch(Edit::EditCommand::ViewSwitch which) override {
        if (switchSlot.read) return switchSlot.read(which);
        return before ? before->readViewSwitch(which) : Edit::Host::readViewSwitch(which);
    }
    bool storeViewSwitch(Edit::EditCommand::ViewSwitch which, int32_t value) override {
        if (switchSlot.store) {
            switchSlot.store(which, value);
            // The slot's function returns nothing, so the caller gets true whatever it did with
            // the value; false can only come from the earlier host or the base class.
            return true;
        }
        return before ? before->storeViewSwitch(which, value) : Edit::Host::storeViewSwitch(which, value);
    }
    std::optional<Edit::EditCommand::PastePoint> pointerPosition() override {
        // An empty optional returned by a set slot is a final answer; the earlier host is asked
        // only when the slot itself is empty.
        if (pointerSlot) return pointerSlot();
        return before ? before->pointerPosition() : Edit::Host::pointerPosition();
    }
    void showInfoTip(const std::wstring& text) override {
        if (tipSlot) return tipSlot(text);
        if (before) before->showInfoTip(text);
    }
    void showSection(const Edit::Object& object, int32_t frame) override {
        if (sectionSlot) return sectionSlot(object, frame);
        if (before) before->showSection(object, frame);
    }
    // The two icon calls have no slot and pass straight through, so installing this host does not
    // change which icons their callers get.
    const void* clippingIcon(bool visible) override {
        return before ? before->clippingIcon(visible) : Edit::Host::clippingIcon(visible);
    }
    const void* cameraIcon(int32_t kind) override {
        return before ? before->cameraIcon(kind) : Edit::Host::cameraIcon(kind);
    }
    void stopPlayback() override {
        if (stopSlot) return stopSlot();
        if (before) before->stopPlayback();
    }
    void postError(const std::wstring& text) override {
        if (errorSlot) return errorSlot(text);
        return before ? before->postError(text) : Edit::Host::postError(text);
    }
    bool askQuestion(const std::wstring& question) override {
        if (questionSlot) return questionSlot(question);
        return before ? before->askQuestion(question) : Edit::Host::askQuestion(question);
    }
    // When neither a slot nor an earlier host answers, both arguments keep what the caller put in
    // them.
    void fontFamilies(std::vector<std::wstring>& names, std::wstring& defaultName) override {
        if (fontSlot) return fontSlot(names, defaultName);
        if (before) before->fontFamilies(names, defaultName);
    }
    void figureNames(std::vector<std::wstring>& names) override {
        if (figureSlot) return figureSlot(names);
        if (before) before->figureNames(names);
    }
};

// The test host, installed over the one before it when it is not the one installed.
inline Slots& slots() {
    // Lives to the end of the program, so the pointer given to setHost stays good from test to
    // test.
    static Slots host;
    // Checked on each call, so the test host returns to the top when other code has installed its
    // own host since, and that host becomes before. Without the check, a second call could make
    // the host its own before, and an unset slot would then call itself without end.
    if (&Edit::host() != &host) host.before = Edit::setHost(&host);
    return host;
}

// The exchange moves the new value in and the old one out, so handing the result back to the same
// setter restores the earlier state. The first setDialogs(a) returns null; setDialogs(null) then
// returns a and leaves the slot unset.
inline std::shared_ptr<Edit::EditDialogs> setDialogs(std::shared_ptr<Edit::EditDialogs> dialogs) {
    return std::exchange(slots().dialogSlot, std::move(dialogs));
}
inline std::shared_ptr<Edit::KeyHoldRouter> setKeyHoldRouter(std::shared_ptr<Edit::KeyHoldRouter> router) {
    return std::exchange(slots().keySlot, std::move(router));
}
inline FrameImageReader setFrameImageReader(FrameImageReader reader) {
    return std::exchange(slots().frameSlot, reader);
}
inline NumberInput setNumberInput(NumberInput input) { return std::exchange(slots().numberSlot, std::move(input)); }
inline TimeControlTarget setTimeControlTarget(TimeControlTarget target) {
    return std::exchange(slots().timeSlot, std::move(target));
}
// Replaces the pair as a whole: passing only store clears a read that was set before.
inline ViewSwitches setViewSwitches(ViewSwitches switches) {
    return std::exchange(slots().switchSlot, std::move(switches));
}
inline PointerPosition setPointerPosition(PointerPosition position) {
    return std::exchange(slots().pointerSlot, std::move(position));
}
inline InfoTipShow setInfoTipShow(InfoTipShow show) { return std::exchange(slots().tipSlot, std::move(show)); }
inline SectionShow setSectionShow(SectionShow show) { return std::exchange(slots().sectionSlot, std::move(show)); }
inline PlaybackStop setPlaybackStop(PlaybackStop stop) { return std::exchange(slots().stopSlot, std::move(stop)); }
inline ErrorPost setErrorPost(ErrorPost post) { return std::exchange(slots().errorSlot, std::move(post)); }
inline QuestionAnswer setQuestionAnswer(QuestionAnswer answer) {
    return std::exchange(slots().questionSlot, std::move(answer));
}
// Separate from the fonts of TestModelQueries, which a test has to set as well if both are to
// agree.
inline FontList setFontList(FontList list) { return std::exchange(slots().fontSlot, std::move(list)); }
inline FigureList setFigureList(FigureList list) { return std::exchange(slots().figureSlot, std::move(list)); }

}  // namespace TestSupport::EditHost
