/*
 * Keeps the palettes loaded from disk and a second table of preset colours derived from their
 * named entries. Loading fills the palettes first and then rebuilds the presets; a renaming edits
 * the entries, saves the palettes touched and rebuilds the presets in the same way. Both tables
 * are hash maps without a useful order, so the list functions sort. Pointers to preset colours
 * last only until the next rebuild, while palettes are shared and can outlive their registration.
 */
#include "effect/PaletteManager.h"

#include <algorithm>
#include <utility>

#include "core/ErrorPresenter.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/TextConvert.h"

namespace Effect {

namespace {

PaletteManager::ChangeScope gChangeScope;

void showError(const std::wstring& text) {
    // The log takes the message when no presenter has shown it.
    if (!System::presentErrorIfInstalled(text)) System::Log::error("Effect::PaletteManager", L"%ls", text.c_str());
}

// The folder goes first, so a dot in a folder name is not taken for the extension. Only the last
// extension is cut: "a.b.palette" gives "a.b".
std::wstring stemOf(const std::wstring& path) {
    std::wstring name = path;
    if (const size_t slash = name.find_last_of(L"\\/"); slash != std::wstring::npos) name.erase(0, slash + 1);
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.erase(dot);
    return name;
}

// Ends in a separator so that a file pattern can be appended directly.
std::wstring defaultFolder() { return System::FileName::getExpandedPath(L"%Default%") + System::kPathSeparator; }

}  // namespace

PaletteManager::ChangeScope PaletteManager::setChangeScope(ChangeScope scope) {
    return std::exchange(gChangeScope, std::move(scope));
}

std::shared_ptr<Palette> PaletteManager::makeDefaultPalette() {
    static const struct {
        const wchar_t* name;
        float r, g, b;
    } rows[] = {{L"white", 1, 1, 1}, {L"red", 1, 0, 0},  {L"yellow", 1, 1, 0},  {L"green", 0, 1, 0},
                {L"aqua", 0, 1, 1},  {L"blue", 0, 0, 1}, {L"magenta", 1, 0, 1}, {L"black", 0, 0, 0}};
    auto palette = std::make_shared<Palette>(L"default");
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            // Each column is an eighth darker than the one before, from 1 down to 0.125; red in
            // column 4 is 0.5, 0, 0.
            const float strength = 1.0f - 0.125f * static_cast<float>(column);
            PaletteEntry& entry = palette->colors[row * 8 + column];
            entry.color = {rows[row].r * strength, rows[row].g * strength, rows[row].b * strength, 1.0f};
            // Only the full-strength column is named, so this palette yields eight preset colours.
            if (column == 0) entry.name = rows[row].name;
        }
    return palette;
}

void PaletteManager::loadPalettes() {
    // Drops the registry's hold on the old palettes: raw pointers from getPaletteList may dangle
    // afterwards, but a shared one from findPalette stays valid.
    palettes_.clear();
    for (const System::File::FileEntry& file : System::findFilesByPattern(defaultFolder() + L"*.palette"))
        registerPalette(file.name);
    if (palettes_.empty()) {
        std::shared_ptr<Palette> palette = makeDefaultPalette();
        palettes_.emplace(palette->name, std::make_unique<PaletteDefine>(palette));
        // Written to disk so that the next load can find it as an ordinary file. A failed save
        // still leaves it registered for this run.
        savePalette(*palette);
    }
    // Must follow the registrations, since registerPalette does not touch the preset colours
    // itself.
    reloadPresetColor();
}

void PaletteManager::registerPalette(const std::wstring& path) {
    // Standard exceptions are reported here and go no further, so one bad file does not stop
    // loadPalettes from trying the rest.
    try {
        std::wstring expanded = path;
        System::FileName::expandVariable(expanded);
        const std::wstring name = stemOf(expanded);
        std::vector<PaletteEntry> entries = PaletteDefine::readPaletteFile(expanded);
        if (entries.empty()) {
            System::Log::warn("Effect::PaletteManager::registerPalette", "palette file can not be read [%s]",
                              System::wideToUtf8(expanded).c_str());
            return;
        }
        // The palette registered first stays; a second file with the same stem is reported and
        // ignored.
        if (palettes_.count(name)) {
            showError(L"Failed to register palette. [" + name + L"]\n\nDuplicate params with the same key exist.");
            return;
        }
        auto palette = std::make_shared<Palette>(name);
        // The list came from parsePalette and is not empty, so it has the kSize entries that
        // setPresetColorName indexes into.
        palette->colors = std::move(entries);
        palettes_.emplace(name, std::make_unique<PaletteDefine>(std::move(palette)));
        System::Log::info("Effect::PaletteManager::registerPalette", "register palette [%s]",
                          System::wideToUtf8(name).c_str());
    } catch (const std::exception& e) {
        showError(L"Failed to register palette. [" + path + L"]\n\n" + System::utf8ToWide(e.what()));
    }
}

