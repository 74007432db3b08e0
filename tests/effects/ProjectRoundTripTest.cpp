/*
 * Builds projects from the built-in objects, saves them, loads them into a second project and
 * saves again, expecting the same bytes both times. Two of the tests fill a scene with one object
 * per entry of kHeads, the entry's index being its layer number, and alter item values before
 * updating the scene and saving. One of them compares the chains of effects as well as the files,
 * the other also compares the saved file with a golden file kept in the test data. The last test
 * works on defaults instead: a saved default reaches objects created after it and leaves older
 * ones alone. The fixture collects posted errors while a test runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/TextConvert.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Group.h"
#include "edit/Layer.h"
#include "edit/Scene.h"
#include "edit/SceneLayer.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effects/BuiltinFixture.h"
#include "support/TestEditHost.h"

namespace {

// An object headed by every source and control, and by the particle output
// (which brings its figure); the other outputs come with their sources.
const wchar_t* const kHeads[] = {
    L"動画ファイル", L"画像ファイル",       L"音声ファイル",     L"テキスト",         L"図形",
    L"シーン",       L"フレームバッファ",   L"直前オブジェクト", L"パーティクル出力", L"部分フィルタ",
    L"グループ制御", L"グループ制御(音声)", L"カメラ制御",       L"音声波形表示",     L"シーンチェンジ",
};

// Values other than the defaults, so that an item that reads back wrong shows.
void changeValues(Effect::EffectBase& effect) {
    // The casts are tried in order and the first that fits decides; an item of a kind not named
    // here keeps its default.
    for (Effect::EffectItem* item : effect.items) {
        // Assigning size() copies keeps the number of values the item already has and sets each
        // one to the item's maximum.
        if (auto* number = item->to<Effect::EffectItemNumber>())
            number->values.assign(number->values.size(), number->maximum);
        else if (auto* check = item->to<Effect::EffectItemCheck>())
            check->value = !check->value;
        else if (auto* text = item->to<Effect::EffectItemText>())
            text->text = L"一行目\n二行目";
        else if (auto* color = item->to<Effect::EffectItemColor>())
            color->fromString("123456");
    }
}

class ProjectRoundTripTest : public BuiltinFixture {
protected:
    void SetUp() override {
        BuiltinFixture::SetUp();
        // setErrorPost hands back the handler it replaces. The new one captures this, so it must
        // not stay installed after the test object is gone.
        previousPoster_ = TestSupport::EditHost::setErrorPost([this](const std::wstring& t) { posted.push_back(t); });
    }
    void TearDown() override {
        // The earlier handler goes back before the base fixture tears down, the reverse of the
        // order in SetUp.
        TestSupport::EditHost::setErrorPost(previousPoster_);
        BuiltinFixture::TearDown();
    }
    std::vector<std::wstring> posted;

private:
    TestSupport::EditHost::ErrorPost previousPoster_;
};

TEST_F(ProjectRoundTripTest, EveryBuiltinObjectLoadsAndSavesUnchanged) {
    Edit::Project project;
    auto scene = project.getOrCreateScene(0);
    std::vector<std::string> expectedChains;
    // The index does three jobs: it picks the head, it is the layer number, and its parity decides
    // whether the values are changed. Entry 14, the scene change, is even and so still has its
    // defaults when its kind is set by hand after the loop.
    for (size_t i = 0; i < std::size(kHeads); ++i) {
        // One object to a layer, on frames 0 to 29, which is why the loaded layers must each hold
        // exactly one object.
        auto object = scene->createObject(kHeads[i], static_cast<int32_t>(i), 0, 29);
        std::string chain;
        for (const auto& effect : object->effects) {
            if (i % 2 == 1) changeValues(*effect);
            chain += System::wideToUtf8(effect->name) + " ";
        }
        // The effect names joined by spaces, in order, so a lost, added or swapped effect shows up
        // as a different string after loading.
        expectedChains.push_back(chain);
    }
    // A scene change that wipes with a mask of the transition list.
    scene->getLayer(14).objects.front()->effects.front()->findItemByName(L"種類")->fromString("ワイプ(星型)");
    scene->update();
    const std::wstring first = wide(root_ / "first.vpj2");
    project.saveProjectFile(first);

    // A fresh project, so what it saves can only have come from the file it loaded.
    Edit::Project back;
    EXPECT_TRUE(back.loadProjectFile(first));
    EXPECT_TRUE(posted.empty());
    const auto loaded = back.getScene(0);
    // ASSERT rather than EXPECT, because the loop below dereferences the scene.
    ASSERT_NE(loaded, nullptr);
    for (size_t i = 0; i < std::size(kHeads); ++i) {
        const auto& objects = loaded->getLayer(static_cast<int32_t>(i)).objects;
        // Must stop the test on failure: front() on an empty list is undefined.
        ASSERT_EQ(objects.size(), 1u) << i;
        std::string chain;
        for (const auto& effect : objects.front()->effects) chain += System::wideToUtf8(effect->name) + " ";
        EXPECT_EQ(chain, expectedChains[i]);
    }
    back.saveProjectFile(wide(root_ / "second.vpj2"));
    const std::string written = readFile(root_ / "first.vpj2");
    // Reaches further than the chains above: an item value that was dropped or altered by loading
    // makes the two files differ.
    EXPECT_EQ(readFile(root_ / "second.vpj2"), written);
    EXPECT_NE(written.find("種類=ワイプ(星型)\r\n"), std::string::npos);
    EXPECT_NE(written.find("表示番号=10000\r\n連番ファイル=1\r\n"), std::string::npos) << "changed values are written";
    // Every output went into the file with its source.
    for (const char* output : {"標準描画", "音声再生", "映像再生", "基本出力", "パーティクル出力"})
        EXPECT_NE(written.find(std::string("effect.name=") + output + "\r\n"), std::string::npos) << output;
    // Looks at the whole log of the test, so a warning raised while creating, saving or loading
    // fails it alike.
    EXPECT_TRUE(std::none_of(log.lines.begin(), log.lines.end(), [](const auto& l) { return l.level == "WARN"; }));
}

// Every built-in object, values changed in every other one, numbers moving
// with each kind of movement text (settings, time control, flags), texts
// with breaks, backslashes and wide characters, unset colours, and the
// project's own lines (scenes, layers, groups, midpoints, flags, focus):
// written byte for byte as the golden file holds it.
TEST_F(ProjectRoundTripTest, EveryKindOfObjectAndItemWritesTheGoldenBytes) {
    Edit::Project project;
    project.path = L"/projects/見本/every.vpj2";
    auto scene = project.getOrCreateScene(0);
    auto sub = project.getOrCreateScene(3);
    sub->name = L"サブ シーン";
    project.displayScene = 3;
    std::vector<std::shared_ptr<Edit::Object>> objects;
    for (size_t i = 0; i < std::size(kHeads); ++i) {
        auto object = scene->createObject(kHeads[i], static_cast<int32_t>(i), 0, 59);
        if (i % 2 == 1)
            for (const auto& effect : object->effects) changeValues(*effect);
        objects.push_back(object);
    }
    const char* const kNumberTexts[] = {
        "12.5",
        "-3,4,直線移動,0",
        "1,3,直線移動(時間制御),3|0.25,0.5,0.75",
        "7,8,ランダム移動,4|15.5",
        "-0.01",
    };
    // One counter runs through numbers, texts, colours, files and strings alike. Adding, removing
    // or reordering such an item in an effect shifts the count for those after it, and with it the
    // bytes in the golden file.
    size_t next = 0;
    for (const auto& object : objects) {
        for (const auto& effect : object->effects)
            for (Effect::EffectItem* item : effect->items) {
                if (auto* number = item->to<Effect::EffectItemNumber>()) {
                    // Every third count gives a number a text, and the texts are taken in turn:
                    // counts 0, 3, 6, 9 and 12 take entries 0 to 4, and 15 starts again at entry 0
                    // because 15 / 3 % 5 is 0. Numbers at other counts keep what they have.
                    if (next % 3 == 0) {
                        // A number may refuse a text by throwing. That is accepted here, and the
                        // golden file records whatever value the item is left with.
                        try {
                            number->fromString(kNumberTexts[next / 3 % std::size(kNumberTexts)]);
                        } catch (const std::exception&) {
                        }
                    }
                    // Counts numbers that were skipped too; otherwise the count would stick at the
                    // first one that is not a multiple of three.
                    ++next;
                } else if (auto* text = item->to<Effect::EffectItemText>()) {
                    // A backslash, a CR LF pair, a lone CR and a lone LF in one text, each of
                    // which a format made of lines has to write without starting a new line by
                    // accident.
                    text->text = L"a\\b\r\nc\rd\n漢字 " + std::to_wstring(next++);
                } else if (auto* color = item->to<Effect::EffectItemColor>()) {
                    // An empty text unsets the colour, on even counts only, so set and unset
                    // colours both reach the file.
                    if (next++ % 2 == 0) color->fromString("");
                } else if (auto* file = item->to<Effect::EffectItemFile>()) {
                    file->path = L"/素材/clip\r\n" + std::to_wstring(next++) + L".mp4";
                } else if (auto* string = item->to<Effect::EffectItemString>()) {
                    // 0xDC00 is a low surrogate without its partner, which has no valid UTF-8
                    // form. The golden file fixes what is written for it.
                    string->text = std::wstring(L"x\ry ") + static_cast<wchar_t>(0xDC00) + std::to_wstring(next++);
                }
            }
    }
    // Midpoints after the values: every moving number gets a value for each.
    objects[0]->addSection(20);
    // Together with the one at frame 20 this splits frames 0 to 59 into three sections.
    objects[0]->addSection(40);
    objects[2]->camera = false;
    objects[3]->clipping = true;
    objects[1]->effects.front()->disabled = 1;
    objects[1]->effects.back()->hidden = 1;
    objects[1]->effects.back()->locked = 1;
    // Objects 4 and 5 share this one group, while object 6 gets a group to itself, so the file has
    // to tell two groups apart.
    auto group = std::make_shared<Edit::Group>();
    objects[4]->setGroup(group);
    objects[5]->setGroup(group);
    objects[6]->setGroup(std::make_shared<Edit::Group>());
    scene->focusObject = objects[7];
    scene->layers[2]->layer->name = L"背景\nレイヤー";
    scene->layers[2]->layer->lock = true;
    scene->layers[3]->layer->hide = true;
    sub->createObject(L"図形", 0, 5, 15);
    sub->createObject(L"テキスト", 1, 0, 9)->effects.front()->findItemByName(L"テキスト")->fromString("sub");
    for (auto* s : {scene.get(), sub.get()}) {
        // The edits above wrote straight into objects and layers, so each slot is marked dirty by
        // hand before update() runs.
        for (auto& slot : s->layers) slot->rangesDirty = true;
        s->update();
    }
    project.saveProjectFile(wide(root_ / "every.vpj2"));
    const std::string written = readFile(root_ / "every.vpj2");
    // VELMO_UPDATE_GOLDEN=1 rewrites the golden file after a deliberate format change.
    if (std::getenv("VELMO_UPDATE_GOLDEN"))
        std::ofstream(VELMO_EFFECTS_TEST_DATA "/every.vpj2", std::ios::binary) << written;
    // When the variable is set the golden file has just been rewritten from the same string, so
    // this comparison then holds by construction. The stream is a temporary and is closed at the
    // end of its statement, before the file is read here.
    EXPECT_EQ(written, readFile(VELMO_EFFECTS_TEST_DATA "/every.vpj2"));

    // Read back and written again, the same bytes.
    Edit::Project back;
    EXPECT_TRUE(back.loadProjectFile(wide(root_ / "every.vpj2")));
    back.saveProjectFile(wide(root_ / "again.vpj2"));
    EXPECT_EQ(readFile(root_ / "again.vpj2"), written);
}

TEST_F(ProjectRoundTripTest, NewObjectsStartFromTheSavedDefaults) {
    Effect::EffectDefine& figure = service->findEffect(L"図形");
    // Only the size differs from the defaults in this instance, which lets the checks below tell
    // the saved item from the untouched ones.
    auto edited = figure.createEffect();
    edited->findItemByName(L"サイズ")->fromString("250");
    figure.saveDefaultParam(*edited);

    Edit::Project project;
    auto scene = project.getOrCreateScene(0);
    const auto first = scene->createObject(L"図形", 0, 0, 9);
    EXPECT_EQ(first->effects.front()->findItemByName(L"サイズ")->toString(), "250");
    // The other items keep the constructor defaults.
    EXPECT_EQ(first->effects.front()->findItemByName(L"ライン幅")->toString(), "4000");

    // The first object was created before this reset and the second comes after it: 250 in one and
    // 100 in the other shows that defaults are taken at creation and not looked up later.
    figure.resetDefaultParam(*edited);
    const auto second = scene->createObject(L"図形", 1, 0, 9);
    EXPECT_EQ(second->effects.front()->findItemByName(L"サイズ")->toString(), "100");
    EXPECT_EQ(first->effects.front()->findItemByName(L"サイズ")->toString(), "250") << "objects keep their values";
}

}  // namespace
