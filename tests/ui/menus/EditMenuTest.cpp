// The Edit popup of the main window's bar: its entries and keys, each entry
// reaching its command, and undo / redo greyed at the ends of the history.
#include <functional>
#include <memory>
#include <utility>

#include "edit/Group.h"
#include "edit/Layer.h"
#include "edit/Object.h"
#include "edit/ObjectFlagCommands.h"
#include "edit/UpdateSection.h"
#include "media/image/ImageBuffer.h"
#include "media/image/PixelFormat.h"
#include "render/cache/CacheService.h"
#include "effect/EffectBase.h"
#include "support/EditListener.h"
#include "ui/menus/MenuFixture.h"
#include "support/TestEditHost.h"

namespace {

using namespace MenuTest;
namespace W = Platform::window;

// Adds handles to the fixture for the Edit popup and its first submenu, plus one edit that undo
// can take back. Positions count from 0 and include separators, so the tests name entries by their
// place in the popup.
class EditMenuTest : public MenuFixture {
protected:
    W::MenuHandle editMenu() { return popup(WindowMenu::Edit); }
    W::MenuHandle moves() { return W::getSubMenu(editMenu(), 0); }
    // Enabling and running go by command id, while the tests speak of positions. A separator or an
    // entry that opens a submenu gives 0, which is no command.
    uint32_t idAt(int32_t position) { return static_cast<uint32_t>(W::getMenuItemId(editMenu(), position)); }
    // One recorded edit of the current scene: the name of its first layer.
    void renameLayer(const std::wstring& name) {
        // The section lasts until the function returns, so the record, the change flag and the
        // rename share it. Each call makes one undo step.
        auto scope = service().openSection();
        undoService->get()->openRecord(*scope);
        scope->layerChanged = true;
        auto layer = service().currentScene()->getLayer(0).layer;
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_NE(layer, nullptr);
        // The layer goes into the record before its name changes, so that undo has the old name to
        // bring back.
        undoService->get()->addLayerUndoUpdate(layer);
        layer->name = name;
    }
    std::wstring layerName() { return service().currentScene()->getLayer(0).layer->name; }
};

// Compares the whole popup with a table: labels, separators, submenus, the key text shown and the
// default key registered. The menu and the shortcut list are checked separately, since an entry
// could be right in one and wrong in the other.
TEST_F(EditMenuTest, EntriesStandInOrderWithTheirKeys) {
    // A key of 0 marks a command without a default key: it must still be registered, but needs no
    // text after its label.
    struct Row {
        int32_t submenu;  // -1: the popup itself, else the position of its submenu
        int32_t position;
        const char* text;
        int32_t key;  // -1: a separator
    } rows[] = {
        {0, 0, "次のフレームに移動", 0x27},
        {0, 1, "前のフレームに移動", 0x25},
        {0, 2, "次のセクションに移動", 0x28},
        {0, 3, "前のセクションに移動", 0x26},
        {0, 4, "先頭のフレームに移動", 0x24},
        {0, 5, "最後のフレームに移動", 0x23},
        {0, 6, "指定時間に移動", 0},
        {-1, 1, "", -1},
        {-1, 2, "オブジェクトを切り取り", 0x4058},
        {-1, 3, "オブジェクトをコピー", 0x4043},
        {-1, 4, "オブジェクトを貼り付け", 0x4056},
        {-1, 5, "オブジェクトを削除", 0x2E},
        {-1, 6, "", -1},
        {-1, 7, "オブジェクトを分割", 0x53},
        {-1, 8, "オブジェクトを複製", 0x4044},
        {-1, 9, "オブジェクトの長さを変更", 0},
        {-1, 10, "", -1},
        {-1, 11, "クリップボードにイメージをコピー", 0},
        {-1, 12, "クリップボードにイメージをコピー(背景透過)", 0},
        {-1, 13, "", -1},
        {-1, 14, "オブジェクトの中間点を追加", 0x50},
        {-1, 15, "オブジェクトの中間点を削除", 0},
        {-1, 16, "", -1},
        {-1, 17, "オブジェクトのグループ化", 0x4047},
        {-1, 18, "オブジェクトのグループ解除", 0x6047},
        {-1, 19, "", -1},
        {-1, 20, "オブジェクトの表示・非表示", 0},
        {-1, 21, "", -1},
        {22, 0, "現在のフレームを選択開始フレームにする", 0xDB},
        {22, 1, "現在のフレームを選択終了フレームにする", 0xDD},
        {22, 2, "フレーム範囲選択を解除", 0},
        {-1, 23, "", -1},
        {-1, 24, "現在のフレームのオブジェクトを選択", 0x09},
        {-1, 25, "次のオブジェクトを選択", 0xBE},
        {-1, 26, "前のオブジェクトを選択", 0xBC},
        {-1, 27, "", -1},
        {-1, 28, "元に戻す", 0x405A},
        {-1, 29, "やり直し", 0x605A},
        {-1, 30, "", -1},
        {-1, 31, "キャッシュを破棄", 0x74},
    };
    // The punctuation keys by their own signs.
    const struct {
        int32_t submenu, position;
        const char* key;
    } signs[] = {{22, 0, "\t["}, {22, 1, "\t]"}, {-1, 25, "\t."}, {-1, 26, "\t,"}};
    for (const auto& sign : signs) {
        std::string shown;
        const W::MenuHandle menu = sign.submenu < 0 ? editMenu() : W::getSubMenu(editMenu(), sign.submenu);
        (void)W::getMenuStringAt(menu, sign.position, shown);
        // The label must end in exactly the tab and the sign. The size test comes first because
        // size() - 2 would wrap round on a shorter string and make substr throw.
        EXPECT_TRUE(shown.size() > 2 && shown.substr(shown.size() - 2) == sign.key) << shown;
    }
    // Positions 0 and 22 open submenus and have no command, so only their labels are checked. With
    // them the rows cover positions 0 to 31, and the counts catch an entry added or lost. These
    // checks are fatal because the rows below rely on the layout.
    ASSERT_EQ(textAt(editMenu(), 0), "移動");
    ASSERT_EQ(textAt(editMenu(), 22), "フレーム範囲選択");
    ASSERT_EQ(W::getMenuItemCount(moves()), 7);
    ASSERT_EQ(W::getMenuItemCount(W::getSubMenu(editMenu(), 22)), 3);
    ASSERT_EQ(W::getMenuItemCount(editMenu()), 32);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const W::MenuHandle menu = row.submenu < 0 ? editMenu() : W::getSubMenu(editMenu(), row.submenu);
        if (row.key < 0) {
            // An entry that opens a submenu has no command id either, so id 0 alone would not
            // prove a separator; the missing submenu does.
            EXPECT_EQ(W::getMenuItemId(menu, row.position), 0);
            EXPECT_EQ(W::getSubMenu(menu, row.position), nullptr);
            continue;
        }
        EXPECT_EQ(textAt(menu, row.position), row.text);
        // An entry with a key shows its name after a tab.
        std::string shown;
        (void)W::getMenuStringAt(menu, row.position, shown);
        // textAt cuts the label at the tab, so the key text has to come from the raw string. The
        // test tab + 1 < size() asks for at least one character behind the tab.
        const size_t tab = shown.find('\t');
        if (row.key != 0)
            EXPECT_TRUE(tab != std::string::npos && tab + 1 < shown.size()) << "no key text: " << shown;
        // The submenu's entries are named after the top popup.
        const Window::Shortcut* shortcut = registered(std::string("編集:") + row.text);
        ASSERT_NE(shortcut, nullptr);
        EXPECT_EQ(shortcut->defaultCode, row.key);
    }
}

