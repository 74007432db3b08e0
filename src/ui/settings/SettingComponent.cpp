/*
 * Keeps a scrolled stack of effect blocks in step with one shown object. Edit, cursor and preview
 * events come in through listeners added by the constructor, and followEdit turns the refresh
 * kinds of a closed edit scope into calls on the blocks, the sections and the object. A build runs
 * in a fixed order: calcSections fills `state`, createEffectSetting makes the blocks from it,
 * layoutEffectSetting stacks them, and procMove places the controls and clamps the scroll.
 * Replaced blocks wait in retired_ until a timer fires, because the call that replaces them can
 * come from a block through its Host.
 */
#include "ui/settings/SettingComponent.h"

#include <algorithm>
#include <array>

#include "core/EventService.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "platform/window/TopLevel.h"
#include "core/SettingService.h"
#include "edit/EditAnchorCommands.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/ObjectSectionCommands.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "platform/window/Menu.h"
#include "render/RenderTaskType.h"
#include "ui/controls/PaintQueue.h"
#include "ui/framework/BaseMenu.h"
#include "ui/framework/EffectListMenu.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/framework/WindowService.h"
#include "ui/settings/EffectItemBaseControl.h"
#include "ui/settings/EffectItemColorControl.h"
#include "ui/settings/EffectItemComboFileControl.h"
#include "ui/settings/EffectItemFileControl.h"
#include "ui/settings/EffectItemFontSelectControl.h"
#include "ui/settings/EffectItemMaskSelectControl.h"
#include "ui/settings/EffectItemNumberControl.h"
#include "ui/settings/EffectItemSceneControl.h"
#include "ui/settings/EffectItemSelectButtonControl.h"
#include "ui/settings/EffectItemTextControl.h"

