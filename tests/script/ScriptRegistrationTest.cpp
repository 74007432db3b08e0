/*
 * Exercises script effects from files on disk to a finished run: script files go into the test's
 * own folders, the effect service registers them, and the tests compare the resulting effects,
 * movements, log lines and shown errors. Files meant for the first scan have to be written before
 * start(), because registration is complete when it returns. The run tests skip the render worker:
 * they put an effect on a fresh object, call its video method directly on a shared context, and
 * compare the returned image pointer, the view and the warnings. Since the log and the context
 * last for a whole test, cases clear or set what they check just before running.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/ErrorPresenter.h"
#include "core/ServiceHolder.h"
#include "core/TextConvert.h"
#include "edit/Object.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "effect/AnchorList.h"
#include "effect/RenderContext.h"
#include "effect/ScriptMovement.h"
#include "filters/ScriptEdit.h"
#include "media/gpu/ResourceBuffer.h"
#include "render/RenderVideoWorker.h"
#include "script/CameraScript.h"
#include "script/SceneChangeScript.h"
#include "script/ScriptEditRunner.h"
#include "script/ScriptFilter.h"
#include "script/ScriptInput.h"
#include "script/ScriptService.h"
#include "support/LogCapture.h"
#include "support/SuiteGpu.h"
#include "support/TestFolders.h"
#include "support/TestModelQueries.h"

namespace {

using Effect::EffectService;

// Shown registration errors, kept instead of a dialog.
std::vector<std::wstring> gShown;
// A plain function has no fixture to write to, so the text goes into a global.
void keepShown(const std::wstring& text) { gShown.push_back(text); }

// The services stay unset until start(), which lets each test lay out its files first. Whatever a
// test reads through effects before that call would dereference null.
class ScriptRegistrationTest : public TestFolders {
protected:
    void SetUp() override {
        TestFolders::SetUp();
        // The vector outlives the fixture object, so texts from an earlier test would otherwise
        // count in checks such as gShown.size() being 1.
        gShown.clear();
        previousPresenter_ = System::setErrorPresenter(keepShown);
    }
    // Releases in the reverse order of start(), effects before scripts. The old presenter returns
    // only after both are gone, so an error shown while they are destroyed still lands in gShown.
    // Resetting an empty pointer does nothing, which covers tests that never call start() or that
    // reset effects themselves.
    void TearDown() override {
        effects.reset();
        scripts.reset();
        System::setErrorPresenter(previousPresenter_);
        TestFolders::TearDown();
    }
    // The script service has to exist before the effect service, whose construction already
    // registers the scripts found in the folders.
    void start() {
        scripts = std::make_unique<System::ServiceHolder<Plugin::ScriptService>>();
        effects = std::make_unique<EffectService>();
    }
    std::filesystem::path scriptFolder() const { return appData() / "Script"; }

    // The registered script effects by order.
    std::vector<const Effect::EffectDefine*> scriptEffects() const {
        // The pointers in this list own nothing; they must not be used once effects has been
        // reset.
        std::vector<const Effect::EffectDefine*> list;
        // Built-in effects share the same container, so the cast on the prototype picks out those
        // that come from scripts.
        for (const auto& [name, define] : effects->effects())
            if (dynamic_cast<Effect::ScriptEffect*>(define->prototype().get())) list.push_back(define.get());
        // Sorting makes the result independent of how the container iterates, which the tests need
        // because they address entries by position.
        std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->order < b->order; });
        return list;
    }

    // Already collecting while start() runs, so registration warnings can be read afterwards;
    // tests that count the warnings of a run clear the lines first.
    LogCapture log;
    std::unique_ptr<System::ServiceHolder<Plugin::ScriptService>> scripts;
    // Declared after scripts, so plain member destruction would also release it first.
    std::unique_ptr<EffectService> effects;

private:
    System::ErrorPresenter previousPresenter_ = nullptr;
};

// Ends each label with a semicolon instead of separating them: two items named Size and Line give
// "Size;Line;".
std::wstring itemLabels(const Effect::EffectBase& effect) {
    std::wstring out;
    for (const Effect::EffectItem* item : effect.items) out += item->name + L";";
    return out;
}

// A first start beside no built-in files: each gives no scripts and one
// warning, and nothing is logged as an error.
TEST_F(ScriptRegistrationTest, MissingBuiltInFilesWarnOnceEach) {
    start();
    EXPECT_TRUE(scriptEffects().empty());
    std::vector<std::string> missing;
    for (const auto& line : log.lines) {
        EXPECT_NE(line.level, "ERROR") << line.scope << " " << line.message;
        if (line.level == "WARN" && line.scope == "Effect::ScriptFileParser::loadScriptFile")
            missing.push_back(line.message);
    }
    // Five messages here, together with a match for each of the five different file names below,
    // leave exactly one warning per file.
    ASSERT_EQ(missing.size(), 5u);
    for (const char* file : {"script.obj2", "script.anm2", "script.cam2", "script.scn2", "script.tra2"})
        EXPECT_TRUE(std::any_of(missing.begin(), missing.end(), [&](const std::string& m) {
            // The message is compared whole, so any change to its wording, its line break or the
            // form of the path fails the test.
            return m == "script file load faild.\nnot found : " + (install() / file).string();
        })) << file;
    EXPECT_TRUE(gShown.empty());
}

TEST_F(ScriptRegistrationTest, FoldersRegisterTheirScriptsInKindAndFolderOrder) {
    // One file can declare several effects: each line starting with @ opens a new one, and the
    // header lines after it belong to that one.
    writeFile(install() / "script.obj2", "@円\n--track0:半径,0,100,50\n@星\n--check0:塗る,1\n");
    writeFile(install() / "script.anm2", "@揺れ\n--track0:幅,0,100,10\n");
    writeFile(install() / "script.tra2", "@往復\nreturn 0\n");
    // Without an @ line the whole file is one effect, named after the file without its extension.
    writeFile(scriptFolder() / "波.obj2", "--track@size:Size,0,100,10,1\n--color@col:Line,nil\n");
    // When the file name itself starts with @, it is appended to each section's name: the section
    // Blur becomes Blur@Tools. The label line in the second section replaces the label its kind
    // would otherwise get.
    writeFile(scriptFolder() / "@Tools.anm2", "@Blur\n--check0:On,1\n@Fade\n--label:Mine\n--track0:T,0,1,0\n");
    writeFile(scriptFolder() / "old.anm", "--track0:Speed,0,10,5\n");
    writeFile(scriptFolder() / "寄り.cam2", "--track0:距離,0,10,1\n");
    // Chooses the engine in the header; the other scripts with the newer extensions are expected
    // on luaJIT.
    writeFile(scriptFolder() / "切替.scn2", "--script:lua\n");
    writeFile(scriptFolder() / "跳ね.tra2", "return 1\n");
    // The header line is a valid one, so only the extension keeps this file out of the ten
    // expected effects.
    writeFile(scriptFolder() / "notes.txt", "--track0:X,0,1,0\n");
    writeFile(scriptFolder() / "sub" / "揺.anm2", "--file:画像\n");
    writeFile(scriptFolder() / "sub" / "deep" / "d.anm2", "");  // one level only
    // Folders whose name starts with a dot are not searched, so h must not turn up below.
    writeFile(scriptFolder() / ".hidden" / "h.anm2", "");
    start();

    struct Expected {
        const wchar_t* name;
        const std::type_info& type;
        uint8_t role, media;
        const wchar_t* label;
        const wchar_t* items;
        const char* engine;
    };
    using namespace Effect;
    // The rows stand in registration order: built-in files first, then the script folder by kind
    // (obj2, anm2, cam2, scn2, then the older anm), then its subfolder. Movement files are absent
    // because they are not registered as effects; they are looked up separately further down.
    const Expected expected[] = {
        {L"円", typeid(ScriptInput), 1, 1, L"カスタムオブジェクト", L"半径;", "luaJIT"},
        {L"星", typeid(ScriptInput), 1, 1, L"カスタムオブジェクト", L"塗る;", "luaJIT"},
        {L"揺れ", typeid(ScriptFilter), 3, 1, L"アニメーション効果", L"幅;", "luaJIT"},
        {L"波", typeid(ScriptInput), 1, 1, L"カスタムオブジェクト", L"Size;Line;", "luaJIT"},
        {L"Blur@Tools", typeid(ScriptFilter), 3, 1, L"アニメーション効果", L"On;", "luaJIT"},
        {L"Fade@Tools", typeid(ScriptFilter), 3, 1, L"Mine", L"T;", "luaJIT"},
        {L"寄り", typeid(CameraScript), 3, 4, L"カメラ効果", L"距離;", "luaJIT"},
        {L"切替", typeid(SceneChangeScript), 4, 1, L"シーンチェンジ", L"", "lua"},
        {L"old", typeid(ScriptFilter), 3, 1, L"アニメーション効果", L"Speed;", "lua"},  // older kinds run on lua
        {L"揺", typeid(ScriptFilter), 3, 1, L"sub", L"画像;", "luaJIT"},                // listed under its folder
    };
    const std::vector<const Effect::EffectDefine*> registered = scriptEffects();
    // Stops the test on a wrong count, as the loop indexes both lists with the same i.
    ASSERT_EQ(registered.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const Effect::EffectDefine& define = *registered[i];
        SCOPED_TRACE(System::wideToUtf8(e.name));
        // The static cast holds because scriptEffects() kept only prototypes that passed the
        // dynamic cast to this type.
        const auto& prototype = static_cast<const Effect::ScriptEffect&>(*define.prototype());
        EXPECT_EQ(define.getName(), e.name);
        // typeid on a polymorphic reference gives the actual class, so a class derived from the
        // expected one would fail too.
        EXPECT_EQ(typeid(prototype), e.type);
        EXPECT_EQ(prototype.role, e.role);
        EXPECT_EQ(prototype.media, e.media);
        EXPECT_EQ(define.label, e.label);
        EXPECT_EQ(itemLabels(prototype), e.items);
        // An assertion rather than an expectation, since the next line dereferences the engine.
        ASSERT_TRUE(prototype.commonResource().engine);
        EXPECT_EQ(prototype.commonResource().engine->name, e.engine);
    }
    // The first effect shares its file with a second section, yet has one item: the check box
    // declared under the other section did not leak into it.
    EXPECT_EQ(registered.front()->prototype()->items.size(), 1u);
    // Entry 3 is 波, the first effect from the script folder, so its folder must be that one and
    // not the install folder.
    EXPECT_EQ(static_cast<const Effect::ScriptEffect&>(*registered[3]->prototype()).commonResource().folder,
              wide(scriptFolder()));

    // Movement files join the movements, after the built-in ones.
    for (const wchar_t* movement : {L"往復", L"跳ね"})
        EXPECT_NE(dynamic_cast<Effect::ScriptMovement*>(effects->findMovement(movement).movement().get()), nullptr);
    // The first movement was written to the install folder and the second to the script folder, so
    // this is the built-in-first rule.
    EXPECT_LT(effects->findMovement(L"往復").order, effects->findMovement(L"跳ね").order);
    EXPECT_TRUE(gShown.empty());

    // An object's effect gets its own copies of the declared items.
    const std::shared_ptr<Effect::EffectBase> made = effects->getEffect(L"波");
    ASSERT_TRUE(made);
    EXPECT_EQ(itemLabels(*made), L"Size;Line;");
    // Equal labels but different item objects: a value set on this effect must not land in the
    // registered prototype.
    EXPECT_NE(made->items.front(), registered[3]->prototype()->items.front());
}

TEST_F(ScriptRegistrationTest, ARescanReplacesTextsButRegistersNothingNew) {
    writeFile(scriptFolder() / "a.anm2", "--track0:A,0,1,0\nobj.ox = 1\n");
    start();
    // Counts all effects, not just those from scripts, so an addition of any kind would show.
    const size_t before = effects->effects().size();
    // Changes the header as well as the body. The stored text must follow the file, while the
    // items must stay those of the first scan.
    writeFile(scriptFolder() / "a.anm2", "--track0:B,0,1,0\n--check0:C,0\nobj.ox = 2\n");
    writeFile(scriptFolder() / "b.anm2", "obj.ox = 3\n");
    // Scans again on the living service; b.anm2 is new at this point and must not become an
    // effect.
    effects->registerScripts();
    EXPECT_EQ(effects->effects().size(), before);
    const auto& a = static_cast<const Effect::ScriptEffect&>(*effects->findEffect(L"a").prototype());
    EXPECT_EQ(a.commonResource().scriptText, "--track0:B,0,1,0\n--check0:C,0\nobj.ox = 2\n");
    EXPECT_EQ(itemLabels(a), L"A;");  // the header is read once
}

// Both files yield the same effect name, though they are of different kinds. The obj2 file is
// registered before the anm2 file, so the source stays and the filter is turned away with one
// shown error.
TEST_F(ScriptRegistrationTest, ADuplicateNameIsShownAndTheFirstStays) {
    writeFile(scriptFolder() / "同じ.obj2", "--track0:A,0,1,0\n");
    writeFile(scriptFolder() / "同じ.anm2", "--track0:B,0,1,0\n");
    start();
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_NE(gShown.front().find(L"同じ"), std::wstring::npos);
    // The class tells which of the two was kept, since their names are equal.
    EXPECT_NE(dynamic_cast<Effect::ScriptInput*>(effects->findEffect(L"同じ").prototype().get()), nullptr);
}

// An output that places the object where the context says.
class PlacingOutput : public Effect::EffectBase {
public:
    PlacingOutput() { role = kOutput; }
    std::shared_ptr<EffectBase> createInstance() const override { return std::make_shared<PlacingOutput>(); }
    Effect::OutputView getOutputView(Render::RenderContext& context) override { return context.view; }
};

// Adds a hand-built context to the registration fixture. An effect has to go through onObject()
// before its video method is called, so that the context refers to the object that carries it.
class ScriptRunTest : public ScriptRegistrationTest {
protected:
    // The registered effect of that name on an object of its own, at frame 0.
    std::shared_ptr<Effect::EffectBase> onObject(const wchar_t* name) { return onObject(effects->getEffect(name)); }
    // Each call replaces the object, the chain and the context's current object, so the context
    // matches only the effect placed last. View values a test relies on are set after this call.
    // Returning the effect lets a caller run it in the same expression.
    std::shared_ptr<Effect::EffectBase> onObject(std::shared_ptr<Effect::EffectBase> effect) {
        object = std::make_shared<Edit::Object>(0, 0, 29);
        object->effects = {output, output, effect};
        context.chain = std::make_shared<Render::ObjectChain>(Render::ObjectChain{object});
        context.resetObject(object);
        return effect;
    }
    // Holds no state of its own, so one instance can serve every object; it also stands as the
    // owner of the handles in the scene change test.
    std::shared_ptr<PlacingOutput> output = std::make_shared<PlacingOutput>();
    std::shared_ptr<Edit::Object> object;
    // Lives for the whole test, so a view changed by one run is still changed in the next unless
    // the test sets it again.
    Render::RenderContext context;
    // Has no pixels, as the tests only compare its pointer: the same pointer back means the image
    // was passed through.
    std::shared_ptr<Media::ResourceBuffer> image{Media::ResourceBuffer::createBlank(0, 0, 0)};
};

// The view starts at x 10 and the track's default is 25, so the script's addition gives 35. The
// image itself comes back untouched, because moving and fading change only the view.
TEST_F(ScriptRunTest, AScriptFilterMovesTheObjectWithItsParameters) {
    writeFile(scriptFolder() / "move.anm2", "--track0:Step,0,100,25\nobj.ox = obj.ox + obj.track0\nobj.alpha = 0.5\n");
    start();
    std::shared_ptr<Effect::EffectBase> filter = onObject(L"move");
    context.view.x = 10;
    EXPECT_EQ(filter->filterVideo(context, image), image);
    EXPECT_FLOAT_EQ(context.view.x, 35);
    EXPECT_FLOAT_EQ(context.view.opacity, 0.5f);
}

TEST_F(ScriptRunTest, AFailingScriptIsLoggedAndTheRenderGoesOn) {
    // The track's lower limit is the word zero where a number belongs, which spoils the header
    // line but not the script. The body then fails at run time, after it has already set a value.
    writeFile(scriptFolder() / "broken.anm2", "--track0:Bad,zero,1,0\nobj.ox = 5\nerror('stop here')\n");
    // The open bracket makes this one fail while it is compiled, unlike the others, which raise
    // their error while running.
    writeFile(scriptFolder() / "bad.obj2", "obj.ox = (\n");
    writeFile(scriptFolder() / "shake.cam2", "error('no camera')\n");
    writeFile(scriptFolder() / "fade.scn2", "error('unreached')\n");
    start();
    // The malformed header line is logged; the effect is registered all the same.
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const LogCapture::Line& l) {
        // Matches on level and scope only, leaving the wording open. This has to be checked before
        // the loop below clears the log.
        return l.level == "WARN" && l.scope == "Effect::ScriptEffect::makeScriptParams";
    }));

    // Each step gives the image it leaves (none where the step gives none).
    using Step = std::shared_ptr<Media::ResourceBuffer> (*)(Effect::EffectBase&, Render::RenderContext&,
                                                            const std::shared_ptr<Media::ResourceBuffer>&);
    // None of these lambdas captures anything, so they convert to the plain function pointer type;
    // the context and the image have to come in as arguments for that reason.
    const Step filter = [](Effect::EffectBase& e, Render::RenderContext& c,
                           const std::shared_ptr<Media::ResourceBuffer>& i) { return e.filterVideo(c, i); };
    const Step input = [](Effect::EffectBase& e, Render::RenderContext& c,
                          const std::shared_ptr<Media::ResourceBuffer>&) { return e.inputVideo(c); };
    const Step camera = [](Effect::EffectBase& e, Render::RenderContext& c,
                           const std::shared_ptr<Media::ResourceBuffer>&) {
        // This method hands back no image, so the null returned here merely satisfies the common
        // check in the loop; the warnings carry the proof for this kind.
        e.preInputVideo(c);
        return std::shared_ptr<Media::ResourceBuffer>();
    };
    const Step sceneChange = [](Effect::EffectBase& e, Render::RenderContext& c,
                                const std::shared_ptr<Media::ResourceBuffer>&) {
        // The context has no preInput in this test, which is what stops the scene change before
        // its script starts.
        e.controlVideo(c);
        return std::shared_ptr<Media::ResourceBuffer>();
    };
    struct Case {
        const wchar_t* name;
        Step step;
        const char* warning;  // scope and the start of the message
        const char* error;
    };
    const Case cases[] = {
        {L"broken", filter, "Effect::ScriptFilter::filterVideo script exception: ", "stop here"},
        {L"bad", input, "Effect::ScriptInput::inputVideo script exception: ", "unexpected symbol"},
        {L"shake", camera, "Effect::CameraScript::preInputVideo script exception: ", "no camera"},
        // Without the frame from before the object the script does not run.
        {L"fade", sceneChange, "Effect::SceneChangeScript::controlVideo no before frame buffer", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        std::shared_ptr<Effect::EffectBase> effect = onObject(c.name);
        // Drops the registration warnings and those of the previous case, so the count below
        // covers only the two frames.
        log.lines.clear();
        // Each frame runs again and fails again; the object has no image then.
        for (int frame = 0; frame < 2; ++frame) EXPECT_EQ(c.step(*effect, context, image), nullptr);
        std::vector<std::string> warnings;
        for (const auto& line : log.lines)
            if (line.level == "WARN") warnings.push_back(line.scope + " " + line.message);
        // One warning for each of the two frames: a failure is reported again rather than silenced
        // after the first. The assertion also guards the indexing below.
        ASSERT_EQ(warnings.size(), 2u);
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // starts-with test.
        EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find(c.error), std::string::npos) << warnings[0];
    }

    // A good script next to them still runs.
    writeFile(scriptFolder() / "good.anm2", "");
    // A rescan would not register the new file, so a new service is needed. The explicit reset
    // destroys the old one first; assigning alone would build the new one while the old still
    // lived.
    effects.reset();
    effects = std::make_unique<EffectService>();
    std::shared_ptr<Effect::EffectBase> good = onObject(L"good");
    EXPECT_EQ(good->filterVideo(context, image), image);
}

// A shared project's typed script: the command and the write are refused,
// the warning names the line, and the next frame draws the object again.
TEST_F(ScriptRunTest, ScriptControlRunsNoCommandAndWritesNoFile) {
    start();
    // Both paths lie in the test's own folder and do not exist yet, so their absence afterwards
    // shows that neither call took effect.
    const std::filesystem::path touched = appData() / "x";
    const std::filesystem::path appended = appData() / "y";
    std::shared_ptr<Effect::EffectBase> effect = onObject(std::make_shared<Effect::ScriptEdit>());
    // A reference into the effect, so each assignment below changes what the same effect runs on
    // its next frame.
    auto& script = static_cast<Effect::ScriptEdit&>(*effect).script.text;
    for (const std::wstring& call : {L"os.execute('touch " + touched.wstring() + L"')",
                                     L"local f=io.open('" + appended.wstring() + L"','a') f:write('z') f:close()"}) {
        SCOPED_TRACE(System::wideToUtf8(call));
        script = L"obj.oy = 1\n" + call;
        log.lines.clear();
        EXPECT_EQ(effect->filterVideo(context, image), nullptr);
        std::vector<std::string> warnings;
        for (const auto& line : log.lines)
            if (line.level == "WARN") warnings.push_back(line.message);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(":2: "), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("is not allowed in a project's script"), std::string::npos) << warnings[0];
        EXPECT_FALSE(std::filesystem::exists(touched));
        EXPECT_FALSE(std::filesystem::exists(appended));
    }
    script = L"obj.oy = 1";
    EXPECT_EQ(effect->filterVideo(context, image), image);
}

TEST_F(ScriptRunTest, ScriptControlRunsItsTypedText) {
    start();
    struct Case {
        const wchar_t* text;
        // True when the very image passed in comes back; otherwise the result must be null.
        bool imageKept;
        // The view's y after the run, which starts at 4 in each case.
        float y;
        const char* warning;  // the start of the one logged line, or none
    };
    // The second case computes 4 - 7 = -3. The third assigns 1 and then fails, yet y stays 4: what
    // a script set before its error does not reach the view. The last does not compile, so it
    // changes nothing either.
    const Case cases[] = {
        {L"", true, 4, nullptr},  // nothing to do: the image as it came
        {L"obj.oy = obj.oy - 7", true, -3, nullptr},
        {L"obj.oy = 1 error('typed')", false, 4, "script exception: "},
        {L"obj.oy = ", false, 4, "script exception: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.text));
        std::shared_ptr<Effect::EffectBase> effect = onObject(std::make_shared<Effect::ScriptEdit>());
        static_cast<Effect::ScriptEdit&>(*effect).script.text = c.text;
        // Set anew each time because the context is shared between the cases and the second leaves
        // -3 behind.
        context.view.y = 4;
        log.lines.clear();
        const std::shared_ptr<Media::ResourceBuffer> result = effect->filterVideo(context, image);
        EXPECT_EQ(result == image, c.imageKept);
        if (!c.imageKept) EXPECT_EQ(result, nullptr);
        EXPECT_FLOAT_EQ(context.view.y, c.y);
        std::vector<std::string> warnings;
        for (const auto& line : log.lines)
            if (line.level == "WARN") warnings.push_back(line.scope + " " + line.message);
        if (c.warning == nullptr) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].rfind(std::string("Effect::ScriptEdit::filterVideo ") + c.warning, 0), 0u)
                << warnings[0];
        }
    }
}

// Without an engine to run on, the script control draws nothing, and says
// why once for its class, not once per frame or per object.
TEST_F(ScriptRunTest, ScriptControlWithoutAnEngineIsReportedOnce) {
    // start() is not called here, so no script service stands behind the runner. Being declared
    // first, it outlives the effects below.
    Plugin::ScriptEditRunner runner;  // installed as the program's script service would install it
    auto prototype = std::make_shared<Effect::ScriptEdit>();
    // The common resource is made once, on the prototype, before both instances are taken from it.
    prototype->createCommonResource();
    const std::shared_ptr<Effect::EffectBase> a = prototype->instantiate(), b = prototype->instantiate();
    log.lines.clear();
    // Three frames of one effect and one of another make four failed runs, of which only the first
    // may log.
    for (const auto& effect : {a, a, a, b}) {
        static_cast<Effect::ScriptEdit&>(*effect).script.text = L"obj.oy = 1";
        // Passes the effect itself, as the overload taking a name would reach through effects,
        // which is null in this test.
        EXPECT_EQ(onObject(effect)->filterVideo(context, image), nullptr);
    }
    std::vector<std::string> warnings;
    for (const auto& line : log.lines)
        if (line.level == "WARN") warnings.push_back(line.scope + " " + line.message);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Effect::ScriptEdit::filterVideo script exception: not found script plugin.", 0), 0u)
        << warnings[0];
}

}  // namespace

namespace {

// The preview's handles are shared by every layer of the frame: a scene change
// script above them adds none and takes none away.
TEST_F(ScriptRunTest, ASceneChangeScriptKeepsTheHandlesOfTheLayersBelow) {
    writeFile(scriptFolder() / "fade.scn2", "local t = obj.getvalue('scenechange')\n");
    // Fails on purpose, so the handles are checked after an error as well as after a normal end.
    writeFile(scriptFolder() / "failing.scn2", "error('stop here')\n");
    // Comes before the services start and is undone only after the effects are released at the
    // end.
    SuiteGpu::start(SuiteGpu::kDeviceOnly);  // the frame before is a GPU buffer
    start();
    for (const wchar_t* name : {L"fade", L"failing"}) {
        SCOPED_TRACE(System::wideToUtf8(name));
        std::shared_ptr<Effect::EffectBase> change = onObject(name);
        Anchor::AnchorList anchors;
        // The dots belong to the output and not to the scene change, so they stand for handles
        // that others have already added.
        anchors.addDot(output.get(), Platform::math::Float4{0, 0, 0, 1});
        anchors.addDot(output.get(), Platform::math::Float4{5, 5, 0, 1});
        ASSERT_EQ(anchors.size(), 2u);
        // The context keeps a bare pointer to a list local to this pass, so it is cleared again
        // before the list goes out of scope.
        context.anchorList = &anchors;
        // Without a frame from before, controlVideo would log a warning and return without running
        // the script, and the handle count would prove nothing.
        context.preInput = std::make_shared<Render::RenderVideoWorker::RenderingBuffer>();
        change->controlVideo(context);
        context.anchorList = nullptr;
        context.preInput.reset();
        EXPECT_EQ(anchors.size(), 2u);
    }
    effects.reset();
    SuiteGpu::stop();
}

}  // namespace

namespace {

// The script information table: scripts of the script folder only, filters,
// then sources, cameras and movements; the "--information" text, else the name.
TEST_F(ScriptRegistrationTest, TheScriptListShowsTheFolderScriptsByKind) {
    // Comes from the install folder, so it must be missing from the table even though it has an
    // information text.
    writeFile(install() / "script.anm2", "@揺れ\n--information:built in\n");
    // Covers both ways to fill the first column: Blur shows its information text, while Fade has
    // none and shows its full name, Fade@Tools.
    writeFile(scriptFolder() / "@Tools.anm2", "@Blur\n--information:Blur v1\n@Fade\n--track0:T,0,1,0\n");
    writeFile(scriptFolder() / "波.obj2", "--track0:Size,0,100,10\n");
    writeFile(scriptFolder() / "sub" / "寄り.cam2", "--track0:距離,0,10,1\n");
    // A scene change is not listed at all, information text or not, which leaves five rows.
    writeFile(scriptFolder() / "切替.scn2", "--information:scene change\n");
    writeFile(scriptFolder() / "跳ね.tra2", "--information:跳ねる\nreturn 1\n");
    start();
    auto rows = effects->getScriptList();
    // Within a kind the order is the table's own.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        // Maps the kind in the second column to its place in the expected order; a kind not named
        // here sorts last together with the movements.
        const auto rank = [](const std::wstring& kind) {
            return kind == L"フィルタ効果" ? 0 : kind == L"オブジェクト" ? 1 : kind == L"カメラ効果" ? 2 : 3;
        };
        // Compares by kind and then by the shown text, so "Blur v1" comes before "Fade@Tools"
        // whichever the service lists first.
        return rank(a.at(1)) < rank(b.at(1)) || (rank(a.at(1)) == rank(b.at(1)) && a.at(0) < b.at(0));
    });
    EXPECT_EQ(rows, (std::vector<std::vector<std::wstring>>{{L"Blur v1", L"フィルタ効果"},
                                                            {L"Fade@Tools", L"フィルタ効果"},
                                                            {L"波", L"オブジェクト"},
                                                            {L"寄り", L"カメラ効果"},
                                                            {L"跳ねる", L"トラックバー"}}));
    // The group order itself is the service's.
    const auto unsorted = effects->getScriptList();
    ASSERT_EQ(unsorted.size(), 5u);
    // The two filters fill rows 0 and 1, so the next kinds are looked for from row 2 on.
    EXPECT_EQ(unsorted[0][1], L"フィルタ効果");
    EXPECT_EQ(unsorted[2][1], L"オブジェクト");
    EXPECT_EQ(unsorted[3][1], L"カメラ効果");
    EXPECT_EQ(unsorted[4][1], L"トラックバー");
}

}  // namespace
