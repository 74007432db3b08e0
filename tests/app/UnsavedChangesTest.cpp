// Every command of the command table and every scene operation, each run
// once in the running program on a project just saved: the question that
// closing the main window (or opening another project) asks before the work
// is dropped comes exactly when saving would write a different file. The
// question is read through the message boxes' scripted-answer hook (answered
// Cancel); the dialogs the commands open are answered through theirs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramDataFixture.h"
#include "app/Application.h"
#include "core/TextConvert.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "effects/WaveImageInput.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "support/PumpMessages.h"
#include "support/ScriptedDialogs.h"
#include "ui/framework/WindowService.h"
#include "ui/menus/CommandTable.h"

namespace {

namespace fs = std::filesystem;
namespace W = Platform::window;
using Menu::CommandTable;
using Place = CommandTable::Place;

constexpr int32_t kOk = 6;
constexpr const char* kCloseQuestion = "現在の編集データは破棄されますがよろしいですか？";

// Root (cursor at 30): A on layer 0 (the focus object), B on layer 1 with a
// midpoint at frame 20, a group control on layer 2, D and E grouped on layers
// 3 and 4, F on layer 5 after the cursor, a sound wave on layer 6. Scene 1,
// "Second", holds one object.
std::string fixtureText(const fs::path& path) {
    std::ostringstream out;
    out << "[project]\nfile=" << path.string() << "\ndisplay.scene=0\n";
    const auto scene = [&](int id, const char* name, int order) {
        out << "[scene." << id << "]\nscene=" << id << "\nname=" << name
            << "\nvideo.width=640\nvideo.height=360\nvideo.rate=30\nvideo.scale=1\naudio.rate=48000\n"
            << "cursor.frame=30\ndisplay.frame=0\ndisplay.layer=0\ndisplay.zoom=10000\ndisplay.order=" << order << "\n";
    };
    scene(0, "Root", 0);
    scene(1, "Second", 1);
    int n = 0;
    const auto object = [&](int sceneId, int layer, const char* frames, const char* extra, const char* effect) {
        out << "[" << n << "]\nlayer=" << layer << "\n";
        if (sceneId != 0) out << "scene=" << sceneId << "\n";
        out << "frame=" << frames << "\n" << extra << "[" << n << ".0]\neffect.name=" << effect << "\n";
        if (std::string(effect) != "グループ制御") out << "[" << n << ".1]\neffect.name=標準描画\n";
        ++n;
    };
    object(0, 0, "0,59", "focus=1\n", "図形");
    object(0, 1, "0,20,59", "", "図形");
    object(0, 2, "0,59", "", "グループ制御");
    object(0, 3, "0,59", "group=1\n", "図形");
    object(0, 4, "0,59", "group=1\n", "図形");
    object(0, 5, "70,99", "", "図形");
    object(0, 6, "0,59", "", "音声波形表示");
    object(1, 0, "0,29", "", "図形");
    return out.str();
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file without what only says where the user was looking: the cursor,
// the scroll, the zoom, the focus object, the current scene and the camera
// view are kept with the project, but moving them is no edit to ask about.
std::string work(const fs::path& path) {
    static const char* const kView[] = {"cursor.frame=", "display.frame=", "display.layer=", "display.zoom=",
                                        "display.camera=", "focus=", "display.scene="};
    std::istringstream in(readFile(path));
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        bool view = false;
        for (const char* key : kView) view = view || line.rfind(key, 0) == 0;
        if (!view) kept += line + "\n";
    }
    return kept;
}

Edit::EditService& edit() { return *Edit::EditService::instance(); }
Edit::Scene& scene() { return *edit().currentScene(); }
std::shared_ptr<Edit::Object> objectOn(int32_t layer) { return scene().getLayer(layer).objects.front(); }
void select(std::initializer_list<int32_t> layers) {
    for (int32_t layer : layers) edit().addSelectObject(objectOn(layer), true);
}

// Dispatches the messages the command left waiting (errors it posted, say).
void dispatchPending() {
    W::Message m;
    while (W::peekMessage(m, nullptr, 0, 0, W::kPmRemove)) {
        W::translateMessage(m);
        W::dispatchMessage(m);
    }
}

// Presses OK once the first field (0 first) is set to the text; none: as it is.
std::function<void(W::DialogWindow&)> okWith(int field = -1, std::string text = {}) {
    return [field, text](W::DialogWindow& d) {
        if (field >= 0) d.setText(ScriptedDialogs::nthField(d, field), text);
        d.press(kOk);
    };
}

class UnsavedChanges : public ProgramDataFixture {
protected:
    UnsavedChanges() : ProgramDataFixture("unsaved") {}
};

TEST_F(UnsavedChanges, ClosingAsksExactlyWhenTheSavedFileWouldDiffer) {
    const fs::path fixture = root / "fixture.vpj2", saved = root / "saved.vpj2", now = root / "now.vpj2";
    std::ofstream(fixture, std::ios::binary) << fixtureText(fixture);
    // The built-in texts, whatever the desktop's language.
    fs::create_directories(root / "xdg" / "velmo2");
    std::ofstream(root / "xdg" / "velmo2" / "velmo2.ini", std::ios::binary) << "[Translate]\r\nLanguage=\r\n";
    ScriptedDialogs dialogs;
    // The close question is answered Cancel and counted; any other question OK.
    int closeQuestions = 0;
    int missingFileBoxes = 0;
    const W::MessageBoxHook previous = W::setMessageBoxHook([&](const W::MessageBoxRequest& r) {
        if (r.text.find("missing.png") != std::string::npos) ++missingFileBoxes;
        if (r.text != kCloseQuestion) return W::kIdOk;
        ++closeQuestions;
        return W::kIdCancel;
    });
    const auto run = [](CommandTable::Id id, Place place = {}) { CommandTable::run(id, place); };
    struct Case {
        std::function<void()> prepare;  // before the save
        std::function<void()> act;
        bool changes;  // whether the saved file then differs
    };
    const auto none = [] {};
    const std::map<int32_t, Case> commands = {
        {CommandTable::NextFrame, {none, [&] { run(CommandTable::NextFrame); }, false}},
        {CommandTable::PreviousFrame, {none, [&] { run(CommandTable::PreviousFrame); }, false}},
        {CommandTable::NextSection, {none, [&] { run(CommandTable::NextSection); }, false}},
        {CommandTable::PreviousSection, {none, [&] { run(CommandTable::PreviousSection); }, false}},
        {CommandTable::FirstFrame, {none, [&] { run(CommandTable::FirstFrame); }, false}},
        {CommandTable::LastFrame, {none, [&] { run(CommandTable::LastFrame); }, false}},
        {CommandTable::MoveToTime,
         {none, [&] { dialogs.answers.push_back(okWith(1, "45")); run(CommandTable::MoveToTime); }, false}},
        {CommandTable::Cut, {none, [&] { run(CommandTable::Cut); }, true}},
        {CommandTable::Copy, {none, [&] { run(CommandTable::Copy); }, false}},
        {CommandTable::Paste, {[&] { run(CommandTable::Copy); }, [&] { run(CommandTable::Paste); }, true}},
        {CommandTable::Delete, {none, [&] { run(CommandTable::Delete); }, true}},
        {CommandTable::Split, {none, [&] { run(CommandTable::Split); }, true}},
        {CommandTable::Duplicate, {none, [&] { run(CommandTable::Duplicate); }, true}},
        {CommandTable::ChangeLength,
         {none, [&] { dialogs.answers.push_back(okWith(1, "40")); run(CommandTable::ChangeLength); }, true}},
        {CommandTable::CopyImage, {none, [&] { run(CommandTable::CopyImage); }, false}},
        {CommandTable::CopyImageTransparent, {none, [&] { run(CommandTable::CopyImageTransparent); }, false}},
        {CommandTable::AdjustLayerRange,
         {[] { select({2, 4}); }, [&] { run(CommandTable::AdjustLayerRange); }, true}},
        {CommandTable::AddMidpoint, {none, [&] { run(CommandTable::AddMidpoint); }, true}},
        {CommandTable::DeleteMidpoint,
         {none,
          [&] {
              Place place;
              place.frame = 20;
              place.onRows = true;
              place.object = objectOn(1);
              place.midpoint = 1;
              run(CommandTable::DeleteMidpoint, place);
          },
          true}},
        {CommandTable::Group, {[] { select({0, 1}); }, [&] { run(CommandTable::Group); }, true}},
        {CommandTable::Ungroup, {[] { select({3, 4}); }, [&] { run(CommandTable::Ungroup); }, true}},
        {CommandTable::ShowHide, {none, [&] { run(CommandTable::ShowHide); }, true}},
        {CommandTable::SelectAllObjects, {none, [&] { run(CommandTable::SelectAllObjects); }, false}},
        {CommandTable::SelectObjectsFromCursor, {none, [&] { run(CommandTable::SelectObjectsFromCursor); }, false}},
        {CommandTable::SelectObjectsToCursor, {none, [&] { run(CommandTable::SelectObjectsToCursor); }, false}},
        {CommandTable::InsertEmptyFrame,
         {none, [&] { dialogs.answers.push_back(okWith(1, "5")); run(CommandTable::InsertEmptyFrame); }, true}},
        {CommandTable::CreateAlias,
         {none,
          [&] {
              dialogs.answers.push_back(okWith(0, "table"));
              Place place;
              place.object = objectOn(0);
              run(CommandTable::CreateAlias, place);
          },
          false}},
        {CommandTable::FrameRangeStart, {none, [&] { run(CommandTable::FrameRangeStart); }, false}},
        {CommandTable::FrameRangeEnd, {none, [&] { run(CommandTable::FrameRangeEnd); }, false}},
        {CommandTable::ClearFrameRange,
         {[] { edit().setFrameRange(10, 20); }, [&] { run(CommandTable::ClearFrameRange); }, false}},
        {CommandTable::FocusAtCursor, {none, [&] { run(CommandTable::FocusAtCursor); }, false}},
        {CommandTable::FocusNext, {none, [&] { run(CommandTable::FocusNext); }, false}},
        {CommandTable::FocusPrevious, {none, [&] { run(CommandTable::FocusPrevious); }, false}},
        // Undo past the save, and redo past it.
        {CommandTable::Undo, {[&] { run(CommandTable::Delete); }, [&] { run(CommandTable::Undo); }, true}},
        {CommandTable::Redo,
         {[&] {
              run(CommandTable::Delete);
              run(CommandTable::Undo);
          },
          [&] { run(CommandTable::Redo); }, true}},
        {CommandTable::ClearCaches, {none, [&] { run(CommandTable::ClearCaches); }, false}},
        {CommandTable::CameraGrid, {none, [&] { run(CommandTable::CameraGrid); }, false}},
        {CommandTable::CameraFreeView, {none, [&] { run(CommandTable::CameraFreeView); }, false}},
        {CommandTable::VisibleClippingObject, {none, [&] { run(CommandTable::VisibleClippingObject); }, false}},
    };
    const std::map<std::string, Case> sceneOperations = {
        {"new scene", {none, [&] { dialogs.answers.push_back(okWith()); edit().newScene(); }, true}},
        {"rename", {none, [&] { dialogs.answers.push_back(okWith(0, "Renamed")); edit().renameScene(1); }, true}},
        {"rename to the same name",
         {none, [&] { dialogs.answers.push_back(okWith()); edit().renameScene(1); }, false}},
        {"scene settings", {none, [&] { dialogs.answers.push_back(okWith(1, "800")); edit().settingScene(1); }, true}},
        {"scene settings left as they were",
         {none, [&] { dialogs.answers.push_back(okWith()); edit().settingScene(1); }, false}},
        {"delete a scene", {none, [&] { edit().deleteScene(1); }, true}},
        {"delete the current scene", {[] { edit().updateScene(1); }, [&] { edit().deleteScene(1); }, true}},
        {"switch scenes", {none, [&] { edit().updateScene(1); }, false}},
        // Not a command: the preset menu of the sound wave's button.
        {"a sound wave preset",
         {none,
          [&] {
              auto& wave = dynamic_cast<Effect::WaveImageInput&>(*objectOn(6)->effects[0]);
              wave.applyPreset(Effect::WaveImageInput::presets()[2]);
          },
          true}},
        {"reorder scenes",
         {none,
          [&] {
              const auto second = edit().project().getScene(1);
              edit().setSceneOrder(*second, 5);
          },
          true}},
    };

    App::Steps steps = App::programSteps();
    steps.run = [&] {
        ASSERT_NE(Window::WindowService::get(), nullptr);
        const auto check = [&](const std::string& what, const Case& c) {
            SCOPED_TRACE(what);
            ASSERT_TRUE(edit().loadProject(fixture.wstring(), false, true));
            c.prepare();
            ASSERT_TRUE(edit().saveProject(saved.wstring(), false));
            c.act();
            dispatchPending();
            EXPECT_TRUE(dialogs.answers.empty()) << "a dialog was not shown";
            dialogs.answers.clear();
            // What the close of the main window asks (answered Cancel: the
            // window would stay).
            const int before = closeQuestions;
            EXPECT_EQ(edit().confirmDiscard(), closeQuestions == before);
            const bool asked = closeQuestions > before;
            edit().project().saveProjectFile(now.wstring());
            const bool differs = work(saved) != work(now);
            EXPECT_EQ(differs, c.changes) << "the saved file " << (differs ? "differs" : "is the same");
            EXPECT_EQ(asked, differs) << (asked ? "asked" : "did not ask") << " on closing";
        };
        for (int32_t id = 0; id < CommandTable::Count; ++id) {
            const auto found = commands.find(id);
            const wchar_t* label = CommandTable::command(CommandTable::Id(id)).barLabel;
            if (!label) label = CommandTable::command(CommandTable::Id(id)).contextLabel;
            const std::string what = "command " + std::to_string(id) + " " + System::wideToUtf8(label);
            if (found == commands.end()) {
                ADD_FAILURE() << what << " has no case";
                continue;
            }
            check(what, found->second);
        }
        for (const auto& [what, c] : sceneOperations) check(what, c);

        // A project opened from a new place, whose missing files are moved
        // there (the question answered OK), differs from the file it came from.
        const fs::path moved = root / "moved.vpj2";
        std::ofstream(moved, std::ios::binary)
            << fixtureText("/elsewhere/old/p.vpj2") << "[8]\nlayer=7\nframe=0,9\n[8.0]\neffect.name=画像ファイル\n"
            << "ファイル=/elsewhere/old/missing.png\n[8.1]\neffect.name=標準描画\n";
        ASSERT_TRUE(edit().loadProject(moved.wstring(), false, true));
        // The picture that is still missing is told in a box, shown before the end.
        TestSupport::pumpUntil([&] { return missingFileBoxes > 0; }, "the box naming the missing picture");
        const int before = closeQuestions;
        EXPECT_FALSE(edit().confirmDiscard());
        EXPECT_EQ(closeQuestions, before + 1) << "no question after the files were moved";
    };
    EXPECT_EQ(App::run(steps), 0);
    W::setMessageBoxHook(previous);
}

}  // namespace