namespace Component {

namespace {

const std::wstring kTitle = L"オブジェクト設定";

// Gives 0 when there is no edit service or no current scene, so callers need no check of their
// own.
int32_t cursorFrame() {
    const Edit::EditService* edit = Edit::EditService::instance();
    return edit != nullptr && edit->currentScene() ? edit->currentScene()->cursorFrame : 0;
}

// The anchor passes mark the key anchor of the section shown here, and the
// current handles are that section's.
void tellShownSection(const Edit::Object* object, int32_t key, bool whole) {
    if (Edit::EditService* edit = Edit::EditService::instance())
        edit->anchorCommands().tellShownSection(object, key, whole);
}

}  // namespace

// The config values take addresses of fields in `state`, which works because `state` is declared
// ahead of them in the class and so is constructed first. Moving it below them would break that.
SettingComponent::SettingComponent()
    : WindowClientRenderTarget(&kTitle, "setting", {0.8f, 0.3f, 1.0f, 0.7f, Window::WindowClient::Right, true}),
      container_(199, &clientRect, &clientRect),
      settings_("Setting"),
      sectionViewMode_(settings_, "SectionViewMode", &state.sectionViewMode, SettingPanelState::kWholeSection),
      slideMouseHidden_(settings_, "SlideMouseHidden", &state.slideMouseHidden, 0),
      sliderButtonHidden_(settings_, "SliderButtonHidden", &state.sliderButtonHidden, 0),
      sliderCursorHidden_(settings_, "SliderCursorHidden", &state.sliderCursorHidden, 0),
      self_(std::make_shared<SettingComponent*>(this)) {
    acceptContextMenu = true;
    acceptRightButton = true;
    acceptWheel = true;
    // Reset runs before the load, so the parameters have a starting value even when there are no
    // main settings to read.
    for (System::Config::Parameter* parameter : settings_.parameters()) parameter->reset();
    if (System::IniFile* ini = Setting::SettingService::mainSettings()) {
        settings_.load(*ini);
        binding_ = std::make_unique<System::Config::ParameterBinding>(settings_, ini);
    }
    const int32_t headerHeight = Window::SettingHeaderHeight;
    const int32_t bar = Window::ScrollBarSize;
    blockArea_ = std::make_unique<Control::LayoutControl>(container_, 0, headerHeight, -bar, 0);
    header_ = std::make_unique<SettingHeader>(container_, state, 0, 0, -bar, headerHeight);
    // This container is given the addresses of blockArea_'s rectangles, so blockArea_ must be made
    // first. It is also declared first, and is therefore destroyed after the container.
    scrollContainer_ =
        std::make_unique<Window::ControlContainer>(199, &blockArea_->visibleRect, &blockArea_->fullRect);
    scrollBar_ = std::make_unique<Control::ScrollBarControl>(container_, -bar, 0, bar);
    // One wheel step is two item rows, each counted with the 2 added to its height, as in
    // setScroll.
    scrollBar_->wheelStep = 2 * (Window::SettingItemHeight + 2);
    scrollBar_->scrollAction = [this](Control::ScrollBarControl&, int32_t first) { scroll(first); };

    Control::SettingHeaderGaugeControl::Panel& gauge = header_->gauge.panel;
    gauge.shownSection = [this] { return state.shownIndex; };
    gauge.sectionViewMode = [this] { return state.sectionViewMode; };
    gauge.addMidpoint = [](const std::shared_ptr<Edit::Object>& object, int32_t frame) {
        Edit::EditCommand::createSection(object, frame);
    };
    gauge.deleteMidpoint = [](const std::shared_ptr<Edit::Object>& object, int32_t section) {
        Edit::EditCommand::deleteSection(object, section);
    };
    gauge.panelMenu = [this](Window::BaseMenu& menu) { addClientMenu(menu); };
    header_->addFilter = [](const std::shared_ptr<Edit::Object>& object) {
        // An object without effects has no front element to take the placement from, so no menu is
        // opened for it.
        if (object->effects.empty()) return;
        Window::PopupMenu menu;
        Menu::addFilterEffectMenu(menu, object, 201, object->effects.front()->placement, nullptr);
        menu.show();
    };
    container_.updateChildLayout();

    if (Event::EventService* events = Event::EventService::get()) {
        // The listeners hold a weak reference to self_ instead of a bare `this`, as nothing here
        // takes them off the event service. An expired reference and a pointer nulled by the
        // destructor both make alive() return null, and the event is then ignored.
        const std::weak_ptr<SettingComponent*> weak = self_;
        auto alive = [weak]() -> SettingComponent* {
            const auto self = weak.lock();
            return self ? *self : nullptr;
        };
        events->cursorFrameListeners.add([alive](int frame) {
            if (SettingComponent* self = alive()) self->updateFrame(frame);
        });
        events->editListeners.add([alive](Edit::Refresh kinds, const Edit::UpdateSection& scope) {
            if (SettingComponent* self = alive()) self->followEdit(kinds, scope);
        });
        // A script stops while a frame is drawn: the preview's frame tells.
        events->renderResultListeners.add([alive](int type, int) {
            if (type != Render::kRenderPreview) return;
            if (SettingComponent* self = alive()) self->refreshStoppedMarks();
        });
    }
    // A panel made while a scene is already open shows its focus object at once instead of waiting
    // for the next event.
    if (const Edit::EditService* edit = Edit::EditService::instance(); edit != nullptr && edit->currentScene())
        updateObject(edit->currentScene()->focusObject);
}

SettingComponent::~SettingComponent() {
    *self_ = nullptr;
    // The anchor commands were told of a section of the shown object, so that is withdrawn before
    // the panel goes.
    tellShownSection(nullptr, -1, false);
    retireTimer_.clear();
    // `blocks` is declared before scrollContainer_ and would by default be destroyed after it.
    // Clearing it here lets the blocks go while the container they were made in still exists. The
    // timer is cleared first so that it cannot fire for retired_.
    blocks.clear();
    retired_.clear();
}

// ---- the shown object

bool SettingComponent::setObject(std::shared_ptr<Edit::Object> object) {
    // Choosing the shown object again, or none when none is shown, keeps the blocks and the scroll
    // position.
    if (object == state.object) return false;
    state.object.reset();
    tellShownSection(nullptr, -1, false);
    retireBlocks();
    setScroll(0);
    if (object) {
        state.object = std::move(object);
        // The blocks are given `state` when they are made, so the sections of the new object are
        // worked out before them.
        calcSections(cursorFrame());
        createEffectSetting();
        layoutEffectSetting();
        // The earlier setScroll(0) still used the content height of the previous object. After the
        // layout the height is the new one, and the bar's range is set again from it.
        setScroll(0);
        revealTextEntry();
    }
    return true;
}

void SettingComponent::revealTextEntry() {
    // The height left for blocks under the header. With 300 shown and the scroll at 0, a row from
    // 280 to 380 scrolls to min(280, 80) = 80, so its lower edge meets the panel's. A row from 280
    // to 680 gives min(280, 380) = 280: when the row is taller than the panel, its top wins.
    const int32_t shown = clientRect.h - Window::SettingHeaderHeight;
    for (const auto& block : blocks) {
        for (const auto& row : block->rows) {
            if (dynamic_cast<const EffectItemTextControl*>(row.get()) == nullptr) continue;
            const int32_t top = block->layoutY + row->layoutY;
            const int32_t bottom = top + row->layoutH;
            if (shown > 0 && bottom > scrollPosition + shown) setScroll(std::min(top, bottom - shown));
            // Only the first text row counts, whether or not it needed a scroll.
            return;
        }
    }
}

void SettingComponent::updateObject(std::shared_ptr<Edit::Object> object) {
    if (!setObject(std::move(object))) return;
    procMove();
    header_->gauge.cursorFrame = cursorFrame();
    header_->update();
    Window::PaintQueue::invalidate(this);
}

void SettingComponent::changeObject(const std::shared_ptr<Edit::Object>& object) {
    if (!state.object) return;
    // A null object does not enter this branch: it is handled as a change of the shown object.
    if (object && object != state.object) {
        // A rebuild asked for by the change of another object must not leave
        // the shown object without its blocks.
        if (blocks.empty() && state.object->layer != -1) {
            createEffectSetting();
            layoutEffectSetting();
            procMove();
            Window::PaintQueue::invalidate(this);
        }
        return;
    }
    // A layer of -1 means the object is no longer to be shown, so the panel is cleared. The test
    // comes before any rebuild, so no blocks are made for such an object.
    if (state.object->layer == -1) {
        updateObject(nullptr);
        return;
    }
    // An empty list is how requestRebuild leaves the panel, and this is where the blocks come
    // back. An object without effects also gets here on each change, which costs little.
    if (blocks.empty()) {
        calcSections(cursorFrame());
        createEffectSetting();
        layoutEffectSetting();
        procMove();
    }
    // A count of 0 is the mark left by requestSectionReset. If the rebuild above has already
    // worked out the sections, this step is normally passed over.
    if (state.sectionCount == 0) {
        calcSections(cursorFrame());
        refreshSections();
    }
    header_->update();
    Window::PaintQueue::invalidate(this);
}

// Every change of frame or mode goes through here, so that `state` and the anchor commands keep
// naming the same section. With no object shown, the anchor commands are not told anything.
void SettingComponent::calcSections(int32_t frame) {
    state.calcSectionIndex(frame);
    if (!state.object) return;
    tellShownSection(state.object.get(), state.shownIndex,
                     state.sectionViewMode == SettingPanelState::kWholeSection);
}

void SettingComponent::refreshSections() {
    for (const auto& block : blocks)
        for (const auto& row : block->rows) row->updateSection();
}

void SettingComponent::updateFrame(int32_t frame) {
    if (!state.object) return;
    // The sections come before the rows are told, so that updateSection runs with `state` already
    // at the new frame.
    calcSections(frame);
    refreshSections();
    header_->gauge.cursorFrame = frame;
    header_->invalidate();
    header_->gauge.invalidate();
}

void SettingComponent::updateSection(int32_t frame) {
    if (!state.object) return;
    // The point is remembered before calcSections overwrites it; the listeners below are called
    // only when it really changed.
    const int32_t before = state.currentPoint;
    calcSections(frame);
    refreshSections();
    // `frame` is where the anchor moved and may differ from the edit cursor, so the gauge is given
    // the cursor's own frame.
    header_->gauge.cursorFrame = cursorFrame();
    header_->gauge.invalidate();
    if (state.currentPoint != before)
        if (Event::EventService* events = Event::EventService::get())
            events->settingSectionListeners.call(state.currentPoint);
}

// ---- blocks

EffectSetting::Host SettingComponent::host() {
    EffectSetting::Host h;
    h.relayout = [this] {
        layoutEffectSetting();
        procMove();
        Window::PaintQueue::invalidate(this);
    };
    h.blocks = [this] {
        // These are plain pointers into `blocks`, which keeps ownership; they hold only until the
        // blocks are next retired and released.
        std::vector<EffectSetting*> list;
        for (const auto& block : blocks) list.push_back(block.get());
        return list;
    };
    // Only the order in `blocks` changes here; the positions follow at the next layout. The index
    // is signed so that a step of -1 from the first block gives -1 and is refused, where an
    // unsigned one would wrap.
    h.swapBlock = [this](EffectSetting& block, int32_t step) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (blocks[i].get() != &block) continue;
            const auto j = static_cast<int64_t>(i) + step;
            if (j >= 0 && j < static_cast<int64_t>(blocks.size())) std::swap(blocks[i], blocks[static_cast<size_t>(j)]);
            return;
        }
    };
    h.panelMenu = [this](Window::BaseMenu& menu) { addClientMenu(menu); };
    return h;
}

