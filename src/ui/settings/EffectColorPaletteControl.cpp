/*
 * Draws a palette as a grid of 64 swatches and lets the mouse take colours from it or change it.
 * Pointer movement sets hoverIndex, and the click, the tool tip, the swatch menu and the painting
 * work from that index, not from coordinates of their own. Taking a colour goes through the
 * panel's setColor and applyColor. The swatch menu edits the palette object in place, after which
 * save writes it and has the preset colours rebuilt. setPalette swaps the palette and records its
 * name in the panel.
 */
#include "ui/settings/EffectColorPaletteControl.h"

#include <algorithm>
#include <cmath>

#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/UpdateSection.h"
#include "effect/Palette.h"
#include "effect/PaletteManager.h"
#include "media/gpu/ResourceService.h"
#include "media/gpu/TextFormat.h"
#include "platform/draw2d/Brush.h"
#include "platform/draw2d/RenderTarget.h"
#include "platform/window/Menu.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/TopLevel.h"
#include "ui/dialogs/DialogItemNameComboBox.h"
#include "ui/dialogs/DialogItemNameText.h"
#include "ui/dialogs/DialogTemplate.h"
#include "ui/dialogs/ShowError.h"
#include "ui/framework/PopupMenu.h"
#include "ui/framework/ToolTips.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/settings/EffectColorSettingComponent.h"

