// The caption and footer texts: the templates filled from the project, the
// scene and the cursor, and which events refresh them.
#include "ui/panels/StatusComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EventService.h"
#include "core/ServiceHolder.h"
#include "core/SettingService.h"
#include "edit/EditDialogs.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "support/LogCapture.h"
#include "support/TestFolders.h"
#include "support/TestEditHost.h"

namespace {

// Each test writes its footer templates to a settings file, starts the setting and edit services
// on it and makes the status component last. The tests then change scene or project fields
// directly, which by itself refreshes nothing, and announce a scene, object or cursor event before
// comparing the texts. This separates what each event refreshes: a scene event takes in names and
// times, while cursor and object events bring only the times up to date.
class StatusTexts : public TestFolders {
protected:
    void SetUp() override {
        TestFolders::SetUp();
        // Gives 30000/1001 its short name: the cases expect "29.97fps" for it, but "59.94006fps"
        // for 60000/1001, which has no entry here.
        writeFile(install() / "system.conf", "[FrameRate]\n29.97=30000/1001\n");
        TestSupport::EditHost::setDialogs(dialogs);
    }
    void TearDown() override {
        // The component goes first, then the edit service and the settings, the reverse of the
        // order in start.
        status.reset();
        edit.reset();
        settings.reset();
        TestSupport::EditHost::setDialogs(nullptr);
        TestFolders::TearDown();
    }
    // Starts the services with the given footer templates.
    Component::StatusComponent& start(const std::string& left, const std::string& right) {
        // Written before the services are made, so that the settings start with these templates.
        writeFile(install() / "style.conf",
                  "[Layout]\nSettingItemHeight=20\nExplorerHeaderHeight=28\nListItemHeight=24\n"
                  "[Format]\nFooterLeft=" +
                      left + "\nFooterRight=" + right + "\n");
        settings.emplace();
        edit.emplace();
        status = std::make_unique<Component::StatusComponent>();
        return *status;
    }
    Edit::Scene& scene() { return *edit->get()->currentScene(); }
    void sceneChanged() { edit->get()->announce(Edit::Refresh::Scene); }
    void objectsChanged() { edit->get()->announce(Edit::Refresh::Object); }