// Walks the history from the original name through 一 to 二, back to its start and forward again.
// Running a command by id does not depend on the entry being enabled, so the commands themselves
// must cope with an empty end of the history.
TEST_F(EditMenuTest, UndoAndRedoAreGreyedAtTheEndsAndDoNothingThere) {
    constexpr int32_t kUndo = 28, kRedo = 29;
    auto enabled = [&](int32_t position) {
        // The enabled state is brought up to date by refresh, so every query refreshes first;
        // otherwise the answer could date from before the last edit or undo.
        bar->refresh();
        return W::isMenuItemEnabled(editMenu(), idAt(position));
    };
    EXPECT_FALSE(enabled(kUndo));
    EXPECT_FALSE(enabled(kRedo));
    const std::wstring original = layerName();
    // Two edits are needed for a middle state: after one undo there is a step on either side, and
    // both entries must be enabled.
    renameLayer(L"一");
    renameLayer(L"二");
    EXPECT_TRUE(enabled(kUndo));
    EXPECT_FALSE(enabled(kRedo));

    ASSERT_TRUE(bar->runCommand(static_cast<int32_t>(idAt(kUndo))));
    EXPECT_EQ(layerName(), L"一");
    EXPECT_TRUE(enabled(kUndo));
    EXPECT_TRUE(enabled(kRedo));
    ASSERT_TRUE(bar->runCommand(static_cast<int32_t>(idAt(kUndo))));
    EXPECT_EQ(layerName(), original);
    EXPECT_FALSE(enabled(kUndo));
    // As a key would: the greyed command runs and changes nothing.
    ASSERT_TRUE(bar->runCommand(static_cast<int32_t>(idAt(kUndo))));
    EXPECT_EQ(layerName(), original);

    // Redo brings back the most recently undone record first.
    ASSERT_TRUE(bar->runCommand(static_cast<int32_t>(idAt(kRedo))));
    EXPECT_EQ(layerName(), L"一");
    ASSERT_TRUE(bar->runCommand(static_cast<int32_t>(idAt(kRedo))));
    EXPECT_EQ(layerName(), L"二");
    EXPECT_FALSE(enabled(kRedo));
    ASSERT_TRUE(bar->runCommand(static_cast<int32_t>(idAt(kRedo))));
    EXPECT_EQ(layerName(), L"二");
}

