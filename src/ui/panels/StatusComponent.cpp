/*
 * Turns the project, the current scene and the cursor into caption and footer text in two stages:
 * values are formatted into members, then the templates are expanded from those members. The order
 * matters, because updateFooter shows whatever updateSceneVariables and updateTimeVariables stored
 * last. A scene change refreshes the values, the footer and the caption, while cursor moves and
 * object edits go through followCursor, which redoes the times and the footer when something
 * differs. The caption depends on the project path alone.
 */
#include "ui/panels/StatusComponent.h"

#include <algorithm>
#include <cwchar>

#include "core/EventService.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/SettingService.h"
#include "core/StringHelper.h"
#include "core/TextFormat.h"
#include "core/TextConvert.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/FrameRate.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "platform/window/TopLevel.h"
#include "ui/framework/WindowService.h"

namespace Component {

namespace {

const std::wstring kDefaultCaption = L"Velmo Kirta2";

// Without settings, or with a style that has no sections, the template is empty and so is the
// footer text made from it. The constructor calls this once per template and the result is kept.
std::wstring readTemplate(const char* key) {
    Setting::SettingService* settings = Setting::SettingService::get();
    if (settings == nullptr || settings->style.sections().empty()) return {};
    return settings->style.getSection("Format").findValue(key).toString(std::wstring());
}

// The project file's name, variables expanded; empty for an unsaved project.
std::wstring projectFileName(const Edit::EditService& edit) {
    std::wstring path = edit.project().path;
    if (path.empty()) return {};
    // Expanded before the split, because a variable's value may itself contain separators. The
    // part after the last separator is the name; a path without one is returned whole.
    System::FileName::expandVariable(path);
    const size_t separator = path.rfind(System::kPathSeparator);
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Copies at most 15 characters and keeps the sixteenth for the terminator, so a text of 20
// characters is cut to its first 15.
void put(wchar_t (&out)[16], const std::wstring& text) {
    const size_t n = std::min<size_t>(text.size(), 15);
    std::wmemcpy(out, text.data(), n);
    out[n] = L'\0';
}

}  // namespace

StatusComponent::StatusComponent()
    : editService_(Edit::EditService::instance()),
      eventService_(Event::EventService::get()),
      windowService_(Window::WindowService::get()),
      leftTemplate_(readTemplate("FooterLeft")),
      rightTemplate_(readTemplate("FooterRight")),
      self_(std::make_shared<StatusComponent*>(this)) {
    // Gives caption() a value before the first scene change.
    if (windowService_ != nullptr) caption_ = windowService_->title;
    if (eventService_ == nullptr) return;
    const std::weak_ptr<StatusComponent*> weak = self_;
    // Gives null when the handle has been released or the destructor has nulled its pointer. Both
    // listeners ask it before they touch the component.
    auto alive = [weak]() -> StatusComponent* {
        const auto self = weak.lock();
        return self ? *self : nullptr;
    };
    eventService_->cursorFrameListeners.add([alive](int frame) {
        if (StatusComponent* self = alive()) self->followCursor(frame);
    });
    eventService_->editListeners.add([alive](Edit::Refresh kinds, const Edit::UpdateSection& scope) {
        StatusComponent* self = alive();
        if (self == nullptr) return;
        using Edit::Refresh;
        // An object edit can change the scene's length while the cursor stays put. Passing the
        // scene's own cursor frame lets followCursor notice the new length.
        if (any(kinds, Refresh::Object) && self->editService_ != nullptr && self->editService_->currentScene())
            self->followCursor(self->editService_->currentScene()->cursorFrame);
        if (any(kinds, Refresh::Scene)) {
            // The values come before the footer that reads them. The times are updated directly,
            // because followCursor would skip them if the new scene had the same cursor frame and
            // length as the last one seen.
            self->updateSceneVariables();
            self->updateTimeVariables();
            self->updateFooter();
            self->updateTitle();
        }
        if (any(kinds, Refresh::Cursor)) self->followCursor(scope.cursorFrame());
    });
}

StatusComponent::~StatusComponent() { *self_ = nullptr; }

// The frame passed in decides whether to refresh; the time shown is read from the scene by
// updateTimeVariables.
void StatusComponent::followCursor(int32_t frame) {
    if (editService_ == nullptr || !editService_->currentScene()) return;
    const int32_t length = editService_->currentScene()->length;
    // Both have to match for a skip: frame 10 at length 100 and then frame 10 at length 120 still
    // refreshes, since the total has changed.
    if (frame == lastCursorFrame_ && length == lastSceneLength_) return;
    lastCursorFrame_ = frame;
    lastSceneLength_ = length;
    updateTimeVariables();
    updateFooter();
}

// Names match whole and case-sensitively. The pointer leads into a member that the next update
// overwrites, so updateFooter copies the text at once.
const wchar_t* StatusComponent::expandStatusVariable(const std::wstring& name) const {
    if (name == L"ProjectName") return projectName_.c_str();
    if (name == L"SceneName") return sceneName_.c_str();
    if (name == L"Resolution") return resolution_;
    if (name == L"FrameRate") return frameRate_;
    if (name == L"SamplingRate") return samplingRate_;
    if (name == L"CurrentTime") return currentTime_;
    if (name == L"TotalTime") return totalTime_;
    if (name == L"CurrentFrame") return currentFrame_;
    if (name == L"TotalFrame") return totalFrame_;
    System::Log::warn("Component::StatusComponent::expandStatusVariable", L"invalid footer text variable. {%ls}",
                      name.c_str());
    return L"";
}

// Without a current scene the values from before stay in place.
void StatusComponent::updateSceneVariables() {
    if (editService_ == nullptr || !editService_->currentScene()) return;
    const Edit::Scene& scene = *editService_->currentScene();
    projectName_ = projectFileName(*editService_);
    // Cut at the last dot: "a.b.ext" becomes "a.b", and a name without a dot stays whole.
    if (const size_t dot = projectName_.rfind(L'.'); dot != std::wstring::npos) projectName_.resize(dot);
    sceneName_ = scene.name;
    put(resolution_, System::formatString(L"%dx%d", scene.videoWidth, scene.videoHeight));
    put(frameRate_, System::formatDecimal(Edit::getFrameRateValue(scene.videoRate, scene.videoScale)) + L"fps");
    // Hertz to kilohertz: 44100 is formatted as 44.1.
    put(samplingRate_, System::formatDecimal(scene.audioRate / 1000.0) + L"khz");
}

void StatusComponent::updateTimeVariables() {
    if (editService_ == nullptr || !editService_->currentScene()) return;
    const Edit::Scene& scene = *editService_->currentScene();
    const double rate = scene.videoRate;
    // The product is taken in double, so large frame numbers do not overflow. With rate 30000 and
    // scale 1001, 300 frames give 300 * 1001 / 30000 = 10.01 seconds; a zero rate gives 0 instead
    // of a division by zero.
    const auto seconds = [&](int32_t frames) {
        return rate != 0 ? static_cast<double>(frames) * scene.videoScale / rate : 0.0;
    };
    System::formatTime(currentTime_, seconds(scene.cursorFrame));
    System::formatTime(totalTime_, seconds(scene.length));
    // Frames count from 0 but are shown from 1: cursor frame 0 reads "1", and a last frame of 99
    // reads "100". Widening before the addition keeps the largest 32-bit frame from overflowing.
    put(currentFrame_, std::to_wstring(static_cast<int64_t>(scene.cursorFrame) + 1));
    put(totalFrame_, std::to_wstring(static_cast<int64_t>(scene.length) + 1));
}

void StatusComponent::updateFooter() {
    const auto lookup = [this](const std::wstring& name) { return std::wstring(expandStatusVariable(name)); };
    // Starts from the template again, because the expansion works in place and the previous result
    // has no placeholders left to fill.
    leftText_ = leftTemplate_;
    System::expandPlaceholders(leftText_, lookup);
    rightText_ = rightTemplate_;
    System::expandPlaceholders(rightText_, lookup);
    if (windowService_ != nullptr && windowService_->footer) windowService_->footer->setText(&leftText_, &rightText_);
}

// Unlike {ProjectName}, the caption keeps the file's extension.
void StatusComponent::updateTitle() {
    std::wstring caption = editService_ != nullptr ? projectFileName(*editService_) : std::wstring();
    if (caption.empty()) caption = kDefaultCaption;
    caption_ = caption;
    if (windowService_ != nullptr) {
        // caption_ is already set by now, so caption() is right even when the window's title
        // matches and nothing is sent.
        if (caption == windowService_->title) return;
        windowService_->title = caption;
        if (windowService_->window != nullptr)
            (void)Platform::window::setWindowText(windowService_->window, System::wideToUtf8(caption));
    }
}

}  // namespace Component