// Takes every block out of use without destroying it. Each is hidden and shrunk to an empty
// rectangle first, since it stays alive until the timer fires.
void SettingComponent::retireBlocks() {
    if (blocks.empty()) return;
    for (auto& block : blocks) {
        block->visible = false;
        block->layoutX = block->layoutY = -1;
        block->layoutW = block->layoutH = 1;
        block->setRect(0, 0, 0, 0);
        block->procMove();
        retired_.push_back(std::move(block));
    }
    // The moved-from pointers are null, and the loops over `blocks` read through each entry
    // unchecked, so the list must be emptied at once.
    blocks.clear();
    // The release waits for the timer even at an interval of 0, which lets a running block
    // callback return first. Further blocks retired before then join the same list and go
    // together.
    retireTimer_.set(0, [this] {
        retireTimer_.clear();
        retired_.clear();
    });
}

void SettingComponent::requestRebuild() { retireBlocks(); }

void SettingComponent::requestRefresh() {
    if (!state.object) return;
    for (const auto& block : blocks) {
        if (block->header) {
            block->header->enableCheck.setCheckState(block->effect->disabled == 0);
            block->header->lockCheck.setCheckState(block->effect->locked != 0);
        }
        for (const auto& row : block->rows) row->updateValue();
    }
}

void SettingComponent::refreshStoppedMarks() {
    bool changed = false;
    for (const auto& block : blocks) {
        if (!block->header) continue;
        // The old mark is read before updateName, which may change it. The update is also done for
        // each block with a header, even after one change has been found.
        const bool was = block->header->stopped();
        if (block->header->updateName()) block->header->invalidate();
        changed = changed || was != block->header->stopped();
    }
    // The line that tells it comes or goes under the header.
    if (!changed) return;
    layoutEffectSetting();
    procMove();
    Window::PaintQueue::invalidate(this);
}

