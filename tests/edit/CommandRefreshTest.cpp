// Every edit command, its undo and its redo, replayed on a small scene: what
// each changed must reach the panels that show it. The scopes that closed
// meanwhile must have raised the refresh of every part of the state that
// changed: the timeline for any change, the settings panel's sections, blocks
// or rows for the focus object's midpoints, chain or values, the layer
// headers for a layer's name, lock or visibility, the focus listeners for
// the focus.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/TextConvert.h"
#include "edit/EditDialogs.h"
#include "edit/EditService.h"
#include "edit/EditGesture.h"
#include "edit/ObjectEffectCommands.h"
#include "edit/ObjectFlagCommands.h"
#include "edit/ObjectSectionCommands.h"
#include "edit/ObjectSplitCommands.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/support/CommandFixture.h"
#include "effect/MovementBase.h"
#include "edit/support/ModelFixture.h"

namespace {

using namespace EditTest;
using Edit::Refresh;
namespace Cmd = Edit::EditCommand;
using ObjectPtr = std::shared_ptr<Edit::Object>;

// The parts of the state one panel shows each.
struct Shown {
    std::string all;       // the timeline: everything
    std::string sections;  // the focus object's midpoints
    std::string chain;     // the focus object's effects, by name
    std::string values;    // the focus object's items and effect flags
    std::string layers;    // the layer headers
    const Edit::Object* focus;
};

Shown shown(const Edit::Scene& scene) {
    Shown s{describe(scene) + frames(scene), "", "", "", "", scene.focusObject.get()};
    if (const ObjectPtr& f = scene.focusObject) {
        for (int32_t m : f->midpoints) s.sections += std::to_string(m) + " ";
        for (const auto& e : f->effects) {
            s.chain += System::wideToUtf8(e->name) + " ";
            s.values += std::to_string(e->disabled) + std::to_string(e->locked) + ":";
            for (const auto* item : e->items) {
                s.values += item->toString() + " ";
                if (const auto* number = dynamic_cast<const Effect::EffectItemNumber*>(item);
                    number != nullptr && number->movement != nullptr)
                    s.values += System::wideToUtf8(number->movement->name) + "/" + std::to_string(number->flags) + " ";
            }
            s.values += "|";
        }
    }
    // Slots made on the way are no change: only layers other than the default show.
    for (int32_t i = 0; i < scene.layerCount(); ++i)
        if (const auto& layer = scene.getLayer(i).layer; layer && !layer->isDefault())
            s.layers += std::to_string(i) + System::wideToUtf8(layer->name) + (layer->lock ? "L" : "") +
                        (layer->hide ? "H" : "") + ";";
    return s;
}

// What the change from `before` to `after` leaves stale unless `raised` refreshes it.
std::string stale(const Shown& before, const Shown& after, Refresh raised) {
    std::string out;
    const auto need = [&](bool changed, Refresh flags, const char* panel) {
        if (changed && !Edit::any(raised, flags)) out += std::string(panel) + " ";
    };
    need(before.all != after.all, Refresh::Object, "timeline");
    const bool sameFocus = before.focus == after.focus;
    // A rebuilt panel shows the new sections too.
    need(sameFocus && before.sections != after.sections, Refresh::Sections | Refresh::EffectChain, "sections");
    need(sameFocus && before.chain != after.chain, Refresh::EffectChain, "blocks");
    need(sameFocus && before.chain == after.chain && before.values != after.values,
         Refresh::EffectChain | Refresh::EffectState, "rows");
    need(before.layers != after.layers, Refresh::LayerHeaders, "layer headers");
    need(!sameFocus, Refresh::Focus, "focus");
    return out;
}

class CommandRefreshTest : public CommandFixture {
public:
    Refresh raised = Refresh::None;
    // The scene the last scope that refreshed the scene's listeners named.
    int32_t shownScene = -1;
    ObjectPtr a, b;

