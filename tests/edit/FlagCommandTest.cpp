// The group, flag, camera and clipping, layer-range and display-switch
// commands, and the context-menu entries of the edit service, on a real edit
// service: tables of cases against the scene's state text with undo and redo
// after each command.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Clipboard.h"
#include "core/TextConvert.h"
#include "edit/EditCommandTargets.h"
#include "edit/Layer.h"
#include "edit/ObjectClipboard.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/ObjectFlagCommands.h"
#include "edit/ObjectSplitCommands.h"
#include "edit/support/CommandFixture.h"
#include "effect/EffectItemInteger.h"
#include "support/TestEditHost.h"
#include "ui/menus/CommandTable.h"

namespace {

using namespace EditTest;
namespace Cmd = Edit::EditCommand;
using ObjectPtr = std::shared_ptr<Edit::Object>;

// Adds a state text for effect, camera and clipping flags, which the frame text of the other
// tables does not show, and two kinds of object. One has an input and an output ahead of its
// filters, the other consists of filters alone, and several commands treat the two differently.
class FlagCommandTest : public CommandFixture {
public:
    // Each object's chain with its flags, and its camera and clipping flags:
    // "L0: 画像ファイル!off 標準描画 [clip]".
    std::string flags() {
        std::string out;
        for (int32_t i = 0; i < scene().layerCount(); ++i)
            for (const auto& o : scene().getLayer(i).objects) {
                out += (out.empty() ? "" : "; ") + std::string("L") + std::to_string(i) + ":";
                for (const auto& e : o->effects)
                    out += " " + System::wideToUtf8(e->name) + (e->disabled ? "!off" : "") + (e->locked ? "!lock" : "");
                // The camera flag is on for a new object and the clipping flag is off, so each is
                // printed only when it differs from that. An untouched object shows its effect
                // names alone.
                out += o->camera ? "" : " [nocamera]";
                out += o->clipping ? " [clip]" : "";
            }
        return out;
    }
    // A video object with two filters behind its output.
    ObjectPtr videoWithFilters(int32_t layer) {
        // The added object already has its input at position 0 and its output at 1, so blur lands
        // at 2 and invert at 3. The tests below address the effects by these positions.
        auto o = add(layer, 0, 10);
        edit([&](auto&) {
            o->addEffect(kBlur);
            o->addEffect(kInvert);
        });
        return o;
    }
    // Created from a filter, this object has neither input nor output: blur is at position 0 and
    // invert at 1.
    ObjectPtr filterObject(int32_t layer) {
        auto o = add(layer, 0, 10, kBlur);
        edit([&](auto&) { o->addEffect(kInvert); });
        return o;
    }
};
using Case = CommandCase<FlagCommandTest>;

// Runs a table with flags() as the compared text, so undo and redo are checked on the flags
// instead of on frames and groups.
void runFlags(FlagCommandTest& t, const std::vector<Case>& cases) {
    runCases<FlagCommandTest>(t, cases, [](FlagCommandTest& f) { return f.flags(); });
}

TEST_F(FlagCommandTest, GroupingMakesOneNewGroupOfTheSelection) {
    // One object on each of layers 0 to 3, with those on 0, 1 and 3 in one group and the one on 2
    // outside it. The index in the returned list equals the layer.
    const auto four = [](FlagCommandTest& t) {
        std::vector<ObjectPtr> o;
        for (int32_t l = 0; l < 4; ++l) o.push_back(t.add(l, 0, 10));
        t.group({o[0], o[1], o[3]});
        return o;
    };
    runCases<FlagCommandTest>(
        *this, {
                   {"one selected: nothing", [=](auto& t) { t.select({four(t)[2]}); }, [](auto&) { Cmd::setGroup(); },
                    "L0: 0..10[a]; L1: 0..10[a]; L2: 0..10; L3: 0..10[a]"},
                   {"the focus object does not count",
                    [=](auto& t) {
                        auto o = four(t);
                        // One object is selected and another has the focus. If the focus counted,
                        // there would be two targets and a new group; the unchanged text shows
                        // that it does not.
                        t.select({o[2]});
                        t.focus(o[0]);
                    },
                    [](auto&) { Cmd::setGroup(); }, "L0: 0..10[a]; L1: 0..10[a]; L2: 0..10; L3: 0..10[a]"},
                   {"three, two of them from another group: the old group keeps the rest",
                    [=](auto& t) {
                        auto o = four(t);
                        // The letters follow the order of appearance, so the new group on layers 0
                        // to 2 reads [a] and the old one, down to a single member on layer 3,
                        // becomes [b].
                        t.select({o[0], o[1], o[2]});
                    },
                    [](auto&) { Cmd::setGroup(); }, "L0: 0..10[a]; L1: 0..10[a]; L2: 0..10[a]; L3: 0..10[b]"},
                   {"a group over a locked layer: the locked member is not selected and stays in the old group",
                    [=](auto& t) {
                        auto o = four(t);
                        // The layer has to be locked before the group is added to the selection,
                        // since that is the step which passes over members on locked layers.
                        t.edit([](Edit::Scene& s) { s.getLayer(3).layer->lock = true; });
                        // Takes in layers 0 and 1 only. The next call adds layer 2 to them; if it
                        // replaced the selection, a single object would be left and no group would
                        // be made.
                        t.scene().selection.addGroup(o[0], t.scene());
                        t.select({o[2]});
                    },
                    [](auto&) { Cmd::setGroup(); }, "L0: 0..10[a]; L1: 0..10[a]; L2: 0..10[a]; L3: 0..10[b]"},
               });
}

TEST_F(FlagCommandTest, UngroupingTakesTheTargetsOut) {
    runCases<FlagCommandTest>(*this, {
                                         {"the selection",
                                          [](auto& t) {
                                              auto a = t.add(0, 0, 10), b = t.add(1, 0, 10), c = t.add(2, 0, 10);
                                              t.group({a, b, c});
                                              // The member that is not selected keeps its group
                                              // even though it is now alone in it; the command
                                              // does not dissolve what remains.
                                              t.select({a, c});
                                          },
                                          [](auto&) { Cmd::clearGroup(); }, "L0: 0..10; L1: 0..10[a]; L2: 0..10"},
                                         {"the focus object",
                                          [](auto& t) {
                                              auto a = t.add(0, 0, 10), b = t.add(1, 0, 10);
                                              t.group({a, b});
                                              // With nothing selected the focus object is the
                                              // target, and the other member stays grouped.
                                              t.focus(b);
                                          },
                                          [](auto&) { Cmd::clearGroup(); }, "L0: 0..10[a]; L1: 0..10"},
                                         {"no targets: an empty step is not kept",
                                          [](auto& t) {
                                              // Neither a selection nor a focus is set here, so
                                              // the command finds nothing to change.
                                              t.group({t.add(0, 0, 10), t.add(1, 0, 10)});
                                          },
                                          [](auto&) { Cmd::clearGroup(); }, "L0: 0..10[a]; L1: 0..10[a]"},
                                     });
    LogCapture log;
    Cmd::clearGroup();
    EXPECT_TRUE(logged(log, "clear group object"));
}

// When an object starts with an input, switching it off marks that first effect and leaves the
// output and filters alone. An object made of filters has no such head, so each of its filters
// carries the flag.
TEST_F(FlagCommandTest, EnablingTouchesTheHeadOrEveryFilterOfAFilterObject) {
    runFlags(*this, {
                        {"a video object: the input only", [](auto& t) { t.videoWithFilters(0); },
                         [](auto& t) { Cmd::setEnableObject(t.scene().getLayer(0).objects, false); },
                         "L0: 画像ファイル!off 標準描画 ぼかし 反転"},
                        {"a filter object: every filter", [](auto& t) { t.filterObject(0); },
                         [](auto& t) { Cmd::setEnableObject(t.scene().getLayer(0).objects, false); },
                         "L0: ぼかし!off 反転!off"},
                        {"enabling again",
                         [](auto& t) {
                             // Both filters are switched off beforehand, so the command has two
                             // flags to clear, not just the one on the first effect.
                             auto o = t.filterObject(0);
                             t.edit([&](auto&) {
                                 for (auto& e : o->effects) e->disabled = 1;
                             });
                         },
                         [](auto& t) { Cmd::setEnableObject(t.scene().getLayer(0).objects, true); }, "L0: ぼかし 反転"},
                        {"an empty list: nothing", [](auto& t) { t.videoWithFilters(0); },
                         [](auto&) { Cmd::setEnableObject({}, false); }, "L0: 画像ファイル 標準描画 ぼかし 反転"},
                        {"one effect", [](auto& t) { t.videoWithFilters(0); },
                         [](auto& t) {
                             // Position 3 is the second filter, after input, output and blur. The
                             // command for a single effect marks just that one, although the
                             // object has an input.
                             auto o = t.scene().getLayer(0).objects[0];
                             Cmd::setEnableEffect(o, o->effects[3], false);
                         },
                         "L0: 画像ファイル 標準描画 ぼかし 反転!off"},
                    });
}

TEST_F(FlagCommandTest, CtrlOnASelectedObjectChangesTheWholeSelection) {
    // The objects on layers 0 and 1 are selected and the one on layer 2 is not, so the layer
    // passed to the command decides whether it hits the selection.
    const auto three = [](FlagCommandTest& t) {
        auto a = t.add(0, 0, 10), b = t.add(1, 0, 10), c = t.add(2, 0, 10);
        t.select({a, b});
        return std::vector<ObjectPtr>{a, b, c};
    };
    const auto on = [](int32_t layer, bool control) {
        // Copies the layer and the key state into the closure, because it runs from the table
        // after this call has returned.
        return [=](FlagCommandTest& t) {
            // Sets the key state right before the command, which decides between the one object
            // and the whole selection by it.
            t.keys->control = control;
            Cmd::setEnableObjectOrSelection(t.scene().getLayer(layer).objects[0], false);
        };
    };
    runFlags(*this, {
                        {"Ctrl on an unselected object: that one", [=](auto& t) { three(t); }, on(2, true),
                         "L0: 画像ファイル 標準描画; L1: 画像ファイル 標準描画; L2: 画像ファイル!off 標準描画"},
                        {"Ctrl on a selected object: the selection", [=](auto& t) { three(t); }, on(0, true),
                         "L0: 画像ファイル!off 標準描画; L1: 画像ファイル!off 標準描画; L2: 画像ファイル 標準描画"},
                        {"no Ctrl on a selected object: that one", [=](auto& t) { three(t); }, on(1, false),
                         "L0: 画像ファイル 標準描画; L1: 画像ファイル!off 標準描画; L2: 画像ファイル 標準描画"},
                    });
    // The lock follows the same rule.
    restart();
    // Builds the same selection on the restarted scene, so no flags from the table are left over.
    three(*this);
    keys->control = true;
    // Layer 1 is part of the selection, so layers 0 and 1 are both locked and layer 2 is not.
    // Unlike switching off, locking a whole object marks its output as well as its input.
    Cmd::setLockObjectOrSelection(scene().getLayer(1).objects[0], true);
    EXPECT_EQ(flags(),
              "L0: 画像ファイル!lock 標準描画!lock; L1: 画像ファイル!lock 標準描画!lock; L2: 画像ファイル 標準描画");
}

// An input and its output are locked as a pair, so locking position 0 marks 0 and 1. In a filter
// object position 0 is an ordinary filter and is locked alone. Locking a whole object marks each
// effect in it.
TEST_F(FlagCommandTest, LockingAnInputLocksItsOutput) {
    const auto lockAt = [](size_t position, bool lock) {
        return [=](FlagCommandTest& t) {
            auto o = t.scene().getLayer(0).objects[0];
            Cmd::setLockEffect(o, o->effects[position], lock);
        };
    };
    runFlags(*this, {
                        {"the input", [](auto& t) { t.videoWithFilters(0); }, lockAt(0, true),
                         "L0: 画像ファイル!lock 標準描画!lock ぼかし 反転"},
                        {"a filter", [](auto& t) { t.videoWithFilters(0); }, lockAt(2, true),
                         "L0: 画像ファイル 標準描画 ぼかし!lock 反転"},
                        {"the first filter of a filter object", [](auto& t) { t.filterObject(0); }, lockAt(0, true),
                         "L0: ぼかし!lock 反転"},
                        {"whole objects: every effect", [](auto& t) { t.videoWithFilters(0); },
                         [](auto& t) { Cmd::setLockObject(t.scene().getLayer(0).objects, true); },
                         "L0: 画像ファイル!lock 標準描画!lock ぼかし!lock 反転!lock"},
                    });
}

TEST_F(FlagCommandTest, CameraAndClippingExcludeEachOtherWhenSet) {
    // Sets both flags directly, which also allows starting with both on. The case that switches
    // the camera off needs that start to show that clipping is left as it was.
    const auto object = [](bool camera, bool clipping) {
        return [=](FlagCommandTest& t) {
            auto o = t.add(0, 0, 10);
            t.edit([&](auto&) {
                o->camera = camera;
                o->clipping = clipping;
            });
        };
    };
    // Looks the object up when the command runs, because the table is built before the case's
    // setup has created it.
    const auto first = [](FlagCommandTest& t) { return t.scene().getLayer(0).objects[0]; };
    // The exclusion works only when a flag is switched on. Camera on turns (camera 0, clipping 1)
    // into (1, 0), while camera off turns (1, 1) into (0, 1). Clipping on and off mirror this.
    runFlags(*this, {
                        {"camera on clears clipping", object(false, true),
                         [=](auto& t) { Cmd::setEnableCameraObject(first(t), true); }, "L0: 画像ファイル 標準描画"},
                        {"camera off leaves clipping", object(true, true),
                         [=](auto& t) { Cmd::setEnableCameraObject(first(t), false); },
                         "L0: 画像ファイル 標準描画 [nocamera] [clip]"},
                        {"clipping on the first layer clears the camera flag", object(true, false),
                         [=](auto& t) { Cmd::setEnableClippingObject(first(t), true); },
                         "L0: 画像ファイル 標準描画 [nocamera] [clip]"},
                        {"clipping off leaves the camera flag", object(false, true),
                         [=](auto& t) { Cmd::setEnableClippingObject(first(t), false); },
                         "L0: 画像ファイル 標準描画 [nocamera]"},
                        {"as it was: no step", object(true, false),
                         [=](auto& t) { Cmd::setEnableCameraObject(first(t), true); }, "L0: 画像ファイル 標準描画"},
                    });
}

TEST_F(FlagCommandTest, LayerRangeControlsReachDownToTheHighestSelectedLayer) {
    // Prints the range value of the control's effect and, after the slash, the layer counts held
    // by the layer itself. "L2=4/4" therefore shows that the layer's own list followed the change
    // to the effect. A value of 0 goes with a count of 1000000 there.
    const auto range = [](FlagCommandTest& t) {
        std::string out;
        for (int32_t l = 0; l < t.scene().layerCount(); ++l)
            for (const auto& o : t.scene().getLayer(l).objects)
                if (o->layerRangeControl) {
                    out += (out.empty() ? "" : " ") + std::string("L") + std::to_string(l) + "=" +
                           std::to_string(o->effects.front()->getLayerRange()->value);
                    for (const auto& r : t.scene().getLayer(l).controlRanges) out += "/" + std::to_string(r.layerCount);
                }
        return out;
    };
    runCases<FlagCommandTest>(*this,
                              {
                                  {"a control on layer 2 with objects on 3 and 6",
                                   [](auto& t) {
                                       // The highest selected layer is 6 and the control is on 2,
                                       // so its range becomes 6 - 2 = 4.
                                       t.select({t.add(2, 0, 10, kGroup), t.add(3, 0, 10), t.add(6, 0, 10)});
                                   },
                                   [](auto&) { Cmd::adjustTargetLayerRange(); }, "L2=4/4"},
                                  {"a control on the highest selected layer is left",
                                   [](auto& t) {
                                       // The highest layer counts, not the last one selected: the
                                       // list ends with layer 4, yet the camera on layer 2 gets 6
                                       // - 2 = 4. The group control on layer 6 has no selected
                                       // layer beyond it and keeps 0.
                                       t.select({t.add(2, 0, 10, kCamera), t.add(6, 0, 10, kGroup), t.add(4, 0, 10)});
                                   },
                                   [](auto&) { Cmd::adjustTargetLayerRange(); }, "L2=4/4 L6=0/1000000"},
                                  {"a control alone: nothing", [](auto& t) { t.select({t.add(2, 0, 10, kGroup)}); },
                                   [](auto&) { Cmd::adjustTargetLayerRange(); }, "L2=0/1000000"},
                                  {"no control selected: nothing",
                                   [](auto& t) {
                                       // This control is not selected and so stays as it is,
                                       // although selected objects lie on the two layers after it.
                                       t.add(1, 0, 10, kGroup);
                                       t.select({t.add(2, 0, 10), t.add(3, 0, 10)});
                                   },
                                   [](auto&) { Cmd::adjustTargetLayerRange(); }, "L1=0/1000000"},
                              },
                              std::function<std::string(FlagCommandTest&)>(range));
}

TEST_F(FlagCommandTest, DisplaySwitchesAreStoredWithoutAnUndoStep) {
    std::vector<std::pair<Cmd::ViewSwitch, int32_t>> stored;
    int32_t grid = 1;
    // Swaps in a reader and a writer and hands back the previous pair. The new ones refer to
    // locals of this test, so the old pair has to be put back before the test ends.
    auto previous = TestSupport::EditHost::setViewSwitches(
        {[&](Cmd::ViewSwitch which) { return which == Cmd::ViewSwitch::CameraGrid ? grid : 0; },
         [&](Cmd::ViewSwitch which, int32_t value) {
             stored.emplace_back(which, value);
             if (which == Cmd::ViewSwitch::CameraGrid) grid = value;
         }});
    add(0, 0, 10);
    int32_t stops = 0;
    // Counts how often playback is stopped. The previous handler is kept, because this one refers
    // to a local as well.
    auto previousStop = TestSupport::EditHost::setPlaybackStop([&] { ++stops; });
    int32_t redraws = 0;
    // Counts the notifications that include the object kind; the other kinds are ignored.
    const TestSupport::EditListener redraw([&](Edit::Refresh kinds, const Edit::UpdateSection&) {
        if (any(kinds, Edit::Refresh::Object)) ++redraws;
    });
    // Adding the object changed the project, so the mark is cleared here. What isModified tells
    // later then concerns the three switches alone.
    undo().setUnmodified();
    LogCapture log;
    Cmd::setCameraGrid(false);
    Cmd::setCameraFreeView(true);
    Cmd::setVisibleClippingObjectView(false);
    // Both handlers are put back before the checks, and the reads at the end depend on it: they
    // must get the defaults, not the values stored through the lambdas.
    TestSupport::EditHost::setPlaybackStop(std::move(previousStop));
    TestSupport::EditHost::setViewSwitches(std::move(previous));
    EXPECT_EQ(stored, (std::vector<std::pair<Cmd::ViewSwitch, int32_t>>{{Cmd::ViewSwitch::CameraGrid, 0},
                                                                        {Cmd::ViewSwitch::CameraFreeView, 1},
                                                                        {Cmd::ViewSwitch::VisibleClippingObject, 0}}));
    EXPECT_EQ(grid, 0);
    // Three commands ran, and each stopped playback once and asked for one redraw.
    EXPECT_EQ(stops, 3);
    EXPECT_EQ(redraws, 3);
    EXPECT_TRUE(logged(log, "set camera grid enable=0"));
    EXPECT_TRUE(logged(log, "set camera free view enable=1"));
    EXPECT_TRUE(logged(log, "set visible clipping object enable=0"));
    // A display switch is not part of the project, so it leaves no undo step and does not mark the
    // project as modified.
    EXPECT_EQ(records(), 0u);
    EXPECT_FALSE(undo().isModified());
    // Without a renderer the defaults are read.
    EXPECT_EQ(Cmd::getViewSwitch(Cmd::ViewSwitch::CameraGrid), 1);
    EXPECT_EQ(Cmd::getViewSwitch(Cmd::ViewSwitch::CameraFreeView), 0);
    EXPECT_EQ(Cmd::getViewSwitch(Cmd::ViewSwitch::VisibleClippingObject), 1);
}

TEST_F(FlagCommandTest, ThePreviewsClippingIconSwitchesTheRenderersSetting) {
    int32_t visible = 1, stores = 0;
    auto previous =
        TestSupport::EditHost::setViewSwitches({[&](Cmd::ViewSwitch) { return visible; },
                                                [&](Cmd::ViewSwitch which, int32_t value) {
                                                    // Checked inside the writer, so a call that
                                                    // addresses another switch fails even if the value
                                                    // happens to fit.
                                                    EXPECT_EQ(which, Cmd::ViewSwitch::VisibleClippingObject);
                                                    visible = value;
                                                    ++stores;
                                                }});
    // Reaches the setting through the interface for the preview's anchors instead of the edit
    // command. Both have to use the same reader and writer.
    Effect::AnchorCommands& anchors = service().anchorCommands();
    EXPECT_TRUE(anchors.visibleClippingObject());
    anchors.setVisibleClippingObject(false);
    // The question goes to the reader again, and the writer has changed its variable from 1 to 0
    // by now.
    EXPECT_FALSE(anchors.visibleClippingObject());
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(records(), 0u);
    // Has to happen before the locals used by the lambdas go out of scope.
    TestSupport::EditHost::setViewSwitches(std::move(previous));
}

// The context-menu entries of the commands as "label" or "(label)" for a
// grayed one, decided as a context menu decides them when it is built.
class ListedMenu {
public:
    // Decides everything while it is built, so it must be created after the selection, focus and
    // clipboard are set up. Later changes do not alter the stored entries.
    explicit ListedMenu(const std::vector<Menu::CommandTable::Id>& ids) {
        for (const Menu::CommandTable::Id id : ids) {
            const Menu::CommandTable::Command& c = Menu::CommandTable::command(id);
            const std::string text = System::wideToUtf8(c.contextLabel);
            // The enabled test gets a default place, so the answer depends on the state of the
            // service and not on a clicked position.
            entries.push_back(c.enabled(Menu::CommandTable::Place{}) ? text : "(" + text + ")");
            // Captures the command by reference, so the command must outlive this menu. The action
            // does not repeat the enabled test; it runs the command even if the entry is grayed.
            actions.push_back([&c] { c.run(Menu::CommandTable::Place{}); });
        }
    }
    std::vector<std::string> entries;
    // Runs parallel to entries: the same index gives the label and its command.
    std::vector<std::function<void()>> actions;
    std::string text() const {
        std::string out;
        for (const auto& e : entries) out += (out.empty() ? "" : " ") + e;
        return out;
    }
};

using Menu::CommandTable;
// The order matters below, where Delete is run as action 3.
const std::vector<CommandTable::Id> kEditEntries = {CommandTable::Cut, CommandTable::Copy, CommandTable::Paste,
                                                   CommandTable::Delete};
// Group is action 0 and Ungroup is action 1.
const std::vector<CommandTable::Id> kGroupEntries = {CommandTable::Group, CommandTable::Ungroup};

TEST_F(FlagCommandTest, ContextMenuEntriesAreGrayedWhenTheirCommandHasNothingToDo) {
    // One situation and the text expected from each of the two menus. Parentheses in the expected
    // text mark a grayed entry.
    struct Row {
        const char* name;
        std::function<void(FlagCommandTest&)> setUp;
        const char* edit;
        const char* group;
    };
    const Row rows[] = {
        {"nothing", [](auto&) {}, "(切り取り) (コピー) (貼り付け) (削除)", "(グループ化) (グループ解除)"},
        {"a focus object on a layer", [](auto& t) { t.focus(t.add(0, 0, 10)); }, "切り取り コピー (貼り付け) 削除",
         "(グループ化) (グループ解除)"},
        {"a deleted focus object",
         [](auto& t) {
             auto o = t.add(0, 0, 10);
             t.focus(o);
             t.select({o});
             Cmd::deleteObject();
             // The shared pointer keeps the deleted object alive and the focus is put back on it.
             // The entries therefore have to ask whether the object is still on a layer; a focus
             // that is merely set is not enough.
             t.focus(o);
         },
         "(切り取り) (コピー) (貼り付け) (削除)", "(グループ化) (グループ解除)"},
        {"after a copy",
         [](auto& t) {
             t.focus(t.add(0, 0, 10));
             // Fills the clipboard, which is what turns Paste on compared with the plain focus
             // case above.
             Cmd::copyObject();
         },
         "切り取り コピー 貼り付け 削除", "(グループ化) (グループ解除)"},
        {"a grouped focus object",
         [](auto& t) {
             auto a = t.add(0, 0, 10);
             t.group({a, t.add(1, 0, 10)});
             // Ungroup accepts the focus object as its target, while Group needs several selected
             // objects and stays gray.
             t.focus(a);
         },
         "切り取り コピー (貼り付け) 削除", "(グループ化) グループ解除"},
        {"three grouped objects selected",
         [](auto& t) {
             std::vector<ObjectPtr> o{t.add(0, 0, 10), t.add(1, 0, 10), t.add(2, 0, 10)};
             t.group(o);
             // Objects that already share a group can still be grouped anew, so both entries are
             // available.
             t.select(o);
         },
         "切り取り コピー (貼り付け) 削除", "グループ化 グループ解除"},
        {"and one ungrouped object",
         [](auto& t) {
             std::vector<ObjectPtr> o{t.add(0, 0, 10), t.add(1, 0, 10), t.add(2, 0, 10)};
             t.group(o);
             // One ungrouped object among the selected ones is enough to gray Ungroup, while Group
             // stays available.
             o.push_back(t.add(3, 0, 10));
             t.select(o);
         },
         "切り取り コピー (貼り付け) 削除", "グループ化 (グループ解除)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        restart();
        // The clipboard is not part of the scene, so what the row with the copy left there has to
        // be replaced here, or Paste would stay available in the rows after it.
        System::Clipboard::setText(L"");
        r.setUp(*this);
        // Taken after the setup and before the menus are built, so the comparison covers just the
        // enabled tests, which may read the model but not change it.
        const std::string before = fullState(scene());
        ListedMenu edit(kEditEntries), group(kGroupEntries);
        EXPECT_EQ(edit.text(), r.edit);
        EXPECT_EQ(group.text(), r.group);
        EXPECT_EQ(fullState(scene()), before) << "building the entries changed the model";
    }
    // The entries run their commands.
    restart();
    std::vector<ObjectPtr> o{add(0, 0, 10), add(1, 0, 10)};
    select(o);
    // Created while the objects are still ungrouped, so its Ungroup entry is decided before there
    // is a group.
    ListedMenu group(kGroupEntries);
    group.actions[0]();
    EXPECT_EQ(frames(scene()), "L0: 0..10[a]; L1: 0..10[a]");
    // Runs from the same menu after the group was made. The command looks at the present targets,
    // not at what was found when the menu was built.
    group.actions[1]();
    EXPECT_EQ(frames(scene()), "L0: 0..10; L1: 0..10");
    ListedMenu edit(kEditEntries);
    // Both objects are still selected after ungrouping, so Delete takes them both and the scene is
    // left without objects.
    edit.actions[3]();
    EXPECT_EQ(frames(scene()), "");
}

}  // namespace
