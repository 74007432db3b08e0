/*
 * Combines the time counter, the position bar and the playback buttons, and keeps them in step
 * with the current scene. Clicks go out to the player, the edit service or the command table; the
 * results come back as events that lead to updatePosition and updateButtons. shown_ holds the
 * values last given to the position bar, so repeated events cost no repaint. The listeners reach
 * the control through a shared cell that the destructor clears.
 */
#include "ui/panels/PlayerNavigateControl.h"

#include <algorithm>
#include <array>

#include "core/Log.h"
#include "edit/EditGesture.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "platform/window/Menu.h"
#include "platform/window/TopLevel.h"
#include "render/MoviePlayer.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/WindowService.h"
#include "ui/menus/CommandTable.h"

namespace Component {

namespace {

// The k-th button of the row: its left edge counted from the bar's right edge.
int32_t buttonX(int32_t height, int32_t k) { return 79 - 9 * height + k * (height - 7); }
// The two value buttons, from the bar's right edge.
int32_t valueX(int32_t height, int32_t k) { return 30 - 2 * height + k * (height - 15); }

}  // namespace

// Positions are measured from the right edge. With height 40, buttonX gives -281, -248 and so on
// to -83 for buttons 26 wide, and valueX gives -50 and -25 for buttons 18 wide, which leaves 7
// between neighbours and at the right end. The position bar ends at -288, 7 before the play
// button. play_ reads player_ for its first glyph, so player_ has to be declared ahead of it.
PlayerNavigateControl::PlayerNavigateControl(Window::ControlContainer& container, int32_t height,
                                             Render::MoviePlayer* player, Media::XAudio2Service* output)
    : WindowControlRenderTarget(container, 0, -height, 0, height),
      player_(player),
      self_(std::make_shared<PlayerNavigateControl*>(this)),
      inner_(priority + 1, &visibleRect, &fullRect),
      counter_(inner_, 7, 0, TimeCounterControl::counterWidth(), 0),
      position_(inner_, 7 + TimeCounterControl::counterWidth() + 8, 0, 79 - 9 * height - 7, 0),
      play_(inner_, buttonX(height, 0), 7, height - 14, -7,
            player_ != nullptr && player_->isPlaying() ? Control::GlyphPause : Control::GlyphTriangleRight, false),
      previousFrame_(inner_, buttonX(height, 1), 7, height - 14, -7, Control::GlyphStepBack),
      nextFrame_(inner_, buttonX(height, 2), 7, height - 14, -7, Control::GlyphStepForward),
      previousSection_(inner_, buttonX(height, 3), 7, height - 14, -7, Control::GlyphFastBack, false),
      nextSection_(inner_, buttonX(height, 4), 7, height - 14, -7, Control::GlyphFastForward, false),
      rangeStart_(inner_, buttonX(height, 5), 7, height - 14, -7, Control::GlyphSkipStart, false),
      rangeEnd_(inner_, buttonX(height, 6), 7, height - 14, -7, Control::GlyphSkipEnd, false),
      volume_(inner_, valueX(height, 0), 11, height - 22, -11, player, output),
      zoom_(inner_, valueX(height, 1), 11, height - 22, -11) {
    acceptContextMenu = true;
    // A face of the body colour with the glyph in the text colour.
    for (Control::IconButtonControl* button : {&play_, static_cast<Control::IconButtonControl*>(&previousFrame_),
                                               static_cast<Control::IconButtonControl*>(&nextFrame_),
                                               &previousSection_, &nextSection_, &rangeStart_, &rangeEnd_})
        button->iconBrush = Window::StyleBrushList::Text;
    play_.toolTipText = L"プレビュー再生・停止";
    previousFrame_.toolTipText = L"前のフレームに移動";
    nextFrame_.toolTipText = L"次のフレームに移動";
    previousSection_.toolTipText = L"前のセクションに移動";
    nextSection_.toolTipText = L"次のセクションに移動";
    rangeStart_.toolTipText = L"範囲選択の開始フレームに設定";
    rangeEnd_.toolTipText = L"範囲選択の終了フレームに設定";
    // The actions capture this; that holds because the buttons are members and go away with the
    // control.
    play_.clickAction = [this](Control::ButtonControl&) { togglePlay(); };
    previousFrame_.clickAction = [this](Control::ButtonControl&) { stepFrame(-1); };
    nextFrame_.clickAction = [this](Control::ButtonControl&) { stepFrame(1); };
    // The section jumps are supplied from outside. The test is needed because calling an empty
    // std::function throws.
    previousSection_.clickAction = [this](Control::ButtonControl&) {
        if (previousSectionAction) previousSectionAction();
    };
    nextSection_.clickAction = [this](Control::ButtonControl&) {
        if (nextSectionAction) nextSectionAction();
    };
    rangeStart_.clickAction = [](Control::ButtonControl&) { Menu::CommandTable::run(Menu::CommandTable::FrameRangeStart); };
    rangeEnd_.clickAction = [](Control::ButtonControl&) { Menu::CommandTable::run(Menu::CommandTable::FrameRangeEnd); };
    // Dragging the bar sets only the scene's cursor; the counter and buttons follow when the
    // cursor event arrives.
    position_.changeAction = [this](Control::TrackBarControl&, int32_t frame) {
        if (editService != nullptr && editService->currentScene()) editService->setCursorFrame(frame);
    };
    inner_.updateChildLayout();
    updatePosition();
    // Needed besides updatePosition, which returns early without a scene and would leave the
    // buttons enabled.
    updateButtons();
    if (eventService == nullptr) return;
    // Each listener asks alive() first, so an event that arrives after the control is gone finds
    // null and is ignored.
    const std::weak_ptr<PlayerNavigateControl*> weak = self_;
    auto alive = [weak]() -> PlayerNavigateControl* {
        const auto self = weak.lock();
        return self ? *self : nullptr;
    };
    // The glyph follows the announced state, so it is also right when playback was started or
    // stopped elsewhere. The position is read again because the shown frame switches between the
    // play frame and the cursor.
    eventService->playStateListeners.add([alive](bool playing) {
        if (PlayerNavigateControl* self = alive()) {
            self->play_.setGlyph(playing ? Control::GlyphPause : Control::GlyphTriangleRight);
            self->updatePosition();
        }
    });
    // The range is stored because updatePosition needs it on other events as well, which do not
    // carry it.
    eventService->visibleFrameListeners.add([alive](int start, int count) {
        if (PlayerNavigateControl* self = alive()) {
            self->visibleStart_ = start;
            self->visibleCount_ = count;
            self->updatePosition();
        }
    });
    // The arguments are not used: updatePosition takes the selected range from the scene.
    eventService->frameRangeListeners.add([alive](int, int) {
        if (PlayerNavigateControl* self = alive()) self->updatePosition();
    });
    eventService->cursorFrameListeners.add([alive](int) {
        if (PlayerNavigateControl* self = alive()) self->updatePosition();
    });
    // Results of other types leave the position as it is.
    eventService->renderResultListeners.add([alive](int type, int) {
        if (PlayerNavigateControl* self = alive(); self && type == 2) self->updatePosition();
    });
    eventService->editListeners.add([alive](Edit::Refresh kinds, const Edit::UpdateSection&) {
        PlayerNavigateControl* self = alive();
        if (self == nullptr) return;
        using Edit::Refresh;
        if (any(kinds, Refresh::Object | Refresh::Scene | Refresh::Cursor)) self->updatePosition();
        // The section buttons depend on the focus object, and updatePosition would return early
        // here, as no frame has changed.
        if (any(kinds, Refresh::Focus)) self->updateButtons();
    });
}

PlayerNavigateControl::~PlayerNavigateControl() { *self_ = nullptr; }

// The children are placed against this control's rectangle and have to follow it.
void PlayerNavigateControl::procMove() { inner_.updateChildLayout(); }

void PlayerNavigateControl::procPaint() {
    Window::WindowService* service = Window::WindowService::get();
    // With nothing visible there is neither drawing nor logging.
    if (service == nullptr || target == nullptr || visibleRect.w <= 0 || visibleRect.h <= 0) return;
    const DrawScope scope(*this, fullRect.x, fullRect.y, fullRect.x + fullRect.w, fullRect.y + fullRect.h, true);
    fillRectangle(0, 0, fullRect.w, fullRect.h, service->brushes.get(Window::StyleBrushList::Background));
    for (Window::WindowControl* child : inner_.children) child->procPaint();
    // Comes after the drawing, when the children have been laid out and their rectangles can be
    // reported.
    logPlace();
}

void PlayerNavigateControl::logPlace() {
    // Where the buttons are on the screen, for whoever watches the log; once per place.
    const Window::WindowService* service = Window::WindowService::get();
    if (service == nullptr || service->window == nullptr || play_.visibleRect.w <= 0) return;
    Platform::window::Point corner{play_.fullRect.x, play_.fullRect.y};
    (void)Platform::window::clientToScreen(service->window, corner);
    // Position, button width and spacing together identify a place; a change in one of them, such
    // as a moved window, logs again. The spacing is the distance between the left edges of the
    // first two buttons.
    const std::array<int32_t, 4> place{corner.x, corner.y, play_.fullRect.w, previousFrame_.fullRect.x - play_.fullRect.x};
    if (place == loggedPlace_) return;
    loggedPlace_ = place;
    System::Log::verbose("Component::PlayerNavigateControl", "playback buttons at %d,%d %dx%d, %d apart on the screen",
                         corner.x, corner.y, play_.fullRect.w, play_.fullRect.h, place[3]);
    Platform::window::Point counter{counter_.fullRect.x, counter_.fullRect.y};
    Platform::window::Point zoom{zoom_.fullRect.x, zoom_.fullRect.y};
    (void)Platform::window::clientToScreen(service->window, counter);
    (void)Platform::window::clientToScreen(service->window, zoom);
    System::Log::verbose("Component::PlayerNavigateControl",
                         "time counter at %d,%d %dx%d, zoom button at %d,%d %dx%d on the screen", counter.x, counter.y,
                         counter_.fullRect.w, counter_.fullRect.h, zoom.x, zoom.y, zoom_.fullRect.w, zoom_.fullRect.h);
}

// Leaves the glyph alone; the play state listener changes it.
void PlayerNavigateControl::togglePlay() {
    if (player_ == nullptr) return;
    if (player_->isPlaying())
        player_->stop();
    else
        player_->play();
}

void PlayerNavigateControl::stepFrame(int32_t step) {
    if (editService == nullptr || !editService->currentScene()) return;
    // The edit service keeps the cursor inside the scene and announces it.
    editService->setCursorFrame(editService->currentScene()->cursorFrame + step);
}

// Reads everything from the scene, so each listener can call it without arguments. During playback
// the play frame is shown in place of the cursor.
void PlayerNavigateControl::updatePosition() {
    const Edit::Scene* scene = editService != nullptr ? editService->currentScene().get() : nullptr;
    if (scene == nullptr) return;
    const int32_t last = scene->length;
    const bool playing = scene->playing;
    // std::clamp needs an upper bound not below the lower one, hence the inner max. With length
    // 300 a cursor at 450 shows as 300; a negative length gives frame 0.
    const int32_t frame = std::clamp(playing ? scene->playFrame : scene->cursorFrame, 0, std::max(last, 0));
    // While playing, the visible range collapses to 0, 0.
    const int32_t rangeStart = playing ? 0 : visibleStart_, rangeEnd = playing ? 0 : visibleStart_ + visibleCount_;
    const std::array<int32_t, 6> next{last, frame, rangeStart, rangeEnd, scene->selectedStart, scene->selectedEnd};
    // Set before the comparison because the rate and scale are not among the compared values; a
    // new frame rate thus reaches the counter even when the frame numbers are equal.
    counter_.setFrame(frame, scene->videoRate, scene->videoScale);
    if (next == shown_) return;
    shown_ = next;
    // The length goes in first, then the position and ranges that lie within it.
    position_.setLength(last);
    position_.setPosition(frame);
    const auto inside = [last](int32_t v) { return std::clamp(v, 0, std::max(last, 0)); };
    // A visible range of 100 frames from 250 in a scene of length 300 is cut to 250 and 300.
    position_.setRange(inside(rangeStart), inside(rangeEnd));
    // A negative start or end means that no range is selected, and the bar gets an empty one.
    if (scene->selectedStart >= 0 && scene->selectedEnd >= 0)
        position_.setSelectRange(inside(scene->selectedStart), inside(scene->selectedEnd));
    else
        position_.setSelectRange(0, 0);
    position_.invalidate();
    counter_.invalidate();
    updateButtons();
}

// Works from the cursor frame, also during playback. Without a scene all four buttons are
// disabled.
void PlayerNavigateControl::updateButtons() {
    const Edit::Scene* scene = editService != nullptr ? editService->currentScene().get() : nullptr;
    const int32_t cursor = scene != nullptr ? scene->cursorFrame : 0;
    const int32_t last = scene != nullptr ? scene->length : 0;
    previousFrame_.setEnabled(scene != nullptr && cursor != 0);
    nextFrame_.setEnabled(scene != nullptr && cursor != last);
    const Edit::Object* focus = scene != nullptr ? scene->focusObject.get() : nullptr;
    // With a focus object from 10 to 50, a cursor at 10 enables only the next section, one at 50
    // only the previous one, and one in between both. Without a focus object both are off.
    previousSection_.setEnabled(focus != nullptr && cursor > focus->start);
    nextSection_.setEnabled(focus != nullptr && cursor < focus->end);
}

void PlayerNavigateControl::procContextMenu(int32_t, int32_t) {
    // Read once on opening, so exactly one of play and stop is gray in this menu.
    const bool playing = player_ != nullptr && player_->isPlaying();
    Window::PopupMenu menu;
    // Works on an item already inserted, as it needs the menu handle and id.
    const auto grey = [](const Window::BaseMenu::Item& item, bool off) {
        if (off) Platform::window::enableMenuItem(item.menu, static_cast<uint32_t>(item.id), false);
    };
    grey(menu.insertItem(L"再生",
                         [this] {
                             if (player_ != nullptr) player_->play();
                         }),
         playing);
    grey(menu.insertItem(L"停止",
                         [this] {
                             if (player_ != nullptr) player_->stop();
                         }),
         !playing);
    menu.insertSeparator();
    Menu::CommandTable::addToMenu(menu, Menu::CommandTable::ClearFrameRange);
    // Gray as long as no dialog action has been supplied.
    grey(menu.insertItem(L"指定時間に移動",
                         [this] {
                             if (moveTimeDialogAction) moveTimeDialogAction();
                         }),
         !moveTimeDialogAction);
    menu.insertSeparator();
    // Flips the player's flag between 0 and 1. The mark below is set from the flag at opening
    // time, so a change shows the next time the menu is opened.
    const Window::BaseMenu::Item back = menu.insertItem(L"停止時にカーソル位置へ戻る", [this] {
        if (player_ != nullptr) player_->returnCursorPosition = player_->returnCursorPosition != 0 ? 0 : 1;
    });
    if (player_ != nullptr && player_->returnCursorPosition != 0)
        Platform::window::checkMenuItem(back.menu, static_cast<uint32_t>(back.id), true);
    menu.show();
}

}  // namespace Component
