// The preview's context menu in the main window, opened through the input
// router: with objects selected it offers the edit, midpoint and group
// entries, greyed as the objects at the cursor allow, and they act.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "PanelFixture.h"
#include "platform/window/Menu.h"
#include "ui/panels/PreviewEditComponent.h"

namespace {

namespace W = Platform::window;

// The tests put a real preview panel in a window, send a context menu message through the input
// router and let a hook answer the menu in place of a user. The hook notes each label with its
// greyed state and returns the id of the wanted entry, so one call to open both reads the menu and
// acts on it. What the entry did is then read from the objects themselves, by their section count
// and group. Shape is only a named video input, enough to give an object an effect.
class Shape : public Effect::EffectBase {
public:
    Shape() {
        name = L"図形";
        role = kInput;
        media = kVideo;
    }
    std::shared_ptr<EffectBase> createInstance() const override { return std::make_shared<Shape>(); }
};

class PreviewMenu : public PanelWindow {
protected:
    void SetUp() override {
        PanelWindow::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        panel = std::make_unique<Component::PreviewEditComponent>();
        service->updateLayout();
        ASSERT_GT(panel->clientRect.h, 0);
    }
    void TearDown() override {
        panel.reset();
        PanelWindow::TearDown();
    }
    Edit::Scene& scene() { return *Edit::EditService::instance()->currentScene(); }
    std::shared_ptr<Edit::Object> add(int32_t layer, int32_t start, int32_t end) {
        auto object = scene().createObject(layer, start, end);
        object->effects.push_back(std::make_shared<Shape>());
        scene().update();
        return object;
    }
    // The labels the menu shows, "(off) " before a greyed one; the entry
    // with the label is chosen.
    std::vector<std::string> open(const std::string& choose) {
        std::vector<std::string> shown;
        W::setMenuAnswerHook([&](W::MenuHandle menu, const W::Point&) -> uint32_t {
            uint32_t chosen = 0;
            for (int32_t i = 0; i < W::getMenuItemCount(menu) && i < 12; ++i) {
                std::string text;
                (void)W::getMenuStringAt(menu, i, text);
                const int32_t id = W::getMenuItemId(menu, i);
                // An id of 0 or less counts as enabled without being asked about, so a separator
                // is listed as "" and not as "(off) ".
                const bool on = id <= 0 || W::isMenuItemEnabled(menu, uint32_t(id));
                shown.push_back((on ? "" : "(off) ") + text);
                // A greyed entry is not chosen even when its label matches; the answer then stays
                // 0.
                if (text == choose && on) chosen = uint32_t(id);
            }
            return chosen;
        });
        Window::WindowMouseService* router = Window::WindowMouseService::get();
        W::Point p{panel->clientRect.x + 5, panel->clientRect.y + 5};
        // The context menu message carries screen coordinates, while the panel's rectangle is in
        // client ones.
        W::clientToScreen(router->window, p);
        router->dispatch(router->window, W::kWmContextMenu, 0, W::makeLParam(p.x, p.y));
        // The hook refers to this call's locals, so it must be gone before they are.
        W::setMenuAnswerHook({});
        return shown;
    }

    std::unique_ptr<Component::PreviewEditComponent> panel;
};

TEST_F(PreviewMenu, WithASelectionItOffersTheEditMidpointAndGroupEntries) {
    auto first = add(0, 0, 29);
    auto second = add(1, 0, 29);
    scene().cursorFrame = 10;
    ASSERT_TRUE(Edit::EditService::instance()->addSelectObject(first, true));
    const std::vector<std::string> one = open("中間点を追加");
    ASSERT_GE(one.size(), 10u);
    // One object with a single section is selected: there is no midpoint to delete and nothing to
    // group it with, so both entries are grey.
    EXPECT_EQ(std::vector<std::string>(one.begin(), one.begin() + 10),
              (std::vector<std::string>{"切り取り", "コピー", "(off) 貼り付け", "削除", "", "中間点を追加",
                                        "(off) 中間点を削除", "", "(off) グループ化", "(off) グループ解除"}));
    EXPECT_EQ(first->sectionCount(), 2) << "a midpoint at the cursor";
    // At the midpoint it can go again; two objects selected can be grouped.
    ASSERT_TRUE(Edit::EditService::instance()->addSelectObject(second, true));
    // The labels are noted before the chosen entry acts, so they show the state with both objects
    // selected but not yet grouped.
    const std::vector<std::string> two = open("グループ化");
    ASSERT_GE(two.size(), 10u);
    EXPECT_EQ(two[6], "中間点を削除");
    EXPECT_EQ(two[8], "グループ化");
    // The first half matters: two objects without a group would also compare equal.
    EXPECT_TRUE(first->group && first->group == second->group) << "grouped";
    open("中間点を削除");
    EXPECT_EQ(first->sectionCount(), 1);
}

}  // namespace