// The order matters. With EffectChain and Object both set, the blocks are dropped first and
// changeObject then finds the list empty and builds it again; the other way round, the panel would
// be left without blocks. The section mark is likewise set before changeObject looks at it.
void SettingComponent::followEdit(Edit::Refresh kinds, const Edit::UpdateSection& scope) {
    using Edit::Refresh;
    if (any(kinds, Refresh::EffectChain)) requestRebuild();
    if (any(kinds, Refresh::Sections)) requestSectionReset();
    if (any(kinds, Refresh::EffectState)) requestRefresh();
    if (any(kinds, Refresh::Object)) changeObject(scope.changedObject);
    if (any(kinds, Refresh::Scene)) {
        const Edit::EditService* edit = Edit::EditService::instance();
        if (edit != nullptr && edit->currentScene()) {
            updateObject(edit->currentScene()->focusObject);
            // updateObject returns early when the focus object is the one shown, so the cursor's
            // frame is passed on separately.
            updateFrame(edit->currentScene()->cursorFrame);
        }
    }
    if (any(kinds, Refresh::Focus)) updateObject(scope.focusObject());
    if (any(kinds, Refresh::Cursor)) updateFrame(scope.cursorFrame());
}

void SettingComponent::createEffectSetting() {
    // Retiring first makes a repeated call replace the blocks instead of adding a second set.
    retireBlocks();
    if (!state.object) return;
    const auto& chain = state.object->effects;
    for (size_t i = 0; i < chain.size(); ++i) {
        const std::shared_ptr<Effect::EffectBase>& effect = chain[i];
        // An output gets no block of its own. A chain of input, output and one more effect gives
        // two blocks, the first holding the input with the output as its pair. Only an output
        // directly after the input is paired.
        if (effect->role == Effect::EffectBase::kOutput) continue;
        std::shared_ptr<Effect::EffectBase> paired;
        if (effect->role == Effect::EffectBase::kInput && i + 1 < chain.size() &&
            chain[i + 1]->role == Effect::EffectBase::kOutput)
            paired = chain[i + 1];
        blocks.push_back(std::make_unique<EffectSetting>(*scrollContainer_, state, effect, paired, host()));
    }
}

