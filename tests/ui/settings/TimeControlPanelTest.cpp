// The time-control panel in a main window, driven through the input router:
// a number item given a time-controlled movement binds it; drags of points
// and handles and the context menu's add, delete, copy and paste change the
// item's stored curve, each one undo step, and the curve the renderer
// evaluates passes as the editor draws it; presets are saved and loaded back.
#include "ui/settings/EffectTimeSettingComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SettingFixture.h"
#include "core/HookScope.h"
#include "core/TextConvert.h"
#include "edit/ObjectEffectCommands.h"
#include "edit/UndoService.h"
#include "effect/EffectItemGroup.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "effect/MovementParamsManager.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Menu.h"
#include "platform/window/MessageBox.h"
#include "support/ScriptedDialogs.h"
#include "ui/dialogs/DialogTemplate.h"
#include "ui/framework/ToolTips.h"
#include "support/TestEditHost.h"

namespace {

namespace W = Platform::window;
using Component::EffectTimeSettingComponent;
using Component::EffectTimeSettingControl;
using TestSupport::Input;
using TestSupport::RouterStep;
using Anchor = EffectTimeSettingControl::ControlAnchor;

// Given to setMovement and expected again at the end of the panel title, so both uses have to be
// the same text.
constexpr const wchar_t* kTimed = L"直線移動(時間制御)";

// An effect whose X, Y and Z share one movement, then a lone number.
class GroupEffect : public Effect::EffectBase {
public:
    GroupEffect() {
        name = L"座標の効果";
        role = kFilter;
        media = kVideo;
        placement = kVideo;
    }
    std::shared_ptr<EffectBase> createInstance() const override { return std::make_shared<GroupEffect>(); }