    // Plain members, not optionals: these two services exist before SetUp and live through the
    // restarts between the cases.
    System::ServiceHolder<Event::EventService> events;
    System::ServiceHolder<Undo::UndoService> undo;
    std::shared_ptr<Edit::HeadlessDialogs> dialogs = std::make_shared<Edit::HeadlessDialogs>();
    std::optional<System::ServiceHolder<Setting::SettingService>> settings;
    std::optional<System::ServiceHolder<Edit::EditService>> edit;
    std::unique_ptr<Component::StatusComponent> status;
};

TEST_F(StatusTexts, EachVariableFilledFromTheSceneAndProject) {
    struct Case {
        const char* what;
        std::wstring path;
        int32_t width, height, rate, scale, audio, cursor, length;
        std::string left, right;
        std::wstring expectLeft, expectRight, caption;
    };
    // Frames are shown counting from 1 and times from 0. At 30 fps the cursor on 45 gives 45 / 30
    // = 1.5 s and frame 46; the length 3600 * 30 + 90 = 108090 gives 3603 s, or 01:00:03.00, and
    // frame 108091. An empty scene so reads frame 1 of 1. The project name loses only its last
    // extension, and a dot in a folder cuts nothing. A name that is not known leaves an empty
    // text, while "{}" stays as it is.
    const std::vector<Case> cases = {
        {"saved project", L"/work/clip.final.vpj2", 1920, 1080, 30, 1, 48000, 0, 0, "{ProjectName}|{SceneName}",
         "{Resolution}|{FrameRate}|{SamplingRate}", L"clip.final|Root", L"1920x1080|30fps|48khz", L"clip.final.vpj2"},
        {"dot only in a folder", L"/a.b/clip", 640, 480, 30000, 1001, 44100, 0, 0, "{ProjectName}", "{FrameRate}",
         L"clip", L"29.97fps", L"clip"},
        {"unsaved project", L"", 1280, 720, 60000, 1001, 22050, 0, 0, "[{ProjectName}]", "{FrameRate} {SamplingRate}",
         L"[]", L"59.94006fps 22.05khz", L"Velmo Kirta2"},
        {"cursor at the start of an empty scene", L"", 640, 480, 30, 1, 48000, 0, 0, "{CurrentTime}|{CurrentFrame}",
         "{TotalTime}|{TotalFrame}", L"00:00:00.00|1", L"00:00:00.00|1", L"Velmo Kirta2"},
        {"cursor inside a longer scene", L"", 640, 480, 30, 1, 48000, 45, 3600 * 30 + 90,
         "{CurrentTime}|{CurrentFrame}", "{TotalTime}|{TotalFrame}", L"00:00:01.50|46", L"01:00:03.00|108091",
         L"Velmo Kirta2"},
        {"a name twice, empty braces kept", L"/p/x.vpj2", 640, 480, 30, 1, 48000, 0, 0, "{ProjectName}-{ProjectName}{}",
         "a{Nothing}b", L"x-x{}", L"ab", L"x.vpj2"},
        {"missing templates", L"", 640, 480, 30, 1, 48000, 0, 0, "", "", L"", L"", L"Velmo Kirta2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Component::StatusComponent& s = start(c.left, c.right);
        Edit::Scene& sc = scene();
        sc.name = L"Root";
        // The fields are set without any event; the one sceneChanged below takes them all in.
        edit->get()->project().path = c.path;
        sc.videoWidth = c.width;
        sc.videoHeight = c.height;
        sc.videoRate = c.rate;
        sc.videoScale = c.scale;
        sc.audioRate = c.audio;
        sc.length = c.length;
        sc.cursorFrame = c.cursor;
        sceneChanged();
        EXPECT_EQ(s.leftText(), c.expectLeft);
        EXPECT_EQ(s.rightText(), c.expectRight);
        EXPECT_EQ(s.caption(), c.caption);
        // Restarts the fixture by hand, since the next case needs other templates. SetUp comes
        // last so that the framework's own TearDown finds a fixture that is set up.
        TearDown();
        SetUp();
    }
}

TEST_F(StatusTexts, UnknownVariableWarnsAtEveryRefreshAndBecomesEmpty) {
    Component::StatusComponent& s = start("{Bogus}-{Bogus}", "{projectname}");
    LogCapture log;
    sceneChanged();
    EXPECT_EQ(s.leftText(), L"-");
    EXPECT_EQ(s.rightText(), L"");
    ASSERT_EQ(log.lines.size(), 3u);  // one per occurrence, names compared case-sensitively
    EXPECT_EQ(log.lines[0].scope, "Component::StatusComponent::expandStatusVariable");
    EXPECT_EQ(log.lines[0].message, "invalid footer text variable. {Bogus}");
    // The left template is expanded before the right one, so its two warnings come first.
    EXPECT_EQ(log.lines[2].message, "invalid footer text variable. {projectname}");
    // Both templates are expanded again, which adds three more warnings, although the cursor was
    // on frame 0 already.
    edit->get()->setCursorFrame(0);  // the first cursor event always refreshes
    EXPECT_EQ(log.lines.size(), 6u);
}

TEST_F(StatusTexts, NothingShowsBeforeTheFirstSceneChange) {
    // Making the component fills in nothing: both texts stay empty until an event comes.
    Component::StatusComponent& s = start("{SceneName}", "{CurrentFrame}");
    EXPECT_EQ(s.leftText(), L"");
    EXPECT_EQ(s.rightText(), L"");
}

TEST_F(StatusTexts, CursorAndObjectEditsRefreshOnlyTheTimes) {
    Component::StatusComponent& s = start("{SceneName}", "{CurrentFrame}/{TotalFrame}");
    sceneChanged();
    scene().length = 99;
    // The cursor event also picks up the length set just before: 99 is shown as 99 + 1 = 100.
    edit->get()->setCursorFrame(45);
    EXPECT_EQ(s.rightText(), L"46/100");
    // The scene name follows scene changes only.
    scene().name = L"Renamed";
    // The left text is expanded again too, but with the scene name kept from the last scene event.
    edit->get()->setCursorFrame(10);
    EXPECT_EQ(s.leftText(), L"Root");
    EXPECT_EQ(s.rightText(), L"11/100");
    // An edit that lengthens the scene, the cursor staying.
    scene().length = 199;
    objectsChanged();
    EXPECT_EQ(s.rightText(), L"11/200");
    sceneChanged();
    EXPECT_EQ(s.leftText(), L"Renamed");
}

TEST_F(StatusTexts, SameCursorAndLengthLeaveTheFooterAlone) {
    Component::StatusComponent& s = start("{SceneName}", "{CurrentFrame}");
    sceneChanged();
    scene().length = 50;
    edit->get()->setCursorFrame(5);
    EXPECT_EQ(s.rightText(), L"6");
    // Changed behind the component's back: the same frame and length again refresh nothing.
    scene().cursorFrame = 7;
    // Calls the listeners directly with frame 5 while the scene's cursor is on 7. The frame passed
    // equals the last one shown, so the text stays "6".
    events.get()->cursorFrameListeners.call(5);
    EXPECT_EQ(s.rightText(), L"6");
    // An object edit compares the scene's own cursor.
    objectsChanged();
    EXPECT_EQ(s.rightText(), L"8");
    scene().cursorFrame = 9;
    // The scene's cursor is on 9, but a cursor event is judged by the frame it passes: 7 was shown
    // last, so nothing changes.
    events.get()->cursorFrameListeners.call(7);
    EXPECT_EQ(s.rightText(), L"8");
}

TEST_F(StatusTexts, SaveUnderANewNameRenamesCaptionAndProject) {
    Component::StatusComponent& s = start("{ProjectName}", "");
    sceneChanged();
    EXPECT_EQ(s.caption(), L"Velmo Kirta2");
    const std::wstring path = System::utf8ToWide((install() / "first.vpj2").string());
    // The answer must be queued before saveProjectAs asks for it.
    dialogs->saveAnswers.push_back(path);
    ASSERT_TRUE(edit->get()->saveProjectAs());
    // No event is announced by the test: saving alone refreshes both texts. The caption keeps the
    // extension and the project name drops it.
    EXPECT_EQ(s.caption(), L"first.vpj2");
    EXPECT_EQ(s.leftText(), L"first");
}

}  // namespace