// Stacks the blocks from the top: heights of 60 and 40 give positions 0 and 60 and a content
// height of 100. It does not move the controls or the scroll, so callers follow it with procMove
// or setScroll.
void SettingComponent::layoutEffectSetting() {
    int32_t y = 0;
    for (const auto& block : blocks) {
        const int32_t h = block->layoutRows();
        block->layoutX = 0;
        block->layoutY = y;
        block->layoutW = 0;
        block->layoutH = h;
        y += h;
    }
    contentHeight = y;
}

// ---- scrolling

void SettingComponent::setScroll(int32_t position) {
    const int32_t h = clientRect.h;
    const int32_t m = Window::SettingItemHeight + 2;
    // Spare room under the last block: an eighth of the panel's height, but at least one row and
    // at most four.
    const int32_t extra = std::clamp(h / 8, m, 4 * m);
    // Suppose an item height of 28, a header of 40, a panel of 800 and content of 1000. Then m is
    // 30, extra is 100 and the furthest scroll is 1000 + 40 + 100 - 800 = 340. The bar's maximum
    // is 1100, and at 340 its span ends at 340 + 800 - 40 = 1100, exactly at that end. Content
    // that fits gives 0 and cannot scroll.
    const int32_t maximum = std::max(contentHeight + Window::SettingHeaderHeight + extra - h, 0);
    const int32_t pos = std::clamp(position, 0, maximum);
    const int32_t oldFirst = scrollBar_->first, oldLast = scrollBar_->last;
    scrollBar_->minimum = 0;
    scrollBar_->maximum = std::max(contentHeight + extra, 0);
    scrollBar_->setPosition(oldFirst, oldLast);
    scrollBar_->setPosition(pos, pos + h - Window::SettingHeaderHeight);
    scrollPosition = pos;
    scrollContainer_->offsetY = pos;
    scrollContainer_->updateChildLayout();
}

void SettingComponent::scroll(int32_t position) {
    // setScroll moves the blocks but asks for no repaint, because procMove also uses it; a scroll
    // by the user needs one.
    setScroll(position);
    Window::PaintQueue::invalidate(this);
}

void SettingComponent::fillBackground() {
    // The blocks' grouping colour is translucent: what it is laid over must be
    // the background, not the rows a scroll, a fold or a reorder left there.
    if (windowService != nullptr)
        fillRectangle(0, 0, clientRect.w, clientRect.h, windowService->brushes.get(Window::StyleBrushList::Background));
}

// ---- input

void SettingComponent::procRButtonDown(int32_t x, int32_t y) {
    scrollAtPress = scrollPosition;
    if (Window::WindowMouseService* router = Window::WindowMouseService::get())
        router->beginDrag(x, y, &Window::WindowMouseService::MouseCursor::SizeAll);
}

// The distance is taken from the position at the press, not from the last move. With 200 at the
// press, a drag of 50 down scrolls to 150, so the content follows the mouse.
void SettingComponent::procMouseDrag(int32_t, int32_t dy) { scroll(scrollAtPress - dy); }

void SettingComponent::procMouseWheel(int32_t x, int32_t y, int32_t delta) {
    // The point is changed from the panel's coordinates to the bar's own, so the bar handles a
    // wheel turn made anywhere on the panel.
    scrollBar_->procMouseWheel(x + clientRect.x - scrollBar_->fullRect.x, y + clientRect.y - scrollBar_->fullRect.y,
                               delta);
}

