/*
 * Tests the undo service through whole edits. An edit opens a scope, opens a record in it, and
 * adds undo items around its changes; closing the scope commits the record to the current scene's
 * history. That history keeps the newest record at the front, and undone counts how many from the
 * front are undone, so undo raises it and redo lowers it. Scene tests compare text snapshots taken
 * after each edit with what undo and redo bring back; others check the save point, the limits and
 * the failure paths.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "edit/ColorSettingUndoUpdate.h"
#include "edit/EffectUndoUpdate.h"
#include "edit/UndoItemTemplate.h"
#include "edit/support/EditHarness.h"
#include "edit/support/ModelFixture.h"
#include "support/LogCapture.h"

using namespace EditTest;
using Edit::Object;

namespace {

class UndoTest : public testing::Test {
protected:
    EditHarness h;
    Undo::UndoService& undo = h.undo();

    // One editing operation: its own scope, record and flags, as the commands do it.
    template <class F>
    void edit(F&& change) {
        // The scope comes first because the record is opened in it, and it is destroyed at the end
        // of this function, after change has run; that is when the record is committed. Code after
        // edit() therefore sees the finished history.
        auto scope = h.open();
        undo.openRecord(*scope);
        change(*scope, *scope->scene);
    }
    std::shared_ptr<Object> create(int32_t layer, int32_t start, int32_t end) {
        std::shared_ptr<Object> o;
        edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {
            s.layersChanged = s.objectChanged = true;
            o = scene.createObject(kImage, layer, start, end);
            // A create item is added once the object is in its layer, whereas update and delete
            // items are added before the change, while the earlier state is still there.
            undo.addObjectUndoCreate(o);
        });
        return o;
    }
    void remove(const std::shared_ptr<Object>& o) {
        edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {
            s.layersChanged = s.objectChanged = true;
            undo.addObjectUndoDelete(o);
            // The layer index is read from the object here, so this must come before layer is set
            // to -1; the other way round the cast would turn -1 into a huge index. Compaction then
            // drops the object when the scope closes.
            scene.layers[static_cast<size_t>(o->layer)]->needsCompaction = true;
            o->layer = -1;
        });
    }
    std::string state() {
        // An empty string from checkScene means it found nothing inconsistent, so each snapshot
        // also checks the scene, after undo and redo too.
        EXPECT_EQ(checkScene(*h.scene()), "");
        return describe(*h.scene());
    }
    // Looked up on each call, because the service returns the history of the scene now shown;
    // after setCurrentScene the same call gives the other scene's.
    Undo::UndoHistory& history() { return *undo.history(); }
};

TEST_F(UndoTest, EditsUndoAndRedoExactly) {
    // states[i] is the scene after i edits, so undoing from there must give states[i - 1], and
    // redoing must give states[i] again.
    std::vector<std::string> states{state()};
    auto a = create(0, 0, 30);
    states.push_back(state());
    edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {  // move to layer 2, frames +5
        s.layersChanged = s.objectChanged = true;
        undo.addObjectUndoUpdate(a);
        a->start += 5;
        a->end += 5;
        scene.moveObjectToLayer(a, 2);
    });
    states.push_back(state());
    edit([&](Edit::UpdateSection& s, Edit::Scene&) {  // midpoints, with their keys
        s.sectionsChanged = s.objectChanged = true;
        undo.addObjectUndoSection(a);
        // The object now covers 5 to 35, so scene frames 15 and 25 are stored as midpoints 10 and
        // 20.
        a->addSection(15);
        a->addSection(25);
    });
    states.push_back(state());
    std::shared_ptr<Object> first, second;
    edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {  // split at 20
        s.layersChanged = s.objectChanged = true;
        // The parts start outside the scene on layer -1 and join it through moveObjectToLayer,
        // after which their creation is recorded. Cut at 20, they cover 5 to 19 and 20 to 35.
        first = std::make_shared<Object>(-1, 0, 0);
        second = std::make_shared<Object>(-1, 0, 0);
        ASSERT_TRUE(a->split(20, first, second, scene));
        for (const auto& part : {first, second}) {
            scene.moveObjectToLayer(part, a->layer);
            undo.addObjectUndoCreate(part);
        }
        auto group = std::make_shared<Edit::Group>();
        for (const auto& part : {first, second}) {
            undo.addObjectUndoGroup(part);
            part->setGroup(group);
        }
        undo.addObjectUndoDelete(a);
        scene.layers[2]->needsCompaction = true;
        a->layer = -1;
    });
    states.push_back(state());
    edit([&](Edit::UpdateSection& s, Edit::Scene&) {  // change values and flags
        s.effectStateChanged = s.objectChanged = true;
        undo.addEffectUndoUpdate(second->effects[0]);
        xItem(second->effects[0]).values[0] = 777;
        static_cast<TestEffect&>(*second->effects[0]).text->text = L"こんにちは";
        second->effects[0]->disabled = 1;
        undo.addObjectUndoFlag(second);
        second->clipping = true;
    });
    states.push_back(state());
    remove(first);
    states.push_back(state());
    // One record per edit, however many items it holds: create, move, midpoints, split, values,
    // remove.
    EXPECT_EQ(history().records.size(), 6u);
    EXPECT_TRUE(undo.isModified());
    EXPECT_FALSE(undo.recording);

    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(undo.canUndo());
        undo.undo();
        EXPECT_EQ(state(), states[i - 1]) << "undo to step " << i - 1;
    }
    EXPECT_FALSE(undo.canUndo());
    undo.undo();  // nothing left: no change
    EXPECT_EQ(state(), states[0]);
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(undo.canRedo());
        undo.redo();
        EXPECT_EQ(state(), states[i]) << "redo to step " << i;
    }
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoTest, EmptyRecordKeepsHistoryAndRedo) {
    auto a = create(0, 0, 9);
    create(1, 0, 9);
    undo.undo();
    // Marks the position with one record undone as saved, so that isModified below shows whether
    // the empty record counted as an edit.
    undo.setUnmodified();
    edit([&](Edit::UpdateSection&, Edit::Scene&) {
        // Both items find the same state at commit as when they were added, so nothing is kept of
        // them, and a record left without items does not reach the history: two records with one
        // undone stay as they were.
        undo.addObjectUndoFlag(a);
        a->camera = true;  // already on
        undo.addObjectUndoUpdate(a);
    });
    EXPECT_EQ(history().records.size(), 2u);
    EXPECT_EQ(history().undone, 1u);
    EXPECT_FALSE(undo.isModified());
    EXPECT_TRUE(undo.canRedo());
    EXPECT_FALSE(undo.recording);
}

TEST_F(UndoTest, NewEditDiscardsRedo) {
    create(0, 0, 9);
    create(0, 10, 19);
    create(0, 20, 29);
    undo.undo();
    undo.undo();
    create(1, 0, 9);
    // Of three records two were undone; the new edit drops those two and adds its own, 3 - 2 + 1 =
    // 2.
    EXPECT_EQ(history().records.size(), 2u);
    EXPECT_EQ(history().undone, 0u);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(h.scene()->getLayer(0).objects.size(), 1u);
}

TEST_F(UndoTest, UndoMaxLimitsTheHistory) {
    // Zero and negative limits both keep no records, yet the edits still count as modifications.
    // Layers 6, 5 and 2 keep the objects of the three passes apart.
    for (int32_t max : {1, 0, -3}) {
        undo.setUndoMax(max);
        undo.setUnmodified();
        create(max + 5, 0, 9);
        create(max + 5, 10, 19);
        EXPECT_EQ(history().records.size(), max > 0 ? 1u : 0u) << max;
        EXPECT_TRUE(undo.isModified());
    }
}

TEST_F(UndoTest, ScenesKeepTheirOwnHistories) {
    create(0, 0, 9);
    h.project.getOrCreateScene(1);
    h.setCurrentScene(1);
    EXPECT_FALSE(undo.canUndo());
    create(0, 0, 9);
    create(0, 10, 19);
    undo.undo();
    h.setCurrentScene(0);
    // Scene 0 still has its one record in place: the undo in scene 1 touched only that scene's
    // history.
    EXPECT_EQ(history().records.size(), 1u);
    EXPECT_EQ(history().undone, 0u);
    h.setCurrentScene(1);
    EXPECT_EQ(history().records.size(), 2u);
    EXPECT_EQ(history().undone, 1u);
}

// The project differs from its file exactly while some history stands away
// from where it stood at the save, or a change no history holds was made.
// Steps: e an edit, n an edit that changes nothing, u undo, r redo, s save,
// x a change without a record, 0 and 1 switch to that scene. After each step
// the project reads M (differs) or . (matches).
TEST(UndoSavePoint, TheProjectMatchesItsFileWhereTheHistoryStoodAtTheSave) {
    struct Case {
        const char* what;
        int32_t undoMax;
        const char* steps;
        const char* after;
    };
    // after holds one mark per step. In "esueu" the undo leaves the saved position on the redo
    // side and the new edit discards that side, so undo cannot reach the saved state again and the
    // last mark stays M. In "eseu" with a limit of 1 the second edit pushes the first record out,
    // but undoing the one kept still lands on the save. "sxeus" shows that undoing a later edit
    // does not take back an unrecorded change; the next save clears it.
    const Case cases[] = {
        {"an edit, then saved", 100, "es", "M."},
        {"undo past the save and redo back", 100, "esurur", "M.M.M."},
        {"undo to before the save and redo to it", 100, "eesuurr", "MM.MMM."},
        {"an edit undone back to the save", 100, "seu", ".M."},
        {"two edits after the save, both undone", 100, "eseeuu", "M.MMM."},
        {"a new edit after undoing past the save", 100, "esueu", "M.MMM"},
        {"an edit that changes nothing", 100, "esn", "M.."},
        {"the undo of the only edit kept", 1, "eseu", "M.M."},
        {"no edits kept", 0, "ese", "M.M"},
        {"a change without a record", 100, "sxeus", ".MMM."},
        {"undoing in one scene leaves the other's edit", 100, "se1e0u1u", ".MMMMMM."},
        {"both scenes away, one back", 100, "es1e0u1u", "M..MMMMM"},
        {"a save while another scene is shown", 100, "e1es0u", "MMM..M"},
        {"a scene first shown after the save", 100, "s1e", "..M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditHarness fresh;
        Undo::UndoService& u = fresh.undo();
        u.setUndoMax(c.undoMax);
        // The new project is marked as saved, so a case that starts with e reads M because of that
        // edit alone.
        u.setUnmodified();
        std::shared_ptr<Object> o;
        std::string after;
        int32_t frame = 0;
        for (const char* step = c.steps; *step; ++step) {
            // Both kinds add a create item for a new object. For n the object is taken out again
            // in the same scope, so at commit there is nothing to keep and the history stays as it
            // was.
            const auto change = [&](bool changes) {
                auto scope = fresh.open();
                u.openRecord(*scope);
                scope->layersChanged = scope->objectChanged = true;
                auto made = scope->scene->createObject(kImage, 0, frame, frame + 9);
                u.addObjectUndoCreate(made);
                // Moves on even after an undo, so that no two objects of a case ask for the same
                // frames.
                frame += 10;
                if (!changes) {
                    scope->scene->layers[0]->needsCompaction = true;
                    made->layer = -1;
                }
            };
            switch (*step) {
            case 'e': change(true); break;
            case 'n': change(false); break;
            case 'u': EXPECT_TRUE(u.undo()) << step - c.steps; break;
            case 'r': EXPECT_TRUE(u.redo()) << step - c.steps; break;
            case 's': u.setUnmodified(); break;
            case 'x': u.setModified(); break;
            default: fresh.setCurrentScene(*step - '0');
            }
            after += u.isModified() ? 'M' : '.';
        }
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(UndoTest, LayerItemsRestoreNamesMovesInsertsAndDeletes) {
    create(0, 0, 9);
    create(1, 0, 9);
    create(2, 0, 9);
    const std::string start = state();
    edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {
        s.objectChanged = s.layerChanged = true;
        auto layer = scene.getLayer(1).layer;
        undo.addLayerUndoUpdate(layer);
        layer->name = L"背景";
        layer->lock = true;
    });
    const std::string named = state();
    edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {
        s.layersChanged = s.objectChanged = s.layerChanged = true;
        undo.addLayerUndoMove(scene.getLayer(0).layer);
        scene.moveLayer(0, 2);
    });
    const std::string moved = state();
    edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {  // delete layer 1 with its object
        s.layersChanged = s.objectChanged = s.layerChanged = true;
        // Objects are recorded before the layer, and both before deleteLayer, while the objects
        // are still listed under index 1. All items share one record, so a single undo has to
        // bring back the layer together with its object.
        for (const auto& o : scene.getLayer(1).objects) undo.addObjectUndoDelete(o);
        auto layer = scene.getLayer(1).layer;
        undo.addLayerUndoDelete(layer);
        scene.deleteLayer(1);
    });
    const std::string deleted = state();
    edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {
        s.layersChanged = s.objectChanged = s.layerChanged = true;
        undo.addLayerUndoInsert(scene.insertLayer(0));
    });
    const std::string inserted = state();
    const std::vector<std::string> states{start, named, moved, deleted, inserted};
    for (size_t i = states.size() - 1; i > 0; --i) {
        undo.undo();
        EXPECT_EQ(state(), states[i - 1]) << i - 1;
    }
    for (size_t i = 1; i < states.size(); ++i) {
        undo.redo();
        EXPECT_EQ(state(), states[i]) << i;
    }
}

TEST_F(UndoTest, LayerInsertsAndDeletesAmongNamedEmptyLayers) {
    create(0, 0, 9);
    create(1, 0, 9);
    edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {  // layers 2 and 3 named, still empty
        s.objectChanged = s.layerChanged = true;
        // Only layers 0 and 1 hold objects; index 3 is reserved first so that layers 2 and 3 exist
        // to carry a name.
        scene.reserveLayer(3);
        for (int32_t i : {2, 3}) {
            auto layer = scene.getLayer(i).layer;
            undo.addLayerUndoUpdate(layer);
            layer->name = i == 2 ? L"背景" : L"前景";
        }
    });
    const std::string named = state();
    const auto deleteLayer = [&](int32_t index) {
        edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {
            s.layersChanged = s.objectChanged = s.layerChanged = true;
            for (const auto& o : scene.getLayer(index).objects) undo.addObjectUndoDelete(o);
            undo.addLayerUndoDelete(scene.getLayer(index).layer);
            scene.deleteLayer(index);
        });
    };
    const auto insertLayer = [&](int32_t index) {
        edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {
            s.layersChanged = s.objectChanged = s.layerChanged = true;
            undo.addLayerUndoInsert(scene.insertLayer(index));
        });
    };
    // The cases are the last named layer, the named one before it, a layer with an object, and
    // inserts at the front and at the last named index. Each must start from the named state.
    for (const auto& op :
         std::vector<std::function<void()>>{[&] { deleteLayer(3); }, [&] { deleteLayer(2); }, [&] { deleteLayer(0); },
                                            [&] { insertLayer(0); }, [&] { insertLayer(3); }}) {
        op();
        const std::string changed = state();
        undo.undo();
        EXPECT_EQ(state(), named);
        undo.redo();
        EXPECT_EQ(state(), changed);
        // Back to the named state for the next operation, whose own record then discards this
        // redo.
        undo.undo();
    }
}

TEST_F(UndoTest, ChainAndLayerRangeItems) {
    auto image = create(0, 0, 9);
    std::shared_ptr<Object> control;
    edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {
        s.layersChanged = s.objectChanged = true;
        control = scene.createObject(kGroup, 1, 0, 30);
        undo.addObjectUndoCreate(control);
    });
    const std::string before = state();
    edit([&](Edit::UpdateSection& s, Edit::Scene&) {
        s.effectsChanged = s.objectChanged = true;
        undo.addObjectUndoEffect(image);
        image->addEffect(kBlur);
        image->addEffect(kNote, image->effects[1].get());
    });
    const std::string added = state();
    edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {
        s.layersChanged = s.effectsChanged = s.objectChanged = true;
        undo.addObjectUndoLayerRange(control);
        control->effects[0]->getLayerRange()->value = 3;
        // Marks the layer so that its control ranges are rebuilt from the new value when the scope
        // closes.
        scene.layers[1]->rangesDirty = true;
    });
    const std::string ranged = state();
    EXPECT_EQ(h.scene()->getLayer(1).controlRanges.front().layerCount, 3);
    undo.undo();
    EXPECT_EQ(state(), added);
    // The test marks nothing dirty here: undo itself has to refresh the control ranges, from 3
    // back to all layers.
    EXPECT_EQ(h.scene()->getLayer(1).controlRanges.front().layerCount, Edit::SceneLayer::kAllLayers);
    undo.undo();
    EXPECT_EQ(state(), before);
    undo.redo();
    undo.redo();
    EXPECT_EQ(state(), ranged);
    EXPECT_EQ(h.scene()->getLayer(1).controlRanges.front().layerCount, 3);
}

TEST_F(UndoTest, ChainUndoRestoresTheLayerRangeControlFlag) {
    // A scene change replaced by a group control, then undone: the object is
    // no layer-range control any more, and rebuilding the layer's control
    // ranges never asks the scene change for a layer range.
    std::shared_ptr<Object> o;
    edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {
        s.layersChanged = s.objectChanged = true;
        o = scene.createObject(kSceneChange, 1, 0, 30);
        undo.addObjectUndoCreate(o);
    });
    const std::string before = state();
    edit([&](Edit::UpdateSection& s, Edit::Scene& scene) {
        s.layersChanged = s.effectsChanged = s.objectChanged = true;
        // Recorded before addEffect replaces the effect, so that undo has the scene change to
        // return to, along with the flag that goes with it.
        undo.addObjectUndoEffect(o);
        o->addEffect(kGroup);
        scene.layers[1]->rangesDirty = true;
    });
    const std::string replaced = state();
    ASSERT_TRUE(o->layerRangeControl);
    ASSERT_EQ(h.scene()->getLayer(1).controlRanges.size(), 1u);

    undo.undo();
    EXPECT_FALSE(o->layerRangeControl);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(h.scene()->getLayer(1).controlRanges.empty());
    {
        auto scope = h.open();  // the slot's ranges are rebuilt
        scope->layersChanged = true;
        scope->scene->layers[1]->rangesDirty = true;
    }
    EXPECT_TRUE(h.scene()->getLayer(1).controlRanges.empty());

    // The scope above opened no record, so the redo was not discarded.
    undo.redo();
    EXPECT_TRUE(o->layerRangeControl);
    EXPECT_EQ(state(), replaced);
    EXPECT_EQ(h.scene()->getLayer(1).controlRanges.size(), 1u);
}

TEST_F(UndoTest, TextRecordsAndTheirItem) {
    auto a = create(0, 0, 9);
    auto& effect = static_cast<TestEffect&>(*a->effects[0]);
    effect.text->text = L"abcdefgh";
    // Inserts XY at index 4. alsoFlag changes another property of the same effect, alsoOther
    // brings a second effect into the record; only the latter stops it from counting as a record
    // of the text item.
    auto typing = [&](bool alsoFlag, bool alsoOther) {
        edit([&](Edit::UpdateSection&, Edit::Scene&) {
            undo.addEffectUndoUpdate(a->effects[0]);
            if (alsoOther) undo.addEffectUndoUpdate(a->effects[1]);
            effect.text->text.insert(4, L"XY");
            if (alsoFlag) effect.disabled = !effect.disabled;
            if (alsoOther) xItem(a->effects[1]).values[0] = 50;
        });
    };
    typing(false, false);
    const auto& record = history().records.front();
    EXPECT_TRUE(Undo::UndoService::isOnlyEffectItemRecord(record, *effect.text));
    EXPECT_FALSE(Undo::UndoService::isOnlyEffectItemRecord(record, *effect.x));
    // Only the typed middle is kept.
    using Item = Undo::UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>;
    // abcdefgh and abcdXYefgh share the prefix abcd and the suffix efgh, so only XY is stored. The
    // static_cast relies on the record's one item being an effect update, and items[3] has to be
    // the text item.
    const auto& kept = static_cast<const Item&>(*record.items.front());
    const auto* after = dynamic_cast<const Effect::EffectItemText*>(kept.after.items[3].get());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->text, L"XY");

    undo.undoText(*effect.x);  // another item: nothing
    EXPECT_EQ(history().undone, 0u);
    undo.undoText(*effect.text);
    EXPECT_EQ(history().undone, 1u);
    EXPECT_EQ(effect.text->text, L"abcdefgh");
    undo.redoText(*effect.x);
    EXPECT_EQ(history().undone, 1u);
    undo.redoText(*effect.text);
    EXPECT_EQ(effect.text->text, L"abcdXYefgh");

    typing(true, false);
    EXPECT_TRUE(Undo::UndoService::isOnlyEffectItemRecord(history().records.front(), *effect.text));
    typing(false, true);
    EXPECT_FALSE(Undo::UndoService::isOnlyEffectItemRecord(history().records.front(), *effect.text));
}

TEST_F(UndoTest, WithoutAnEditScopeThePositionStaysAndTheFailureIsLogged) {
    auto a = create(0, 0, 9);
    auto& effect = static_cast<TestEffect&>(*a->effects[0]);
    edit([&](Edit::UpdateSection&, Edit::Scene&) {
        undo.addEffectUndoUpdate(a->effects[0]);
        effect.text->text = L"typed";
    });
    const struct {
        const char* name;
        Undo::UndoService::SectionOpener opener;
    } openers[] = {
        {"no opener", nullptr},
        {"an opener that opens none", [] { return std::unique_ptr<Edit::UpdateSection>(); }},
    };
    // undoneBefore is where the history must stand for the step to have work: 0 for the undos, 1
    // for the redos, when the typing record is the one undone.
    const struct {
        const char* name;
        size_t undoneBefore;
        std::function<bool()> step;
        const char* logScope;
    } steps[] = {
        {"undo", 0, [&] { return undo.undo(); }, "Undo::UndoService::undo"},
        {"redo", 1, [&] { return undo.redo(); }, "Undo::UndoService::redo"},
        {"undoText", 0, [&] { return undo.undoText(*effect.text); }, "Undo::UndoService::undoText"},
        {"redoText", 1, [&] { return undo.redoText(*effect.text); }, "Undo::UndoService::redoText"},
    };
    // First brings the history to the required position with the working opener, whatever the
    // previous step left behind.
    for (const auto& step : steps) {
        while (history().undone < step.undoneBefore) ASSERT_TRUE(undo.undo());
        while (history().undone > step.undoneBefore) ASSERT_TRUE(undo.redo());
        const std::string before = state();
        // Neither opener yields a scope. The step must then return false, leave position and scene
        // alone, and log an error under its own name.
        for (const auto& opener : openers) {
            SCOPED_TRACE(std::string(step.name) + " with " + opener.name);
            undo.setSectionOpener(opener.opener);
            LogCapture log;
            EXPECT_FALSE(step.step());
            EXPECT_EQ(history().undone, step.undoneBefore);
            EXPECT_EQ(state(), before);
            ASSERT_FALSE(log.lines.empty());
            EXPECT_EQ(log.lines.back().level, "ERROR");
            EXPECT_EQ(log.lines.back().scope, step.logScope);
        }
        // Put back before the next pass, whose positioning steps need a scope as well.
        undo.setSectionOpener([this] { return h.open(); });
        EXPECT_TRUE(step.step()) << step.name;  // the same step goes through once a scope opens
        EXPECT_NE(history().undone, step.undoneBefore);
        EXPECT_NE(state(), before);
    }
}

TEST_F(UndoTest, RecordingFlagDoesNotOutliveItsRecord) {
    auto a = create(0, 0, 9);
    // A scope left by an exception still commits what was recorded.
    EXPECT_THROW(edit([&](Edit::UpdateSection& s, Edit::Scene&) {
                     s.objectChanged = true;
                     undo.addObjectUndoFlag(a);
                     a->clipping = true;
                     throw std::runtime_error("stop");
                 }),
                 std::runtime_error);
    EXPECT_FALSE(undo.recording);
    // The throw destroys the scope during unwinding, which commits the flag change already made;
    // with the create that makes two records.
    EXPECT_EQ(history().records.size(), 2u);

    // A record opened for an operation over several scopes and then given up.
    {
        auto scope = h.open();
        undo.openRecord(*scope);
        // With undoOpen off the closing scope leaves the record uncommitted, so recording stays on
        // past it until abandonRecord drops the pending item.
        scope->undoOpen = false;  // the drag commits itself at its end
        undo.addObjectUndoFlag(a);
    }
    EXPECT_TRUE(undo.recording);
    undo.abandonRecord();
    EXPECT_FALSE(undo.recording);
    EXPECT_TRUE(undo.pending().empty());
    EXPECT_EQ(history().records.size(), 2u);
}

TEST_F(UndoTest, EffectStateCountMismatchThrows) {
    auto a = create(0, 0, 9);
    auto item = std::make_unique<Undo::UndoItemTemplate<Effect::EffectBase, Effect::EffectUndoUpdate>>(a->effects[0]);
    item->captureBefore();
    // The saved state now has one item fewer than the effect. Commit and undo each compare the
    // counts, so both throw instead of pairing values with the wrong items.
    item->before.items.pop_back();
    EXPECT_EQ(thrownText([&] { item->commit(); }), "different number of items. @ Effect::EffectUndoUpdate::commit");
    auto scope = h.open();
    EXPECT_EQ(thrownText([&] { item->undo(*scope); }),
              "different number of items. @ Effect::EffectUndoUpdate::restore");
}

}  // namespace

namespace {

// The colour setting panel's two colours, as its undo item sees them.
struct PreviewColours : Component::ColorSettingColors {};

}  // namespace

TEST_F(UndoTest, ColourSettingItemsKeepOnlyChangesAndRestoreBothColours) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Media::ColorRgba color, oldColor;  // after the change; before it both are (0.2, 0.4, 0.6, 1)
        bool recorded;
    };
    // A change in either colour counts, and the comparison is finer than bytes: 0.6 and 0.6001
    // both come to 153 of 255, so comparing bytes would miss that step. NaN differs from 0.2 as
    // well.
    const Case cases[] = {
        {"nothing changed", {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}, false},
        {"the colour's red", {0.3f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}, true},
        {"the colour's alpha", {0.2f, 0.4f, 0.6f, 0.5f}, {0.2f, 0.4f, 0.6f, 1}, true},
        {"the old colour's blue", {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.7f, 1}, true},
        {"a step below one byte", {0.2f, 0.4f, 0.6001f, 1}, {0.2f, 0.4f, 0.6f, 1}, true},
        {"a NaN", {nan, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}, true},
    };
    PreviewColours panel;  // outlives the records that point to it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel.color = panel.oldColor = {0.2f, 0.4f, 0.6f, 1};
        const size_t before = history().records.size();
        edit([&](Edit::UpdateSection&, Edit::Scene&) {
            undo.addColorSettingUndoUpdate(panel);
            panel.color = c.color;
            panel.oldColor = c.oldColor;
        });
        // A recorded case ends with a redo, so its record stays and the count grows from case to
        // case.
        ASSERT_EQ(history().records.size(), before + (c.recorded ? 1 : 0));
        if (!c.recorded) continue;
        ASSERT_TRUE(undo.undo());
        EXPECT_EQ(panel.color.r, 0.2f);
        EXPECT_EQ(panel.color.a, 1.0f);
        EXPECT_EQ(panel.oldColor.b, 0.6f);
        // Red is not compared after the redo: in the NaN case EXPECT_EQ would fail even on an
        // exact restore, as NaN never equals itself.
        ASSERT_TRUE(undo.redo());
        EXPECT_EQ(panel.oldColor.b, c.oldColor.b);
        EXPECT_EQ(panel.color.a, c.color.a);
    }
}
