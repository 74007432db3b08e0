// Every built-in effect opens as a block of the settings panel with one row
// for each item a row is made for, draws, and reads its values again, without
// an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SettingFixture.h"
#include "core/ErrorPresenter.h"
#include "core/TextConvert.h"
#include "edit/ProjectQueries.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectService.h"
#include "effects/ImageLoad.h"
#include "effects/SceneChange.h"
#include "effects/ServiceCatalog.h"
#include "effects/TextInput.h"
#include "filters/FilterCatalog.h"
#include "support/TestModelQueries.h"
#include "ui/settings/EffectItemBaseControl.h"
#include "support/TestEditHost.h"

namespace {

// Whether the panel shows a row for the item: every kind has one, but the
// hidden integer and a check the effect hides.
bool hasRow(Effect::EffectItem& item) {
    // A number item would get true from here, but the first test skips numbers before it asks.
    if (item.type == Effect::EffectItem::kHiddenInteger) return false;
    // The cast gives null for an item that is not a check, so those fall through to true. A check
    // has a row unless its shown field is 0.
    if (auto* check = item.to<Effect::EffectItemCheck>()) return check->shown != 0;
    return true;
}

// Fixture that puts the built-in catalogue, a font list, a figure list and an error recorder in
// place of the program-wide ones. Each setter hands back what was there before, and TearDown puts
// it back so that other tests are not affected.
class CatalogueRows : public SettingWindow {
protected:
    void SetUp() override {
        SettingWindow::SetUp();
        if (IsSkipped()) return;
        // The list is static and outlives one fixture object, so errors from an earlier test would
        // still be in it.
        errors.clear();
        previousPresenter_ = System::setErrorPresenter(
            [](const std::wstring& text) { errors.push_back(System::wideToUtf8(text)); });
        // The fonts and figures the program reads from the system at start-up.
        previousFonts_ = TestSupport::EditHost::setFontList([](auto& names, auto& defaultName) {
            names = testModel().fonts;
            defaultName = testModel().defaultFont;
        });
        previousFigures_ = TestSupport::EditHost::setFigureList([](auto& names) { names = testModel().figures; });
        // The catalogue goes in before the service is built, and the model comes last because it
        // is built on the service. TearDown undoes this in the opposite order.
        previousCatalog_ = Effect::EffectService::setCatalog(&catalogue_);
        service_ = std::make_unique<Effect::EffectService>();
        model_ = std::make_unique<Effect::ServiceCatalog>(*service_);
    }
    void TearDown() override {
        // Rows hand out plain pointers to the effects' items, so the blocks go before the objects
        // that own those effects.
        blocks.clear();
        // The effects hold device objects: they go before the device.
        state.object.reset();
        scene.reset();
        model_.reset();
        service_.reset();
        // The catalogue is a member of this fixture, so it must be unregistered before the fixture
        // is destroyed.
        Effect::EffectService::setCatalog(previousCatalog_);
        TestSupport::EditHost::setFontList(previousFonts_);
        TestSupport::EditHost::setFigureList(previousFigures_);
        System::setErrorPresenter(previousPresenter_);
        SettingWindow::TearDown();
    }