    // The items enter the list in the order of their declaration, which makes X the first one that
    // a search through the effect meets.
    Effect::EffectItemNumber x{&items, L"X", 0, -100, 100, 0.1};
    Effect::EffectItemNumber y{&items, L"Y", 0, -100, 100, 0.1};
    Effect::EffectItemNumber z{&items, L"Z", 0, -100, 100, 0.1};
    Effect::EffectItemNumber size{&items, L"サイズ", 0, 0, 100, 1};
    // Declared after the three items so that they are constructed before the group takes their
    // addresses.
    Effect::EffectItemGroup group{{&x, &y, &z}};
};

// A point on the curve at progress t as the renderer finds it: the segment
// holding t, its parameter by bisection on the horizontal Bezier.
double reference(const std::vector<Anchor>& points, double t) {
    // Needs at least two points. The search stops at the last segment, so t = 1 is found there,
    // and a t exactly on an inner point belongs to the segment that ends at it.
    size_t i = 0;
    while (i + 2 < points.size() && t > points[i + 1].x) ++i;
    const Anchor& a = points[i];
    const Anchor& b = points[i + 1];
    // Cubic Bezier with its control points at a plus its handle and b minus its handle. For the
    // straight line these are 0.25 and 0.75 in both directions, so x equals y all along and the
    // result is t itself.
    const auto bez = [](double p0, double p1, double p2, double p3, double s) {
        const double u = 1 - s;
        return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
    };
    // Halving the interval works because x is taken to grow with the parameter. After 80 rounds
    // the bounds are as close as doubles allow, so the error left is far below the tolerance of
    // the tests.
    double lo = 0, hi = 1;
    for (int k = 0; k < 80; ++k) {
        const double mid = (lo + hi) / 2;
        (bez(a.x, a.x + a.handleX, b.x - b.handleX, b.x, mid) < t ? lo : hi) = mid;
    }
    return bez(a.y, a.y + a.handleY, b.y - b.handleY, b.y, (lo + hi) / 2);
}

// Sets up the panel and one object with a number item, and turns curve positions into pixels for
// drags and menus. Tests call bindNumber first, since the points and the plot size have a meaning
// only once an item is bound.
class TimeControlPanel : public SettingWindow {
protected:
    void SetUp() override {
        SettingWindow::SetUp();
        if (IsSkipped()) return;
        effects.emplace();
        // Forwards movement changes to the panel, which is how setMovement can make it show
        // itself. The lambda looks the panel up at each call, so it can be installed before the
        // panel is made, but no movement may change until then.
        follow.emplace(TestSupport::EditHost::setTimeControlTarget,
                       [](const std::shared_ptr<Edit::Object>& o, Effect::EffectItemNumber& item) {
                           EffectTimeSettingComponent::get()->followMovementChange(o, item);
                       });
        holder.emplace();
        panel = EffectTimeSettingComponent::get();
        object = addObject(0, 0, 99);
    }
    void TearDown() override {
        W::setMenuAnswerHook({});
        Window::ToolTips::hide();
        // The panel goes before the hook that reaches it, and the project is cleared while the
        // effect service still exists.
        holder.reset();
        follow.reset();
        if (Edit::EditService* edit = Edit::EditService::instance()) edit->clearProject();
        effects.reset();
        SettingWindow::TearDown();
    }
    Effect::EffectItemNumber& number() { return effectOf(object).number; }
    EffectTimeSettingControl& editor() { return panel->editor(); }
    void focus(const std::shared_ptr<Edit::Object>& o) {
        // The panel is told when this section closes at the end of the function, so callers can
        // check the binding on the next line.
        const auto scope = Edit::EditService::instance()->openSection();
        scope->scene->focusObject = o;
        scope->focusChanged = true;
    }
    // The item given the time-controlled movement: the panel shows itself bound to it.
    void bindNumber() {
        // This is one undo step by itself, which the tests that count steps have to allow for.
        Edit::EditCommand::setMovement(object, number(), kTimed);
        ASSERT_TRUE(panel->shown());
        ASSERT_EQ(editor().item, &number());
        // The drags are tens of pixels long, so a very small plot would run them into its limits
        // and spoil the expected values.
        ASSERT_GT(editor().plotW, 100);
        ASSERT_GT(editor().plotH, 60);
    }
    // Client pixels of a curve position.
    int32_t px(double x) { return editor().fullRect.x + static_cast<int32_t>(std::lround(editor().plotX(x))); }
    // Curve y grows upwards and pixels grow downwards. With a plot 200 high and its margin of 10,
    // y = 0.25 lies 160 pixels below the top of the editor. Rounding to whole pixels means that a
    // position may not convert back exactly.
    int32_t py(double y) { return editor().fullRect.y + static_cast<int32_t>(std::lround(editor().plotY(y))); }
    // A press at (x, y), moved by (dx, dy) pixels in two steps, released.
    void drag(int32_t x, int32_t y, int32_t dx, int32_t dy) {
        // The halfway move makes the drag arrive in two parts, and the end is always the full
        // distance whatever the halving rounds to. With dx and dy at 0 it is a plain click.
        driver.run({{Input::Move, x, y},
                    {Input::Press, x, y},
                    {Input::Move, x + dx / 2, y + dy / 2},
                    {Input::Move, x + dx, y + dy},
                    {Input::Release, x + dx, y + dy}});
    }
    // The context menu at (x, y), answered with the entry of this label;
    // what it offered, '-' before a greyed entry.
    std::vector<std::string> menuAt(int32_t x, int32_t y, const std::string& label) {
        std::vector<std::string> offered;
        // The hook refers to locals of this function, so it must be removed before the function
        // returns.
        W::setMenuAnswerHook([&](W::MenuHandle menu, const W::Point&) -> uint32_t {
            uint32_t chosen = 0;
            for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
                std::string text;
                // Entries without text are left out, so an index into the result counts labelled
                // entries only. It also means that an empty label chooses nothing.
                if (!W::getMenuStringAt(menu, i, text) || text.empty()) continue;
                const auto id = static_cast<uint32_t>(W::getMenuItemId(menu, i));
                // An entry that opens a submenu is never marked as greyed; the others are looked
                // up by their id.
                const bool greyed = W::getSubMenu(menu, i) == nullptr && !W::isMenuItemEnabled(menu, id);
                offered.push_back((greyed ? "-" : "") + text);
                if (text == label) chosen = id;
            }
            return chosen;
        });
        // The pointer is moved there first, as it would be before a real right click. The menu
        // message then needs the same point in screen coordinates.
        driver.send({Input::Move, x, y});
        W::Point at{x, y};
        Window::WindowMouseService& router = *Window::WindowMouseService::get();
        (void)W::clientToScreen(router.window, at);
        router.dispatch(router.window, W::kWmContextMenu, 0, W::makeLParam(at.x, at.y));
        W::setMenuAnswerHook({});
        return offered;
    }
    static int32_t undoAll() {
        // Counts the steps that really were undone and stops at the first refusal. SetUp leaves no
        // steps, so after bindNumber alone the result is 1.
        int32_t steps = 0;
        while (Undo::UndoService::get()->canUndo() && Undo::UndoService::get()->undo()) ++steps;
        return steps;
    }

    std::optional<System::ServiceHolder<Effect::EffectService>> effects;
    std::optional<System::HookScope<TestSupport::EditHost::TimeControlTarget>> follow;
    std::optional<System::ServiceHolder<EffectTimeSettingComponent>> holder;
    EffectTimeSettingComponent* panel = nullptr;
    std::shared_ptr<Edit::Object> object;
};