void SettingComponent::addClientMenu(Window::BaseMenu& menu) {
    Window::BaseMenu options(menu, L"オプション");
    // The blocks are built again for each option, since they are made from `state`. The menu
    // callbacks hold this lambda by copy because they may run after this function has returned.
    const auto apply = [this](bool modeChanged) {
        calcSections(cursorFrame());
        createEffectSetting();
        layoutEffectSetting();
        procMove();
        Window::PaintQueue::invalidate(this);
        // A new section mode is announced as an object change so that other listeners can follow
        // it; the slider options concern this panel's rows and are not announced.
        if (modeChanged)
            if (Edit::EditService* edit = Edit::EditService::instance()) edit->announce(Edit::Refresh::Object);
    };
    {
        Window::BaseMenu view(options, L"区間表示");
        const auto mode = [&](const wchar_t* label, int32_t value) {
            const Window::BaseMenu::Item item = view.insertItem(label, [this, value, apply] {
                state.sectionViewMode = value;
                apply(true);
            });
            item.setRadioCheck();
            if (state.sectionViewMode == value)
                Platform::window::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
        };
        mode(L"区間表示しない", SettingPanelState::kOnePoint);
        mode(L"区間表示する", SettingPanelState::kWholeSection);
        mode(L"2点間のみ表示", SettingPanelState::kTwoPointsOnly);
    }
    const auto toggle = [&](const wchar_t* label, int32_t& value, bool markedWhenSet) {
        // `value` refers to a field of `state`, not to a local, so the reference stays good for as
        // long as the panel does.
        const Window::BaseMenu::Item item = options.insertItem(label, [&value, apply] {
            value = value != 0 ? 0 : 1;
            apply(false);
        });
        // The first two labels speak of showing while their fields store hiding, so they are
        // ticked at 0: (0 != 0) == false is true. The third label agrees with its field and is
        // ticked at 1.
        if ((value != 0) == markedWhenSet)
            Platform::window::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
    };
    toggle(L"スライダーの増減ボタンを表示", state.sliderButtonHidden, false);
    toggle(L"スライダーの値の位置を表示", state.sliderCursorHidden, false);
    toggle(L"スライド時にマウスを移動しない", state.slideMouseHidden, true);
    WindowClientRenderTarget::addClientMenu(menu);
}

// ---- drawing and layout

void SettingComponent::procPaint() {
    if (!shown() || target == nullptr) return;
    const DrawScope scope(*this, clientRect.x, clientRect.y, clientRect.x + clientRect.w, clientRect.y + clientRect.h,
                          true);
    fillBackground();
    for (size_t i = 0; i < container_.children.size(); ++i) container_.children[i]->procPaint();
    // The blocks are painted from this list, so retired ones that are still alive are left out.
    for (const auto& block : blocks) block->procPaint();
    logRows();
}

