// Ctrl+V in the running program lands under the pointer while the pointer
// last seen is over the timeline's object area, and at the cursor below the
// copied block once it has left. The pointer moves and the key go through
// the input router as the window layer's messages.
#include <gtest/gtest.h>

#include <string>

#include "ProgramMenuFixture.h"
#include "app/Application.h"
#include "core/TextConvert.h"
#include "core/TranslateService.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/Scene.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Message.h"
#include "support/ScriptedBoxes.h"
#include "support/ScriptedDialogs.h"
#include "ui/dialogs/DialogTemplate.h"
#include "platform/window/Menu.h"
#include "ui/framework/WindowMouseService.h"
#include "ui/panels/EditComponent.h"
#include "ui/panels/EditLayerObjectControl.h"

namespace W = Platform::window;

namespace {

class PasteAtPointer : public ProgramMenuFixture {
protected:
    PasteAtPointer() : ProgramMenuFixture("pasteatpointer") {}
};

// A key as the window layer reports it: down and up, the modifier noted as held.
void keyWithControl(uint32_t key) {
    const auto note = [](uint32_t vk, bool down) {
        W::KeyMap::noteEvent(vk, down);
        W::Message m;
        m.message = down ? W::kWmKeyDown : W::kWmKeyUp;
        m.wParam = vk;
        W::KeyMap::noteRetrieved(m);
    };
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    note(W::kVkControl, true);
    note(key, true);
    router->dispatch(router->window, W::kWmKeyDown, key, 0);
    note(key, false);
    router->dispatch(router->window, W::kWmKeyUp, key, 0);
    note(W::kVkControl, false);
    router->dispatch(router->window, W::kWmKeyUp, W::kVkControl, 0);
}

// Per layer "L<i>:" and each object's frames.
std::string frames(const Edit::Scene& scene) {
    std::string out;
    for (int32_t i = 0; i < scene.layerCount(); ++i) {
        const auto& objects = scene.getLayer(i).objects;
        if (objects.empty()) continue;
        out += (out.empty() ? "L" : "; L") + std::to_string(i) + ":";
        for (const auto& o : objects) out += " " + std::to_string(o->start) + ".." + std::to_string(o->end);
    }
    return out;
}

TEST_F(PasteAtPointer, CtrlVPastesUnderThePointerOverTheTimelineElseAtTheCursor) {
    ScriptedBoxes boxes;
    std::string overTimeline, afterLeaving;
    App::Steps steps = App::programSteps();
    steps.run = [&] {
        Component::EditComponent* timeline = Component::EditComponent::get();
        ASSERT_NE(timeline, nullptr);
        Edit::EditService& edit = *Edit::EditService::instance();
        Edit::Scene& scene = *edit.currentScene();
        const auto made = Edit::EditCommand::createObject(L"図形", 0, 10);
        scene.displayZoom = Edit::FrameZoom(10000);  // a pixel a frame
        timeline->showScene(edit.currentScene());
        const int32_t length = made->end - made->start;
        keyWithControl('C');
        // Over frame 300 of layer 3 (the view's first row and frame shown).
        Window::WindowMouseService* router = Window::WindowMouseService::get();
        const auto& area = timeline->objectArea->fullRect;
        const int32_t row = timeline->view.metrics.layerHeight;
        const int32_t x = area.x + 300 - timeline->view.displayFrame, y = area.y + 3 * row + row / 2;
        router->dispatch(router->window, W::kWmMouseMove, 0, W::makeLParam(x, y));
        keyWithControl('V');
        overTimeline = frames(scene);
        // Off the window: at the cursor, on the block's own layer where it fits there.
        scene.cursorFrame = 500;
        router->dispatch(router->window, W::kWmMouseLeave, 0, 0);
        keyWithControl('V');
        afterLeaving = frames(scene);
        const auto at = [&](int32_t start) { return std::to_string(start) + ".." + std::to_string(start + length); };
        EXPECT_EQ(overTimeline, "L0: " + at(10) + "; L3: " + at(300));
        EXPECT_EQ(afterLeaving, "L0: " + at(10) + " " + at(500) + "; L3: " + at(300));
    };
    EXPECT_EQ(App::run(steps), 0);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
}

// Whether the Edit popup of the main window's bar offers paste, as it shows
// when opened.
bool pasteOffered() {
    // The labels in the language the program chose.
    const auto shown = [](const wchar_t* text) {
        return System::wideToUtf8(Translate::TranslateService::get()->getMenuText(text));
    };
    const std::string editLabel = shown(L"編集"), pasteLabel = shown(L"オブジェクトを貼り付け");
    Window::WindowMouseService* router = Window::WindowMouseService::get();
    const W::MenuHandle bar = W::getWindowMenu(router->window);
    for (int32_t top = 0; top < W::getMenuItemCount(bar); ++top) {
        std::string label;
        if (!W::getMenuStringAt(bar, top, label) || label.rfind(editLabel, 0) != 0) continue;
        (void)W::openWindowMenuPopup(router->window, top, 0);
        const W::MenuHandle edit = W::getSubMenu(bar, top);
        for (int32_t i = 0; i < W::getMenuItemCount(edit); ++i) {
            std::string text;
            if (W::getMenuStringAt(edit, i, text) && text.rfind(pasteLabel + "\t", 0) == 0)
                return W::isMenuItemEnabledAt(edit, i);
        }
    }
    ADD_FAILURE() << "no paste entry in the Edit menu";
    return false;
}

// Ctrl+N's new project (answered OK) empties the edit clipboard with the old
// project: paste is greyed and Ctrl+V pastes nothing, though our own copy is
// still on the desktop clipboard.
TEST_F(PasteAtPointer, ANewProjectEmptiesTheEditClipboard) {
    ScriptedBoxes boxes;
    ScriptedDialogs dialogs;
    dialogs.answers.push_back([](W::DialogWindow& d) { d.press(Dialog::DialogTemplate::kOkButtonId); });
    bool before = false, after = true;
    size_t pasted = 1;
    App::Steps steps = App::programSteps();
    steps.run = [&] {
        Component::EditComponent* timeline = Component::EditComponent::get();
        ASSERT_NE(timeline, nullptr);
        Edit::EditService& edit = *Edit::EditService::instance();
        (void)Edit::EditCommand::createObject(L"図形", 0, 10);
        timeline->showScene(edit.currentScene());
        keyWithControl('C');
        before = pasteOffered();
        keyWithControl('N');
        ASSERT_EQ(dialogs.shown.size(), 1u) << "the new project's dialog";
        after = pasteOffered();
        Window::WindowMouseService* router = Window::WindowMouseService::get();
        router->dispatch(router->window, W::kWmMouseLeave, 0, 0);
        keyWithControl('V');
        pasted = 0;
        const Edit::Scene& scene = *edit.currentScene();
        for (int32_t i = 0; i < scene.layerCount(); ++i) pasted += scene.getLayer(i).objects.size();
    };
    EXPECT_EQ(App::run(steps), 0);
    EXPECT_TRUE(before) << "paste offered after the copy";
    EXPECT_FALSE(after) << "paste greyed in the new project";
    EXPECT_EQ(pasted, 0u);
}

}  // namespace