// Builds a small scene for each row and reads the enabled state of six entries as one string, so
// that a failure shows the whole pattern at once.
TEST_F(EditMenuTest, ObjectEntriesAreGreyedWithoutSomethingToActOn) {
    // Positions of the length, midpoint, group and show / hide entries.
    const int32_t positions[] = {9, 14, 15, 17, 18, 20};
    using Objects = std::vector<std::shared_ptr<Edit::Object>>;
    // The letters follow the order of positions: "yy---y" means that length, add midpoint and show
    // / hide are enabled, while delete midpoint, group and ungroup are greyed. In each row with a
    // focus or a selection, exactly one of the two midpoint entries is enabled, even with the
    // cursor on the object's start.
    struct Row {
        const char* name;
        int32_t cursor;
        std::function<void(Edit::Scene&, Objects&)> setUp;
        const char* enabled;  // one letter per entry: y enabled, - greyed
    } rows[] = {
        {"nothing", 15, [](auto&, auto&) {}, "------"},
        {"a focus object, the cursor inside", 15, [](auto& s, auto& o) { s.focusObject = o[0]; }, "yy---y"},
        {"a focus object, the cursor on its start", 0, [](auto& s, auto& o) { s.focusObject = o[0]; }, "y-y--y"},
        {"the cursor on a midpoint", 10,
         [](auto& s, auto& o) {
             // The cursor, at 10, stands on this midpoint. Compared with a cursor inside the
             // object and off any midpoint, the second and third letters change places: adding is
             // greyed and deleting enabled.
             o[0]->midpoints = {10};
             s.focusObject = o[0];
         },
         "y-y--y"},
        {"a grouped focus object", 15,
         [](auto& s, auto& o) {
             // A group with a single member is enough for ungroup. Group stays greyed, as there is
             // only one object to act on.
             auto g = std::make_shared<Edit::Group>();
             o[0]->setGroup(g);
             s.focusObject = o[0];
         },
         "yy--yy"},
        {"two selected, one grouped", 15,
         [](auto& s, auto& o) {
             // Only one of the two selected objects has a group, which leaves ungroup greyed.
             // Group is enabled, so an object that already has one does not stand in its way.
             o[0]->setGroup(std::make_shared<Edit::Group>());
             s.selection.add(o[0], s);
             s.selection.add(o[1], s);
         },
         "yy-y-y"},
        {"two selected, both grouped", 15,
         [](auto& s, auto& o) {
             // Both objects share one group, so ungroup is enabled, and group remains enabled
             // beside it.
             auto g = std::make_shared<Edit::Group>();
             o[0]->setGroup(g);
             o[1]->setGroup(g);
             s.selection.add(o[0], s);
             s.selection.add(o[1], s);
         },
         "yy-yyy"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Objects objects;
        {
            auto scope = service().openSection();
            scope->layersChanged = true;
            Edit::Scene& scene = *scope->scene;
            // The same scene serves every row, so the selection and the focus are emptied along
            // with the objects; what a row left behind could enable entries in the next.
            scene.clear();
            scene.selection.clear();
            scene.focusObject = nullptr;
            // Both objects run from frame 0 to 30, on layers 0 and 1. Cursor 15 is therefore
            // inside them and cursor 0 on their start.
            objects = {scene.createObject(0, 0, 30), scene.createObject(1, 0, 30)};
            scene.cursorFrame = row.cursor;
            row.setUp(scene, objects);
        }
        // The block above has ended, so the section is closed and the scene complete before the
        // menu looks at it.
        bar->refresh();
        std::string enabled;
        for (int32_t p : positions) enabled += W::isMenuItemEnabled(editMenu(), idAt(p)) ? "y" : "-";
        EXPECT_EQ(enabled, row.enabled);
    }
}

// The steps build on each other: the midpoint added at 12 is the boundary the second move returns
// to, and the group made is the one dissolved. The midpoint entries act on the focus object, the
// group entries on the selection.
TEST_F(EditMenuTest, ObjectEntriesRunTheirCommandsAtTheCursor) {
    std::shared_ptr<Edit::Object> a, b;
    {
        // No record is opened here, so creating the objects is not a step in the history. The
        // canUndo check at the end relies on this.
        auto scope = service().openSection();
        scope->layersChanged = true;
        Edit::Scene& scene = *scope->scene;
        a = scene.createObject(0, 0, 30);
        b = scene.createObject(1, 0, 30);
        scene.focusObject = a;
        scene.cursorFrame = 12;
    }
    Edit::Scene& scene = *service().currentScene();
    choose(editMenu(), 14);  // add a midpoint at the cursor
    EXPECT_EQ(a->midpoints, std::vector<int32_t>{12});
    choose(moves(), 2);  // next section boundary: the end
    EXPECT_EQ(scene.cursorFrame, 30);
    choose(moves(), 3);  // previous: the midpoint
    EXPECT_EQ(scene.cursorFrame, 12);
    choose(editMenu(), 15);  // delete the midpoint at the cursor
    EXPECT_TRUE(a->midpoints.empty());
    // Grouping needs two objects to act on, so both are selected; the focus on one of them would
    // leave the entry greyed.
    service().addSelectObject(a, false);
    service().addSelectObject(b, false);
    choose(editMenu(), 17);
    ASSERT_NE(a->group, nullptr);
    EXPECT_EQ(a->group, b->group);
    choose(editMenu(), 18);
    EXPECT_EQ(a->group, nullptr);
    EXPECT_EQ(b->group, nullptr);
    // Four steps, each undone by the undo entry.
    for (int32_t i = 0; i < 4; ++i) choose(editMenu(), 28);
    EXPECT_TRUE(a->midpoints.empty());
    EXPECT_EQ(a->group, nullptr);
    EXPECT_FALSE(undoService->get()->canUndo());
}

// Finds the entries by the first label instead of a fixed position, then puts a local array behind
// the view switches, so that each choice can be followed in the check marks.
TEST_F(EditMenuTest, DisplaySwitchesAreCheckEntriesOfTheDisplayPopup) {
    const W::MenuHandle display = popup(WindowMenu::Display);
    const char* texts[] = {"グリッド(カメラ制御)の表示", "編集視点(カメラ制御)表示",
                           "クリッピングオブジェクトの視覚化"};
    // The three switches follow each other, after the panels, zooms and BPM grid.
    int32_t at = 0;
    while (at < W::getMenuItemCount(display) && textAt(display, at) != texts[0]) ++at;
    // If the first label is not found, the search stops at the item count and at + 3 exceeds it,
    // which ends the test here.
    ASSERT_LE(at + 3, W::getMenuItemCount(display));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(textAt(display, at + i), texts[i]);
        const Window::Shortcut* shortcut = registered(std::string("表示:") + texts[i]);
        ASSERT_NE(shortcut, nullptr);
        EXPECT_EQ(shortcut->defaultCode, 0);
    }
    // Indexed by the switch's enum value. The entries must come in the same order for the check
    // string to match: 1, 0, 1 reads "x-x".
    int32_t values[3] = {1, 0, 1};
    // Both functions refer to the local array, so the previous switches must be put back before it
    // goes out of scope. No fatal assertion stands in the test body from here on, so the last line
    // is reached.
    auto previous = TestSupport::EditHost::setViewSwitches(
        {[&](Edit::EditCommand::ViewSwitch which) { return values[static_cast<int>(which)]; },
         [&](Edit::EditCommand::ViewSwitch which, int32_t value) { values[static_cast<int>(which)] = value; }});
    const auto checks = [&] {
        bar->refresh();
        std::string out;
        for (int32_t i = 0; i < 3; ++i)
            out += W::isMenuItemChecked(display, static_cast<uint32_t>(W::getMenuItemId(display, at + i))) ? "x" : "-";
        return out;
    };
    EXPECT_EQ(checks(), "x-x");
    // Each choice flips one value: 1, 0, 1 becomes 0, 1, 1 after the first two entries, and 1, 1,
    // 0 after the third and the first again.
    choose(display, at);
    choose(display, at + 1);
    EXPECT_EQ(checks(), "-xx");
    choose(display, at + 2);
    choose(display, at);
    EXPECT_EQ(checks(), "xx-");
    EXPECT_FALSE(undoService->get()->canUndo());
    TestSupport::EditHost::setViewSwitches(std::move(previous));
}