void SettingComponent::logRows() {
    // Where the panel, the header's add button, each block's header and switch button,
    // each number row's name and value, each file and figure row's button, each text row's entry
    // and the button of each font, mask, scene, select-button and colour row that
    // opens a popup sit on the screen, for whoever watches the log; once per place.
    if (windowService == nullptr || windowService->window == nullptr) return;
    const auto logPlace = [this](const void* key, const Window::MouseRect& face, const char* what,
                                 const std::wstring& name, const char* part) {
        // A face with no area is not shown. It is skipped without touching the remembered place,
        // so a row that returns to the same spot is not logged again.
        if (face.w <= 0 || face.h <= 0) return;
        Platform::window::Point corner{face.x, face.y};
        (void)Platform::window::clientToScreen(windowService->window, corner);
        // The place is kept in screen coordinates, so moving the window logs the rows again at the
        // next paint, just as a scroll does.
        const std::array<int32_t, 4> place{corner.x, corner.y, face.w, face.h};
        auto [at, added] = loggedRows_.try_emplace(key, place);
        if (!added && at->second == place) return;
        at->second = place;
        System::Log::verbose("Component::SettingComponent", "%s [%s] %s at %d,%d %dx%d on the screen", what,
                             System::wideToUtf8(name).c_str(), part, place[0], place[1], place[2], place[3]);
    };
    logPlace(this, clientRect, "settings panel", L"", "area");
    logPlace(&header_->addButton, header_->addButton.visibleRect, "header", header_->addButton.toolTipText, "button");
    for (const auto& block : blocks) {
        logPlace(block->effect.get(), block->header->visibleRect, "block", block->effect->name, "header");
        if (auto [at, added] = loggedNames_.try_emplace(block->effect.get(), block->header->shownName());
            added || at->second != block->header->shownName()) {
            at->second = block->header->shownName();
            System::Log::verbose("Component::SettingComponent", "block [%s] header shows '%s'",
                                 System::wideToUtf8(block->effect->name).c_str(),
                                 System::wideToUtf8(at->second).c_str());
        }
        // The stopped line's text, and whether the drawing had to cut it.
        const Control::TextControl& stoppedLine = block->stoppedLine;
        const std::wstring line = !stoppedLine.visible     ? std::wstring()
                                  : stoppedLine.drawnTrimmed ? L"'" + stoppedLine.text + L"' cut short"
                                                             : L"'" + stoppedLine.text + L"'";
        // A new entry already equals `line`, so the first test is what logs it, and only when
        // there is text. A line that later disappears differs from the stored one and is logged as
        // "nothing".
        if (auto [at, added] = loggedLines_.try_emplace(block->effect.get(), line);
            (added && !line.empty()) || at->second != line) {
            at->second = line;
            System::Log::verbose("Component::SettingComponent", "block [%s] stopped line shows %s",
                                 System::wideToUtf8(block->effect->name).c_str(),
                                 line.empty() ? "nothing" : System::wideToUtf8(line).c_str());
        }
        if (block->header->switchButton.visible)
            logPlace(&block->header->switchButton, block->header->switchButton.visibleRect, "block",
                     block->effect->name, "switch button");
        for (const auto& row : block->rows) {
            if (const auto* number = dynamic_cast<const EffectItemNumberControl*>(row.get());
                number != nullptr && number->item != nullptr) {
                // A number row has up to three places to log. Each needs its own key, because
                // loggedRows_ holds one place per key and a shared one would be overwritten and
                // logged at every paint.
                logPlace(number->item, number->firstSlider.sliderButton.visibleRect, "number row", number->item->name,
                         "value");
                logPlace(&number->nameButton.visibleRect, number->nameButton.visibleRect, "number row",
                         number->item->name, "name");
                if (number->nameButton.iconBitmap)
                    logPlace(&number->nameButton, number->nameButton.iconRect, "number row", number->item->name,
                             "movement icon");
            } else if (const auto* file = dynamic_cast<const EffectItemFileControl*>(row.get()); file != nullptr) {
                logPlace(file->item, file->nameButton.visibleRect, "file row", file->item->name, "button");
            } else if (const auto* figure = dynamic_cast<const EffectItemComboFileControl*>(row.get());
                       figure != nullptr) {
                logPlace(&figure->nameButton, figure->nameButton.visibleRect, "figure row", figure->item->name,
                         "button");
            } else if (const auto* text = dynamic_cast<const EffectItemTextControl*>(row.get()); text != nullptr) {
                logPlace(text->item, text->entry.visibleRect, "text row", text->item->name, "entry");
            } else if (const auto* font = dynamic_cast<const EffectItemFontSelectControl*>(row.get());
                       font != nullptr) {
                logPlace(&font->nameButton, font->nameButton.visibleRect, "font row", font->item->name, "name");
            } else if (const auto* mask = dynamic_cast<const EffectItemMaskSelectControl*>(row.get());
                       mask != nullptr) {
                logPlace(&mask->nameButton, mask->nameButton.visibleRect, "mask row", mask->item->name, "name");
            } else if (const auto* scene = dynamic_cast<const EffectItemSceneControl*>(row.get()); scene != nullptr) {
                logPlace(&scene->nameButton, scene->nameButton.visibleRect, "scene row", scene->item->name, "name");
            } else if (const auto* select = dynamic_cast<const EffectItemSelectButtonControl*>(row.get());
                       select != nullptr) {
                logPlace(&select->button, select->button.visibleRect, "select button", select->item->name, "button");
            } else if (const auto* colour = dynamic_cast<const EffectItemColorControl*>(row.get());
                       colour != nullptr) {
                logPlace(&colour->nameButton, colour->nameButton.visibleRect, "colour row", colour->item->name,
                         "name");
            }
        }
    }
}

// The order follows the dependencies: the base class handles the move, container_ lays out the
// header, the block area and the bar, and setScroll then lays out the blocks. Passing the present
// position clamps it again: at 340, with a new furthest scroll of 100, the panel goes to 100.
void SettingComponent::procMove() {
    WindowClientRenderTarget::procMove();
    container_.updateChildLayout();
    setScroll(scrollPosition);
}

}  // namespace Component