    // What the closing scopes tell the panels, through the event service.
    TestSupport::EditListener heard{[this](Refresh kinds, const Edit::UpdateSection& section) {
        raised = raised | kinds;
        if (any(kinds, Refresh::Scene)) shownScene = section.sceneId;
    }};

    // Two objects, the first focused and selected, the second on the layer below.
    void prepare() {
        restart();
        a = add(0, 0, 29);
        b = add(1, 10, 39);
        focus(a);
        select({a});
    }
    // Runs the step; what it changed, stale panels named.
    std::string replay(const std::function<void()>& step, bool& changed) {
        const Shown before = shown(scene());
        raised = Refresh::None;
        step();
        const Shown after = shown(scene());
        changed = before.all != after.all || before.values != after.values || before.focus != after.focus;
        return stale(before, after, raised);
    }
};

TEST_F(CommandRefreshTest, EveryCommandItsUndoAndItsRedoRefreshWhatShowsTheirChange) {
    constexpr uint32_t kIgnore = Effect::EffectItemNumber::kIgnoreMidpoints;
    const auto x = [](const ObjectPtr& o) -> Effect::EffectItemNumber& { return xItem(o->effects[0]); };
    struct Case {
        const char* name;
        std::function<void(CommandRefreshTest&)> setUp;
        std::function<void(CommandRefreshTest&)> command;
    };
    const auto none = [](CommandRefreshTest&) {};
    const std::vector<Case> cases = {
        {"split", none, [](auto&) { Cmd::splitObject(15); }},
        {"cut", none, [](auto&) { Cmd::cutObject(); }},
        {"copy and paste", none,
         [](auto&) {
             Cmd::copyObject();
             Cmd::pasteObject(3, 100);
         }},
        {"duplicate", none, [](auto&) { Cmd::duplicateObject(); }},
        {"delete", none, [](auto&) { Cmd::deleteObject(); }},
        {"add a midpoint", none, [](auto& t) { Cmd::createSection(t.a, 10); }},
        {"delete a midpoint", [](auto& t) { t.edit([&](auto&) { t.a->addSection(10); }); },
         [](auto& t) { Cmd::deleteSection(t.a, 1); }},
        {"insert frames", [](auto& t) { t.dialogs->frameAnswers.push_back(5); },
         [](auto&) { Cmd::insertNullFrame(0); }},
        {"change the length", [](auto& t) { t.dialogs->frameAnswers.push_back(50); },
         [](auto&) { Cmd::changeObjectLength(); }},
        {"group", [](auto& t) { t.select({t.b}); }, [](auto&) { Cmd::setGroup(); }},
        {"ungroup",
         [](auto& t) {
             t.group({t.a, t.b});
             t.select({t.b});
         },
         [](auto&) { Cmd::clearGroup(); }},
        {"disable the object", none, [](auto& t) { Cmd::setEnableObjectOrSelection(t.a, false); }},
        {"disable an effect", none, [](auto& t) { Cmd::setEnableEffect(t.a, t.a->effects[1], false); }},
        {"lock the object", none, [](auto& t) { Cmd::setLockObjectOrSelection(t.a, true); }},
        {"lock an effect", none, [](auto& t) { Cmd::setLockEffect(t.a, t.a->effects[0], true); }},
        {"camera off", none, [](auto& t) { Cmd::setEnableCameraObject(t.a, false); }},
        {"clipping on", none, [](auto& t) { Cmd::setEnableClippingObject(t.a, true); }},
        {"layer range",
         [](auto& t) {
             auto control = t.add(2, 0, 10, kGroup);
             t.focus(control);
             t.select({control, t.add(4, 0, 10)});
         },
         [](auto&) { Cmd::adjustTargetLayerRange(); }},
        {"add a filter", none, [](auto& t) { Cmd::setEffect(t.a, kBlur, t.a->effects[0], false); }},
        {"replace a filter", [](auto& t) { t.edit([&](auto&) { t.a->addEffect(kInvert); }); },
         [](auto& t) { Cmd::setEffect(t.a, kBlur, t.a->effects[1], true); }},
        {"movement", none, [x](auto& t) { Cmd::setMovement(t.a, x(t.a), L"補間移動"); }},
        {"movement flag", [x](auto& t) { Cmd::setMovement(t.a, x(t.a), L"直線移動"); },
         [x](auto& t) { Cmd::toggleMovementFlag(t.a, x(t.a), kIgnore); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        c.setUp(*this);
        const size_t before = records();
        bool changed = false;
        EXPECT_EQ(replay([&] { c.command(*this); }, changed), "") << "the command";
        ASSERT_TRUE(changed) << "the case changes nothing";
        ASSERT_EQ(records(), before + 1);
        EXPECT_EQ(replay([&] { ASSERT_TRUE(undo().undo()); }, changed), "") << "its undo";
        EXPECT_EQ(replay([&] { ASSERT_TRUE(undo().redo()); }, changed), "") << "its redo";
    }
}

// The scenes and the current one, as the scene list and the scene button show them.
std::string sceneList(const Edit::EditService& edit) {
    std::string out = "current " + std::to_string(edit.project().displayScene) + ":";
    for (const auto& s : edit.project().getSceneList())
        out += " " + std::to_string(s->id) + System::wideToUtf8(s->name) + " " + std::to_string(s->videoWidth) + "x" +
               std::to_string(s->videoHeight) + "@" + std::to_string(s->videoRate);
    return out;
}

// The operations on scenes and the focus are kept out of the history; what
// they change reaches the scene's listeners, which are told the scene shown
// after the change, or the focus listeners.
TEST_F(CommandRefreshTest, EverySceneOperationAndTheFocusRefreshWhatShowsThem) {
    const Edit::SceneValues small{L"small", 640, 360, 24, 1, 48000};
    const auto second = [](CommandRefreshTest& t) {
        auto scope = t.service().openSection();
        t.service().project().getOrCreateScene(1)->name = L"second";
    };
    struct Case {
        const char* name;
        std::function<void(CommandRefreshTest&)> setUp;
        std::function<void(CommandRefreshTest&)> operation;
        Refresh needed;
    };
    const auto none = [](CommandRefreshTest&) {};
    const std::vector<Case> cases = {
        {"new scene", [small](auto& t) { t.dialogs->sceneAnswers.push_back(small); },
         [](auto& t) { ASSERT_TRUE(t.service().newScene()); }, Refresh::Scene},
        {"rename", [](auto& t) { t.dialogs->nameAnswers.push_back(L"renamed"); },
         [](auto& t) { t.service().renameScene(0); }, Refresh::Scene},
        {"set up", [small](auto& t) { t.dialogs->sceneAnswers.push_back(small); },
         [](auto& t) { t.service().settingScene(0); }, Refresh::Scene},
        {"show another scene", second, [](auto& t) { t.service().updateScene(1); }, Refresh::Scene},
        {"delete another scene", second, [](auto& t) { t.service().deleteScene(1); }, Refresh::Scene},
        {"delete the current scene",
         [second](auto& t) {
             second(t);
             t.service().updateScene(1);
         },
         [](auto& t) { t.service().deleteScene(1); }, Refresh::Scene},
        {"clear the project", second, [](auto& t) { t.service().clearProject(); }, Refresh::Scene},
        {"focus another object", none, [](auto& t) { t.service().setFocusObject(t.b); }, Refresh::Focus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        c.setUp(*this);
        const std::string before = sceneList(service());
        const Edit::Object* focus = scene().focusObject.get();
        raised = Refresh::None;
        shownScene = -1;
        c.operation(*this);
        ASSERT_TRUE(sceneList(service()) != before || scene().focusObject.get() != focus)
            << "the case changes nothing";
        EXPECT_TRUE(Edit::any(raised, c.needed)) << "raised " << static_cast<uint32_t>(raised);
        if (c.needed == Refresh::Scene) EXPECT_EQ(shownScene, service().project().displayScene);
    }
}

}  // namespace
