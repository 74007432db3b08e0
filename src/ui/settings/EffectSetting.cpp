/*
 * Shows one effect of an object, with an optional paired output, as a block of rows and lets the
 * user edit the chain through it. createItemControl makes the rows, and layoutRows then stacks
 * them and sets the block's height, so a change of the fold state needs both, in that order.
 * Press, drag, Escape and capture loss work together through movable_, highlight_ and reorder_,
 * which turn one drag into one undo step. Menu commands that alter the effects run inside an edit
 * gesture with its undo record, and file drops go to the first row that holds a file. The host
 * callbacks are tested before use, since the panel may leave them empty.
 */
#include "ui/settings/EffectSetting.h"

#include <algorithm>

#include "core/EventService.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItem.h"
#include "effect/EffectService.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "platform/window/Pointer.h"
#include "platform/window/TopLevel.h"
#include "platform/window/SystemMetrics.h"
#include "ui/controls/ControlInput.h"
#include "ui/dialogs/ObjectAliasSave.h"
#include "ui/framework/DropFiles.h"
#include "ui/framework/EffectListMenu.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/StyleMetrics.h"
#include "ui/framework/ToolTips.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/settings/EffectItemBaseControl.h"
#include "ui/settings/ItemControlTable.h"
#include "ui/settings/SettingPanelState.h"