// A source effect that only carries the disable flag.
class Source : public Effect::EffectBase {
public:
    Source() { role = kInput; }
    // A new instance starts from the constructor's state; the disabled flag of this one is not
    // carried over.
    std::shared_ptr<Effect::EffectBase> createInstance() const override { return std::make_shared<Source>(); }
};

TEST_F(EditMenuTest, ShowOrHideGivesEveryTargetTheOppositeOfTheFirstTargetsState) {
    constexpr int32_t kShowHide = 20;
    // The first letter alone decides. "x--" becomes "---" and "-x-" becomes "xxx", where flipping
    // each object by itself would give "-xx" and "x-x".
    struct Row {
        const char* hiddenBefore;  // one letter per target: x hidden
        const char* hiddenAfter;
    } rows[] = {{"x--", "---"}, {"-x-", "xxx"}, {"---", "xxx"}, {"xxx", "---"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hiddenBefore);
        std::vector<std::shared_ptr<Edit::Object>> objects;
        {
            auto scope = service().openSection();
            scope->layersChanged = true;
            Edit::Scene& scene = *scope->scene;
            scene.clear();
            scene.selection.clear();
            for (int32_t i = 0; i < 3; ++i) {
                auto o = scene.createObject(i, 0, 30);
                o->effects.push_back(std::make_shared<Source>());
                // An object counts as hidden here when its only effect is disabled, and the result
                // is read back from the same flag.
                o->effects.back()->disabled = row.hiddenBefore[i] == 'x';
                objects.push_back(o);
            }
        }
        // Selected in the order of creation, layer 0 first, so that objects[0] is the first
        // target.
        for (const auto& o : objects) service().addSelectObject(o, false);
        choose(editMenu(), kShowHide);
        std::string hidden;
        for (const auto& o : objects) hidden += o->effects.front()->disabled ? "x" : "-";
        EXPECT_EQ(hidden, row.hiddenAfter);
    }
}