    // Static so that the presenter lambda can reach it without capturing the fixture.
    static inline std::vector<std::string> errors;
    std::unique_ptr<Effect::EffectService> service_;

private:
    // Declared after the service, so by member order alone it would be destroyed first. The
    // explicit resets in TearDown keep it alive longer than the service.
    Effect::FilterCatalog catalogue_;
    Effect::EffectService::Catalog* previousCatalog_ = nullptr;
    TestSupport::EditHost::FontList previousFonts_;
    TestSupport::EditHost::FigureList previousFigures_;
    std::unique_ptr<Effect::ServiceCatalog> model_;
    System::ErrorPresenter previousPresenter_ = nullptr;
};

TEST_F(CatalogueRows, EveryBuiltInEffectShowsARowForEachOfItsItems) {
    std::vector<std::wstring> names;
    for (const auto& [name, define] : service_->effects()) names.push_back(name);
    // Sorting fixes the order, so each effect gets the same layer on every run.
    std::sort(names.begin(), names.end());
    // An exact count: adding or removing a built-in effect means changing this number.
    EXPECT_EQ(names.size(), 76u) << "the built-in catalogue";
    area = {0, 0, 400, 4000};
    int32_t layer = 0, rows = 0;
    for (const std::wstring& name : names) {
        SCOPED_TRACE(System::wideToUtf8(name));
        const std::shared_ptr<Effect::EffectBase> effect = service_->getEffect(name);
        ASSERT_NE(effect, nullptr);
        // Earlier objects stay in the scene, so each effect takes a layer of its own.
        auto object = scene->createObject(layer++, 0, 99);
        object->effects.push_back(effect);
        scene->update();
        blocks.clear();
        Component::EffectSetting* block = nullptr;
        // A throw is reported with the effect's name from the trace. FAIL leaves the test, so the
        // pointer is set whenever the code below runs.
        try {
            block = &showBlock(object);
        } catch (const std::exception& e) {
            FAIL() << "the block: " << e.what();
        }
        size_t expected = 0;
        for (Effect::EffectItem* item : effect->items) {
            // Numbers get their rows from the number row kind, not counted here.
            if (item->type == Effect::EffectItem::kNumber) continue;
            const bool shown = hasRow(*item);
            expected += shown ? 1 : 0;
            Component::EffectItemBaseControl* row = block->findItemControl(item);
            // Checks both ways: a missing row fails, and so does a row for a hidden item.
            EXPECT_EQ(row != nullptr, shown) << System::wideToUtf8(item->name) << " type " << int(item->type);
            if (row == nullptr) continue;
            EXPECT_EQ(row->getEffectItem(), item);
            EXPECT_NO_THROW(row->updateValue()) << System::wideToUtf8(item->name);
        }
        // Counted from the block's side, to catch what the lookup by item cannot. If one item had
        // two rows, findItemControl would still find one, but made would be expected plus one.
        // Rows without an item are left out.
        const size_t made = static_cast<size_t>(std::count_if(block->rows.begin(), block->rows.end(), [](const auto& r) {
            return r->getEffectItem() != nullptr && r->getEffectItem()->type != Effect::EffectItem::kNumber;
        }));
        EXPECT_EQ(made, expected) << "one row an item";
        rows += static_cast<int32_t>(made);
        block->invalidate();
        for (const auto& row : block->rows) row->invalidate();
        EXPECT_TRUE(TestSupport::RouterDriver::drawQueued());
    }
    // Guards against passing on nothing: if the effects had no items, every comparison above would
    // hold as 0 equals 0.
    EXPECT_GT(rows, 100) << "the catalogue's items other than numbers";
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The rows an effect's block makes follow the values its other items hold:
// the transition chosen, the sequence switch, the per-character switch.
TEST_F(CatalogueRows, RowsAreMadeOnlyForTheItemsTheChosenValuesUse) {
    // One effect, the change made to its values, and the item names that must and must not have a
    // row. Items in neither list are not checked.
    struct Case {
        const wchar_t* effect;
        std::function<void(Effect::EffectBase&)> set;
        std::vector<std::wstring> shown, hidden;
    };
    // The kind is captured by value because the returned function runs after this call ends. The
    // cast holds only for cases that name the scene change effect.
    auto sceneChange = [](int32_t kind) {
        return [kind](Effect::EffectBase& e) { static_cast<Effect::SceneChange&>(e).kind.index = kind; };
    };
    const std::vector<std::wstring> transitionItems{L"反転", L"角度", L"分割数", L"ぼかし", L"縦横比固定", L"縦方向"};
    // Gives the transition items not in the list. For 反転 and 角度 it leaves 分割数, ぼかし, 縦横比固定 and 縦方向,
    // so an item added to transitionItems is expected hidden wherever a case does not list it.
    auto without = [&](std::vector<std::wstring> shown) {
        std::vector<std::wstring> hidden;
        for (const std::wstring& name : transitionItems)
            if (std::find(shown.begin(), shown.end(), name) == shown.end()) hidden.push_back(name);
        return hidden;
    };
    const Case cases[] = {
        {Effect::SceneChange::kName, sceneChange(0), {}, transitionItems},
        {Effect::SceneChange::kName, sceneChange(3), {L"反転", L"分割数", L"縦方向"}, without({L"反転", L"分割数", L"縦方向"})},
        {Effect::SceneChange::kName, sceneChange(5), {L"反転", L"角度"}, without({L"反転", L"角度"})},
        {Effect::SceneChange::kName, sceneChange(Effect::SceneChange::kFirstWipe), {L"反転", L"縦横比固定"},
         without({L"反転", L"縦横比固定"})},
        {Effect::ImageLoad::kName, [](Effect::EffectBase& e) { static_cast<Effect::ImageLoad&>(e).sequence.value = 0; },
         {},
         {L"表示番号"}},
        {Effect::ImageLoad::kName, [](Effect::EffectBase& e) { static_cast<Effect::ImageLoad&>(e).sequence.value = 1; },
         {L"表示番号"},
         {}},
        {Effect::TextInput::kName, [](Effect::EffectBase& e) { static_cast<Effect::TextInput&>(e).separate.value = 0; },
         {},
         {L"移動座標上に表示"}},
    };
    area = {0, 0, 400, 4000};
    int32_t layer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.effect));
        const std::shared_ptr<Effect::EffectBase> effect = service_->getEffect(c.effect);
        ASSERT_NE(effect, nullptr);
        // The values must be set before showBlock, since the block picks its rows from them when
        // it is made.
        c.set(*effect);
        auto object = scene->createObject(layer++, 0, 99);
        object->effects.push_back(effect);
        scene->update();
        blocks.clear();
        Component::EffectSetting& block = showBlock(object);
        // An unknown name adds a failure as well as returning null. Without that, a misspelt name
        // in a hidden list would pass as an item with no row.
        auto row = [&](const std::wstring& name) {
            for (Effect::EffectItem* item : effect->items)
                if (item->name == name) return block.findItemControl(item);
            ADD_FAILURE() << "no item " << System::wideToUtf8(name);
            return static_cast<Component::EffectItemBaseControl*>(nullptr);
        };
        for (const std::wstring& name : c.shown) EXPECT_NE(row(name), nullptr) << System::wideToUtf8(name);
        for (const std::wstring& name : c.hidden) EXPECT_EQ(row(name), nullptr) << System::wideToUtf8(name);
    }
}

}  // namespace