// Follows the binding from the unbound panel through a timed movement to a plain one, and then
// checks that the option can keep the panel out of it.
TEST_F(TimeControlPanel, ATimedMovementBindsTheItemAndNamesItInTheTitle) {
    EXPECT_EQ(panel->sectionName(), "Window.setting.time");
    EXPECT_FALSE(panel->shown()) << "hidden at first";
    EXPECT_EQ(panel->header().title.text, L"時間制御");
    EXPECT_EQ(panel->header().title.textBrush, Window::StyleBrushList::TextDisable);

    bindNumber();
    // The title is made of the effect name, the item name in brackets and the movement name.
    EXPECT_EQ(panel->header().title.text, L"テスト効果 [数値] " + std::wstring(kTimed));
    EXPECT_EQ(panel->header().title.textBrush, Window::StyleBrushList::Text);
    EXPECT_EQ(editor().anchors, (std::vector<Anchor>{{0, 0, 0.25, 0.25}, {1, 1, 0.25, 0.25}}))
        << "no stored curve: the straight line";

    // Back to a movement without a curve: the refresh drops the binding.
    Edit::EditCommand::setMovement(object, number(), L"直線移動");
    EXPECT_EQ(editor().item, nullptr);
    EXPECT_EQ(panel->header().title.text, L"時間制御");

    // With the option off a timed movement leaves the hidden panel alone.
    panel->show(false);
    // Hidden and with the option off, the panel must neither show itself nor bind behind the
    // scenes.
    panel->showWindowTargetMovement = 0;
    Edit::EditCommand::setMovement(object, number(), kTimed);
    EXPECT_FALSE(panel->shown());
    EXPECT_EQ(editor().item, nullptr);
}