// What the moves, the focus steps and the frame range do is the edit layer's
// (tests/edit/CursorCommandTest.cpp); here each entry reaches its command.
TEST_F(EditMenuTest, CursorFocusAndRangeEntriesRunTheirEditCommands) {
    std::shared_ptr<Edit::Object> first, middle, last;
    {
        auto scope = service().openSection();
        scope->layersChanged = true;
        Edit::Scene& scene = *scope->scene;
        // Three objects on one layer with gaps between them. Their starts, 0, 10 and 50, tell them
        // apart: stepping the focus also moves the cursor to the start of the object reached.
        first = scene.createObject(2, 0, 5);
        middle = scene.createObject(2, 10, 40);
        last = scene.createObject(2, 50, 60);
    }
    Edit::Scene& scene = *service().currentScene();
    // The length shows up twice below: the last-frame entry goes to 90, and a range given only its
    // start runs to 90.
    scene.length = 90;
    const W::MenuHandle range = W::getSubMenu(editMenu(), 22);
    // Cursor, focus and range go into one string, so each step also proves that its command left
    // the other parts as expected. A range of -1..-1 means none.
    const auto state = [&] {
        const std::shared_ptr<Edit::Object>& f = scene.focusObject;
        return std::to_string(scene.cursorFrame) + " " +
               (f == first ? "first" : f == middle ? "middle" : f == last ? "last" : "none") + " " +
               std::to_string(scene.selectedStart) + ".." + std::to_string(scene.selectedEnd);
    };
    auto clearEnabled = [&] {
        bar->refresh();
        return W::isMenuItemEnabled(range, static_cast<uint32_t>(W::getMenuItemId(range, 2)));
    };
    EXPECT_FALSE(clearEnabled()) << "no range yet";
    // The steps share one scene and run in order. A step with cursor -1 starts from what the one
    // before left: the first goes from 15 to 16, and the second returns from there to 15. Moving a
    // row changes the strings expected after it.
    const struct {
        const char* entry;
        W::MenuHandle menu;
        int32_t position;
        int32_t cursor;  // set before choosing; -1 leaves it
        const char* after;
    } steps[] = {
        {"next frame", moves(), 0, 15, "16 none -1..-1"},
        {"previous frame", moves(), 1, -1, "15 none -1..-1"},
        {"last frame", moves(), 5, -1, "90 none -1..-1"},
        {"first frame", moves(), 4, -1, "0 none -1..-1"},
        {"focus at the cursor", editMenu(), 24, 15, "15 middle -1..-1"},
        {"next object", editMenu(), 25, -1, "50 last -1..-1"},
        {"previous object", editMenu(), 26, -1, "10 middle -1..-1"},
        {"range start", range, 0, 30, "30 middle 30..90"},
        {"range end", range, 1, 45, "45 middle 30..45"},
        {"clear the range", range, 2, -1, "45 middle -1..-1"},
    };
    for (const auto& step : steps) {
        if (step.cursor >= 0) scene.cursorFrame = step.cursor;
        choose(step.menu, step.position);
        EXPECT_EQ(state(), step.after) << step.entry;
        // Only a negative start means no range, so one beginning at frame 0 would count and the
        // clear entry should be enabled.
        EXPECT_EQ(clearEnabled(), scene.selectedStart >= 0) << step.entry;
    }
    EXPECT_FALSE(undoService->get()->canUndo());
}

