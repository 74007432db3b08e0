/*
 * Runs a real edit service against project files in test folders and checks what it loads, saves,
 * tells its listeners and asks the user. Nothing waits for a person: scene, name and length
 * questions take queued answers, message boxes go through a hook with its own queue, and the save
 * dialog is scripted. Listener calls are gathered in shared lists that a test clears before the
 * step it measures. Errors may be posted, so texts() first empties that queue. The service sits in
 * an optional, so a test can end it, read what shutdown wrote and build it again.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/Clipboard.h"
#include "core/EventCommandPost.h"
#include "core/EventService.h"
#include "core/File.h"
#include "core/IniFile.h"
#include "core/ServiceHolder.h"
#include "core/TextConvert.h"
#include "core/Timer.h"
#include "edit/EditDialogs.h"
#include "edit/EditGesture.h"
#include "edit/EditService.h"
#include "edit/KeyHoldRouter.h"
#include "edit/Layer.h"
#include "edit/LayerObjectManager.h"
#include "edit/Object.h"
#include "edit/ObjectClipboard.h"
#include "edit/ObjectCreateCommands.h"
#include "edit/ObjectSplitCommands.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/UndoService.h"
#include "edit/UpdateSection.h"
#include "edit/support/TestCatalog.h"
#include "effect/AnchorCommands.h"
#include "effect/EffectItemSelect.h"
#include "effect/ModelQueries.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/TopLevel.h"
#include "support/ActiveLanguage.h"
#include "ui/dialogs/EditServiceDialogs.h"
#include "support/LogCapture.h"
#include "support/ScriptedFiles.h"
#include "support/TestFolders.h"
#include "support/TestEditHost.h"

namespace {

namespace W = Platform::window;
using Edit::EditService;
using Strings = std::vector<std::wstring>;

// Posted errors wait for the main window; one made for a moment shows them
// (and those kept while no window was ever made) from its queue.
void showPosted() {
    W::WindowDesc desc;
    desc.procedure = [](W::WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        // A posted error arrives as a kWmUser message; handing its two parameters to the event
        // service is what makes the box appear. Other messages are answered with 0 and have no
        // effect.
        if (message == W::kWmUser) Event::EventService::get()->processEventCommandMessage(wParam, lParam);
        return 0;
    };
    const W::WindowHandle window = W::createWindow(desc);
    ASSERT_NE(window, nullptr);
    // The window must be the command window before its queue is read, since that is where the
    // waiting errors are sent. It is unset again before the window is destroyed, so that a later
    // post does not go to a dead handle.
    Event::setCommandWindow(window);
    W::Message message;
    while (W::peekMessage(message, window, 0, 0, W::kPmRemove)) W::dispatchMessage(message);
    Event::setCommandWindow(nullptr);
    W::destroyWindow(window);
}

// Message boxes answered from a queue (OK once it is empty), each one kept.
struct AnsweredBoxes {
    std::deque<int> answers;
    // Holds the boxes that have really come up. A posted error is missing here until texts() has
    // run, so a test that reads this list directly either expects a box shown at once or has
    // called texts() before.
    std::vector<W::MessageBoxRequest> shown;
    W::MessageBoxHook previous;
    // The hook captures this, so the object must stay at its address until the destructor puts the
    // previous hook back.
    AnsweredBoxes() {
        previous = W::setMessageBoxHook([this](const W::MessageBoxRequest& r) {
            shown.push_back(r);
            if (answers.empty()) return W::kIdOk;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~AnsweredBoxes() { W::setMessageBoxHook(previous); }
    // The texts shown so far, posted errors included.
    std::vector<std::string> texts() const {
        // Showing the posted errors runs the hook, which adds to shown. That is why a const method
        // can still make the list grow, and why it must happen before the texts are copied.
        showPosted();
        std::vector<std::string> t;
        for (const auto& r : shown) t.push_back(r.text);
        return t;
    }
};

// The program's boxes and save dialog, with the scene, name and frame-length
// questions answered from the headless queues.
struct QueuedQuestionDialogs : Dialog::EditServiceDialogs {
    // The qualified call names the HeadlessDialogs version directly, without virtual dispatch, so
    // the answer comes from its queue. A plain call to sceneDialog here would call this override
    // again without end. The two methods below work the same way.
    bool sceneDialog(const std::wstring& title, bool withName, Edit::SceneValues& values) override {
        return HeadlessDialogs::sceneDialog(title, withName, values);
    }
    bool inputName(const std::wstring& title, std::wstring& name, bool required) override {
        return HeadlessDialogs::inputName(title, name, required);
    }
    bool frameLengthDialog(const std::wstring& title, int32_t rate, int32_t scale, int32_t& frames) override {
        return HeadlessDialogs::frameLengthDialog(title, rate, scale, frames);
    }
};

// Members are destroyed in the reverse of their order here, so the event and undo services outlive
// the edit service in holder. Keep holder below them when adding members.
class EditServiceTest : public TestFolders {
protected:
    EditTest::TestCatalog catalog;
    System::ServiceHolder<Event::EventService> events;
    System::ServiceHolder<Undo::UndoService> undoService;
    std::optional<System::ServiceHolder<EditService>> holder;
    std::shared_ptr<QueuedQuestionDialogs> dialogs = std::make_shared<QueuedQuestionDialogs>();
    AnsweredBoxes boxes;
    ScriptedFiles files;
    // The scene id named by each closing scope that raised the Scene refresh, in order. Tests
    // compare the whole list, so a call too many fails as well as a wrong id.
    std::vector<int> sceneCalls;
    int selectionCalls = 0;
    std::vector<int> cursorCalls;
    // The layer the next editScene() puts its object on. Each edit covers the same frames 0 to 9,
    // so a layer of its own keeps the objects from meeting. A test that changes to another scene
    // may set it back to 0.
    int32_t nextLayer_ = 0;

    // The dialogs are in place before the service is built. The listeners are added after it, so
    // scene calls made while it is built here are not recorded. They belong to the event service,
    // which lives on when restart() replaces the edit service, and so they are added just once.
    void SetUp() override {
        TestFolders::SetUp();
        TestSupport::EditHost::setDialogs(dialogs);
        start();
        events.get()->editListeners.add([this](Edit::Refresh kinds, const Edit::UpdateSection& scope) {
            if (any(kinds, Edit::Refresh::Scene)) sceneCalls.push_back(scope.sceneId);
        });
        events.get()->selectionListeners.add([this] { ++selectionCalls; });
        events.get()->cursorFrameListeners.add([this](int f) { cursorCalls.push_back(f); });
    }
    // Ending the service writes the recent list to history.ini, so it must go before the folders
    // that hold that file are torn down.
    void TearDown() override {
        holder.reset();
        TestSupport::EditHost::setDialogs(nullptr);
        TestFolders::TearDown();
    }
    void start() { holder.emplace(); }
    // Ends the service as shutdown does (the recent list is written) and builds it again.
    void restart() {
        holder.reset();
        start();
    }
    EditService& service() { return *holder->get(); }
    Undo::UndoService& undo() { return *undoService.get(); }
    Edit::Scene& current() { return *service().currentScene(); }

    std::filesystem::path backup() const { return appData() / "Backup"; }
    std::filesystem::path resume() const { return appData() / "resume.vpj2"; }
    std::filesystem::path store() const { return appData() / "history.ini"; }

    // A project file of one root scene with the name and width.
    std::wstring writeProject(const std::string& file, const std::wstring& name, int32_t width = 1280) {
        // A project of its own writes the file, so the service under test does not learn of it:
        // its path, recent list and modified flag stay as they were until a test loads the result.
        Edit::Project project;
        auto scene = project.getOrCreateScene(0);
        scene->name = name;
        scene->videoWidth = width;
        const std::wstring path = wide(root_ / file);
        project.saveProjectFile(path);
        return path;
    }
    // An edit of the current scene as a command makes it: one scope, one undo step.
    void editScene(const std::wstring& name) {
        // The scope comes first because the record is opened on it, and both end when the function
        // returns. The create memento is added once the object exists. The object covers frames 0
        // to 9, so an empty scene gets the length 9, which tests use to see an undo (0) and a redo
        // (9).
        auto scope = service().openSection();
        undo().openRecord(*scope);
        auto object = current().createObject(EditTest::kImage, nextLayer_++, 0, 9);
        undo().addObjectUndoCreate(object);
        scope->layersChanged = true;
        current().name = name;
    }
    // An object covering [start, end] on scene id, so that its length is end.
    void fill(int32_t id, int32_t end) {
        // No undo record is opened, so filling a scene adds no undo step. update() is called after
        // the object is made, as the length is read right afterwards by the code under test.
        auto scope = service().openSection();
        auto scene = service().project().getScene(id);
        scene->createObject(EditTest::kImage, 0, 0, end);
        scene->update();
    }
    // The project as its file holds it, for comparing two models.
    static std::string fileText(const Edit::Project& project, const std::filesystem::path& where) {
        // Two models are compared by the text the same writer makes of them. Equal text means
        // equal saved state; what the writer leaves out of a file is not compared.
        project.saveProjectFile(wide(where));
        return readFile(where);
    }
    std::string reopened(const std::wstring& path) {
        // The file is read into a fresh project and written again, rather than compared by its
        // bytes. The check therefore covers reading too: a value that is written but lost on
        // loading shows up as a difference.
        Edit::Project project;
        project.loadProjectFile(path);
        return fileText(project, root_ / "reopened.txt");
    }
    Strings backupFiles(const char* pattern = "*.vpj2") const {
        Strings names;
        // The entries' names are full paths: the backup tests compare them with backup() / name
        // and hand them straight to reopened().
        for (const auto& entry : System::findFilesByPattern(wide(backup() / pattern))) names.push_back(entry.name);
        return names;
    }
};

// The first element is skipped and the last match wins: of a.vpj2 and B.VPJ2 the second is
// returned, in its own spelling, because the case of the extension does not count. The extension
// must match whole, so b.vpj2x and c.vpj are passed over and a.vpj2 before them is kept. An
// argument starting with '-' is passed over even when it ends in .vpj2. No match gives an empty
// string.
TEST_F(EditServiceTest, CommandLineOpensTheLastArgumentWithTheProjectExtension) {
    struct Case {
        Strings arguments;
        std::wstring expected;
    };
    const Case cases[] = {
        {{L"velmo2", L"-x", L"/y", L"a.vpj2", L"B.VPJ2"}, L"B.VPJ2"},
        {{L"velmo2", L"a.txt"}, L""},
        {{L"a.vpj2"}, L""},  // the program's own name is no argument
        {{}, L""},
        // An absolute path is a path, not an option; '-' marks an option.
        {{L"velmo2", L"/home/u/movie.vpj2", L"-o.vpj2"}, L"/home/u/movie.vpj2"},
        {{L"velmo2", L"a.vpj2", L"b.vpj2x", L"c.vpj"}, L"a.vpj2"},
        // The extension is read after expansion; the argument is returned as given.
        {{L"velmo2", L"%AppData%/r.VpJ2"}, L"%AppData%/r.VpJ2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditService::processCommandLine(c.arguments), c.expected) << c.arguments.size();
}

TEST_F(EditServiceTest, LoadAdoptsThePathAndSaveClearsTheModifiedFlag) {
    const std::wstring path = writeProject("a.vpj2", L"opened");
    LogCapture log;
    ASSERT_TRUE(service().loadProject(path, false, true));
    EXPECT_EQ(current().name, L"opened");
    EXPECT_EQ(current().videoWidth, 1280);
    EXPECT_EQ(service().project().path, path);
    EXPECT_EQ(service().projectHistory().getItemList(), (Strings{path}));
    EXPECT_EQ(sceneCalls.back(), 0);
    // The undo service works on the history of the scene shown. Loading replaces the scenes, so it
    // must be pointed at the new scene's history, or undo would use one that belongs to a scene
    // already gone.
    EXPECT_EQ(undo().history(), &current().undoHistory);
    // The footer gets its text at the start of the load and an empty one at the end. A missing
    // second entry would mean that the loading message stays on screen.
    EXPECT_EQ(dialogs->footerTexts, (std::deque<std::wstring>{L"Loading...", L""}));

    editScene(L"changed");
    EXPECT_TRUE(undo().isModified());
    ASSERT_TRUE(service().saveProjectOverwrite());
    EXPECT_FALSE(undo().isModified());
    EXPECT_EQ(reopened(path), fileText(service().project(), root_ / "model.txt"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EditServiceTest, FailedLoadLeavesAnEmptyProjectWithoutPathOrHistory) {
    const std::wstring good = writeProject("good.vpj2", L"good");
    ASSERT_TRUE(service().loadProject(good, false, true));
    // The recent list reaches history.ini when the service ends, so a restart is needed before the
    // store can be read as the state to compare with.
    restart();  // history.ini now holds good.vpj2
    const std::string storeBefore = readFile(store());

    // The scene section lacks its required id: reading throws.
    const std::string broken = "[project]\r\nfile=/elsewhere/x.vpj2\r\ndisplay.scene=0\r\n[scene.0]\r\nname=x\r\n";
    writeFile(root_ / "broken.vpj2", broken);
    const std::wstring path = wide(root_ / "broken.vpj2");
    EXPECT_FALSE(service().loadProject(path, false, true));

    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"プロジェクトの読み込みに失敗しました"}));
    EXPECT_EQ(boxes.shown[0].title, "Velmo Kirta2");
    EXPECT_TRUE(boxes.shown[0].style & W::kMbIconError);
    // The failed load does not bring the former project back. What is left is a new one with a
    // single empty root scene, and its path is empty although the broken file names one in its own
    // file= line.
    EXPECT_TRUE(service().project().path.empty());
    EXPECT_EQ(service().project().scenes.size(), 1u);
    EXPECT_EQ(current().id, 0);
    EXPECT_EQ(current().length, 0);
    EXPECT_EQ(current().name, Edit::Scene::getDefaultName(0));
    // The empty project's scene is a new one as well, so the undo service must have followed it
    // here too.
    EXPECT_EQ(undo().history(), &current().undoHistory);
    EXPECT_EQ(service().projectHistory().getItemList(), (Strings{good}));

    // A later save cannot reach the unreadable file: there is no path to overwrite.
    EXPECT_FALSE(service().saveProjectOverwrite());  // the save dialog is cancelled
    EXPECT_EQ(readFile(root_ / "broken.vpj2"), broken);
    // Shutdown writes the recent list once more. The same bytes as before show that the failed
    // open added nothing and dropped nothing.
    holder.reset();
    EXPECT_EQ(readFile(store()), storeBefore);
}

// A file that holds no project fails to open like a broken one: the user is
// told, the failure is logged once, and neither its path nor the recent list
// takes it, so a save cannot write over it.
TEST_F(EditServiceTest, AFileThatIsNoProjectIsNotOpenedAndNotOverwritten) {
    const std::wstring good = writeProject("good.vpj2", L"good");
    ASSERT_TRUE(service().loadProject(good, false, true));
    std::string noise(65536, '\0');
    uint32_t state = 12345;
    // A fixed seed and unsigned arithmetic, which wraps by rule, give the same 65536 bytes on each
    // run. The top byte of the state is taken, shifted down by 24.
    for (char& c : noise) c = char((state = state * 1103515245u + 12345u) >> 24);
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"random bytes", [&](const std::filesystem::path& p) { writeFile(p, noise); }},
        {"an empty file", [](const std::filesystem::path& p) { writeFile(p, ""); }},
        {"text without sections", [](const std::filesystem::path& p) { writeFile(p, "hello\r\nworld=1\r\n"); }},
        {"an invalid scene number",
         [](const std::filesystem::path& p) {
             writeFile(p, "[project]\r\nfile=\r\ndisplay.scene=0\r\n[scene.0]\r\nscene=zero\r\n");
         }},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "inner"); }},
        {"an unreadable file",
         [](const std::filesystem::path& p) {
             writeFile(p, "[project]\r\nfile=\r\n");
             std::filesystem::permissions(p, std::filesystem::perms::none);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path where = root_ / (std::string(c.what) + ".vpj2");
        c.make(where);
        // Root can read a file whatever its permission bits say, so the load would not meet the
        // failure this case is about. Opening the file tells whether the bits have any effect for
        // the current user.
        if (std::string(c.what) == "an unreadable file" && std::ifstream(where).good()) continue;  // run as root
        const std::string before = std::filesystem::is_regular_file(where) ? readFile(where) : "";
        // Emptied for each case, so the one expected text must come from this load and not from
        // the case before it.
        boxes.shown.clear();
        LogCapture log;
        EXPECT_FALSE(service().loadProject(wide(where), false, true));
        EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"プロジェクトの読み込みに失敗しました"}));
        EXPECT_TRUE(service().project().path.empty());
        EXPECT_EQ(service().projectHistory().getItemList(), (Strings{good}));
        // The failure is logged once, by the exception itself.
        int errors = 0;
        std::string logged;
        // Lines whose scope starts with "Dialog::" are left out, since the box logs its text too
        // and the failure would count twice. rfind with position 0 tests the start of the string
        // without searching further.
        for (const auto& line : log.lines)
            if (line.level == "ERROR" && line.scope.rfind("Dialog::", 0) != 0) {  // not the box's own lines
                ++errors;
                logged += line.scope + " " + line.message + "\n";
            }
        EXPECT_EQ(errors, 1) << logged;
        EXPECT_FALSE(service().saveProjectOverwrite());  // the save dialog is cancelled
        if (std::filesystem::is_regular_file(where)) {
            std::filesystem::permissions(where, std::filesystem::perms::owner_all);
            EXPECT_TRUE(readFile(where) == before) << "the file was overwritten";  // too long to print
        } else {
            // In the folder case there are no bytes to compare. The inner folder still being there
            // shows that the save did not replace the folder by a file.
            EXPECT_TRUE(std::filesystem::is_directory(where / "inner"));
        }
    }
}

// Unlike a broken file, a missing one is noticed before the current project is given up: the edit,
// its scene name and the modified flag are all still there after the refusal.
TEST_F(EditServiceTest, MissingFileChangesNothing) {
    editScene(L"kept");
    EXPECT_FALSE(service().loadProject(wide(root_ / "none.vpj2"), false, true));
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"指定のファイルが存在しません"}));
    EXPECT_EQ(current().name, L"kept");
    EXPECT_TRUE(undo().isModified());
}

// A project naming font families not installed here opens with one box per
// family naming the objects that use it (drawn meanwhile in the default
// family), and saving it keeps the names it held.
TEST_F(EditServiceTest, FontsNotInstalledAreToldOncePerFamilyAndKeptWhenSaved) {
    const std::wstring path = wide(root_ / "fonts.vpj2");
    {
        Edit::Project project;
        auto scene = project.getOrCreateScene(0);
        scene->name = L"Root";
        // This program's only family is Noto Sans CJK JP.
        const std::pair<const char*, int32_t> named[] = {
            {"Gone Gothic", 0}, {"Noto Sans CJK JP", 1}, {"Gone Mincho", 2}, {"Gone Gothic", 3}};
        // The number in each pair is the layer, and the start frame is ten times that. The last
        // Gone Gothic thus lies on layer 3 from frame 30, which the box tells as レイヤー4 / フレーム30:
        // layers are counted from 1 for the user, frames from 0.
        for (const auto& [family, layer] : named) {
            auto object = scene->createObject(EditTest::kText, layer, 10 * layer, 10 * layer + 9);
            ASSERT_TRUE(object);
            object->effects[0]->findItemByName(L"フォント")->fromString(family);
        }
        scene->update();
        project.saveProjectFile(path);
    }
    ASSERT_TRUE(service().loadProject(path, false, true));
    const std::vector<std::string> texts = boxes.texts();
    // Three objects use missing families but two boxes come, because Gone Gothic is used twice and
    // both objects are listed in its one box. Noto Sans CJK JP is installed and gets none.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "フォントが見つかりません\n\nGone Gothic\n\nオブジェクト :\nRoot / レイヤー1 / フレーム0 [テキスト]\n"
              "Root / レイヤー4 / フレーム30 [テキスト]");
    EXPECT_EQ(texts[1], "フォントが見つかりません\n\nGone Mincho\n\nオブジェクト :\nRoot / レイヤー3 / フレーム20 [テキスト]");

    // Drawn in the default family, written as read.
    for (const auto& object : current().getLayer(0).objects)
        EXPECT_EQ(static_cast<const Effect::EffectItemSelect*>(object->effects[0]->findItemByName(L"フォント"))->index, 0);
    nextLayer_ = 5;  // below the texts
    editScene(L"changed");
    ASSERT_TRUE(service().saveProjectOverwrite());
    Edit::Project reread;
    ASSERT_TRUE(reread.loadProjectFile(path));
    std::vector<std::string> families;
    // Stops below layer 5, where editScene() put its image object, so the four names come out in
    // the order they were made.
    for (int32_t layer = 0; layer < 4; ++layer)
        for (const auto& object : reread.getScene(0)->getLayer(layer).objects)
            if (object->effects[0]->name == std::wstring(EditTest::kText))
                families.push_back(object->effects[0]->findItemByName(L"フォント")->toString());
    EXPECT_EQ(families, (std::vector<std::string>{"Gone Gothic", "Noto Sans CJK JP", "Gone Mincho", "Gone Gothic"}));

    // Opened again, the families are told again, once each.
    ASSERT_TRUE(service().loadProject(path, false, true));
    // The list of boxes was not cleared after the first open, so four means two more.
    EXPECT_EQ(boxes.texts().size(), 4u);

    // In another language the objects' kinds are named in it.
    boxes.shown.clear();
    {
        // The language holds until the end of the block, while the boxes are read after it. The
        // word [Text] is found all the same, so the message is put together during the load and
        // not when it is shown.
        ActiveLanguage language("[Effect]\nテキスト=Text\n");
        ASSERT_TRUE(service().loadProject(path, false, true));
    }
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_NE(boxes.texts()[1].find(" / レイヤー3 / フレーム20 [Text]"), std::string::npos) << boxes.texts()[1];
}

// Objects that arrive after the open (a paste from another program, an
// object alias, an effect alias made an object) tell a family not installed
// here once for the project; one the open told already is not told again.
TEST_F(EditServiceTest, FontsNotInstalledArrivingAfterTheOpenAreToldOncePerFamily) {
    const std::wstring path = wide(root_ / "fonts.vpj2");
    // This scene is not part of the service's project. Objects made in it stand for those of
    // another program: the service meets them through the clipboard text and the alias files.
    Edit::Scene elsewhere(1, 1);
    const auto text = [&](const char* family, int32_t layer) {
        auto object = elsewhere.createObject(EditTest::kText, layer, 0, 9);
        object->effects[0]->findItemByName(L"フォント")->fromString(family);
        return object;
    };
    {
        Edit::Project project;
        auto scene = project.getOrCreateScene(0);
        scene->name = L"Root";
        scene->createObject(EditTest::kText, 0, 0, 9)
            ->effects[0]
            ->findItemByName(L"フォント")
            ->fromString("Gone Gothic");
        scene->update();
        project.saveProjectFile(path);
    }
    // Copies of another program on the desktop clipboard, and two alias files.
    Edit::ObjectClipboard copies;
    copies.addObject(*text("Gone Gothic", 0));
    copies.addObject(*text("Gone Serif", 1));
    copies.addObject(*text("Gone Serif", 2));
    const std::wstring objectAlias = wide(root_ / "mincho.object");
    const std::wstring effectAlias = wide(root_ / "fraktur.effect");
    {
        System::File file;
        file.open(objectAlias, System::File::kWrite);
        Edit::LayerObjectManager::saveObjectAliasFile(file, *text("Gone Mincho", 0), true);
        file.close();
    }
    {
        System::File file;
        file.open(effectAlias, System::File::kWrite);
        Edit::LayerObjectManager::saveEffectAliasFile(file, *text("Gone Fraktur", 0)->effects[0]);
        file.close();
    }
    namespace Cmd = Edit::EditCommand;
    // Builds the full text expected for one family. In the paste step the copy made on layer 1 at
    // frame 0 is pasted at layer 0, frame 100, so it lands on layer 1 and is told as レイヤー2 /
    // フレーム100.
    const auto told = [](const char* family, const std::string& objects) {
        return std::string("フォントが見つかりません\n\n") + family + "\n\nオブジェクト :\n" + objects;
    };
    // The steps run in order on one project and depend on each other: an empty list of boxes means
    // that an earlier step has already told the family.
    struct Step {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> boxes;  // shown by the step
    };
    const Step steps[] = {
        {"open",
         [&] { ASSERT_TRUE(service().loadProject(path, false, true)); },
         {told("Gone Gothic", "Root / レイヤー1 / フレーム0 [テキスト]")}},
        {"paste",
         [&] {
             System::Clipboard::setText(copies.toText().c_str());
             Cmd::pasteObject(0, 100);
         },
         {told("Gone Serif", "Root / レイヤー2 / フレーム100 [テキスト]\nRoot / レイヤー3 / フレーム100 [テキスト]")}},
        {"paste again", [&] { Cmd::pasteObject(0, 200); }, {}},
        {"object alias",
         [&] { Cmd::loadObject(objectAlias, 5, 0); },
         {told("Gone Mincho", "Root / レイヤー6 / フレーム0 [テキスト]")}},
        {"object alias again", [&] { Cmd::loadObject(objectAlias, 6, 0); }, {}},
        {"effect alias",
         [&] { Cmd::loadObject(effectAlias, 7, 0); },
         {told("Gone Fraktur", "Root / レイヤー8 / フレーム0 [テキスト]")}},
        // Another open starts the project's families afresh.
        {"open again",
         [&] { ASSERT_TRUE(service().loadProject(path, false, true)); },
         {told("Gone Gothic", "Root / レイヤー1 / フレーム0 [テキスト]")}},
        {"paste into it",
         [&] {
             copies.addObject(*text("Gone Serif", 3));  // other copies than the ones taken before
             System::Clipboard::setText(copies.toText().c_str());
             Cmd::pasteObject(0, 100);
         },
         {told("Gone Serif",
               "Root / レイヤー2 / フレーム100 [テキスト]\nRoot / レイヤー3 / フレーム100 [テキスト]\n"
               "Root / レイヤー4 / フレーム100 [テキスト]")}},
    };
    // Boxes pile up over the whole test. Each step is compared with the texts after the first seen
    // ones, so a box that comes a second time counts against the step that caused it.
    size_t seen = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        const std::vector<std::string> texts = boxes.texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(seen), texts.end()), step.boxes);
        seen = texts.size();
    }
    // The clipboard is not part of the fixture, so the copies are taken out by hand to keep them
    // from a later test that pastes.
    System::Clipboard::setText(L"");
}

// A save the system refuses is told in the user's words: what could not be
// done, to which file and why. The call that failed and its code go to the
// log only. The file-size limit refuses the project's bytes part way, in a
// write, a seek or the close that puts the file in place.
TEST_F(EditServiceTest, ARefusedSaveIsToldByItsFileAndReasonWithoutTheCall) {
    const std::wstring path = writeProject("a.vpj2", L"a");
    ASSERT_TRUE(service().loadProject(path, false, true));
    // The name alone is 4000 characters, well past the limit of 1024 bytes, so the save must break
    // off part way.
    editScene(std::wstring(4000, L'x'));  // a project larger than the limit below
    // A regular file stands where the first case needs a folder, which the system reports as "Not
    // a directory".
    writeFile(root_ / "file", "not a folder");
    struct Case {
        const char* what;
        std::filesystem::path target;
        rlim_t sizeLimit;  // 0: none
        std::string why;
        const char* logged;
    };
    const Case cases[] = {
        {"a folder that is a file", root_ / "file" / "b.vpj2", 0,
         "failed to open file.\n" + (root_ / "file" / "b.vpj2").string() + "\nNot a directory",
         "CreateFileW() failed in System::File::open()"},
        {"a file-size limit", root_ / "c.vpj2", 1024, (root_ / "c.vpj2").string() + "\nFile too large",
         "() failed in System::File::"},
    };
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the file-size limit. Ignored, the
    // signal leaves the write to fail with the error "File too large", which is what the service
    // has to report. This must be done before the limit is lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = boxes.texts().size();
        LogCapture log;
        // A copy of the saved limits with just the soft value lowered. The hard value stays, so
        // the process may raise the soft one back without special rights.
        rlimit limited = saved;
        if (c.sizeLimit != 0) limited.rlim_cur = c.sizeLimit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool written = service().saveProject(wide(c.target), false);
        // Put back straight after the save and before its result is checked. The limit holds for
        // the whole process, and under it any other file written, such as a log or a test report,
        // could be cut off as well.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        EXPECT_FALSE(written);
        const std::vector<std::string> texts = boxes.texts();
        ASSERT_EQ(texts.size(), before + 1);
        EXPECT_EQ(texts.back(), "プロジェクトの保存に失敗しました\n\n" + c.why);
        bool callLogged = false;
        // The log may hold other lines, so one line containing the text is enough. The box's text
        // is compared whole instead, which shows that the name of the failed call did not get into
        // it.
        for (const auto& line : log.lines) callLogged = callLogged || line.message.find(c.logged) != std::string::npos;
        EXPECT_TRUE(callLogged) << c.logged;
        // The size limit strikes after the writing has begun. No file under the target's name
        // means that no half-written project is left there.
        EXPECT_FALSE(std::filesystem::exists(c.target));
    }
    std::signal(SIGXFSZ, oldHandler);
}

TEST_F(EditServiceTest, FailedSaveIsReportedAndSaveAsKeepsTheOldPath) {
    const std::wstring path = writeProject("a.vpj2", L"a");
    ASSERT_TRUE(service().loadProject(path, false, true));
    editScene(L"changed");
    const std::wstring unwritable = wide(root_ / "missing-folder" / "b.vpj2");

    EXPECT_FALSE(service().saveProject(unwritable, false));
    EXPECT_TRUE(undo().isModified());
    // The box names the file and why it could not be written.
    ASSERT_EQ(boxes.texts().size(), 1u);
    const std::string told = boxes.texts()[0];
    // The first line is compared as a prefix and the file with its reason as a part, which leaves
    // the text between them open.
    EXPECT_EQ(told.rfind("プロジェクトの保存に失敗しました\n\n", 0), 0u) << told;
    EXPECT_NE(told.find((root_ / "missing-folder" / "b.vpj2").string() + "\nNo such file or directory"),
              std::string::npos)
        << told;

    files.answers.push_back((root_ / "missing-folder" / "b.vpj2").string());
    EXPECT_FALSE(service().saveProjectAs());
    // Had save-as taken the new path before writing, the project would now point at a file that
    // was not made, and the next plain save would go there. The path, the modified flag and the
    // recent list are as before.
    EXPECT_EQ(service().project().path, path);
    EXPECT_TRUE(undo().isModified());
    EXPECT_EQ(service().projectHistory().getItemList(), (Strings{path}));

    // Save-as to a new place adopts it once written.
    const std::wstring other = wide(root_ / "c.vpj2");
    files.answers.push_back((root_ / "c.vpj2").string());
    sceneCalls.clear();
    EXPECT_TRUE(service().saveProjectAs());
    EXPECT_EQ(service().project().path, other);
    EXPECT_EQ(sceneCalls, (std::vector<int>{0}));
    EXPECT_FALSE(undo().isModified());
    // The newest entry comes first, and the former project stays behind it.
    EXPECT_EQ(service().projectHistory().getItemList(), (Strings{other, path}));
    EXPECT_EQ(files.asked.back().path, System::wideToUtf8(path));  // prefilled with the project's path
    EXPECT_TRUE(files.asked.back().save);
}

TEST_F(EditServiceTest, SaveAsOverAnExistingFileAsksBeforeReplacingIt) {
    const std::wstring path = writeProject("a.vpj2", L"a");
    const std::wstring taken = writeProject("taken.vpj2", L"taken");
    ASSERT_TRUE(service().loadProject(path, false, true));
    editScene(L"changed");
    // No: the dialog comes again, and Cancel there keeps everything.
    boxes.answers = {W::kIdNo};
    files.answers = {System::wideToUtf8(taken)};
    EXPECT_FALSE(service().saveProjectAs());
    ASSERT_EQ(files.asked.size(), 2u);
    EXPECT_EQ(files.asked[1].path, System::wideToUtf8(taken)) << "asked again with the refused name";
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The low four bits of a box's style hold its set of buttons; the mask drops the icon and
    // modality bits, which are not checked here.
    EXPECT_EQ(boxes.shown[0].style & 0xFu, W::kMbYesNo);
    EXPECT_EQ(service().project().path, path);

    // Yes replaces it. A name typed without an extension gets the project's.
    boxes.answers = {W::kIdYes};
    // The typed name has no extension, and no file of that bare name was made. The question about
    // replacing can therefore come only after .vpj2 has been added, as taken.vpj2 is the file that
    // exists.
    files.answers = {(root_ / "taken").string()};
    EXPECT_TRUE(service().saveProjectAs());
    EXPECT_EQ(service().project().path, taken);
    EXPECT_FALSE(undo().isModified());
}

TEST_F(EditServiceTest, QuietSaveLeavesTheModifiedFlagAndTheRecentList) {
    editScene(L"unsaved");
    // The second argument makes the save quiet: the file is written, but the work still counts as
    // unsaved, the footer stays untouched and the recent list stays empty. The same edit saved
    // with false clears the flag, so the difference lies in that argument.
    EXPECT_TRUE(service().saveProject(wide(root_ / "quiet.vpj2"), true));
    EXPECT_TRUE(undo().isModified());
    EXPECT_EQ(service().projectHistory().size(), 0u);
    EXPECT_TRUE(dialogs->footerTexts.empty());
    EXPECT_TRUE(service().saveProject(wide(root_ / "loud.vpj2"), false));
    EXPECT_FALSE(undo().isModified());
}

TEST_F(EditServiceTest, ConfirmDiscardAsksOnlyForModifiedWork) {
    struct Case {
        bool modified;
        // Empty where no box may come. With an answer exactly one box is expected, so the same
        // field also gives the number of boxes to check for.
        std::optional<int> answer;
        bool result;
    };
    for (const Case& c :
         {Case{false, std::nullopt, true}, Case{true, W::kIdOk, true}, Case{true, W::kIdCancel, false}}) {
        boxes.shown.clear();
        // The flag carries over from the case before, so it is cleared first and then set where
        // the case asks for it.
        undo().setUnmodified();
        if (c.modified) undo().setModified();
        if (c.answer) boxes.answers.push_back(*c.answer);
        EXPECT_EQ(service().confirmDiscard(), c.result);
        ASSERT_EQ(boxes.shown.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(boxes.shown[0].text, "現在の編集データは破棄されますがよろしいですか？");
            EXPECT_EQ(boxes.shown[0].style, W::kMbOkCancel | W::kMbIconWarning | W::kMbTaskModal);
            EXPECT_EQ(boxes.shown[0].owner, nullptr);
        }
    }
}

TEST_F(EditServiceTest, DeletingAScene) {
    // An empty question means that no box may appear. A question comes just for a scene that has a
    // length, and its words differ for the scene being shown.
    struct Case {
        const char* what;
        int32_t current;  // the scene shown
        int32_t doomed;
        int32_t doomedLength;  // 0: empty
        int32_t currentLength;
        std::optional<int> answer;  // the question's answer, when one is asked
        std::string question;
        bool deleted;
        int32_t after;  // the scene shown afterwards
    };
    const Case cases[] = {
        {"root", 0, 0, 5, 0, std::nullopt, "", false, 0},
        {"unknown id", 1, 7, 0, 0, std::nullopt, "", false, 1},
        {"empty other scene", 1, 2, 0, 9, std::nullopt, "", true, 1},
        {"other scene with objects", 1, 2, 9, 0, W::kIdOk, "シーンを削除しますか？", true, 1},
        {"declined", 1, 2, 9, 0, W::kIdCancel, "シーンを削除しますか？", false, 1},
        {"current scene", 2, 2, 9, 9, W::kIdOk, "現在のシーンを削除しますか？", true, 0},
        {"empty current scene", 2, 2, 0, 0, std::nullopt, "", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one service. Clearing leaves a lone root scene, and scenes 1 and 2 are
        // then made anew, so a scene deleted in one case is there again in the next.
        service().clearProject();
        for (int32_t id : {1, 2}) {
            auto scope = service().openSection();
            service().project().getOrCreateScene(id);
        }
        if (c.doomedLength > 0 && c.doomed != 0) fill(c.doomed, c.doomedLength);
        if (c.currentLength > 0 && c.current != c.doomed) fill(c.current, c.currentLength);
        service().updateScene(c.current);
        boxes.shown.clear();
        if (c.answer) boxes.answers.push_back(*c.answer);
        // Building the scenes and changing to one of them tells the listeners too, so the list is
        // emptied right before the deletion.
        sceneCalls.clear();

        service().deleteScene(c.doomed);
        EXPECT_EQ(boxes.texts(),
                  c.question.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.question});
        // Scene 7 was not there to begin with, so looking it up gives null although nothing was
        // deleted. The second condition allows for that.
        EXPECT_EQ(service().project().getScene(c.doomed) == nullptr, c.deleted || c.doomed == 7);
        EXPECT_EQ(current().id, c.after);
        // When the scene shown is deleted, its undo history goes with it. The service goes back to
        // scene 0 and the undo service must follow, or it would keep a pointer to the deleted
        // scene's history.
        EXPECT_EQ(undo().history(), &current().undoHistory);
        if (c.deleted)
            EXPECT_EQ(sceneCalls, (std::vector<int>{c.after}));
        else
            EXPECT_TRUE(sceneCalls.empty());
    }
}

TEST_F(EditServiceTest, SceneDialogsCreateRenameAndSetUpScenes) {
    {
        auto scope = service().openSection();
        // A width unlike the one a new project gets, so that finding 640 in the dialog shows it
        // came from the current scene.
        current().videoWidth = 640;
    }
    LogCapture log;
    // New scene: prefilled with the default name and the current scene's format.
    dialogs->sceneAnswers.push_back(Edit::SceneValues{L"Mine", 800, 600, 24, 1, 44100});
    ASSERT_TRUE(service().newScene());
    const auto& asked = dialogs->asked.back();
    EXPECT_EQ(asked.title, L"シーンを作成");
    EXPECT_EQ(asked.values.name, Edit::Scene::getDefaultName(1));
    EXPECT_EQ(asked.values.width, 640);
    EXPECT_EQ(current().id, 1);
    EXPECT_EQ(current().name, L"Mine");
    EXPECT_EQ(current().videoWidth, 800);
    EXPECT_EQ(current().audioRate, 44100);
    EXPECT_EQ(sceneCalls, (std::vector<int>{1}));
    // The new scene has a history of its own, and the undo service has moved to it. Steps made in
    // the root scene are not undone from here.
    EXPECT_EQ(undo().history(), &current().undoHistory);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().scope, "Edit::EditService::createScene");
    // The log names the scene as it was made, before the dialog's name.
    EXPECT_EQ(log.lines.back().message,
              "set current scnene (create) [" + System::wideToUtf8(Edit::Scene::getDefaultName(1)) + "](1)");

    // The effect framework finds scenes of the open project by name and id.
    std::wstring found;
    EXPECT_TRUE(Effect::modelQueries().findSceneName(1, found));
    EXPECT_EQ(found, L"Mine");
    EXPECT_EQ(Effect::modelQueries().findSceneId(L"Mine"), 1);

    // Cancel creates nothing.
    EXPECT_FALSE(service().newScene());
    EXPECT_EQ(service().project().scenes.size(), 2u);

    // Renaming and setting up the root scene while scene 1 is shown tell the
    // listeners about scene 1.
    sceneCalls.clear();
    dialogs->nameAnswers.push_back(L"Base");
    service().renameScene(0);
    EXPECT_EQ(service().getSceneName(0), L"Base");
    // The queue hands over an empty name, but the dialog is asked with a required one. The rename
    // is refused, and the name Base set just before stays.
    dialogs->nameAnswers.push_back(L"");  // a name is required
    service().renameScene(0);
    EXPECT_EQ(service().getSceneName(0), L"Base");
    dialogs->sceneAnswers.push_back(Edit::SceneValues{L"Root", 320, 240, 60, 2, 8000});
    service().settingScene(0);
    const auto root = service().project().getScene(0);
    EXPECT_EQ(root->name, L"Root");
    EXPECT_EQ(root->videoRate, 60);
    EXPECT_EQ(root->videoScale, 2);
    // Two calls for three operations: the refused rename told nobody. Both calls carry id 1, the
    // scene shown, although scene 0 was the one changed.
    EXPECT_EQ(sceneCalls, (std::vector<int>{1, 1}));
    service().renameScene(9);  // no such scene: no dialog
    // The last title asked is still the one from settingScene() above, which shows that renaming
    // scene 9 opened no dialog.
    EXPECT_EQ(dialogs->asked.back().title, L"シーンの設定");
    EXPECT_EQ(service().getSceneName(9), L"");
}

TEST_F(EditServiceTest, CreateProjectStartsAFreshRootSceneFromTheDialog) {
    editScene(L"old");
    // The edit above left unsaved work, so a box asks first. Cancel ends the call before the scene
    // dialog, whose queue is still empty.
    boxes.answers.push_back(W::kIdCancel);
    EXPECT_FALSE(service().createProject());  // unsaved work kept
    EXPECT_EQ(current().name, L"old");

    // No box answer is queued this time, so the question about unsaved work gets OK. The dialog is
    // asked without a name field, so "ignored" must not reach the scene, which keeps the default
    // name. The rate is 60000 over 1001, about 59.94 frames a second.
    dialogs->sceneAnswers.push_back(Edit::SceneValues{L"ignored", 1280, 720, 60000, 1001, 48000});
    ASSERT_TRUE(service().createProject());
    const auto& asked = dialogs->asked.back();
    EXPECT_EQ(asked.title, L"プロジェクトを作成");
    EXPECT_FALSE(asked.withName);
    // The starting values are fixed ones and not those of the scene that was open, unlike the
    // dialog for a new scene, which takes over the current format.
    EXPECT_EQ(asked.values.width, 1920);
    EXPECT_EQ(asked.values.height, 1080);
    EXPECT_EQ(asked.values.rate, 30);
    EXPECT_EQ(asked.values.scale, 1);
    EXPECT_EQ(asked.values.audioRate, 44100);
    EXPECT_EQ(current().name, Edit::Scene::getDefaultName(0));
    EXPECT_EQ(current().videoWidth, 1280);
    EXPECT_EQ(current().videoRate, 60000);
    EXPECT_EQ(current().length, 0);
    EXPECT_FALSE(undo().isModified());
    EXPECT_FALSE(undo().canUndo());
    EXPECT_NE(service().backupHistory().timer().id(), 0u);  // re-armed
}

TEST_F(EditServiceTest, ClearingPointsUndoAtTheNewRootScene) {
    editScene(L"a");
    ASSERT_TRUE(undo().canUndo());
    service().objectClipboard = std::make_shared<Edit::ObjectClipboard>();
    service().clearProject();
    EXPECT_EQ(undo().history(), &current().undoHistory);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_FALSE(undo().isModified());
    // Whether the clipboard object is dropped or emptied is left open; what counts is that copies
    // of the old project cannot be pasted.
    EXPECT_TRUE(service().objectClipboard == nullptr || service().objectClipboard->empty());
    // Undo and redo run on the new scene through the service's scope.
    nextLayer_ = 0;
    editScene(L"b");
    undo().undo();
    // The length falls back from 9 to 0 when the created object goes and returns with it. That
    // shows the step ran on the new scene and that the scene was updated afterwards.
    EXPECT_EQ(current().length, 0);
    undo().redo();
    EXPECT_EQ(current().length, 9);
}

TEST_F(EditServiceTest, CursorStaysInsideTheScene) {
    // The scene's length is 100, and frame 100 itself is still allowed: 101 is brought back to 100
    // and -5 up to 0. Listeners get one call with the stored value even when the cursor did not
    // move, as in the second case, from 0 to 0.
    fill(0, 100);
    struct Case {
        int32_t frame, stored;
    };
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{50, 50}, Case{100, 100}, Case{101, 100}}) {
        cursorCalls.clear();
        service().setCursorFrame(c.frame);
        EXPECT_EQ(current().cursorFrame, c.stored);
        EXPECT_EQ(cursorCalls, (std::vector<int>{c.stored}));
    }
}

// A negative end keeps or extends that end of the range; the listeners hear
// only of a range that changed.
TEST_F(EditServiceTest, FrameRangeIsOrderedAndOpenEndsFollowTheRangeOrTheScene) {
    fill(0, 300);
    std::vector<std::pair<int, int>> heard;
    events.get()->frameRangeListeners.add([&](int a, int b) { heard.emplace_back(a, b); });
    // current is the range before the call, with -1, -1 for none. An open end takes the current
    // end if it lies behind the start, else the last frame, 300. The ends are put in order last:
    // start 400 with no range gives 400 and 300, stored as 300 to 400.
    const struct {
        const char* what;
        int32_t start, end;
        std::pair<int32_t, int32_t> current, result;
    } cases[] = {
        {"both negative clear", -1, -1, {4, 8}, {-1, -1}},
        {"an open end runs to the last frame", 10, -1, {-1, -1}, {10, 300}},
        {"an open end keeps the current end behind the start", 10, -1, {2, 50}, {10, 50}},
        {"an open end before the start falls back to the last frame", 60, -1, {2, 50}, {60, 300}},
        {"an open end past the last frame is ordered", 400, -1, {-1, -1}, {300, 400}},
        {"reversed ends are swapped", 20, 5, {-1, -1}, {5, 20}},
        {"an open start after the end starts at 0", -1, 7, {9, 20}, {0, 7}},
        {"an open start keeps the current start before the end", -1, 7, {3, 20}, {3, 7}},
        {"the same range is not told again", 3, 7, {3, 7}, {3, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written straight into the scene and not through setFrameRange(), so the listeners hear
        // nothing of the preparation.
        current().selectedStart = c.current.first;
        current().selectedEnd = c.current.second;
        heard.clear();
        service().setFrameRange(c.start, c.end);
        EXPECT_EQ(std::make_pair(current().selectedStart, current().selectedEnd), c.result);
        // The expected calls follow from the case: none when the result equals the range before,
        // else one with the final, ordered ends and not the ones passed in.
        std::vector<std::pair<int, int>> told;
        if (c.result != c.current) told.push_back(c.result);
        EXPECT_EQ(heard, told);
    }
}

TEST_F(EditServiceTest, SelectionSkipsLockedLayersButStillNotifies) {
    std::shared_ptr<Edit::Object> open, locked;
    {
        auto scope = service().openSection();
        scope->layersChanged = true;
        open = current().createObject(EditTest::kImage, 0, 0, 9);
        locked = current().createObject(EditTest::kImage, 1, 0, 9);
        current().getLayer(1).layer->lock = true;
    }
    // The second argument asks for the listeners to be told. The call returns true for the locked
    // object although nothing is selected, so the result must not be read as "is now selected".
    EXPECT_TRUE(service().addSelectObject(locked, true));
    EXPECT_TRUE(current().selection.objects.empty());
    EXPECT_EQ(selectionCalls, 1);
    EXPECT_TRUE(service().addSelectObject(open, false));
    // The object is selected already: the call returns false and tells nobody, although it is
    // asked to.
    EXPECT_FALSE(service().addSelectObject(open, true));
    EXPECT_EQ(selectionCalls, 1);
    EXPECT_TRUE(open->selected);
    service().clearSelectObject(true);
    EXPECT_FALSE(open->selected);
    EXPECT_EQ(selectionCalls, 2);
    service().clearSelectObject(true);  // already empty: no call
    EXPECT_EQ(selectionCalls, 2);
}

// A mouse router with the state a case gives.
struct FakeRouter : Edit::KeyHoldRouter {
    bool ctrlDown = false;
    bool focusTarget = false;
    std::optional<uint32_t> hold;
    Window::WindowControl* holder = nullptr;
    bool hasKeyHoldTarget() const override { return hold.has_value(); }
    uint32_t keyHoldCode() const override { return hold.value_or(0); }
    bool hasFocusTarget() const override { return focusTarget; }
    // Answers for the control key alone. Asking for another key gives false even with ctrlDown
    // set.
    bool isKeyDown(uint32_t key) const override { return ctrlDown && key == kControlKey; }
    void setKeyHoldTarget(Window::WindowControl* control, uint32_t code) override {
        holder = control;
        hold = code;
    }
};

TEST_F(EditServiceTest, ClicksSelectAndHoldCtrlOnTheControl) {
    auto router = std::make_shared<FakeRouter>();
    auto previous = TestSupport::EditHost::setKeyHoldRouter(router);
    // A made-up address used as a mark to compare with. There is no control behind it, so code
    // reached from this test must not read through it.
    auto* control = reinterpret_cast<Window::WindowControl*>(0x1000);
    std::shared_ptr<Edit::Object> a, b;
    {
        auto scope = service().openSection();
        scope->layersChanged = true;
        a = current().createObject(EditTest::kImage, 0, 0, 9);
        b = current().createObject(EditTest::kImage, 1, 0, 9);
    }
    service().clickSelectObject(control, a, false);
    EXPECT_EQ(router->hold, Edit::KeyHoldRouter::kControlKey);
    EXPECT_EQ(router->holder, control);
    EXPECT_EQ(selectionCalls, 1);
    // A null control would show up in holder if the click set a new hold. The old pointer below
    // proves that a click on a selected object leaves the router alone.
    service().clickSelectObject(nullptr, a, true);  // already selected: nothing
    EXPECT_EQ(selectionCalls, 1);
    EXPECT_EQ(router->holder, control);

    struct Case {
        const char* what;
        bool ctrlDown, focusTarget;
        std::optional<uint32_t> hold;
        bool kept;
        std::optional<uint32_t> holdAfter;
    };
    constexpr uint32_t kCtrl = Edit::KeyHoldRouter::kControlKey, kFocus = Edit::KeyHoldRouter::kFocusHold;
    // The selection is kept while ctrl or the focus target holds it, and the hold is then set or
    // left as it was. In the last case code 65 is already held: the selection goes in spite of the
    // focus target, and the foreign hold is not replaced.
    const Case cases[] = {
        {"plain click", false, false, std::nullopt, false, std::nullopt},
        {"ctrl held", true, false, std::nullopt, true, kCtrl},
        {"ctrl already holding", false, false, kCtrl, true, kCtrl},
        {"focus target", false, true, std::nullopt, true, kFocus},
        {"focus already holding", false, true, kFocus, true, kFocus},
        {"another hold", false, true, 65u, false, 65u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared and filled without telling anyone, so each case starts with just b selected and
        // one object left means that the click kept the selection.
        service().clearSelectObject(false);
        service().addSelectObject(b, false);
        router->ctrlDown = c.ctrlDown;
        router->focusTarget = c.focusTarget;
        router->hold = c.hold;
        service().clickClearSelection(control);
        EXPECT_EQ(current().selection.objects.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(router->hold, c.holdAfter);
    }
    TestSupport::EditHost::setKeyHoldRouter(previous);
}

TEST_F(EditServiceTest, LayerNamesFallBackToTheNumberedWord) {
    {
        auto scope = service().openSection();
        // Reserved first, because the next line writes through the layer pointer of slot 2, which
        // has to exist by then.
        current().reserveLayer(2);
        current().getLayer(2).layer->name = L"Titles";
    }
    EXPECT_EQ(service().getLayerName(0), L"Layer1");
    EXPECT_EQ(service().getLayerName(2), L"Titles");
    // Nothing was reserved at 99, and the name still comes back as the word with the index plus
    // one. Asking for a name needs no layer.
    EXPECT_EQ(service().getLayerName(99), L"Layer100");
}

TEST_F(EditServiceTest, StartupOpensTheResumeFileOnlyWhenAsked) {
    struct Case {
        const char* what;
        int32_t editResume;
        bool resumeFile;
        std::wstring name;          // the scene opened
        std::vector<int> sceneIds;  // scene listener calls of start-up itself
    };
    const Case cases[] = {
        {"resume", 1, true, L"resumed", {0, 0}},  // the clear, then the opened project
        {"resume without file", 1, false, Edit::Scene::getDefaultName(0), {}},
        {"no resume", 0, true, Edit::Scene::getDefaultName(0), {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(resume());
        if (c.resumeFile) {
            // The resume file keeps the path of the project it stands for.
            Edit::Project project;
            // The project's own path travels inside the resume file. After start-up the service
            // has to take that path and not the one of resume.vpj2, or the next save would go to
            // the resume file.
            project.path = L"/projects/movie.vpj2";
            project.getOrCreateScene(0)->name = L"resumed";
            project.saveProjectFile(wide(resume()));
        }
        // Each case needs a service that has not started up yet. The setting is changed after it
        // is built and before onStartup(), which reads it.
        restart();
        service().settings().editResume = c.editResume;
        sceneCalls.clear();
        service().onStartup();
        EXPECT_EQ(current().name, c.name);
        // With resuming on but no file, start-up tells the scene listeners nothing. With resuming
        // off it tells them once, and with a file to open twice.
        EXPECT_EQ(sceneCalls, c.sceneIds);
        if (c.editResume && c.resumeFile) {
            EXPECT_EQ(service().project().path, L"/projects/movie.vpj2");
            EXPECT_EQ(service().projectHistory().getItem(0), L"/projects/movie.vpj2");
        }
    }
}

TEST_F(EditServiceTest, StartupTrimsBothListsToTheirSettings) {
    holder.reset();  // its shutdown would write the store
    writeFile(store(), "[project]\r\n1=/p/1.vpj2\r\n2=/p/2.vpj2\r\n3=/p/3.vpj2\r\n4=/p/4.vpj2\r\n5=/p/5.vpj2\r\n");
    for (const char* day : {"01", "02", "03", "04"})
        writeFile(backup() / (std::string("AutoBackup_2026-01-") + day + "_00-00-00-000.vpj2"), "x");
    writeFile(backup() / "ExceptionBackup_2026-01-01_00-00-00-000.vpj2", "x");
    start();
    // The limits are set before onStartup(), which does the trimming. Five recent entries shrink
    // to the first three and four automatic backups to two, while the exception backup is counted
    // apart and stays.
    service().settings().historyFileMax = 3;
    service().settings().autoBackupFileMax = 2;
    service().settings().autoBackupInterval = 0;
    service().onStartup();
    EXPECT_EQ(service().projectHistory().getItemList(), (Strings{L"/p/1.vpj2", L"/p/2.vpj2", L"/p/3.vpj2"}));
    // The store keeps its five keys until shutdown writes the three.
    EXPECT_NE(readFile(store()).find("5=/p/5.vpj2"), std::string::npos);
    EXPECT_EQ(backupFiles("AutoBackup_*.vpj2").size(), 2u);
    EXPECT_EQ(backupFiles("ExceptionBackup_*.vpj2").size(), 1u);
    EXPECT_EQ(service().backupHistory().timer().id(), 0u);  // interval 0 arms nothing
    // Ending the service writes the shortened list over the store. The two keys beyond the limit
    // must be gone from the file and not just left unused.
    holder.reset();
    EXPECT_EQ(readFile(store()), "[project]\r\n1=/p/1.vpj2\r\n2=/p/2.vpj2\r\n3=/p/3.vpj2\r\n");
}

TEST_F(EditServiceTest, ExitWritesTheResumeFileWhenResumingIsOn) {
    editScene(L"resume me");
    service().settings().editResume = 0;
    service().onExit();
    EXPECT_FALSE(std::filesystem::exists(resume()));
    service().settings().editResume = 1;
    service().onExit();
    ASSERT_TRUE(std::filesystem::exists(resume()));
    EXPECT_EQ(reopened(wide(resume())), fileText(service().project(), root_ / "model.txt"));
    EXPECT_TRUE(boxes.shown.empty());

    // A resume file that cannot be written is reported once, at once.
    std::filesystem::remove(resume());
    // A folder that is not empty stands in the resume file's place, so the file can be neither
    // opened nor put there by replacing what is in the way.
    std::filesystem::create_directories(resume() / "in the way");
    service().onExit();
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0].rfind("プロジェクトの保存に失敗しました\n\n", 0), 0u) << boxes.texts()[0];
    EXPECT_NE(boxes.texts()[0].find(resume().string()), std::string::npos) << boxes.texts()[0];
}

TEST_F(EditServiceTest, ApplicationExceptionBacksUpAndDropsTheResumeFile) {
    editScene(L"rescued");
    writeFile(resume(), "stale");
    service().settings().editResume = 1;
    // Arms the timer, so that the id of 0 checked further down shows it was stopped by the
    // exception and had not simply been idle.
    service().updateBackupTimer();
    LogCapture log;
    service().applicationException(std::runtime_error("render failed"));

    // Read without texts(): this box must come up at once, since a posted one would wait for a
    // message loop that a failing program may not reach again.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Velmo Kirta2 : Application Exception");
    EXPECT_EQ(boxes.shown[0].text, "render failed\n\nプロジェクトをバックアップしてアプリケーションを終了します");
    EXPECT_EQ(boxes.shown[0].style, W::kMbOk | W::kMbIconError | W::kMbTaskModal);
    EXPECT_EQ(log.lines.front().scope, "Dialog::showException");
    EXPECT_EQ(log.lines.front().level, "ERROR");
    const Strings backups = backupFiles("ExceptionBackup_*.vpj2");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(reopened(backups[0]), fileText(service().project(), root_ / "model.txt"));
    EXPECT_FALSE(std::filesystem::exists(resume()));
    EXPECT_EQ(service().backupHistory().timer().id(), 0u);
    // The backup is a copy on the side and not a save, so the work still counts as unsaved.
    EXPECT_TRUE(undo().isModified());

    // Resuming is still switched on, so a normal exit would write the file here. That it stays
    // away shows the service remembers the exception.
    service().onExit();  // an exception exit writes no resume file
    EXPECT_FALSE(std::filesystem::exists(resume()));
}

TEST_F(EditServiceTest, AutomaticBackupWritesOnlyChangedWorkAndKeepsEmergencyBackups) {
    writeFile(backup() / "ExceptionBackup_2000-01-01_00-00-00-000.vpj2", "emergency");
    writeFile(backup() / "AutoBackup_2000-01-01_00-00-00-000.vpj2", "old");
    restart();
    service().settings().autoBackupFileMax = 1;
    service().onStartup();
    const uintptr_t timer = service().backupHistory().timer().id();
    ASSERT_NE(timer, 0u);
    // Calls the timer's procedure directly with its id, as the system would when the interval has
    // passed. The test need not wait, and it decides when a backup is due.
    const auto tick = [timer] { System::Timer::timerProc(nullptr, 0, timer, 0); };

    tick();  // nothing changed since start-up
    EXPECT_EQ(backupFiles("AutoBackup_*.vpj2"), (Strings{wide(backup() / "AutoBackup_2000-01-01_00-00-00-000.vpj2")}));

    editScene(L"first");
    tick();
    // With a limit of one file, writing the new backup pushes out the old one from 2000. The name
    // is compared as well, since a count of one would also fit if nothing had been written.
    Strings autos = backupFiles("AutoBackup_*.vpj2");
    ASSERT_EQ(autos.size(), 1u);
    EXPECT_NE(autos[0], wide(backup() / "AutoBackup_2000-01-01_00-00-00-000.vpj2"));
    EXPECT_EQ(reopened(autos[0]), fileText(service().project(), root_ / "model.txt"));
    EXPECT_TRUE(undo().isModified());  // the work itself is still unsaved

    // The work still counts as unsaved here, so that flag cannot be what decides. The backup has
    // to know on its own that nothing changed since its last file.
    tick();  // unchanged: no second file
    EXPECT_EQ(backupFiles("AutoBackup_*.vpj2"), autos);

    editScene(L"second");
    tick();
    const Strings after = backupFiles("AutoBackup_*.vpj2");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(reopened(after[0]), fileText(service().project(), root_ / "model.txt"));
    // The limit of one applies to automatic backups. The emergency file is older than them all and
    // must survive each trimming with its content unchanged.
    EXPECT_EQ(readFile(backup() / "ExceptionBackup_2000-01-01_00-00-00-000.vpj2"), "emergency");
}

TEST_F(EditServiceTest, ImportedSceneBecomesCurrentInsideOneScope) {
    writeFile(root_ / "old.kto", "[kirta]\r\nwidth=640\r\nheight=480\r\nrate=24\r\nscale=1\r\n");
    sceneCalls.clear();
    ASSERT_TRUE(service().importSceneFromKto(wide(root_ / "old.kto")));
    EXPECT_EQ(current().id, 1);
    // The file holds no name for the scene, so it takes the file's own without the extension.
    EXPECT_EQ(current().name, L"old");
    EXPECT_EQ(current().videoWidth, 640);
    EXPECT_EQ(undo().history(), &current().undoHistory);
    EXPECT_EQ(sceneCalls, (std::vector<int>{1}));

    std::vector<std::wstring> posted;
    // Import errors go through the post function, which is replaced here to collect the texts
    // directly. The old one is put back right after the call and before the checks.
    auto previous = TestSupport::EditHost::setErrorPost([&](const std::wstring& t) { posted.push_back(t); });
    writeFile(root_ / "bad.kto", "[other]\r\nx=1\r\n");
    sceneCalls.clear();
    EXPECT_FALSE(service().importSceneFromKto(wide(root_ / "bad.kto")));
    TestSupport::EditHost::setErrorPost(previous);
    EXPECT_EQ(posted, (std::vector<std::wstring>{L"シーンの読み込みに失敗しました"}));
    EXPECT_EQ(current().id, 1);
    // Still the root and the scene imported before: the failed import left no half-made scene
    // behind, and the listeners heard nothing of it.
    EXPECT_EQ(service().project().scenes.size(), 2u);
    EXPECT_TRUE(sceneCalls.empty());
}

TEST_F(EditServiceTest, AnchorsReadTheEditSettingsAndMoveTheCursor) {
    Effect::AnchorCommands* commands = Effect::AnchorCommands::current();
    ASSERT_EQ(commands, &service().anchorCommands());
    EditService::Settings& settings = service().settings();
    // Both values are tried, and the answers must follow the settings at once. Commands that
    // copied the settings when they were built would fail in one of the two rounds.
    for (const int32_t on : {0, 1}) {
        settings.displayObjectMovePoint = on;
        settings.displayObjectCenterAnchor = on;
        settings.anchorObjectMoveSnap = on;
        EXPECT_EQ(commands->displayObjectMovePoint(), on != 0);
        EXPECT_EQ(commands->displayObjectCenterAnchor(), on != 0);
        EXPECT_EQ(commands->anchorObjectMoveSnap(), on != 0);
    }
    // The cursor is kept within the scene's length, so in an empty scene the 40 below would be
    // stored as 0.
    current().length = 100;
    cursorCalls.clear();
    commands->setCursorFrame(40);
    EXPECT_EQ(cursorCalls, (std::vector<int>{40}));
    // Until the windows install their side, the panel parts keep to themselves.
    const Edit::Object object(0, 0, 9);
    commands->showSection(object, 3);
    EXPECT_EQ(commands->shownKey(object), -1);
    EXPECT_TRUE(commands->visibleClippingObject());
    EXPECT_EQ(commands->clippingIcon(true), nullptr);
    int32_t shown = -1;
    // With a receiver installed the same call now passes its frame on. Before, it had no effect
    // and no error, which is how it must behave while no panel exists.
    const auto previous = TestSupport::EditHost::setSectionShow([&](const Edit::Object&, int32_t frame) { shown = frame; });
    commands->showSection(object, 3);
    TestSupport::EditHost::setSectionShow(previous);
    EXPECT_EQ(shown, 3);
    // The section the settings panel tells is the one the anchors mark, for its object only.
    service().anchorCommands().tellShownSection(&object, 2, true);
    // The end key is the one after the section's own: section 2 runs from key 2 to key 3. For an
    // object other than the one told, both are -1.
    EXPECT_EQ(commands->shownKey(object), 2);
    EXPECT_EQ(commands->shownEndKey(object), 3);
    const Edit::Object other(0, 10, 19);
    EXPECT_EQ(commands->shownKey(other), -1);
    EXPECT_EQ(commands->shownEndKey(other), -1);
    // The service takes its commands with it.
    holder.reset();
    EXPECT_EQ(Effect::AnchorCommands::current(), nullptr);
    start();
}

}  // namespace