// One continuous editing session: every step starts from the curve that the step before it left,
// so steps cannot be reordered or dropped without new expected values.
TEST_F(TimeControlPanel, CurveEditsStoreTheShortestFormAndAreOneUndoStepEach) {
    bindNumber();
    // Held as doubles so that 20 / w is a fraction. On a plot 200 wide, a drag of 20 pixels moves
    // a handle by 0.1, from 0.25 to 0.35.
    const double w = editor().plotW, h = editor().plotH;
    // Filled in by the gestures and read by the expected points of later steps, which is why those
    // are functions and not ready-made lists.
    double addedX = 0, addedY = 0, movedY = 0;
    std::vector<double> copied;
    struct Step {
        const char* name;
        std::function<void()> gesture;
        bool undoStep;
        // Nothing is stored for the straight line, 4 values for two end points with only their
        // handles changed, and 4 values for each point once there is an inner one, so 12 for three
        // points.
        size_t stored;                                // values on the item
        std::function<std::vector<Anchor>()> points;  // the editor's points after it
    };
    const std::vector<Step> steps = {
        {"a click on a point that moves nothing", [&] { drag(px(1), py(1), 0, 0); }, false, 0,
         [] { return std::vector<Anchor>{{0, 0, 0.25, 0.25}, {1, 1, 0.25, 0.25}}; }},
        {"the first + handle pulled right: the two end handles",
         [&] { drag(px(0.25), py(0.25), 20, 0); }, true, 4,
         [&] { return std::vector<Anchor>{{0, 0, 0.25 + 20 / w, 0.25}, {1, 1, 0.25, 0.25}}; }},
        {"a point added from the menu: four values a point",
         [&] {
             // The point lands on a whole pixel, so its expected place is worked back from that
             // pixel with the margin of 10. On a plot 201 wide, 0.5 rounds to pixel 101 of the
             // plot and gives 101 / 201, not 0.5.
             const int32_t x = px(0.5), y = py(0.5);
             addedX = (x - editor().fullRect.x - 10) / w;
             addedY = 1 - (y - editor().fullRect.y - 10) / h;
             menuAt(x, y, "制御点を追加");
         },
         true, 12,
         [&] { return std::vector<Anchor>{{0, 0, 0.25 + 20 / w, 0.25}, {addedX, addedY, 0.2, 0}, {1, 1, 0.25, 0.25}}; }},
        {"the new point dragged up",
         [&] {
             // Up on the screen is a negative distance in pixels but a larger y on the curve, so
             // 30 pixels up add 30 / h.
             drag(px(addedX), py(addedY), 0, -30);
             movedY = addedY + 30 / h;
         },
         true, 12,
         [&] { return std::vector<Anchor>{{0, 0, 0.25 + 20 / w, 0.25}, {addedX, movedY, 0.2, 0}, {1, 1, 0.25, 0.25}}; }},
        {"the new point dragged far right stops short of the end",
         [&] { drag(px(addedX), py(movedY), static_cast<int32_t>(2 * w), 0); }, true, 12,
         [&] {
             // However far the pull goes, the inner point stops 1e-7 before the end point, so the
             // order of the points is kept.
             return std::vector<Anchor>{{0, 0, 0.25 + 20 / w, 0.25}, {1 - 1e-7, movedY, 0.2, 0}, {1, 1, 0.25, 0.25}};
         }},
        {"the curve copied: no step",
         [&] {
             // Near the bottom in the middle there is no point under the pointer, so the copy is
             // made from an empty part of the plot.
             menuAt(px(0.5), py(0.1), "コピー");
             // Kept to compare with the item after the paste at the end, value for value.
             copied = number().timeControl;
         },
         false, 12,
         [&] { return std::vector<Anchor>{{0, 0, 0.25 + 20 / w, 0.25}, {1 - 1e-7, movedY, 0.2, 0}, {1, 1, 0.25, 0.25}}; }},
        {"the point deleted from the menu: the two end handles again",
         [&] {
             // The point shares its pixel column with the end point by now, so only its height
             // tells the two apart. No entry in the expected list carries a dash, so delete and
             // paste are both available here.
             const std::vector<std::string> offered = menuAt(px(1 - 1e-7), py(movedY), "制御点を削除");
             EXPECT_EQ(offered, (std::vector<std::string>{"制御点を追加", "制御点を削除", "コピー", "貼り付け",
                                                          "オプション", "ウィンドウ配置"}));
         },
         true, 4, [&] { return std::vector<Anchor>{{0, 0, 0.25 + 20 / w, 0.25}, {1, 1, 0.25, 0.25}}; }},
        {"the copied curve pasted back", [&] { menuAt(px(0.5), py(0.1), "貼り付け"); }, true, 12,
         [&] { return std::vector<Anchor>{{0, 0, 0.25 + 20 / w, 0.25}, {1 - 1e-7, movedY, 0.2, 0}, {1, 1, 0.25, 0.25}}; }},
    };
    int32_t expectedSteps = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.gesture();
        if (step.undoStep) ++expectedSteps;
        // Taken after the gesture, because the gesture may have just set the values that it uses.
        const std::vector<Anchor> points = step.points();
        // The sizes have to agree before the loop indexes both lists.
        ASSERT_EQ(editor().anchors.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(editor().anchors[i].x, points[i].x, 1e-12) << "point " << i;
            EXPECT_NEAR(editor().anchors[i].y, points[i].y, 1e-12) << "point " << i;
            EXPECT_NEAR(editor().anchors[i].handleX, points[i].handleX, 1e-12) << "point " << i;
            EXPECT_NEAR(editor().anchors[i].handleY, points[i].handleY, 1e-12) << "point " << i;
        }
        // Checked apart from the points, since the same curve could also be stored in a longer
        // form.
        EXPECT_EQ(number().timeControl.size(), step.stored);
        // What the renderer makes of the stored values is the curve drawn.
        for (double t : {0.0, 0.1, 0.3, 0.5, 0.7, 0.9, 1.0})
            EXPECT_NEAR(number().applyTimeControl(t), reference(points, t), 1e-5) << "at " << t;
        // The rendered curve must also pass through each point itself, where two segments meet.
        for (const Anchor& p : points) EXPECT_NEAR(number().applyTimeControl(p.x), p.y, 1e-5) << "through " << p.x;
    }
    EXPECT_EQ(number().timeControl, copied);
    // Six of the gestures are undo steps; the click and the copy are not. Undoing exactly that
    // many has to arrive at the curve without stored values.
    for (int32_t i = 0; i < expectedSteps; ++i) ASSERT_TRUE(Undo::UndoService::get()->undo());
    EXPECT_TRUE(number().timeControl.empty());
    EXPECT_EQ(editor().anchors, (std::vector<Anchor>{{0, 0, 0.25, 0.25}, {1, 1, 0.25, 0.25}}))
        << "the editor follows the undo";
    // The step before them gave the item its movement: undone, the panel lets go.
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(editor().item, nullptr);
}