TEST_F(EditMenuTest, ClearingTheCachesEmptiesThemAndRefreshesTheViews) {
    // The fixture holds no cache service, so this test creates its own, and it must exist before
    // the entry is chosen.
    System::ServiceHolder<Cache::CacheService> caches;
    auto& store = caches.get()->imageCache.store();
    const Cache::ImageCacheKey key{L"a.png", 0};
    (void)store.request(key, [](const Cache::ImageCacheKey&) {});
    // The size is the number passed here, not one worked out from the picture: a 1 x 1 image of
    // this format has 4 bytes of pixels, yet the total becomes 1048576.
    store.complete(key, Media::ImageBuffer::make(Media::PixelFormat::kR8G8B8A8Unorm, 1, 1), 1048576);
    ASSERT_EQ(store.byteTotal(), 1048576u);
    int32_t changed = 0;
    const TestSupport::EditListener change([&](Edit::Refresh kinds, const Edit::UpdateSection&) {
        // Counts notifications, not kinds: one that carries Object together with others adds 1,
        // and one without Object adds nothing.
        if (any(kinds, Edit::Refresh::Object)) ++changed;
    });
    choose(editMenu(), 31);
    EXPECT_EQ(store.byteTotal(), 0u);
    EXPECT_FALSE(store.isCached(key));
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(undoService->get()->canUndo());
}

}  // namespace