void PaletteManager::reloadPresetColor() {
    presetColors_.clear();
    // Goes up on every rebuild, even when the resulting colours are the same.
    ++generation;
    for (const auto& [key, define] : palettes_)
        for (const PaletteEntry& entry : define->palette().colors) {
            if (entry.name.empty()) continue;
            // The counter moves on for repeated names too and is not reset between rebuilds, so
            // orders may have gaps but keep rising: names a, b, a, c starting at 0 give a 0, b 1
            // and c 3.
            const int32_t order = counter_++;
            if (!presetColors_.count(entry.name))
                presetColors_.emplace(entry.name, std::make_unique<PresetColorDefine>(entry.name, entry.color, order));
            System::Log::info("Effect::PaletteManager::reloadPresetColor", "register preset color [%s]",
                              System::wideToUtf8(entry.name).c_str());
        }
}

std::vector<Palette*> PaletteManager::getPaletteList() const {
    std::vector<Palette*> list;
    for (const auto& [key, define] : palettes_) list.push_back(&define->palette());
    std::sort(list.begin(), list.end(), [](const Palette* a, const Palette* b) { return a->name < b->name; });
    return list;
}

std::vector<PresetColorDefine*> PaletteManager::getPresetColorMenuList() const {
    std::vector<PresetColorDefine*> list;
    for (const auto& [key, define] : presetColors_) list.push_back(define.get());
    // Orders are handed out once each during a rebuild, so there are no ties and the result does
    // not depend on the map's iteration.
    std::sort(list.begin(), list.end(),
              [](const PresetColorDefine* a, const PresetColorDefine* b) { return a->order < b->order; });
    return list;
}

std::vector<const std::wstring*> PaletteManager::getPresetColorLabelList() const {
    std::vector<const std::wstring*> labels;
    for (const PresetColorDefine* define : getPresetColorMenuList()) {
        if (define->label.empty()) continue;
        // Compares the texts, not the pointers, as several colours may carry equal labels. The
        // pointers returned refer into the preset colours and end with them.
        if (std::none_of(labels.begin(), labels.end(), [&](const std::wstring* l) { return *l == define->label; }))
            labels.push_back(&define->label);
    }
    return labels;
}

void PaletteManager::setPresetColorName(const std::wstring* name, Palette& palette, int32_t index) {
    // An index outside the palette changes nothing, on disk or in memory.
    if (index < 0 || index >= Palette::kSize) return;
    if (name) {
        // A copy: the name may be one of the entries about to be cleared.
        const std::wstring taken = *name;
        for (const auto& [key, define] : palettes_) {
            Palette& other = define->palette();
            bool lost = false;
            for (PaletteEntry& entry : other.colors)
                if (entry.name == taken) {
                    entry.name.clear();
                    lost = true;
                }
            // The target palette is left for the single save below, when it already holds the new
            // name. Moving a name from one palette to another therefore writes each file once.
            if (lost && &other != &palette) savePalette(other);
        }
        palette.colors[index].name = taken;
    } else {
        palette.colors[index].name.clear();
    }
    savePalette(palette);
    // The entries are already changed and saved here; only the rebuild of the preset table runs
    // inside the scope. An installed scope has to call the function it is given, or the table
    // keeps the old names.
    if (gChangeScope)
        gChangeScope([this] { reloadPresetColor(); });
    else
        reloadPresetColor();
}

void PaletteManager::savePalette(const Palette& palette) {
    // A failed write is reported but not undone, so the palette in memory keeps the change.
    try {
        PaletteDefine::savePaletteFile(L"%Default%" + std::wstring(1, System::kPathSeparator) + palette.name +
                                           L".palette",
                                       palette.colors);
    } catch (const std::exception&) {
        showError(L"パレットの保存に失敗しました");
    }
}

const PresetColorDefine* PaletteManager::findPresetColor(const std::wstring& name) const {
    const auto found = presetColors_.find(name);
    return found == presetColors_.end() ? nullptr : found->second.get();
}

// Changes made through this pointer reach neither the palette entry nor its file, and are lost at
// the next rebuild.
PresetColorDefine* PaletteManager::findPresetColor(const std::wstring& name) {
    const auto found = presetColors_.find(name);
    return found == presetColors_.end() ? nullptr : found->second.get();
}

std::shared_ptr<Palette> PaletteManager::findPalette(const std::wstring& name) const {
    const auto found = palettes_.find(name);
    return found == palettes_.end() ? nullptr : found->second->shared();
}

bool PaletteManager::findPresetColor(const std::wstring& name, Media::ColorRgba& out) const {
    const PresetColorDefine* define = findPresetColor(name);
    // Leaves out as it was when the name is unknown, so a caller can preset a fallback colour.
    if (!define) return false;
    out = define->color;
    return true;
}

}  // namespace Effect