// A drag is given up halfway. An earlier edit is made first so that the test can tell "back to the
// press" from "back to the straight line".
TEST_F(TimeControlPanel, EscapePutsADraggedHandleBackAndLeavesTheHistoryAsBeforeThePress) {
    bindNumber();
    const std::vector<Anchor> straight{{0, 0, 0.25, 0.25}, {1, 1, 0.25, 0.25}};
    // The earlier edit: the first + handle pulled right.
    drag(px(0.25), py(0.25), 20, 0);
    const std::vector<double> pulled = number().timeControl;
    const std::vector<Anchor> shown = editor().anchors;
    ASSERT_EQ(pulled.size(), 4u);
    // Counted before the press, so that a record opened by the press or by a move and then left
    // behind would show.
    const size_t records = scene->undoHistory.records.size();
    // The first pull moved the handle 20 pixels right at the same height, so this is where it has
    // to be picked up.
    const int32_t x = px(0.25 + 20 / static_cast<double>(editor().plotW)), y = py(0.25);
    // There is no release here: the button is still down when Escape arrives.
    driver.run(
        {{Input::Move, x, y}, {Input::Press, x, y}, {Input::Move, x + 10, y - 5}, {Input::Move, x + 20, y - 10}});
    ASSERT_NE(number().timeControl, pulled) << "the drag changed the curve";
    Window::WindowMouseService& router = *Window::WindowMouseService::get();
    EXPECT_TRUE(router.dispatch(router.window, W::kWmKeyDown, W::kVkEscape, 0));
    EXPECT_EQ(number().timeControl, pulled) << "Escape put it back";
    EXPECT_EQ(editor().anchors, shown) << "the editor shows the curve of the press";
    // The button is still held after Escape, so further moves must not pick the handle up again,
    // and the release must not store anything.
    driver.run({{Input::Move, x + 40, y - 20}, {Input::Release, x + 40, y - 20}});
    EXPECT_EQ(number().timeControl, pulled) << "the moves and the release after Escape changed it";
    EXPECT_EQ(scene->undoHistory.records.size(), records) << "the drag left no undo step";
    // If the abandoned drag had left a record, this undo would stop at the pulled curve and not
    // reach the straight line.
    ASSERT_TRUE(Undo::UndoService::get()->undo());
    EXPECT_EQ(editor().anchors, straight) << "the undo takes back the edit before the drag";
}

TEST_F(TimeControlPanel, AddingAvoidsTakenPositionsAndTheEnds) {
    bindNumber();
    // The rows build on each other: the second 0.5 is taken only because the first one was added,
    // and the second 1.0 finds the place at 1 - 1e-7 filled by the row before it.
    const struct {
        double x, expected;
    } cases[] = {
        {0.0, 1e-7},          // the start is the first point's
        {0.5, 0.5},           // free
        {0.5, 0.5 + 1e-7},    // taken: one step right
        {1.0, 1 - 1e-7},      // the end is the last point's
        {1.0, 1 - 2e-7},      // right of it is blocked up to 1: one step left
    };
    for (const auto& c : cases) {
        // Called directly and not through the menu, because steps of 1e-7 are much finer than a
        // pixel.
        editor().addControlAnchor(c.x, 0.5);
        // The tolerance of 1e-12 is far below the spacing of 1e-7, so a neighbouring point cannot
        // pass for the expected one.
        const bool found = std::any_of(editor().anchors.begin(), editor().anchors.end(),
                                       [&](const Anchor& a) { return std::fabs(a.x - c.expected) < 1e-12; });
        EXPECT_TRUE(found) << c.x << " -> " << c.expected;
    }
    for (size_t i = 1; i < editor().anchors.size(); ++i) EXPECT_LT(editor().anchors[i - 1].x, editor().anchors[i].x);
    // Five points added to the two ends make 7 points and 28 values.
    EXPECT_EQ(number().timeControl.size(), 4 * editor().anchors.size());
}

