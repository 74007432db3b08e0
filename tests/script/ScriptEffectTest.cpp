/*
 * Builds script effects from script text and checks both halves of their work: the items and
 * settings made from the header lines that begin with "--", and what the script body sees when an
 * engine runs it. The fixture's prototype() parses a text into an effect. Header tests then print
 * its items through describe() and compare the text. Run tests ask the script service for an
 * engine, create an instance from the effect and a MovementRun's context, and read the outcome
 * back through the script's globals, the log or that context.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/ServiceHolder.h"
#include "core/TextConvert.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "script/LuaInstance.h"
#include "script/ScriptEffect.h"
#include "script/ScriptService.h"
#include "script/ScriptTestSupport.h"
#include "support/LogCapture.h"

namespace {

using Effect::EffectItem;

// The smallest concrete script effect. A new instance carries the media code only; its script and
// items arrive through setScript() for a prototype or shareResource() for an object's copy.
class TestScriptEffect : public Effect::ScriptEffect {
public:
    explicit TestScriptEffect(uint8_t mediaCode = kVideo) : ScriptEffect(L"test", kFilter, mediaCode) {}
    std::shared_ptr<EffectBase> createInstance() const override { return std::make_shared<TestScriptEffect>(media); }
};

// One line per item in item-list order: key, type and what the item holds.
std::string describe(const Effect::ScriptEffect& effect) {
    std::ostringstream out;
    for (const EffectItem* item : effect.items) {
        // Items don't know their key, so it is looked up by comparing the owning pointer in the
        // variable map. An item that the map does not hold prints as "[]", which makes a missing
        // entry show up in the comparison.
        std::string key;
        for (const auto& [name, owned] : effect.variableMap())
            if (owned.get() == item) key = name;
        out << "[" << key << "] " << System::wideToUtf8(item->name) << " ";
        switch (item->type) {
        case EffectItem::kNumber: {
            const auto& n = static_cast<const Effect::EffectItemNumber&>(*item);
            // Range and default are printed as stored, in whole steps of 1/scale.
            // "--track0:Size,0,100,10" therefore reads 0..1000 =100 /10, and a step of 0.5 gives
            // scale 2, so -1.5..2.5 reads -3..5.
            out << "number " << n.minimum << ".." << n.maximum << " =" << n.defaultValue << " /" << n.scale;
            break;
        }
        case EffectItem::kCheck:
            out << "check " << int(static_cast<const Effect::EffectItemCheck&>(*item).value);
            break;
        case EffectItem::kColor:
        case EffectItem::kColorUnset: {
            const auto& c = static_cast<const Effect::EffectItemColor&>(*item);
            char text[32];
            std::snprintf(text, sizeof text, "%02x%02x%02x", c.red, c.green, c.blue);
            // The item type and the unset flag are printed separately, so a colour whose two
            // states disagree can't pass for a correct one.
            out << (item->type == EffectItem::kColor ? "color " : "color-unset ") << text << (c.unset ? " unset" : "");
            break;
        }
        case EffectItem::kSelect: {
            const auto& s = static_cast<const Effect::EffectItemSelect&>(*item);
            out << "select =" << s.index;
            // Each option prints as its text followed directly by its value: "A1 B2" is A with
            // value 1 and B with value 2.
            for (const auto& [value, text] : s.options->indexMap) out << " " << System::wideToUtf8(text) << value;
            break;
        }
        case EffectItem::kString:
        case EffectItem::kScriptString1:
        case EffectItem::kScriptString2:
            out << (item->type == EffectItem::kString          ? "string "
                    : item->type == EffectItem::kScriptString1 ? "raw "
                                                               : "table ")
                << System::wideToUtf8(static_cast<const Effect::EffectItemString&>(*item).text);
            break;
        case EffectItem::kFile: out << "file"; break;
        case EffectItem::kFont: out << "font " << item->toString(); break;
        // A type not handled above still leaves its number in the line, so an unexpected item
        // fails the comparison instead of vanishing from it.
        default: out << "type " << int(item->type);
        }
        out << "\n";
    }
    return out.str();
}

class ScriptEffectTest : public testing::Test {
protected:
    // googletest builds a new fixture for each test, so the service is set up again every time,
    // before the test body looks up an engine in it.
    System::ServiceHolder<Plugin::ScriptService> service;

    // Parses the text as a script named "Sample" in /scripts. The common resource has to exist
    // first, because setScript() leaves the engine, information and parameters there. label, when
    // given, receives the header's label; engine names the engine for a text without a --script
    // line.
    std::shared_ptr<TestScriptEffect> prototype(const std::string& text, std::wstring* label = nullptr,
                                                const std::string* engine = nullptr, uint8_t media = 1) {
        auto effect = std::make_shared<TestScriptEffect>(media);
        effect->createCommonResource();
        effect->setScript({L"Sample", text}, L"/scripts", label, engine);
        return effect;
    }
};

TEST_F(ScriptEffectTest, HeaderDirectivesMakeTheirItems) {
    struct Case {
        const char* header;
        const char* items;
    };
    // The key shows how the script will reach the value. "--track0" keeps its plain name,
    // "--track@size" becomes "@local size", and a dialog entry uses its variable name, with "@" in
    // front for /chk and /col. Spaces matter: "--track @ x " is not the @ form and keeps "track @
    // x" as its name. In a select, a default that matches no option falls back (Mode=3 with values
    // 1 and 2 gives 1), an empty entry ends the list, and a malformed one is only skipped.
    const Case cases[] = {
        {"--track0:Size,0,100,10", "[track0] Size number 0..1000 =100 /10\n"},
        {"--track@size:Size,0,100,10,1", "[@local size] Size number 0..100 =10 /1\n"},
        {"--track @ x :A,-1.5,2.5,0.5,0.5\r\n", "[track @ x] A number -3..5 =1 /2\n"},
        {"--check0:Show,1\n--check@on:On,0", "[check0] Show check 1\n[@local on] On check 0\n"},
        {"--checkbox:Flag,1", "[checkbox] Flag check 1\n"},
        {"--color:0xff0000", "[@local color] 色 color ff0000\n"},
        {"--color@col:Line,nil\n--color@c2:Fill,nil",
         "[@local col] Line color-unset 000000 unset\n"
         "[@local c2] Fill color-unset 000000 unset\n"},
        // An empty second field makes the first the value.
        {"--color@c3:ab,", "[@local c3] 色 color 0000ab\n"},
        {"--color@c4:", "[@local c4] 色 color-unset 000000 unset\n"},
        {"--color@c:Edge,00ff80", "[@local c] Edge color 00ff80\n"},
        {"--select@mode:Mode=3,A=1,B=2", "[@local mode] Mode select =1 A1 B2\n"},
        {"--select@m:Mode=2,A=1,B=2,,C=3", "[@local m] Mode select =2 A1 B2\n"},
        {"--select@m:Mode,A=1,bad,B=5=6,C=4", "[@local m] Mode select =1 A1 C4\n"},
        {"--dialog:Size,s=10;Show/chk,show=1;Tint/col,tint=ff0000;Text,txt=\"abc\";",
         "[s] Size raw 10\n[@show] Show check 1\n[@tint] Tint color ff0000\n[txt] Text string abc\n"},
        {"--dialog:A,local v=1;", "[v] A raw 1\n"},
        {"--dialog:A, local v=1;", "[ local v] A raw 1\n"},
        {"--dialog:Tint/col,t=\"00ff00\";List,l={1,2};Empty,e=;,x=1;After,a=2",
         "[@t] Tint color 00ff00\n[l] List table 1,2\n[e] Empty raw \n"},
        {"--param:a=1;b=\"x\";=3;c=4", "[a] a raw 1\n[b] b string x\n"},
        {"--value@v:Val,a,b;rest\n--value@q:Q,\"", "[@local v] Val raw a,b\n[@local q] Q string \n"},
        {"--file@f:\n--file@g:Pick", "[@local f] ファイル file\n[@local g] Pick file\n"},
        // A family not installed here is kept as the script names it; the header goes on.
        {"--font@face:Face,Gone Gothic\n--track2:C,0,1,0",
         "[@local face] Face font Gone Gothic\n[track2] C number 0..10 =0 /10\n"},
        // Block comments hide their directives.
        {"--[[\n--track1:A,0,1,0\n]]\n--track2:B,0,1,0", "[track2] B number 0..10 =0 /10\n"},
        {"--[[ --track1:A,0,1,0 ]] \n--track2:B,0,1,0", "[track2] B number 0..10 =0 /10\n"},
        {"--[[ never closed\n--track2:B,0,1,0", "[track2] B number 0..10 =0 /10\n"},
        // Only lines that begin with "--" count, anywhere in the script.
        {"local x = 1\n  --track0:A,0,1,0\nx = 2\n--track1:B,0,1,0", "[track1] B number 0..10 =0 /10\n"},
        // A repeated name keeps its first item.
        {"--track0:A,0,1,0\n--track0:B,0,1,0", "[track0] A number 0..10 =0 /10\n"},
        // A malformed number ends the header; what came before stays.
        {"--track0:A,0,1,0\n--track1:B,x,1,0\n--track2:C,0,1,0", "[track0] A number 0..10 =0 /10\n"},
        {"--check0:A,yes\n--track2:C,0,1,0", ""},
        {"--color@c:A,zz\n--track2:C,0,1,0", ""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto effect = prototype(c.header);
        EXPECT_EQ(describe(*effect), c.items) << c.header;
        // Every item must have exactly one parameter, also after a repeated name was dropped or
        // the header ended early.
        EXPECT_EQ(effect->commonResource().parameters.size(), effect->items.size()) << c.header;
        EXPECT_EQ(effect->commonResource().engine, Plugin::ScriptService::get()->findScriptPlugin()) << c.header;
    }
}

TEST_F(ScriptEffectTest, TheHeaderNamesTheEngineLabelAndInformation) {
    // Starts with a value the header doesn't contain, so a label that was never written would be
    // noticed.
    std::wstring label = L"unchanged";
    auto effect = prototype("--script:lua\n--label:Group A\n--information:About this\n", &label);
    EXPECT_EQ(effect->commonResource().engine, Plugin::ScriptService::get()->findScriptPlugin("lua"));
    EXPECT_EQ(label, L"Group A");
    EXPECT_EQ(effect->commonResource().information, L"About this");
    EXPECT_EQ(effect->commonResource().name, L"Sample");
    EXPECT_EQ(effect->commonResource().folder, L"/scripts");
    EXPECT_STREQ(effect->name, L"Sample");

    // This text has no --script line, so the engine name passed from outside decides.
    const std::string older = "lua";
    EXPECT_EQ(prototype("return\n", nullptr, &older)->commonResource().engine,
              Plugin::ScriptService::get()->findScriptPlugin("lua"));

    LogCapture log;
    // An unknown engine name ends the header like a malformed number does: track0 before it stays,
    // track1 after it is never made, and the effect keeps the default engine.
    auto unknown = prototype("--track0:A,0,1,0\n--script:nope\n--track1:B,0,1,0\n");
    EXPECT_EQ(unknown->items.size(), 1u);
    EXPECT_EQ(unknown->commonResource().engine, Plugin::ScriptService::get()->findScriptPlugin());
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().level, "WARN");
    EXPECT_EQ(log.lines.back().scope, "Effect::ScriptEffect::makeScriptParams");
    // rfind with position 0 tests only the beginning of the message, leaving whatever follows it
    // open.
    EXPECT_EQ(log.lines.back().message.rfind("script params load faild [Sample]\nnot found script plugin.", 0), 0u);
}

TEST_F(ScriptEffectTest, ObjectEffectsShareTheScriptAndCopyTheItems) {
    auto proto = prototype(
        "--track0:Size,0,100,10\n--check@c:C,1\n--color@col:Line,nil\n--color@k:K,ff8000\n"
        "--select@m:M=2,A=1,B=2\n--dialog:Text,t=\"abc\";Raw,r=5;Tab,b={1};\n--file@f:F\n");
    // createInstance() passes on nothing but the media code, so shareResource() must follow before
    // the copy has a name or items.
    auto copy = std::static_pointer_cast<TestScriptEffect>(proto->createInstance());
    copy->shareResource(*proto);
    EXPECT_EQ(&copy->commonResource(), &proto->commonResource());
    EXPECT_STREQ(copy->name, L"Sample");
    EXPECT_EQ(describe(*copy), describe(*proto));
    // The descriptions were equal above, so different pointers here mean that each copy owns its
    // values and can change them without touching the prototype.
    for (size_t i = 0; i < copy->items.size(); ++i) EXPECT_NE(copy->items[i], proto->items[i]);

    // A reload replaces the text only.
    proto->updateScript({L"Sample", "--track5:New,0,1,0\nreturn"});
    // The new text declares track5, yet the nine items parsed from the first text remain:
    // updateScript() doesn't read the header again.
    EXPECT_EQ(proto->commonResource().scriptText, "--track5:New,0,1,0\nreturn");
    EXPECT_EQ(proto->items.size(), 9u);
}

TEST_F(ScriptEffectTest, AnEffectRunHandsTheParametersToTheScript) {
    for (const char* engineName : {"lua", "luaJIT"}) {
        // Covers each way a value reaches the script: "@" names and dialog names as variables,
        // track0 and check0 as fields of obj. A colour arrives as a number, ff0000 being 16711680,
        // and an unset colour as nil.
        auto proto = prototype(
            "--track@size:Size,0,100,10,1\n--track0:T,0,100,25,1\n--check0:Flag,1\n--color@col:C,ff0000\n"
            "--color@none:N,nil\n--dialog:S,str=\"hi\";G,glob=7;\n"
            "result = string.format('%s|%s|%s|%s|%s|%s|%s|%s', tostring(size), tostring(obj.track0),\n"
            "  tostring(obj.check0), tostring(col), tostring(none), str, tostring(glob), tostring(obj.layer))\n",
            nullptr, nullptr, Effect::EffectBase::kCamera);
        auto engine = Plugin::ScriptService::get()->findScriptPlugin(engineName);
        MovementRun run;
        {
            // The instance ends with this block. result is a global of the script, so it can still
            // be read from the engine afterwards.
            auto instance = engine->createEffectInstance(*proto, run.context);
            instance->executeEffect(proto->commonResource().scriptText);
            // The header's values are turned into Lua declarations, which is why the number
            // appears here with six decimals although tostring() shows 10.
            EXPECT_NE(Plugin::LuaInstance::variablePrefix().find("local size=10.000000;"), std::string::npos);
        }
        EXPECT_EQ(run.run(*engine, "return result == '10|25|true|16711680|nil|hi|7|0' and 1 or 0"), 1.0)
            << engineName << ": " << run.run(*engine, "print(result) return 0");
    }
}

// The values of an installed script's parameters are the project's text: a
// shared project must not run commands through them.
TEST_F(ScriptEffectTest, ParameterValuesFromTheProjectReachNoCommandsOrFiles) {
    // mkdtemp() writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/velmo-values-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string made = folder + "/made";
    struct Case {
        const char* str;
        const char* expr;
        const char* tbl;
        const char* result;  // what the script saw, or none when the run fails
    };
    // These strings must outlive the cases below, which keep only pointers into them. Each would
    // create the file "made" if its call ran; the quoted one first closes the string literal it is
    // put into and opens another after the call.
    const std::string touch = "os.execute('touch " + made + "')";
    const std::string quoted = "\" .. " + touch + " .. \"";
    const std::string write = "io.open('" + made + "', 'w')";
    // Plain expressions must go on working: with layer 0, obj.layer + math.floor(2.5) gives 2, and
    // "1, 2, 3" makes a table of length 3. Escaped quotes in the string come out as quotes. Values
    // that call a command, open a file or close the code around them must make the run throw.
    const Case cases[] = {
        {"hi", "obj.layer + math.floor(2.5)", "1, 2, 3", "hi|2|3"},
        {"a \\\"b\\\"", "'x' .. ('y'):rep(2)", "", "a \"b\"|xyy|0"},
        {quoted.c_str(), "1", "1", nullptr},
        {"hi", touch.c_str(), "1", nullptr},
        {"hi", "1", write.c_str(), nullptr},
        {"hi", "_G.os.execute('x')", "1", nullptr},
        {"hi", "1 end) os.execute('x') (function() return 1", "1", nullptr},
    };
    for (const char* engineName : {"lua", "luaJIT"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(engineName) + " " + c.str + " " + c.expr + " " + c.tbl);
            // The defaults fix the item types: "" makes a string, 0 a raw expression and {} a
            // table whose text is held without its braces. That is why the cases give table
            // contents only.
            auto proto = prototype(
                "--dialog:S,str=\"\";E,expr=0;T,tbl={};\n"
                "result = str .. '|' .. tostring(expr) .. '|' .. #tbl\n",
                nullptr, nullptr, Effect::EffectBase::kCamera);
            // Returns a reference so that the values can be replaced after the header was parsed,
            // as loaded values would be. The cast holds because all three dialog entries are
            // string items.
            const auto text = [&](const char* key) -> std::wstring& {
                return static_cast<Effect::EffectItemString&>(*proto->variableMap().at(key)).text;
            };
            text("str") = System::utf8ToWide(c.str);
            text("expr") = System::utf8ToWide(c.expr);
            text("tbl") = System::utf8ToWide(c.tbl);
            auto engine = Plugin::ScriptService::get()->findScriptPlugin(engineName);
            MovementRun run;
            LogCapture log;
            bool ran = true;
            try {
                engine->createEffectInstance(*proto, run.context)->executeEffect(proto->commonResource().scriptText);
            } catch (const std::exception&) {
                ran = false;
            }
            EXPECT_EQ(ran, c.result != nullptr);
            if (c.result != nullptr)
                EXPECT_EQ(run.run(*engine, std::string("return result == '") + c.result + "' and 1 or 0"), 1.0);
            // Checked after successful runs as well as failed ones, since a value could have an
            // effect before the script throws.
            EXPECT_FALSE(std::filesystem::exists(made));
        }
    }
    std::filesystem::remove_all(folder);
}

TEST_F(ScriptEffectTest, AnEffectRunErrorQuotesTheScriptLines) {
    // The concatenation with nil fails at run time, not while the script is compiled. The log must
    // quote the failing line with its neighbours, each after "\r\n> ", under the script's own
    // name, and the error must still reach the caller.
    auto proto = prototype("--track@size:Size,0,100,10,1\nlocal a = 1\nlocal b = nil .. 'x'\nlocal c = 3\n", nullptr,
                           nullptr, Effect::EffectBase::kCamera);
    auto engine = Plugin::ScriptService::get()->findScriptPlugin();
    MovementRun run;
    LogCapture log;
    auto instance = engine->createEffectInstance(*proto, run.context);
    EXPECT_THROW(instance->executeEffect(proto->commonResource().scriptText), std::runtime_error);
    ASSERT_FALSE(log.lines.empty());
    const std::string& logged = log.lines.back().message;
    EXPECT_EQ(log.lines.back().scope, "Sample");
    EXPECT_NE(logged.find("\r\n> local a = 1\r\n> local b = nil .. 'x'\r\n> local c = 3"), std::string::npos) << logged;
}

TEST_F(ScriptEffectTest, TheScriptReachesTheTrackItemsByName) {
    auto proto = prototype("--track0:A,0,1,0\n--track@size:S,0,1,0\n--check@flag:F,1\n--track1x:B,0,1,0\n");
    MovementRun run;
    // findTrackItem() below is static and takes only a name, so it is this instance that ties the
    // lookup to the effect. It has to stay alive through the loop.
    auto instance = Plugin::ScriptService::get()->findScriptPlugin()->createEffectInstance(*proto, run.context);
    const auto& map = proto->variableMap();
    struct Case {
        const char* name;
        const EffectItem* expected;
    };
    // The name is what follows "--track" or "--track@", compared as text and in full: "1x" finds
    // track1x but "1" does not, and "track0" fails because the prefix is not part of the name.
    const Case cases[] = {
        {"0", map.at("track0").get()},
        {"size", map.at("@local size").get()},
        {"1x", map.at("track1x").get()},
        {"flag", nullptr},  // not a number item
        {"1", nullptr},
        {"track0", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(Plugin::LuaInstance::findTrackItem(c.name), c.expected) << c.name;
}

TEST_F(ScriptEffectTest, TheScriptsZoomAndAspectComeBackAsScales) {
    struct Case {
        float sx, sy, sz;
        double zoom, aspect;
        float ex, ey, ez;
    };
    // In the first case y becomes 2 * (1 - 0.5) = 1 and z doubles with the zoom. In the second the
    // zoom equals the larger scale already, so z stays 1 while x becomes 2 * (1 - 0.5) = 1. In the
    // third there is no proportion to keep, and z remains 0.
    const Case cases[] = {
        {1, 0.5f, 1, 2, -0.5, 2, 1, 2},  // zoom scales all three, the aspect keeps x above y
        {2, 2, 1, 2, 0.5, 1, 2, 1},      // a positive aspect narrows x
        {0, 0, 0, 3, 0, 3, 3, 0},        // all at or below 0: x and y take the zoom
    };
    auto proto = prototype("return\n");
    auto engine = Plugin::ScriptService::get()->findScriptPlugin();
    for (const Case& c : cases) {
        // A new run for each case, because getObjectVariables() writes into the context's view and
        // would carry one case's results into the next.
        MovementRun run;
        run.context.view.scaleX = c.sx;
        run.context.view.scaleY = c.sy;
        run.context.view.scaleZ = c.sz;
        auto instance = engine->createEffectInstance(*proto, run.context);
        {
            // The fields are set and read back while the section is open; the checks wait until it
            // has closed.
            Plugin::LuaInstance::VariableAccessSection section(static_cast<Plugin::LuaInstance&>(*instance));
            for (const char* field : {"ox", "oy", "oz", "rx", "ry", "rz", "cx", "cy", "cz"})
                instance->setFieldNumber(field, 1.5);
            instance->setFieldNumber("zoom", c.zoom);
            instance->setFieldNumber("aspect", c.aspect);
            instance->setFieldNumber("alpha", 0.25);
            // Copies the script's fields back into the view: ox to x, rz to rotationZ, cy to
            // centerY, alpha to opacity, and zoom with aspect to the three scales.
            instance->getObjectVariables();
        }
        EXPECT_FLOAT_EQ(run.context.view.scaleX, c.ex);
        EXPECT_FLOAT_EQ(run.context.view.scaleY, c.ey);
        EXPECT_FLOAT_EQ(run.context.view.scaleZ, c.ez);
        EXPECT_FLOAT_EQ(run.context.view.x, 1.5f);
        EXPECT_FLOAT_EQ(run.context.view.rotationZ, 1.5f);
        EXPECT_FLOAT_EQ(run.context.view.centerY, 1.5f);
        EXPECT_FLOAT_EQ(run.context.view.opacity, 0.25f);
    }
}

}  // namespace