namespace Component {

namespace {

using Brushes = Window::StyleBrushList;
using Effect::EffectBase;
using Router = Window::WindowMouseService;

bool isFileKind(const Effect::EffectItem* item) {
    return item != nullptr && (item->type == Effect::EffectItem::kFile || item->type == Effect::EffectItem::kFigure);
}

// Index of the effect in the object's chain; -1 when it is not there.
int32_t chainIndex(const Edit::Object& object, const EffectBase* effect) {
    for (size_t i = 0; i < object.effects.size(); ++i)
        if (object.effects[i].get() == effect) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

// Shared by all blocks and used here as a bare address to compare with, without being
// dereferenced.
const EffectBase* EffectSetting::highlightedEffect = nullptr;

EffectSetting::EffectSetting(Window::ControlContainer& parent, SettingPanelState& state,
                             std::shared_ptr<EffectBase> shown, std::shared_ptr<EffectBase> pairedOutput, Host owner)
    : WindowControlRenderTarget(parent, 0, 0, 0, 1),
      panel(&state),
      effect(std::move(shown)),
      paired(std::move(pairedOutput)),
      host(std::move(owner)),
      children(priority + 1, &visibleRect, &fullRect),
      headerArea(children, 0, 0, 0, Window::SettingItemHeight + 4),
      separator(headerArea, 0, 0, 0, 2),
      stoppedLine(children, 0, 0, 0, 1, L"", Control::TextControl::LeftEllipsis) {
    acceptContextMenu = true;
    acceptDrop = true;
    separator.brush = Brushes::Background;
    // The line is for reading only, so it is taken off the mouse targets.
    service->unregisterMouse(&stoppedLine);
    stoppedLine.visible = false;
    effect->updateItemState();
    // The header has to exist before the rows are made, because createItemControl updates its fold
    // state.
    header = std::make_unique<EffectSettingHeader>(headerArea, *this);
    createItemControl();
    // Runs last, as the effect is handed the finished block with its header and rows. While folded
    // there are no rows to find.
    effect->setupItemControls(*this);
}

void EffectSetting::bindInformationActions() {
    if (effect->role != EffectBase::kInput) return;
    for (const std::shared_ptr<EffectItemBaseControl>& row : rows) {
        const Effect::EffectItem* item = row->getEffectItem();
        // The last test leaves out the rows of the paired output, which sit in the same list as
        // the source's own.
        if (item == nullptr || row->clickAction || row->effect() != effect) continue;
        if (item->type != Effect::EffectItem::kFile && item->type != Effect::EffectItem::kScene) continue;
        // A plain pointer is enough, because the action is stored in the row it points to. A
        // shared pointer would make the row own itself, and it would never be freed.
        EffectItemBaseControl* target = row.get();
        target->clickAction = [target] {
            Effect::ItemEvent event;
            event.kind = Effect::ItemEvent::kFileInformation;
            event.object = target->object();
            event.effect = target->effect();
            event.item = target->getEffectItem();
            (void)event.effect->itemEvent(event);
        };
    }
}

EffectSetting::~EffectSetting() {
    // A mark that belongs to another block is left standing; this block's own must go, or it would
    // point to an effect that may be gone.
    if (highlightedEffect == effect.get()) highlightedEffect = nullptr;
    // Rows and header go while children and headerArea, the containers they were built in, still
    // exist.
    rows.clear();
    header.reset();
}

// The fold state is kept in the effect, not in the block, so it lasts when blocks are built again.
bool EffectSetting::folded() const { return effect->hidden != 0; }

// Must equal the height given to headerArea in the constructor, since layoutRows starts the first
// line right below it.
int32_t EffectSetting::headerHeight() const { return Window::SettingItemHeight + 4; }

void EffectSetting::createItemControl() {
    // The old rows go before the fold test, so folding a block leaves it with none.
    rows.clear();
    if (header) header->updateFold();
    if (folded()) return;
    panel->clearFocusChain();
    // An item for which no control is made gets no row, so positions in rows need not match
    // positions in items; findItemControl searches by item instead.
    const auto addRows = [this](const std::shared_ptr<EffectBase>& owner) {
        for (Effect::EffectItem* item : owner->items)
            if (std::shared_ptr<EffectItemBaseControl> row = Component::createItemControl(*item, children, *this, owner))
                rows.push_back(std::move(row));
    };
    if (paired) addRows(paired);
    addRows(effect);
    panel->clearFocusChain();
    bindInformationActions();
}

EffectItemBaseControl* EffectSetting::findItemControl(const Effect::EffectItem* item) const {
    for (const std::shared_ptr<EffectItemBaseControl>& row : rows)
        if (row->getEffectItem() == item) return row.get();
    return nullptr;
}

int32_t EffectSetting::layoutRows() {
    int32_t height = headerHeight();
    stoppedLine.visible = !folded() && header && header->stopped();
    if (stoppedLine.visible) {
        stoppedLine.text =
            Translate::translated(Translate::TranslateService::Table::Message, L"スクリプトを止めました");
        // Under the name, past the fold button.
        stoppedLine.layoutX = Window::SettingItemHeight;
        stoppedLine.layoutY = height;
        stoppedLine.layoutW = 0;
        stoppedLine.layoutH = Window::SettingItemHeight + 2;
        height += stoppedLine.layoutH;
    }
    if (!folded()) {
        for (const std::shared_ptr<EffectItemBaseControl>& row : rows) {
            row->layoutX = 0;
            row->layoutY = height;
            row->layoutW = 0;
            // The height grows only after a row that reaches the line's end. Two rows 20 high with
            // shareRight 0.5 and 1.0 get the same layoutY, and the row after them starts 20 lower.
            if (row->shareRight >= 1.0f) height += row->layoutH;
        }
    }
    layoutH = height;
    return height;
}

Brushes::Index EffectSetting::backgroundBrush(bool hoveredControl) const {
    // The highlight wins over hovering.
    if (highlightedEffect != nullptr && highlightedEffect == effect.get()) return Brushes::GroupingSelect;
    return hoveredControl ? Brushes::GroupingHover : Brushes::Grouping;
}

void EffectSetting::setHighlight(bool on) {
    highlight_ = on;
    // Switching off clears the shared mark only if it is still this block's, so a late call can't
    // take the highlight from another block.
    if (on)
        highlightedEffect = effect.get();
    else if (highlightedEffect == effect.get())
        highlightedEffect = nullptr;
    invalidate();
    // Header and rows have backgrounds that depend on the shared mark, so they need a repaint as
    // well.
    if (header) header->invalidate();
    for (const auto& row : rows) row->invalidate();
}

// ---- reorder drag

void EffectSetting::procLButtonDown(int32_t x, int32_t y) {
    const std::shared_ptr<Edit::Object> object = panel->object;
    // Set anew at each press, so nothing is left over from an earlier drag.
    movable_ = false;
    if (object && effect->role == EffectBase::kFilter) {
        const int32_t j = chainIndex(*object, effect.get());
        const auto isFilter = [&](int32_t k) {
            return k >= 0 && k < static_cast<int32_t>(object->effects.size()) &&
                   object->effects[static_cast<size_t>(k)]->role == EffectBase::kFilter;
        };
        // A filter can move only past another filter. In the chain input, filter, filter, output
        // the one at 1 has a filter at 2 and may move; in input, filter, output the single filter
        // has none beside it and stays put.
        movable_ = j >= 0 && (isFilter(j - 1) || isFilter(j + 1));
    }
    Router* router = Router::get();
    if (router == nullptr) return;
    pressTop_ = fullRect.y;
    if (!movable_) {
        // A block that can't move still begins a drag, with the refusing cursor and no highlight,
        // and procMouseDrag then ignores the movement.
        router->beginDrag(x, y, &Router::MouseCursor::No);
        return;
    }
    router->beginDrag(x, y, &Router::MouseCursor::SystemCursor32652);
    setHighlight(true);
}

void EffectSetting::procMouseDrag(int32_t, int32_t dy) {
    if (!movable_ || !highlight_ || !host.blocks) return;
    const std::shared_ptr<Edit::Object> object = panel->object;
    if (!object) return;
    const std::vector<EffectSetting*> list = host.blocks();
    const auto at = std::find(list.begin(), list.end(), this);
    if (at == list.end()) return;
    // pressTop_ + dy is where the top would be if the block followed the pointer, and fullRect.y
    // is where it is now. After a swap and relayout, d is therefore measured from the new place.
    const int32_t d = pressTop_ + dy - fullRect.y;
    const int32_t h = fullRect.h;
    int32_t step = 0;
    if (d < 0 && at != list.begin()) {
        const int32_t hp = (*(at - 1))->fullRect.h;
        // The limit is wider for a taller neighbour, to keep the block from jumping back. With h =
        // 40 and hp = 100 it moves up at d < -34; at -35 the swap lifts it by 100, d becomes 65,
        // and the way down needs more than 74.
        if (d < std::min((h - hp) / 2, 0) - 4) step = -1;
    } else if (d >= 0 && at + 1 != list.end()) {
        const int32_t hn = (*(at + 1))->fullRect.h;
        // The mirror case: h = 40 and hn = 100 need d > 74, while h = 100 and hn = 40 need d > 44.
        if (d > std::min(hn, (h + hn) / 2) + 4) step = 1;
    }
    if (step == 0) return;
    const int32_t j = chainIndex(*object, effect.get());
    if (step < 0) {
        // The panel's list alone doesn't settle the move, as the block above may show a source;
        // the chain must have a filter there.
        if (j < 1 || object->effects[static_cast<size_t>(j - 1)]->role != EffectBase::kFilter) return;
    } else if (!object->canMoveDownEffect(*effect)) {
        return;
    }
    if (Edit::EditService::instance() == nullptr) return;
    // The undo record is taken at the first real step, not at the press, so a click without
    // movement adds no undo step. Later steps join the open gesture.
    if (!reorder_.isOpen()) (void)reorder_.begin([&](Undo::UndoService& undo) { undo.addObjectUndoEffect(object); });
    reorder_.step([&](Edit::UpdateSection&) {
        if (step < 0)
            object->moveUpEffect(*effect);
        else
            object->moveDownEffect(*effect);
        // The panel's list is swapped in the same step as the chain, so the next movement finds
        // both in the same order.
        if (host.swapBlock) host.swapBlock(*this, step);
    });
    // Gives the blocks their new places, which the next movement needs to compute d.
    if (host.relayout) host.relayout();
}

bool EffectSetting::procDragKey(int32_t key) {
    // Once Escape has switched the highlight off, procMouseDrag ignores the rest of the movement.
    if (key != static_cast<int32_t>(Platform::window::kVkEscape) || !highlight_) return false;
    // Putting the chain back builds the blocks again: this one may be retired by then.
    setHighlight(false);
    reorder_.rollback();
    return true;
}

void EffectSetting::procCaptureLost() {
    // Losing the capture is what ends a drag and commits the steps made since the press.
    reorder_.commit();
    if (highlight_) setHighlight(false);
}

// ---- menu

void EffectSetting::showSwitchMenu() {
    const std::shared_ptr<Edit::Object> object = panel->object;
    if (!object) return;
    if (!effect) return;
    Window::PopupMenu menu;
    // The role is tested before the pairing, so a filter gets the filter list in either case; an
    // unpaired effect of another role gets the scene changes.
    if (effect->role == EffectBase::kFilter)
        Menu::addSwitchFilterMenu(menu, object, *effect);
    else if (paired)
        Menu::addSwitchObjectMenu(menu, object, *effect);
    else
        Menu::addSwitchSceneChangeMenu(menu, object, *effect);
    menu.show();
}

void EffectSetting::procContextMenu(int32_t, int32_t) {
    const std::shared_ptr<Edit::Object> object = panel->object;
    if (!object) return;
    Window::PopupMenu menu;
    // An empty chain has no front effect to read, so both values fall back to 0.
    const uint8_t firstPlacement = object->effects.empty() ? 0 : object->effects.front()->placement;
    const uint8_t firstMedia = object->effects.empty() ? 0 : object->effects.front()->media;
    {
        Window::BaseMenu add(menu, L"フィルタ効果を追加");
        Menu::addFilterEffectMenu(add, object, 201, firstPlacement, effect.get());
    }
    const bool first = !object->effects.empty() && object->effects.front() == effect;
    const Window::BaseMenu::Item remove = menu.insertItem(L"フィルタ効果を削除", [this] { removeEffect(); });
    // The chain's first effect can't be removed from here: the entry is shown, but disabled.
    if (first) Platform::window::enableMenuItem(remove.menu, static_cast<uint32_t>(remove.id), false);
    if (paired) {
        menu.insertSeparator();
        Window::BaseMenu input(menu, L"オブジェクトの入力切替");
        Menu::addFilterEffectMenu(input, object, 1, firstMedia, nullptr);
        Window::BaseMenu output(menu, L"オブジェクトの出力切替");
        Menu::addFilterEffectMenu(output, object, 2, firstMedia, nullptr);
    }
    menu.insertSeparator();
    menu.insertItem(L"設定を初期化", [this] { setDefaultSetting(); });
    {
        Window::BaseMenu save(menu, L"設定を保存");
        save.insertItem(L"現在の設定を初期値にする", [this] {
            Effect::EffectService* effects = Effect::EffectService::get();
            if (effects == nullptr) return;
            // Both effects of a paired block are saved, each under its own name; without a pair
            // the second is null and skipped.
            for (const auto& e : {effect, paired})
                if (e) effects->findEffect(e->name).saveDefaultParam(*e);
        });
        save.insertItem(L"初期値を標準に戻す", [this] {
            Effect::EffectService* effects = Effect::EffectService::get();
            if (effects == nullptr) return;
            for (const auto& e : {effect, paired})
                if (e) effects->findEffect(e->name).resetDefaultParam(*e);
        });
    }
    menu.insertSeparator();
    menu.insertItem(L"エイリアスを作成", [this, first, object] {
        // The first block saves the whole object (without its frames, as it is
        // not saved from the timeline); any other block its own effect.
        if (first || !effect)
            (void)Dialog::saveObjectAlias(object, false);
        else
            (void)Dialog::saveEffectAlias(object, *effect);
    });
    menu.insertSeparator();
    menu.insertItem(L"全ての項目を折りたたみ/展開", [this, object] {
        // One open effect is enough to fold them all. Hidden values 0, 1, 1 become 1, 1, 1, and
        // choosing the entry again makes them 0, 0, 0.
        const bool anyOpen = std::any_of(object->effects.begin(), object->effects.end(),
                                         [](const auto& e) { return e->hidden == 0; });
        for (const auto& e : object->effects) e->hidden = anyOpen ? 1 : 0;
        // The rows are remade before the relayout, which has to measure the new set.
        if (host.blocks)
            for (EffectSetting* block : host.blocks()) block->createItemControl();
        if (host.relayout) host.relayout();
    });
    menu.insertSeparator();
    if (host.panelMenu) host.panelMenu(menu);
    // Marks the block the menu belongs to until the callback given to show clears it.
    setHighlight(true);
    menu.show([this] { setHighlight(false); });
}

void EffectSetting::removeEffect() {
    // The local shared pointer keeps the object alive through the whole gesture.
    const std::shared_ptr<Edit::Object> object = panel->object;
    Edit::EditService* edit = Edit::EditService::instance();
    if (!object || edit == nullptr) return;
    System::Log::info("Edit::EditCommand::removeEffect", "remove effect [%s] layer=%d frame=%d",
                      System::wideToUtf8(effect->name).c_str(), object->layer, object->start);
    Edit::EditGesture::once(
        Edit::Refresh::Effects, object, [&](Undo::UndoService& undo) { undo.addObjectUndoEffect(object); },
        [&](Edit::UpdateSection&) { object->removeEffect(*effect); });
}

void EffectSetting::setDefaultSetting() {
    const std::shared_ptr<Edit::Object> object = panel->object;
    Edit::EditService* edit = Edit::EditService::instance();
    Effect::EffectService* effects = Effect::EffectService::get();
    if (!object || edit == nullptr || effects == nullptr) return;
    System::Log::info("Component::EffectSetting::setDefaultSetting", "initialize effect [%s]",
                      System::wideToUtf8(effect->name).c_str());
    // Both effects as they were, then their items from the defaults.
    Edit::EditGesture::once(
        Edit::Refresh::Effects, object,
        [&](Undo::UndoService& undo) {
            for (const auto& e : {effect, paired})
                if (e) undo.addEffectUndoUpdate(e);
        },
        [&](Edit::UpdateSection&) {
            for (const auto& e : {effect, paired}) {
                if (!e) continue;
                e->setItemData(effects->findEffect(e->name).loadDefaultParam());
                // Follows the load, because the fresh item data has to be fitted to the number of
                // sections this object has.
                Edit::EffectManager::setSectionNum(*e, object->sectionCount());
            }
        });
}

// ---- file drops

EffectItemBaseControl* EffectSetting::fileRow() const {
    // Searched in display order, so a file row of the paired output comes before one of the
    // source. A folded block has no rows and takes no files.
    for (const std::shared_ptr<EffectItemBaseControl>& row : rows)
        if (isFileKind(row->getEffectItem())) return row.get();
    return nullptr;
}

bool EffectSetting::procDragOver(int32_t, int32_t, Window::DropFiles& files) {
    EffectItemBaseControl* row = fileRow();
    // Only the first file counts; with three files the other two are ignored. The row's own effect
    // judges it, which may be the paired one.
    if (row == nullptr || files.files.empty() || !row->effect()->isSupportedFile(files.files.front())) return false;
    Platform::window::Point at{};
    if (Platform::window::getCursorPos(at)) {
        // Moves the tip down by the cursor's height, so the pointer doesn't cover it.
        at.y += Platform::window::getSystemMetrics(Platform::window::kSmCyCursor);
        Window::ToolTips::show(at, L"ファイルを設定", 0);
    }
    files.accepted = true;
    return true;
}

bool EffectSetting::procDrop(int32_t, int32_t, Window::DropFiles& files) {
    EffectItemBaseControl* row = fileRow();
    // Keep this test the same as in procDragOver, so that a drop takes just what the hover
    // accepted.
    if (row == nullptr || files.files.empty() || !row->effect()->isSupportedFile(files.files.front())) return false;
    row->updateFile(files.files.front());
    files.accepted = true;
    return true;
}

// ---- drawing

void EffectSetting::procPaint() {
    if (!canPaint()) return;
    const ControlScope scope(*this);
    fillRectangle(0, 0, fullRect.w, fullRect.h, brush(highlight_ ? Brushes::GroupingSelect : Brushes::Grouping));
    // Children are painted over the fill in list order, and hidden ones, such as stoppedLine while
    // no script is stopped, are passed over.
    for (size_t i = 0; i < children.children.size(); ++i) {
        Window::WindowControl* child = children.children[i];
        if (child->visible) child->procPaint();
    }
    // Comes after the children, so that no row paints over the frame.
    if (highlight_) drawRectangle(0, 0, fullRect.w, fullRect.h, brush(Brushes::BorderFocus), 2, nullptr);
}

// Header and rows are placed within the block, so their layout has to follow when it moves.
void EffectSetting::procMove() { children.updateChildLayout(); }

}  // namespace Component