TEST_F(TimeControlPanel, ShiftAndTheEndsKeepHandlesInBounds) {
    bindNumber();
    const double w = editor().plotW;
    // Pulling the last point's - handle far past the square: its end stays inside.
    drag(px(0.75), py(0.75), static_cast<int32_t>(-3 * w), 0);
    // The handle started 0.25 wide, and three plot widths to the left would make it 3.25. Its
    // width has to stop at 1, and the height of its end has to stay between 0 and 1.
    const Anchor& last = editor().anchors.back();
    EXPECT_EQ(last.x, 1.0);
    EXPECT_LE(last.handleX, 1.0);
    EXPECT_GE(last.y - last.handleY, 0.0);
    EXPECT_LE(last.y - last.handleY, 1.0);
    // The end point moves only up and down.
    drag(px(0), py(0), 40, -20);
    // The drag went 40 pixels right and 20 up; only the upward part may count, as 20 / plotH.
    EXPECT_EQ(editor().anchors.front().x, 0.0);
    EXPECT_NEAR(editor().anchors.front().y, 20.0 / editor().plotH, 1e-12);

    // With Shift a handle drag keeps the longer component on screen only.
    const auto shift = [](bool down) {
        // Both ways of noting a key are told, so the held Shift is seen whichever of them the drag
        // asks.
        W::Message m;
        m.message = down ? W::kWmKeyDown : W::kWmKeyUp;
        m.wParam = W::kVkShift;
        W::KeyMap::noteRetrieved(m);
        W::KeyMap::noteEvent(W::kVkShift, down);
    };
    // A reference, so it reads the handle as each drag leaves it, while the copy taken inside the
    // loop keeps the state before the drag.
    const Anchor& first = editor().anchors.front();
    // The second pull brings the handle back to 5 pixels across and 40 up.
    const struct {
        int32_t dx, dy;
        bool horizontal;
    } pulls[] = {{30, -10, true}, {0, -40, false}};
    // Taken by value, because dx of the second pull is worked out only when its turn comes.
    for (auto pull : pulls) {
        const Anchor before = first;
        // If the handle is 80 pixels wide after the first pull, dx becomes 5 - 80 = -75. That
        // leaves 5 pixels across against 40 up, so the vertical part is the longer one and the
        // horizontal part is dropped.
        if (!pull.horizontal) pull.dx = 5 - static_cast<int32_t>(std::lround(editor().plotW * first.handleX));
        shift(true);
        drag(px(first.x + first.handleX), py(first.y + first.handleY), pull.dx, pull.dy);
        shift(false);
        if (pull.horizontal) {
            EXPECT_EQ(first.handleY, 0.0) << pull.dx << "," << pull.dy;
            // The handle still follows the 30 pixels to the right; only its height was flattened.
            EXPECT_GT(first.handleX, before.handleX);
        } else {
            EXPECT_EQ(first.handleX, 0.0) << pull.dx << "," << pull.dy;
            EXPECT_GT(first.handleY, 0.0);
        }
    }
}

TEST_F(TimeControlPanel, DeleteIsOfferedOnlyOverAnInteriorPoint) {
    bindNumber();
    editor().addControlAnchor(0.5, 0.5);
    // A point added this way has a handle of 0.2 across and 0 up, so its + handle ends at 0.7,
    // 0.5. Being over a handle does not count as being over its point.
    const struct {
        const char* over;
        double x, y;
        bool enabled;
    } cases[] = {
        {"the interior point", 0.5, 0.5, true},
        {"an end point", 1, 1, false},
        {"the interior point's + handle", 0.5 + 0.2, 0.5, false},
        {"nothing", 0.5, 0.95, false},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> offered = menuAt(px(c.x), py(c.y), "");
        // Delete is the second entry, so at least two are needed before it is read.
        ASSERT_GE(offered.size(), 2u) << c.over;
        EXPECT_EQ(offered[1], c.enabled ? "制御点を削除" : "-制御点を削除") << c.over;
    }
    // No entry was chosen, so the two ends and the added point must all still be there.
    EXPECT_EQ(editor().anchors.size(), 3u);
}

// Uses an effect with a group of three items and a lone one, to check both the choice of the item
// and the way a group is named.
TEST_F(TimeControlPanel, FocusBindsTheFirstTimedItemAndTheMenuListsAGroupOnce) {
    auto coords = scene->createObject(2, 0, 99);
    auto effect = std::make_shared<GroupEffect>();
    coords->effects.push_back(effect);
    scene->update();
    panel->show(true);
    service->updateLayout();
    for (Effect::EffectItemNumber* item : {&effect->y, &effect->size})
        Edit::EditCommand::setMovement(coords, *item, kTimed);  // Y sets X, Y and Z
    panel->show(true);
    // Setting the movements may already have bound an item, so the target is cleared and the
    // binding below can come only from the focus.
    editor().clearTarget();

    focus(coords);
    // The movement was set through Y, but the group shares it, and X comes first among the items.
    EXPECT_EQ(editor().item, &effect->x) << "the first time-controlled item";
    EXPECT_EQ(panel->header().title.text, L"座標の効果 [X,Y,Z] " + std::wstring(kTimed));

    std::vector<std::string> offered;
    W::setMenuAnswerHook([&](W::MenuHandle menu, const W::Point&) -> uint32_t {
        uint32_t chosen = 0;
        for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
            std::string text;
            W::getMenuStringAt(menu, i, text);
            const auto id = static_cast<uint32_t>(W::getMenuItemId(menu, i));
            // A star marks the checked entry, which should be the one for the item bound at that
            // moment.
            offered.push_back((W::isMenuItemChecked(menu, id) ? "*" : "") + text);
            if (text.rfind("座標の効果 [サイズ]", 0) == 0) chosen = id;
        }
        return chosen;
    });
    const Window::MouseRect& head = panel->header().fullRect;
    // A click in the middle of the header opens the list of items, and the hook answers it during
    // the press or the release.
    driver.run({{Input::Move, head.x + head.w / 2, head.y + head.h / 2},
                {Input::Press, head.x + head.w / 2, head.y + head.h / 2},
                {Input::Release, head.x + head.w / 2, head.y + head.h / 2}});
    // Three timed items of one group make a single entry, and the lone number makes the other.
    EXPECT_EQ(offered, (std::vector<std::string>{"*座標の効果 [X,Y,Z]", "座標の効果 [サイズ]"}));
    EXPECT_EQ(editor().item, &effect->size) << "the chosen entry binds";

    // An object without such items leaves the panel unbound.
    focus(object);
    // The only item of this kind in that object has no timed movement, so there is nothing to bind
    // and the title falls back to its plain text.
    EXPECT_EQ(editor().item, nullptr);
    EXPECT_EQ(panel->header().title.text, L"時間制御");
    // A hidden panel drops the binding at the next focus change.
    focus(coords);
    EXPECT_EQ(editor().item, &effect->x);
    panel->show(false);
    focus(nullptr);
    EXPECT_EQ(editor().item, nullptr);
}