namespace Component {

namespace {

const wchar_t* message(const wchar_t* text) {
    return Translate::translated(Translate::TranslateService::Table::Message, text);
}

// The panels and renders that show preset colours follow a change of them.
void rebuildPresets(const std::function<void()>& change) {
    // When unrecorded returns false the change is run directly, so the presets are rebuilt either
    // way.
    if (!Edit::EditGesture::unrecorded(Edit::Refresh::Object, [&](Edit::UpdateSection&) { change(); })) change();
}

}  // namespace

// The size of one pixel holds only until the panel's procMove gives the control its place.
EffectColorPaletteControl::EffectColorPaletteControl(Window::ControlContainer& container,
                                                     EffectColorSettingComponent& owner)
    : WindowControlRenderTarget(container, 0, 0, 1, 1), panel(&owner) {
    acceptContextMenu = true;
}

int32_t EffectColorPaletteControl::indexAt(int32_t w, int32_t h, int32_t x, int32_t y) {
    // -1 stands for no swatch; leaving here also keeps the divisions below from a zero size.
    if (w <= 0 || h <= 0) return -1;
    // Positions outside the control go to the nearest edge swatch. In a control 200 wide, x = 130
    // gives 130 * 8 / 200 = 5, while x = 200 would give 8 and becomes 7.
    const int32_t column = std::clamp(x * 8 / w, 0, 7), row = std::clamp(y * 8 / h, 0, 7);
    // Row 2, column 5 gives 21. procPaint walks the colours in the same order.
    return row * 8 + column;
}

void EffectColorPaletteControl::setPalette(const std::wstring& name) {
    Effect::PaletteManager* manager = Effect::PaletteManager::get();
    if (manager == nullptr) return;
    std::shared_ptr<Effect::Palette> found = manager->findPalette(name);
    // An unknown name falls back to the first palette in the list. If the list is empty too, the
    // palette shown and the remembered name stay as they were.
    if (!found) {
        const std::vector<Effect::Palette*> list = manager->getPaletteList();
        if (!list.empty()) found = manager->findPalette(list.front()->name);
    }
    if (!found) return;
    // Taken from the palette found and not from the argument, so after a fallback the panel
    // remembers what is really shown.
    panel->selectPalette = found->name;
    palette = std::move(found);
}

void EffectColorPaletteControl::selectPalette() {
    Effect::PaletteManager* manager = Effect::PaletteManager::get();
    if (manager == nullptr) return;
    Window::PopupMenu menu;
    for (const Effect::Palette* shown : manager->getPaletteList()) {
        // The handler gets its own copy of the name and looks the palette up again, so it does not
        // lean on the raw pointer from the list.
        const std::wstring name = shown->name;
        const Window::BaseMenu::Item item = menu.insertItem(name, [this, name] {
            System::Log::info("Component::EffectColorPaletteControl::selectPalette", "change palette : %s",
                              System::wideToUtf8(name).c_str());
            setPalette(name);
            // setPalette changes only the data, so the repaint is asked for here.
            invalidate();
        });
        item.setRadioCheck();
        if (name == panel->selectPalette)
            Platform::window::checkMenuItem(item.menu, static_cast<uint32_t>(item.id), true);
    }
    menu.insertSeparator();
    menu.insertItem(L"新しいパレットを作成", [this] {
        createPalette();
        invalidate();
    });
    menu.show();
}

void EffectColorPaletteControl::createPalette() {
    Effect::PaletteManager* manager = Effect::PaletteManager::get();
    if (manager == nullptr || !palette) return;
    Dialog::DialogTemplate dialog(L"パレットを作成 - 色設定");
    Dialog::DialogItemNameText* field = dialog.addItem(L"パレット名", std::wstring());
    if (!dialog.create()) return;
    const std::wstring name = field->text;
    // This path serves only the question about overwriting; savePalette gets the palette itself
    // and no path.
    std::wstring path = L"%Default%" + std::wstring(1, System::kPathSeparator) + name + L".palette";
    System::FileName::expandVariable(path);
    if (System::File::exists(path) && !Dialog::showConfirm(L"同名のパレットが存在しています\n上書きしますか？"))
        return;
    System::Log::info("Component::EffectColorPaletteControl::createPalette", "create palette : %s",
                      System::wideToUtf8(name).c_str());
    Effect::Palette created(name);
    created.colors = palette->colors;
    // The new palette takes over the colours shown but starts without any named swatch.
    for (Effect::PaletteEntry& entry : created.colors) entry.name.clear();
    manager->savePalette(created);
    rebuildPresets([manager] { manager->loadPalettes(); });
    // setPalette searches the manager by name, so it has to follow the reload. It then picks up
    // the manager's own object, as created ends with this function.
    setPalette(name);
}

void EffectColorPaletteControl::editPresetName(int32_t index) {
    Effect::PaletteManager* manager = Effect::PaletteManager::get();
    if (manager == nullptr || !palette || index < 0 || index >= Effect::Palette::kSize) return;
    const std::wstring current = palette->colors[size_t(index)].name;
    std::wstring name = current, label;
    // The label starts from the preset defined under the swatch's present name; without such a
    // preset it starts empty.
    if (const Effect::PresetColorDefine* preset = manager->findPresetColor(current)) label = preset->label;
    std::vector<std::wstring> labels;
    for (const std::wstring* l : manager->getPresetColorLabelList()) labels.push_back(*l);
    // Declining to reuse a taken name opens the dialog again with the texts just entered.
    // Cancelling the dialog leaves without a change.
    for (;;) {
        Dialog::DialogTemplate dialog(L"プリセット名を設定 - 色設定");
        Dialog::DialogItemText* nameField = dialog.append(std::make_unique<Dialog::DialogItemNameText>(L"プリセット名", name, false));
        auto* labelField = dialog.append(std::make_unique<Dialog::DialogItemNameComboBox>(L"ラベル", label));
        labelField->choices = labels;
        dialog.buttonMode = 1;
        if (!dialog.create()) return;
        // The fields belong to the dialog, which is rebuilt on each pass, so their texts are
        // copied out before the pass ends.
        name = nameField->text;
        label = labelField->text;
        // An empty name, a name no preset has and the swatch's own present name need no question.
        if (name.empty() || manager->findPresetColor(name) == nullptr || name == current) break;
        Edit::UpdateSection::stopPlayback();
        if (Dialog::showConfirm(message(L"同名のプリセットが存在しています\n変更しますか？"))) break;
    }
    // An empty entry is passed on as null, and no label is set for it.
    const std::wstring* given = name.empty() ? nullptr : &name;
    manager->setPresetColorName(given, *palette, index);
    // The label can only follow the naming, because the preset is looked up under the new name.
    if (given != nullptr)
        if (Effect::PresetColorDefine* preset = manager->findPresetColor(name)) preset->label = label;
}

// Callers change the palette's colours or names first and then call this, since the whole palette
// is written each time.
void EffectColorPaletteControl::save() {
    Effect::PaletteManager* manager = Effect::PaletteManager::get();
    if (manager == nullptr || !palette) return;
    manager->savePalette(*palette);
    rebuildPresets([manager] { manager->reloadPresetColor(); });
}

std::wstring EffectColorPaletteControl::tipText(int32_t index) const {
    if (!palette || index < 0 || index >= Effect::Palette::kSize) return {};
    const Effect::PaletteEntry& entry = palette->colors[size_t(index)];
    std::wstring text;
    // The preset line appears only for a named swatch. An unnamed pure red one shows the palette's
    // name, then R : 255, G : 0 and B : 0.
    if (!entry.name.empty()) text += std::wstring(message(L"プリセット名")) + L" : " + entry.name + L"\n";
    text += std::wstring(message(L"パレット")) + L" : " + palette->name;
    const Media::ColorBytes bytes = Media::rgbToBytes(entry.color.r, entry.color.g, entry.color.b);
    text += L"\nR : " + std::to_wstring(bytes.r) + L"\nG : " + std::to_wstring(bytes.g) + L"\nB : " +
            std::to_wstring(bytes.b);
    return text;
}

void EffectColorPaletteControl::procMouseMove(int32_t x, int32_t y) {
    // The offset between visibleRect and fullRect turns a position in the visible part into one in
    // the whole control. With 40 pixels cut off at the left, x = 10 becomes 50.
    const int32_t index =
        indexAt(fullRect.w, fullRect.h, x + visibleRect.x - fullRect.x, y + visibleRect.y - fullRect.y);
    // Movement within one swatch ends here, so the repaint and the new wait for a hover come only
    // when the swatch changes.
    if (index == hoverIndex) return;
    hoverIndex = index;
    invalidate();
    if (service != nullptr) service->trackHover(this);
}

void EffectColorPaletteControl::procMouseLeave() {
    // The swatch whose menu is open stays marked although the pointer leaves for the menu.
    // procContextMenu calls this method again afterwards.
    if (menuOpen) return;
    hoverIndex = -1;
    invalidate();
}

void EffectColorPaletteControl::procLButtonDown(int32_t, int32_t) {
    // The swatch last marked by procMouseMove is the one taken; the click's own position is not
    // used.
    if (hoverIndex < 0 || !palette) return;
    panel->setColor(palette->colors[size_t(hoverIndex)].color);
    panel->applyColor();
}

void EffectColorPaletteControl::procMouseHover() {
    if (hoverIndex < 0) return;
    Platform::window::Point at{};
    if (!Platform::window::getCursorPos(at)) return;
    // Moved down by the cursor's height so that the pointer does not cover the tip.
    at.y += Platform::window::getSystemMetrics(Platform::window::kSmCyCursor);
    const std::wstring text = tipText(hoverIndex);
    Window::ToolTips::show(at, text.c_str(), 0);
}

void EffectColorPaletteControl::procContextMenu(int32_t x, int32_t y) {
    // Without a marked swatch or a palette there is nothing to edit, so the panel's own menu opens
    // instead.
    if (hoverIndex < 0 || !palette) {
        panel->procContextMenu(x, y);
        return;
    }
    // The handlers keep their own copy of the index, because hoverIndex follows the pointer and
    // may differ by the time an entry is chosen.
    const int32_t k = hoverIndex;
    Window::PopupMenu menu;
    menu.insertItem(L"現在の色を登録", [this, k] {
        palette->colors[size_t(k)].color = panel->color;
        save();
    });
    menu.insertSeparator();
    // copyColor belongs to the panel and not to the palette, so a colour copied here can be pasted
    // after switching to another palette.
    menu.insertItem(L"コピー", [this, k] { panel->copyColor = palette->colors[size_t(k)].color; });
    menu.insertItem(L"貼り付け", [this, k] {
        palette->colors[size_t(k)].color = panel->copyColor;
        save();
    });
    menu.insertSeparator();
    menu.insertItem(L"プリセット名を設定", [this, k] { editPresetName(k); });
    const Window::BaseMenu::Item clear = menu.insertItem(L"プリセット名を解除", [this, k] {
        palette->colors[size_t(k)].name.clear();
        save();
    });
    if (palette->colors[size_t(k)].name.empty())
        Platform::window::enableMenuItem(clear.menu, static_cast<uint32_t>(clear.id), false);
    menuOpen = true;
    menu.show();
    // The flag must be down before the next call, or procMouseLeave would return at once and the
    // swatch would stay marked.
    menuOpen = false;
    procMouseLeave();
    invalidate();
}

bool EffectColorPaletteControl::paintsOpaque() const { return opaqueBrush(Window::StyleBrushList::Grouping); }

void EffectColorPaletteControl::procPaint() {
    if (!canPaint() || fullRect.w <= 0 || fullRect.h <= 0) return;
    const ControlScope scope(*this);
    const int32_t w = fullRect.w, h = fullRect.h;
    fillRectangle(0, 0, w, h, brush(Window::StyleBrushList::Grouping));
    // From 16 pixels on, each cell measures at least 2 pixels, so the one-pixel gap still leaves
    // some colour. Below that only the ground is drawn.
    if (w < 16 || h < 16 || !palette) return;
    Resource::ResourceService* resources = Resource::ResourceService::get();
    Resource::TextFormat* format = resources != nullptr && Resource::ResourceService::kControl < resources->textFormats.size()
                                       ? resources->textFormats[Resource::ResourceService::kControl].get()
                                       : nullptr;
    bool namesFit = false;
    // Names are written only where a cell is higher than two lines of text. With lines of 15
    // pixels the cell needs at least 31, so the control must be 248 high.
    if (format != nullptr) namesFit = 2 * std::ceil(format->getLineHeight()) < float(h / 8);
    const Platform::draw2d::SolidColorBrush shade({0, 0, 0, 128.0f / 255.0f});
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 8; ++j) {
            const Effect::PaletteEntry& entry = palette->colors[size_t(i * 8 + j)];
            // Each edge is worked out from the full size, so rounding does not add up and
            // neighbours share their edges. At w = 100 the columns start at 0, 12, 25, 37, 50 and
            // so on.
            const int32_t x0 = j * w / 8, x1 = (j + 1) * w / 8, y0 = i * h / 8, y1 = (i + 1) * h / 8;
            const Platform::draw2d::SolidColorBrush fill({entry.color.r, entry.color.g, entry.color.b, 1.0f});
            // Starting one pixel in leaves the ground visible as a grid line between the swatches.
            fillRectangle(x0 + 1, y0 + 1, x1, y1, fill);
            if (entry.name.empty()) continue;
            if (namesFit && format != nullptr) {
                Resource::TextLayout layout;
                layout.create(*format, entry.name.c_str(), static_cast<int32_t>(entry.name.size()));
                const auto L = static_cast<int32_t>(std::ceil(layout.getSize().height));
                // A half-transparent black band as high as the text sets the name off from the
                // swatch's colour.
                fillRectangle(x0 + 1, y1 - L - 1, x1, y1, shade);
                // This call goes to the target directly, so the origin is added by hand; the
                // fillRectangle calls take plain control coordinates.
                target->drawTextLayout({float(Media::RenderTarget::originX + x0 + 2),
                                        float(Media::RenderTarget::originY + y1 - L - 1)},
                                       *layout.get(), brush(Window::StyleBrushList::Text));
            } else {
                // Where text does not fit, an outline marks the swatch as named, in a grey that
                // stands off from its colour.
                const float v = EffectColorSettingComponent::contrastGrey(entry.color);
                const Platform::draw2d::SolidColorBrush grey({v, v, v, 1.0f});
                const float ox = float(Media::RenderTarget::originX), oy = float(Media::RenderTarget::originY);
                target->drawRectangle({ox + float(x0) + 2.5f, oy + float(y0) + 2.5f, ox + float(x1) - 1.5f,
                                       oy + float(y1) - 1.5f},
                                      grey, 1.75f, nullptr);
            }
        }
    // The mark comes after all swatches so that none is painted over it. The thinner line goes on
    // top of the thicker one and leaves a rim of the edge colour.
    if (hoverIndex >= 0) {
        const int32_t i = hoverIndex / 8, j = hoverIndex % 8;
        const int32_t l = j * w / 8 + 2, t = i * h / 8 + 2, r = (j + 1) * w / 8 - 1, b = (i + 1) * h / 8 - 1;
        drawRectangle(l, t, r, b, brush(Window::StyleBrushList::AnchorEdge), 3, nullptr);
        drawRectangle(l, t, r, b, brush(Window::StyleBrushList::AnchorHover), 2, nullptr);
    }
}

}  // namespace Component
