// The alias dialog, answered through the dialogs' scripted-answer hook: its
// caption, the name and label fields with the labels in use as choices, the
// refused names, and what OK and Cancel hand back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/TextConvert.h"
#include "support/ActiveLanguage.h"
#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFolders.h"
#include "ui/dialogs/AliasDialog.h"
#include "ui/dialogs/EditServiceDialogs.h"
#include "ui/framework/ToolTips.h"

namespace {

namespace W = Platform::window;
// The id of the OK button itself. Pressing it submits the dialog; a refused field keeps the dialog
// open.
constexpr int32_t kOk = Dialog::DialogTemplate::kOkButtonId;

// A minimal effect with a name and a menu label. The label in menuGroup is what the dialog offers
// as a choice.
class LabelledEffect : public Effect::EffectBase {
public:
    LabelledEffect(const wchar_t* effectName, const wchar_t* group) {
        name = effectName;
        role = kFilter;
        media = kVideo;
        menuGroup = group;
    }
    // Hands on this object's own name and menuGroup, so an instance keeps the label it was
    // registered under.
    std::shared_ptr<Effect::EffectBase> createInstance() const override {
        return std::make_shared<LabelledEffect>(name, menuGroup);
    }
};

class LabelCatalog : public Effect::EffectService::Catalog {
public:
    // The set is chosen for the expected choices: 装飾 is used twice and must be listed once, 反転 has
    // an empty label and must add none, and 光 comes last. That gives 装飾, 光 in order of
    // registration.
    void registerLeading(Effect::EffectService& service) override {
        service.registerEffect<LabelledEffect>(L"ぼかし", L"装飾");
        service.registerEffect<LabelledEffect>(L"縁取り", L"装飾");
        service.registerEffect<LabelledEffect>(L"反転", L"");
        service.registerEffect<LabelledEffect>(L"発光", L"光");
    }
    void registerTrailing(Effect::EffectService&) override {}
};

class AliasDialogTest : public TestFolders {
protected:
    // The catalog goes in before the service is built, so the service is constructed with these
    // four effects' catalog in place.
    void SetUp() override {
        TestFolders::SetUp();
        previous_ = Effect::EffectService::setCatalog(&catalog_);
        service_ = std::make_unique<Effect::EffectService>();
    }
    // Undoes SetUp in reverse: the service goes first, then the earlier catalog returns, because
    // catalog_ dies with the fixture and must not stay installed. The tip is hidden because a
    // refused case leaves it up.
    void TearDown() override {
        Window::ToolTips::hide();
        service_.reset();
        Effect::EffectService::setCatalog(previous_);
        TestFolders::TearDown();
    }
    ScriptedDialogs dialogs;

private:
    LabelCatalog catalog_;
    Effect::EffectService::Catalog* previous_ = nullptr;
    std::unique_ptr<Effect::EffectService> service_;
};

TEST_F(AliasDialogTest, NameAndLabelComeBackOnOkOnly) {
    struct Case {
        const char* name;
        const char* typedName;
        const char* typedLabel;
        bool accepted;
        const char* tip;  // shown when refused
    } cases[] = {
        {"a name and a new label", "ring", "保存", true, ""},
        {"a label may stay empty", "ring", "", true, ""},
        {"the name is required", "", "保存", false, "必須項目です"},
        {"a full stop in the name", "a.b", "", false, "使用できない文字が含まれています"},
        {"a colon in the label", "ring", "a:b", false, "使用できない文字が含まれています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> choices;
        std::wstring tip;
        // Runs inside show() below, so the references to this iteration's locals are still valid.
        dialogs.answers.push_back([&](W::DialogWindow& d) {
            choices = d.choices(ScriptedDialogs::field(d, "ラベル"));
            d.setText(ScriptedDialogs::field(d, "エイリアス名"), c.typedName);
            d.setText(ScriptedDialogs::field(d, "ラベル"), c.typedLabel);
            d.press(kOk);
            // An accepted OK has already ended the dialog. A refused one leaves it open with the
            // reason in the tool tip, so the tip is read before Cancel closes it.
            if (d.ended()) return;
            tip = Window::ToolTips::text;
            d.press(W::kDialogIdCancel);
        });
        // These are both the texts the fields must show at first and the values that must survive
        // a refusal.
        std::wstring name = L"old", label = L"装飾";
        Dialog::AliasDialog dialog(L"オブジェクト");
        EXPECT_EQ(dialog.show(name, label), c.accepted);
        const auto& shown = dialogs.shown.back();
        EXPECT_EQ(shown.caption, "エイリアスを作成 - オブジェクト");
        EXPECT_EQ(shown.fields,
                  (std::vector<std::pair<std::string, std::string>>{{"エイリアス名", "old"}, {"ラベル", "装飾"}}));
        EXPECT_EQ(choices, (std::vector<std::string>{"装飾", "光"}));
        // Name and label change together or not at all: with an empty name and the valid label 保存,
        // the label still comes back as 装飾.
        EXPECT_EQ(System::wideToUtf8(name), c.accepted ? c.typedName : "old");
        EXPECT_EQ(System::wideToUtf8(label), c.accepted ? c.typedLabel : "装飾");
        // rfind from position 0 is a starts-with test, as the tip goes on to list the refused
        // characters. An empty expected tip matches any text.
        EXPECT_EQ(System::wideToUtf8(tip).rfind(c.tip, 0), 0u) << System::wideToUtf8(tip);
    }
}

// With a language active the labels show as the effect menus show them, and
// a shown label chosen comes back as the built-in label it stands for; a new
// label stays as typed.
TEST_F(AliasDialogTest, LabelsShowTranslatedAndComeBackBuiltIn) {
    ActiveLanguage english("[Effect]\n装飾=Decoration\n光=Light\n[Dialog]\nラベル=Label\nエイリアス名=Alias name\n");
    // Light and Decoration have built-in labels behind them; Mine has none and passes through
    // unchanged.
    for (const auto& [typed, kept] : std::vector<std::pair<std::string, std::string>>{
             {"Light", "光"}, {"Decoration", "装飾"}, {"Mine", "Mine"}}) {
        SCOPED_TRACE(typed);
        std::vector<std::string> choices;
        std::string shownLabel;
        // The init capture copies typed, since a structured binding cannot be captured directly in
        // C++17.
        dialogs.answers.push_back([&, typed = typed](W::DialogWindow& d) {
            const int32_t field = ScriptedDialogs::field(d, "Label");
            choices = d.choices(field);
            shownLabel = d.text(field);
            d.setText(ScriptedDialogs::field(d, "Alias name"), "ring");
            d.setText(field, typed);
            d.press(kOk);
        });
        // The label goes in as the built-in 装飾 and must be shown as Decoration, so the translation
        // is checked in both directions.
        std::wstring name, label = L"装飾";
        EXPECT_TRUE(Dialog::AliasDialog(L"object").show(name, label));
        EXPECT_EQ(choices, (std::vector<std::string>{"Decoration", "Light"}));
        EXPECT_EQ(shownLabel, "Decoration");
        EXPECT_EQ(System::wideToUtf8(label), kept);
    }
}

TEST_F(AliasDialogTest, TheEditServiceAsksThroughIt) {
    Dialog::EditServiceDialogs edit;
    // Only the name is typed. The label field keeps what it was given, so 光 must come back through
    // OK unchanged.
    dialogs.answers.push_back([](W::DialogWindow& d) {
        d.setText(ScriptedDialogs::field(d, "エイリアス名"), "soft");
        d.press(kOk);
    });
    std::wstring name, label = L"光";
    EXPECT_TRUE(edit.aliasDialog(L"ぼかし", name, label));
    EXPECT_EQ(dialogs.shown.back().caption, "エイリアスを作成 - ぼかし");
    EXPECT_EQ(name, L"soft");
    EXPECT_EQ(label, L"光");
    // The single queued answer was used up by the first call, so this dialog closes as cancelled.
    EXPECT_FALSE(edit.aliasDialog(L"ぼかし", name, label)) << "no answer is Cancel";
}

}  // namespace