// Saves a curve, declines to overwrite it, and loads it back from the menu. The dialogs and boxes
// wait for an answer, so each answer is queued before the call that opens them.
TEST_F(TimeControlPanel, PresetsAreSavedUnderTheirLabelAndLoadBack) {
    bindNumber();
    Effect::MovementParamsManager& presets = *Effect::MovementParamsManager::get();
    drag(px(0.25), py(0.25), 30, 0);
    const std::vector<double> curve = number().timeControl;
    ASSERT_EQ(curve.size(), 4u);

    ScriptedDialogs dialogs;
    std::vector<int> boxAnswers;  // OK once these run out
    size_t boxesShown = 0;
    // The earlier hook is kept so that it can be put back once the boxes are done with.
    const W::MessageBoxHook previousBoxes = W::setMessageBoxHook([&](const W::MessageBoxRequest&) {
        ++boxesShown;
        if (boxAnswers.empty()) return W::kIdOk;
        const int answer = boxAnswers.front();
        // Answers are used from the front, in the order in which they were queued.
        boxAnswers.erase(boxAnswers.begin());
        return answer;
    });
    const auto answer = [&](const char* name, const char* label) {
        // The name and label pointers are copied into the stored lambda, which runs later; string
        // literals live long enough for that.
        dialogs.answers.push_back([=](W::DialogWindow& d) {
            d.setText(ScriptedDialogs::field(d, "プリセット名"), name);
            d.setText(ScriptedDialogs::field(d, "ラベル"), label);
            d.press(Dialog::DialogTemplate::kOkButtonId);
        });
    };
    answer("ease", "mine");
    panel->createPreset();
    EXPECT_EQ(dialogs.shown.back().caption, "プリセットを作成 - 時間制御");
    const std::filesystem::path file = appData() / "Default" / "ease.params";
    ASSERT_TRUE(std::filesystem::exists(file));
    const Effect::MovementParamsDefine* saved = presets.find(L"ease");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->values.size(), curve.size());
    // The values have been through a file, so they are compared with a tolerance and not for
    // equality.
    for (size_t i = 0; i < curve.size(); ++i) EXPECT_NEAR(saved->values[i], curve[i], 1e-6) << "six decimals kept";
    EXPECT_EQ(saved->label, L"mine");

    // The same name again: declining the overwrite asks again with the fields kept.
    answer("ease", "other");
    // This answers the overwrite question. The dialog then comes up a second time, and the cancel
    // queued next is what ends it.
    boxAnswers.push_back(W::kIdCancel);
    dialogs.answers.push_back([](W::DialogWindow& d) { d.press(W::kDialogIdCancel); });
    panel->createPreset();
    // One dialog for the first save, one for the second attempt and one for asking again.
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown.back().fields,
              (std::vector<std::pair<std::string, std::string>>{{"プリセット名", "ease"}, {"ラベル", "other"}}));
    EXPECT_EQ(boxesShown, 1u);
    EXPECT_EQ(presets.find(L"ease")->label, L"mine") << "nothing written";
    W::setMessageBoxHook(previousBoxes);

    // Choosing the preset from the header's menu puts the curve back, one step.
    editor().setControlAnchors({});
    // The curve has to be gone first, or loading the preset could not be told from doing nothing.
    ASSERT_TRUE(number().timeControl.empty());
    std::vector<std::string> offered;
    W::setMenuAnswerHook([&](W::MenuHandle menu, const W::Point&) -> uint32_t {
        uint32_t chosen = 0;
        for (int32_t i = 0; i < W::getMenuItemCount(menu); ++i) {
            std::string text;
            W::getMenuStringAt(menu, i, text);
            offered.push_back(text);
            // The label "mine" is a submenu of the header's menu, and the preset is found in it
            // under its own name, "ease".
            if (text != "mine") continue;
            const W::MenuHandle sub = W::getSubMenu(menu, i);
            for (int32_t k = 0; sub && k < W::getMenuItemCount(sub); ++k)
                if (W::getMenuStringAt(sub, k, text) && text == "ease")
                    chosen = static_cast<uint32_t>(W::getMenuItemId(sub, k));
        }
        return chosen;
    });
    Control::IconButtonControl& button = panel->header().presetButton;
    const int32_t bx = button.fullRect.x + button.fullRect.w / 2, by = button.fullRect.y + button.fullRect.h / 2;
    driver.run({{Input::Move, bx, by}, {Input::Press, bx, by}, {Input::Release, bx, by}});
    // Compared with the saved values and not with the original curve, which may differ from them
    // after the sixth decimal.
    EXPECT_EQ(number().timeControl, saved->values);
    EXPECT_EQ(editor().getControlValues(), saved->values);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.back(), "現在の設定でプリセットを作成");
    // A single undo has to return to the empty curve.
    EXPECT_TRUE(Undo::UndoService::get()->undo());
    EXPECT_TRUE(number().timeControl.empty()) << "the preset was one step";
}

TEST_F(TimeControlPanel, TheCursorLineFollowsTheObjectsFramesAndAPressBesideThePointsSeeks) {
    // Frames 100 to 199 are 100 frames but only 99 steps from first to last, and 99 is the divisor
    // in the ratios below.
    object->start = 100;
    object->end = 199;
    scene->createObject(1, 0, 399);  // the scene goes on past the object
    scene->update();
    bindNumber();
    Edit::EditService& edit = *Edit::EditService::instance();
    // The ratio is the distance from the start over 99, so frame 150 gives 50 / 99 and the last
    // frame gives exactly 1. One frame outside on either side already gives -1, which stands for
    // no cursor line.
    const struct {
        int32_t frame;
        float ratio;
    } cursors[] = {{100, 0}, {150, 50.0f / 99}, {199, 1}, {99, -1}, {200, -1}, {120, 20.0f / 99}};
    for (const auto& c : cursors) {
        edit.setCursorFrame(c.frame);
        EXPECT_FLOAT_EQ(editor().cursorRatio, c.ratio) << "frame " << c.frame;
    }
    // A press away from the points seeks; a drag goes on seeking, clamped into the object.
    const int32_t y = py(0.9);
    // The button stays down, so the move further below continues the same drag.
    driver.run({{Input::Move, px(0.5), y}, {Input::Press, px(0.5), y}});
    // The expected frame comes from the rounded pixel less the margin of 10. On a plot 200 wide
    // this is 99 * 100 / 200 = 49.5, rounded to 50, so frame 150.
    EXPECT_EQ(scene->cursorFrame, 100 + static_cast<int32_t>(std::lround(99 * (px(0.5) - editor().fullRect.x - 10) /
                                                                           static_cast<float>(editor().plotW))));
    // Three plot widths further right would be far past the object, though still inside the scene
    // in part, so stopping at 199 is due to the object's end.
    driver.run({{Input::Move, px(0.5) + 3 * editor().plotW, y}, {Input::Release, px(0.5) + 3 * editor().plotW, y}});
    EXPECT_EQ(scene->cursorFrame, 199);
    EXPECT_FLOAT_EQ(editor().cursorRatio, 1);
    EXPECT_EQ(undoAll(), 1) << "seeking is no step: only the movement change";
}

TEST_F(TimeControlPanel, AnObjectOfOneFrameSeeksEveryPositionToIt) {
    // Start and end are equal, so the span that the ratio is divided by would be 0.
    object->start = object->end = 50;
    scene->createObject(1, 0, 399);
    scene->update();
    bindNumber();
    Edit::EditService::instance()->setCursorFrame(50);
    // With no span to measure, the cursor on the object's one frame counts as its start.
    EXPECT_FLOAT_EQ(editor().cursorRatio, 0);
    // Both presses are high up in the plot, away from the points and handles of the straight line,
    // so they seek and do not start a drag of the curve.
    for (double x : {0.1, 0.9}) {
        driver.run({{Input::Move, px(x), py(0.95)}, {Input::Press, px(x), py(0.95)}, {Input::Release, px(x), py(0.95)}});
        EXPECT_EQ(scene->cursorFrame, 50) << x;
    }
}

}  // namespace
