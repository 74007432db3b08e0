/*
 * Turns the comment directives in a script's text into effect parameters and runs the script on an
 * image. setScript stores the script in a common resource, then makeScriptParams walks the text
 * with HeaderReader, whose handlers add items through insertItem and may pick the engine.
 * shareResource lets another effect take over that same resource while getting its own copies of
 * the items, so values differ per effect but text, engine and parameter order are shared.
 * runScript hands the text to an engine instance and decides which image to return when that
 * fails. The track and anchor methods translate between the items and lists of coordinates, so
 * that dragging an anchor changes the parameters.
 */
#include "script/ScriptEffect.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "edit/Object.h"
#include "effect/AnchorEvent.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemFigureSelect.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemFontSelect.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "effect/MovementBase.h"
#include "effect/RenderContext.h"
#include "effect/SectionPosition.h"
#include "media/gpu/ResourceBuffer.h"
#include "script/ScriptPlugin.h"
#include "script/ScriptPluginInstance.h"
#include "script/StoppedScripts.h"

namespace Effect {

namespace {

// The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would otherwise
// be negative, count as below 0x20 and cut a label short. A tab does count as a control character.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

std::string trimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The early test covers text made of spaces only, where substr(npos) would throw.
std::string trimBoth(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : trimRight(text.substr(first));
}

// A cursor over one directive line.
class LineReader {
public:
    // Keeps only a view, so the text behind the line must outlive the reader.
    explicit LineReader(std::string_view line) : line_(line) {}

    bool at(size_t pos, char c) const { return pos < line_.size() && line_[pos] == c; }
    void skipSpaces() {
        while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
    }
    // Runs to the separator or a control character, trailing spaces removed;
    // one separator is skipped.
    std::string field(char separator = ',') {
        skipSpaces();
        const size_t start = pos_;
        while (pos_ < line_.size() && line_[pos_] != separator && !isControl(line_[pos_])) ++pos_;
        // At the end of the line, or in front of a control character, this comes out empty and the
        // cursor stays put, so each further call yields an empty text too. Handlers rely on that
        // for fields left out. For "Size , 10" the calls give "Size", "10", then "".
        std::string text(line_.substr(start, pos_ - start));
        if (pos_ < line_.size() && line_[pos_] == separator) ++pos_;
        return trimRight(std::move(text));
    }
    // Clamped to the line's end, so field() can call substr with the position without throwing.
    void seek(size_t pos) { pos_ = std::min(pos, line_.size()); }
    size_t pos() const { return pos_; }
    std::string_view line() const { return line_; }

private:
    std::string_view line_;
    size_t pos_ = 0;
};

// Empty text counts as 0, which is what lets a directive leave fields out. Text after the number
// is ignored, so "10px" gives 10, but text that doesn't start with a number throws and ends the
// reading of the header.
double toNumber(const std::string& text) {
    if (text.empty()) return 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars takes a minus sign but no plus sign, so the plus is stepped over here.
    if (*first == '+') ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) throw std::out_of_range("stod argument out of range");
    if (error != std::errc() || end == first) throw std::invalid_argument("invalid stod argument");
    return value;
}

// Reads like toNumber: empty text is 0, trailing text is ignored, and no digits or too large a
// value throws. Base 16 also accepts a leading "0x", which from_chars itself does not.
int32_t toInteger(const std::string& text, int base = 10) {
    if (text.empty()) return 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    bool negative = false;
    if (*first == '+' || *first == '-') negative = *first++ == '-';
    if (base == 16 && last - first >= 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) first += 2;
    // Parsed in 64 bits so that the range test below can see values that don't fit 32 bits,
    // including the unsigned upper half that base 16 allows.
    int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, base);
    if (error == std::errc::result_out_of_range) throw std::out_of_range("stoi argument out of range");
    if (error != std::errc() || end == first) throw std::invalid_argument("invalid stoi argument");
    if (negative) value = -value;
    // Colours are read as unsigned 32-bit texts; the rest must fit 32 bits.
    if (base == 16 ? (value < INT32_MIN || value > UINT32_MAX) : (value < INT32_MIN || value > INT32_MAX))
        throw std::out_of_range("stoi argument out of range");
    // Going through uint32_t keeps the bit pattern: the text "ffffffff" in base 16 becomes -1
    // here, and a caller that casts back to uint32_t gets 0xffffffff again.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// The size test keeps a lone quote from counting as both the opening and the closing one.
std::string unquoted(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

// Takes the value as 0xRRGGBB: 0xff8000 gives red 255, green 128, blue 0. The bits above the
// lowest 24 are ignored.
std::unique_ptr<EffectItem> makeColor(const std::wstring& label, uint32_t value) {
    return std::make_unique<EffectItemColor>(nullptr, label, static_cast<uint8_t>((value >> 16) & 255),
                                             static_cast<uint8_t>((value >> 8) & 255),
                                             static_cast<uint8_t>(value & 255));
}

std::wstring wide(const std::string& text) { return System::utf8ToWide(text); }

// The rest of the line after its first ":" (empty without one).
std::string afterColon(std::string_view line) {
    const size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1));
}

}  // namespace

ScriptEffect::ScriptEffect(const wchar_t* effectName, uint8_t roleCode, uint8_t mediaCode) {
    name = effectName;
    role = roleCode;
    media = mediaCode;
    placement = mediaCode;
}

// The list in items holds plain pointers to objects that variables_ owns, so it is emptied before
// the owners go.
ScriptEffect::~ScriptEffect() {
    items.clear();
    variables_.clear();
}

void ScriptEffect::createCommonResource() { commonResource_ = std::make_shared<CommonResource>(); }

// Adds a parameter under its key, and the first one wins: for a key that exists already the new
// item is destroyed and null returned. Otherwise variables_ owns the item, items lists it in order
// of insertion, and the key goes into the shared parameter list that shareResource later follows.
EffectItem* ScriptEffect::insertItem(const std::string& variable, std::unique_ptr<EffectItem> item) {
    const auto [entry, inserted] = variables_.try_emplace(variable, nullptr);
    if (!inserted) return nullptr;
    entry->second = std::move(item);
    items.push_back(entry->second.get());
    if (commonResource_) commonResource_->parameters.push_back(variable);
    return entry->second.get();
}

// The form of the value picks the item's type. Text in double quotes loses them and becomes a
// plain string, text in braces loses those and becomes kScriptString2, and the rest is kept whole
// as kScriptString1. So "{10,20}" is stored as "10,20", the form getAnchorValues reads. A single
// quote character alone gives an empty string.
EffectItem* ScriptEffect::makeValueItem(const std::string& variable, const std::wstring& label,
                                        const std::wstring& value) {
    std::unique_ptr<EffectItem> item;
    if (!value.empty() && value.front() == L'"' && (value.size() == 1 || value.back() == L'"')) {
        item =
            std::make_unique<EffectItemString>(nullptr, label,
                                               value.size() < 2 ? std::wstring() : value.substr(1, value.size() - 2));
    } else if (value.size() >= 2 && value.front() == L'{' && value.back() == L'}') {
        item = std::make_unique<EffectItemString>(nullptr, label, value.substr(1, value.size() - 2),
                                                  EffectItem::kScriptString2);
    } else {
        item = std::make_unique<EffectItemString>(nullptr, label, value, EffectItem::kScriptString1);
    }
    return insertItem(variable, std::move(item));
}

// The text must be in the resource before makeScriptParams runs, since the header is read from
// there. The section is passed by value and its strings are moved out.
void ScriptEffect::setScript(ScriptFileParser::ScriptSection section, const std::wstring& folder,
                             std::wstring* labelTarget, const std::string* engineName) {
    if (!commonResource_) createCommonResource();
    commonResource_->name = std::move(section.name);
    commonResource_->scriptText = std::move(section.text);
    commonResource_->folder = folder;
    commonResource_->file = std::move(section.file);
    commonResource_->firstLine = section.firstLine;
    // Taken from the resource's own string, after the section's name has been moved there, so the
    // characters belong to the resource.
    name = commonResource_->name.c_str();
    makeScriptParams(labelTarget, engineName);
}

// Replaces the text, file and first line only. The name, folder, engine and parameters stay as
// they were, because the header is not read again. Effects that took this resource over through
// shareResource see the new text as well.
void ScriptEffect::updateScript(ScriptFileParser::ScriptSection section) {
    if (!commonResource_) createCommonResource();
    commonResource_->scriptText = std::move(section.text);
    commonResource_->file = std::move(section.file);
    commonResource_->firstLine = section.firstLine;
    // The map went with the old text, so it is let go together with it.
    commonResource_->shaderMap.reset();
}

// Reads the header directives of a script into the effect's parameters, the
// engine, the label and the information text. Each directive word has its
// handler; a line that begins with "--" and no directive word is a comment.
class ScriptEffect::HeaderReader {
public:
    // Dereferences the common resource, so that must exist before a reader is made. The text is
    // only viewed, and scriptText must not change while the reader is in use.
    HeaderReader(ScriptEffect& effect, std::wstring* labelTarget)
        : effect_(effect), resource_(*effect.commonResource_), text_(resource_.scriptText), labelTarget_(labelTarget) {}

    // Throws on a malformed value; what was read before stays.
    void read() {
        // Goes through the whole text, not just its top, so a directive further down counts too.
        // It must stand at the very start of its line: with a space before the "--" the line is
        // passed over.
        for (size_t pos = 0; pos < text_.size();) {
            const std::string_view line = text_.substr(pos, lineEnd(pos) - pos);
            pos = nextLine(pos);
            if (line.size() < 2 || line.substr(0, 2) != "--") continue;
            for (const Directive& directive : kDirectives) {
                if (line.substr(0, directive.word.size()) != directive.word) continue;
                // Set before the handler runs, so that a handler may move the walk further on, as
                // blockComment does. The others leave it, and the walk goes on with the next line.
                next_ = pos;
                (this->*directive.handler)(line, directive.word.size());
                pos = next_;
                break;
            }
        }
    }

    // Stays false when the text names no engine, when the lookup threw, or when an earlier
    // directive threw before "--script" was reached. In each case makeScriptParams looks for a
    // fallback.
    bool engineSet() const { return engineSet_; }

private:
    using Handler = void (HeaderReader::*)(std::string_view line, size_t wordLength);
    struct Directive {
        std::string_view word;
        Handler handler;
    };
    static const Directive kDirectives[14];

    size_t lineEnd(size_t pos) const {
        while (pos < text_.size() && text_[pos] != '\r' && text_[pos] != '\n') ++pos;
        // The position of the line break, or the text's size on a last line without one.
        return pos;
    }
    // Lines end at CR LF, CR or LF.
    size_t nextLine(size_t pos) const {
        // A CR directly followed by LF is stepped over as one break. At the end of the text the
        // result is its size, which ends the loop in read().
        pos = lineEnd(pos);
        if (pos < text_.size() && text_[pos] == '\r') {
            ++pos;
            if (pos < text_.size() && text_[pos] == '\n') ++pos;
        } else if (pos < text_.size()) {
            ++pos;
        }
        return pos;
    }

    // A block comment: the walk goes on after the line holding the first "]]".
    void blockComment(std::string_view line, size_t) {
        // The line is a view into text_, so the pointer difference is its offset there. The search
        // starts in the same line, which makes "--[[ note ]]" end where it began. Directives
        // inside a longer block are skipped. Without a closing "]]" the walk just continues with
        // the next line.
        const size_t close = text_.find("]]", static_cast<size_t>(line.data() - text_.data()));
        if (close != std::string_view::npos) next_ = nextLine(close);
    }

    void script(std::string_view line, size_t) {
        // The name is everything after the colon, without trimming.
        const std::string engine = afterColon(line);
        if (effect_.scriptService == nullptr)
            throw System::messageException("Plugin::ScriptService::findScriptPlugin", "not found script plugin.",
                                           engine.c_str());
        resource_.engine = effect_.scriptService->findScriptPlugin(engine);
        // Reached only if the lookup did not throw, so a named engine that throws still leaves
        // room for the fallback.
        engineSet_ = true;
    }

    void label(std::string_view line, size_t) {
        if (labelTarget_ != nullptr) *labelTarget_ = wide(afterColon(line));
    }

    void information(std::string_view line, size_t) { resource_.information = wide(afterColon(line)); }

    // "--dialog:label,variable=value;..." and "--param:variable=value;...".
    void valueList(std::string_view line, bool dialog) {
        // Each round of the loop takes one entry up to its ";". For "--dialog:Size,local
        // s=10;On/chk,b=1;" the first round adds the key "s" with the label "Size" and the value
        // 10, the second adds "@b" as a check box labelled "On" that is set.
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return;
        size_t at = colon + 1;
        while (at < line.size()) {
            std::string label;
            if (dialog) {
                const size_t comma = line.find(',', at);
                label = trimBoth(std::string(line.substr(at, comma == std::string_view::npos ? line.npos : comma - at)));
                // An empty label is what remains after a final ";", and an entry without a comma
                // has no variable. Both end the list, and the entries before them stay.
                if (label.empty() || comma == std::string_view::npos) break;
                at = comma + 1;
            }
            size_t equals = at;
            while (equals < line.size() && line[equals] != '=' && (dialog || !isControl(line[equals]))) ++equals;
            std::string variable(line.substr(at, equals - at));
            if (variable.empty()) break;
            at = equals < line.size() && line[equals] == '=' ? equals + 1 : equals;
            while (at < line.size() && line[at] == ' ') ++at;
            const size_t semicolon = line.find(';', at);
            const size_t valueEnd = semicolon == std::string_view::npos ? line.size() : semicolon;
            // Spaces around the value are dropped here, before makeValueItem looks at its first
            // and last character to tell quotes and braces.
            const std::string value = trimRight(std::string(line.substr(at, valueEnd - at)));
            at = semicolon == std::string_view::npos ? line.size() : semicolon + 1;

            if (!dialog) {
                effect_.makeValueItem(variable, wide(variable), wide(value));
                continue;
            }
            // The script may declare the variable as local, but the key holds the bare name.
            if (variable.rfind("local ", 0) == 0) variable.erase(0, 6);
            // The last four characters of the label choose the item's type, and shortLabel is the
            // label without them. Labels under four characters have no suffix and reach the last
            // branch, which uses the full label. The three typed forms put "@" before the key,
            // while that last branch leaves the key plain.
            const std::string suffix = label.size() >= 4 ? label.substr(label.size() - 4) : std::string();
            const std::wstring shortLabel = wide(label.substr(0, label.size() >= 4 ? label.size() - 4 : 0));
            if (suffix == "/chk") {
                effect_.insertItem("@" + variable,
                                   std::make_unique<EffectItemCheck>(nullptr, shortLabel, toInteger(value) != 0));
            } else if (suffix == "/col") {
                effect_.insertItem("@" + variable,
                                   makeColor(shortLabel, static_cast<uint32_t>(toInteger(unquoted(value), 16))));
            } else if (suffix == "/fig") {
                const std::wstring figure = wide(unquoted(value));
                effect_.insertItem("@" + variable, std::make_unique<EffectItemFigureSelect>(
                                                       nullptr, shortLabel, figure.c_str(), EffectItem::kScriptFigure));
            } else {
                effect_.makeValueItem(variable, wide(label), wide(value));
            }
        }
    }
    void dialog(std::string_view line, size_t) { valueList(line, true); }
    void param(std::string_view line, size_t) { valueList(line, false); }

    // The key of an item directive: after "@" right behind the word, else
    // after "--". "--track" and "--check" without "@" keep the name itself;
    // every other key is "@local " and the name. The reader is left after the ":".
    static std::string itemKey(LineReader& reader, size_t wordLength, bool plainKeepsName) {
        // For "--track0:Size" the character behind the word is "0", so the name is read from after
        // the "--" and the key is "track0", as getTrackItem expects. "--track@speed:Size" gives
        // "@local speed", and "--color:Edge,ff0000" gives "@local color".
        const std::string_view line = reader.line();
        const bool atForm = reader.at(wordLength, '@');
        reader.seek(atForm ? wordLength + 1 : 2);
        reader.skipSpaces();
        const size_t nameStart = reader.pos();
        size_t nameEnd = nameStart;
        while (nameEnd < line.size() && line[nameEnd] != ':' && !isControl(line[nameEnd])) ++nameEnd;
        const std::string variableName = trimRight(std::string(line.substr(nameStart, nameEnd - nameStart)));
        // Without a colon the reader stays at the end of the name, and the handler's fields come
        // out empty.
        reader.seek(reader.at(nameEnd, ':') ? nameEnd + 1 : nameEnd);
        return !atForm && plainKeepsName ? variableName : "@local " + variableName;
    }

    void track(std::string_view line, size_t wordLength) {
        LineReader reader(line);
        const std::string key = itemKey(reader, wordLength, true);
        // The fields are read one statement at a time because each call moves the cursor, and the
        // order in which function arguments are evaluated is not fixed. The text lists minimum,
        // maximum, default, while the item takes the default first. "--track0:Size,0,100,50" gives
        // a range of 0 to 100, a default of 50 and a step of 0.1.
        const std::wstring label = wide(reader.field());
        const double minimum = toNumber(reader.field());
        const double maximum = toNumber(reader.field());
        const double defaultValue = toNumber(reader.field());
        // Kept as text first, because toNumber would turn a missing step into 0 and hide that it
        // was left out.
        const std::string stepText = reader.field();
        const double step = stepText.empty() ? 0.1 : toNumber(stepText);
        effect_.insertItem(key, std::make_unique<EffectItemNumber>(nullptr, label, defaultValue, minimum, maximum, step));
    }

    void check(std::string_view line, size_t wordLength) {
        LineReader reader(line);
        const std::string key = itemKey(reader, wordLength, true);
        const std::wstring label = wide(reader.field());
        const bool on = toInteger(reader.field()) != 0;
        effect_.insertItem(key, std::make_unique<EffectItemCheck>(nullptr, label, on));
    }

    void color(std::string_view line, size_t wordLength) {
        LineReader reader(line);
        const std::string key = itemKey(reader, wordLength, false);
        // With one field, that field is the colour and the label falls back to a fixed word. With
        // two, the first is the label. So "--color:ff0000" and "--color:Edge,ff0000" both give
        // red, the second under its own label.
        const std::string first = reader.field();
        const std::string second = reader.field();
        const std::wstring label = second.empty() ? std::wstring(L"色") : wide(first);
        const std::string value = second.empty() ? first : second;
        // No colour and the word "nil" both mean unset, which is a type of its own with black as
        // its stored colour. It needs this test before toInteger, which would read empty text as 0
        // and throw on "nil".
        if (value.empty() || value == "nil") {
            auto item = std::make_unique<EffectItemColor>(nullptr, label, 0, 0, 0, EffectItem::kColorUnset);
            item->unset = 1;
            effect_.insertItem(key, std::move(item));
        } else {
            effect_.insertItem(key, makeColor(label, static_cast<uint32_t>(toInteger(value, 16))));
        }
    }

    void file(std::string_view line, size_t wordLength) {
        LineReader reader(line);
        const std::string key = itemKey(reader, wordLength, false);
        const std::wstring label = wide(reader.field());
        effect_.insertItem(key, std::make_unique<EffectItemFile>(nullptr, label.empty() ? L"ファイル" : label));
    }

    void font(std::string_view line, size_t wordLength) {
        LineReader reader(line);
        const std::string key = itemKey(reader, wordLength, false);
        const std::wstring label = wide(reader.field());
        // The string must stay alive in this variable, since only its c_str() is handed to the
        // constructor. No family is passed on as null.
        const std::wstring family = wide(reader.field());
        effect_.insertItem(key, std::make_unique<EffectItemFontSelect>(nullptr, label,
                                                                       family.empty() ? nullptr : family.c_str()));
    }

    void figure(std::string_view line, size_t wordLength) {
        LineReader reader(line);
        const std::string key = itemKey(reader, wordLength, false);
        const std::wstring label = wide(reader.field());
        const std::wstring name = wide(reader.field());
        effect_.insertItem(key, std::make_unique<EffectItemFigureSelect>(nullptr, label, name.c_str(),
                                                                         EffectItem::kScriptFigure));
    }

    void value(std::string_view line, size_t wordLength) {
        LineReader reader(line);
        const std::string key = itemKey(reader, wordLength, false);
        const std::wstring label = wide(reader.field());
        // Read up to ";" instead of ",", so a value may contain commas:
        // "--value@pos:Points,{10,20}" keeps "{10,20}" in one piece, and makeValueItem then
        // recognises the braces.
        const std::wstring text = wide(reader.field(';'));
        effect_.makeValueItem(key, label, text);
    }

    void select(std::string_view line, size_t wordLength) {
        LineReader reader(line);
        const std::string key = itemKey(reader, wordLength, false);
        // The first field may carry the default: "Mode=2" means the label "Mode" and the default
        // 2. With no "=" or more than one, the whole field is the label and the default is 0.
        const std::string head = reader.field();
        std::wstring label = wide(head);
        int32_t defaultValue = 0;
        if (const size_t equals = head.find('=');
            equals != std::string::npos && head.find('=', equals + 1) == std::string::npos) {
            label = wide(head.substr(0, equals));
            defaultValue = toInteger(head.substr(equals + 1));
        }
        auto options = EffectItemSelect::SharedList::create();
        while (reader.pos() < line.size()) {
            const std::string option = reader.field();
            // The first empty field ends the options, so the rest after a double comma is not
            // read. An option without exactly one "=" is only skipped. "Fast=1,Slow=2" adds 1 for
            // "Fast" and 2 for "Slow".
            if (option.empty()) break;
            const size_t equals = option.find('=');
            if (equals == std::string::npos || option.find('=', equals + 1) != std::string::npos) continue;
            options->add(toInteger(option.substr(equals + 1)), wide(option.substr(0, equals)));
        }
        // Without any option the default stays as written.
        if (!options->indexMap.empty()) defaultValue = options->listedOrFirst(defaultValue);
        effect_.insertItem(key, std::make_unique<EffectItemSelect>(nullptr, label, defaultValue, std::move(options)));
    }

    ScriptEffect& effect_;
    CommonResource& resource_;
    // Must be declared after resource_: members are initialised in order of declaration, and this
    // view is made from resource_.scriptText.
    std::string_view text_;
    std::wstring* labelTarget_;
    size_t next_ = 0;  // where the walk goes on after the current line
    bool engineSet_ = false;
};

// Matched in this order: the first word a line begins with wins.
const ScriptEffect::HeaderReader::Directive ScriptEffect::HeaderReader::kDirectives[14] = {
    {"--track", &HeaderReader::track},
    {"--check", &HeaderReader::check},
    {"--color", &HeaderReader::color},
    {"--file", &HeaderReader::file},
    {"--font", &HeaderReader::font},
    {"--figure", &HeaderReader::figure},
    {"--value", &HeaderReader::value},
    {"--select", &HeaderReader::select},
    {"--dialog", &HeaderReader::dialog},
    {"--param", &HeaderReader::param},
    {"--script", &HeaderReader::script},
    {"--label", &HeaderReader::label},
    {"--information", &HeaderReader::information},
    {"--[[", &HeaderReader::blockComment},
};

// Reads the header, then makes sure an engine is looked up. Both steps have their own try block,
// so a malformed directive is logged but does not prevent the search for the engine. Nothing is
// thrown for a std::exception; if no engine is found, the failure shows again when engine() is
// called.
void ScriptEffect::makeScriptParams(std::wstring* labelTarget, const std::string* engineName) {
    CommonResource& resource = *commonResource_;
    HeaderReader reader(*this, labelTarget);
    try {
        reader.read();
    } catch (const std::exception& e) {
        System::Log::warn("Effect::ScriptEffect::makeScriptParams", L"script params load faild [%ls]\n%ls",
                          resource.name.c_str(), wide(e.what()).c_str());
    }
    // An engine set by "--script" has priority, then the caller's engineName, then the service's
    // default.
    if (!reader.engineSet()) {
        try {
            if (scriptService == nullptr)
                throw System::messageException("Plugin::ScriptService::findScriptPlugin", "not found script plugin.",
                                               engineName ? engineName->c_str() : "luaJIT");
            resource.engine =
                engineName ? scriptService->findScriptPlugin(*engineName) : scriptService->findScriptPlugin();
        } catch (const std::exception& e) {
            System::Log::warn("Effect::ScriptEffect::makeScriptParams", L"script params load faild [%ls]\n%ls",
                              resource.name.c_str(), wide(e.what()).c_str());
        }
    }
}

// Takes over the prototype's resource and builds an own item for each parameter, in the order of
// the header. The argument must really be a ScriptEffect, since the cast is not checked.
void ScriptEffect::shareResource(const EffectBase& prototypeBase) {
    const auto& prototype = static_cast<const ScriptEffect&>(prototypeBase);
    commonResource_ = prototype.commonResource_;
    if (!commonResource_) return;
    name = commonResource_->name.c_str();
    for (const std::string& key : commonResource_->parameters) {
        const auto found = prototype.variables_.find(key);
        // The list and the map may differ, for example when the resource was shared further, so a
        // key the prototype has no item for is passed over.
        if (found == prototype.variables_.end()) continue;
        const EffectItem& source = *found->second;
        std::unique_ptr<EffectItem> copy;
        switch (source.type) {
        case EffectItem::kNumber: {
            const auto& number = static_cast<const EffectItemNumber&>(source);
            // Built from plain units, so its values start at the default.
            const double scale = number.scale != 0 ? number.scale : 1;
            // The stored numbers are divided by the scale because the constructor takes plain
            // units. With a scale of 100, a stored default of 250 is passed as 2.5 and the step as
            // 0.01. A scale of 0 was replaced by 1 above to keep the division valid.
            copy = std::make_unique<EffectItemNumber>(nullptr, number.name, number.defaultValue / scale,
                                                      number.minimum / scale, number.maximum / scale, 1 / scale);
            break;
        }
        case EffectItem::kCheck:
            copy = std::make_unique<EffectItemCheck>(nullptr, source.name,
                                                     static_cast<const EffectItemCheck&>(source).value != 0);
            break;
        case EffectItem::kString:
        case EffectItem::kScriptString1:
        case EffectItem::kScriptString2:
            copy = std::make_unique<EffectItemString>(nullptr, source.name,
                                                      static_cast<const EffectItemString&>(source).text, source.type);
            break;
        case EffectItem::kFile: {
            // A copy, since expandVariable changes the path in place and the prototype is const.
            std::wstring path = static_cast<const EffectItemFile&>(source).path;
            System::FileName::expandVariable(path);
            copy = std::make_unique<EffectItemFile>(nullptr, source.name, std::move(path));
            break;
        }
        case EffectItem::kColor:
        case EffectItem::kColorUnset: {
            const auto& color = static_cast<const EffectItemColor&>(source);
            auto item = std::make_unique<EffectItemColor>(nullptr, source.name, color.red, color.green, color.blue,
                                                          source.type);
            if (source.type == EffectItem::kColorUnset)
                item->unset = color.red == 0 && color.green == 0 && color.blue == 0 ? 1 : 0;
            copy = std::move(item);
            break;
        }
        case EffectItem::kSelect: {
            const auto& select = static_cast<const EffectItemSelect&>(source);
            copy = std::make_unique<EffectItemSelect>(nullptr, source.name, select.index, select.keep);
            break;
        }
        case EffectItem::kFont: {
            auto font = std::make_unique<EffectItemFontSelect>(nullptr, source.name);
            font->copyFrom(source);  // the family, or the one kept that is not installed here
            copy = std::move(font);
            break;
        }
        case EffectItem::kScriptFigure: {
            const auto& figure = static_cast<const EffectItemComboFile&>(source);
            // The name comes from the options when an entry is chosen, and from the stored path
            // when the index is negative or there is no list.
            const std::wstring figureName = figure.index < 0 || figure.options == nullptr
                                                ? figure.path
                                                : std::wstring(figure.options->nameOf(figure.index));
            copy = std::make_unique<EffectItemFigureSelect>(nullptr, source.name, figureName.c_str(),
                                                            EffectItem::kScriptFigure);
            break;
        }
        // A new item type that the header can create needs a case here, or sharing its effect
        // throws.
        default: throw System::notImplementException("Effect::ScriptEffect::shareResource");
        }
        // Inserted directly and not through insertItem, which would append the key to the
        // parameter list again. That list is shared with the prototype and is being walked by this
        // very loop.
        const auto [entry, inserted] = variables_.try_emplace(key, std::move(copy));
        if (inserted) items.push_back(entry->second.get());
    }
}

std::shared_ptr<Media::ResourceBuffer> ScriptEffect::runScript(Render::RenderContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> image,
                                                               const char* scope) {
    static const std::string kNoText;
    // Without a resource the run still goes through the overload below with empty text, and
    // engine() reports what is missing. The empty string is static because it is passed on by
    // reference.
    return runScript(context, std::move(image), commonResource_ ? commonResource_->scriptText : kNoText, scope);
}

std::shared_ptr<Media::ResourceBuffer> ScriptEffect::runScript(Render::RenderContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> image,
                                                               const std::string& text, const char* scope) {
    // A script a limit stopped is left out until its object or its text
    // change: the object is drawn without it.
    Plugin::StoppedScripts::Run run(Plugin::StoppedScripts::of(listedEffect()), context, text);
    try {
        // The engine is looked up inside the callback and within the try block, so a missing one
        // ends in the log like any script error.
        Plugin::ScriptPluginInstance* instance =
            run.start([&] { return engine().createEffectInstance(*this, context); });
        // No instance means that the script is left out, and the image passes through unchanged.
        if (instance == nullptr) return image;
        // The image may be shared with what made it: the script writes into
        // a copy of its own, and the image stays as it was for a stop.
        instance->setObjectImage(image);
        instance->executeEffect(text);
        return instance->takeObjectImage();
    } catch (const std::exception& e) {
        System::Log::warn(scope, "script exception: %s", e.what());
        // After a failure the result depends on the run: if failed() returns true the untouched
        // input image is returned, otherwise null. That is why image is not moved into the
        // instance above.
        return run.failed(e.what()) ? image : nullptr;
    }
}

Plugin::ScriptPlugin& ScriptEffect::engine() const {
    if (!commonResource_ || !commonResource_->engine)
        throw System::messageException("Plugin::ScriptService::findScriptPlugin", "not found script plugin.");
    return *commonResource_->engine;
}

// Covers "track0" to "track2", the keys that "--track0:" and its siblings produce without "@".
// Null also comes back when the key belongs to an item of another type, which makes the cast below
// valid.
EffectItemNumber* ScriptEffect::getTrackItem(int32_t index) const {
    if (index < 0 || index > 2) return nullptr;
    const auto found = variables_.find("track" + std::to_string(index));
    if (found == variables_.end() || found->second->type != EffectItem::kNumber) return nullptr;
    return static_cast<EffectItemNumber*>(found->second.get());
}

// Returns the values point by point: for 2 coordinates and 3 points the order is x0, y0, x1, y1,
// x2, y2. A track that is missing or has no values gives 0, so the length is coordinates times
// points whenever both are positive.
std::vector<float> ScriptEffect::getTrackPoints(Render::RenderContext& context, int32_t coordinates,
                                                int32_t points) const {
    std::vector<float> out;
    if (coordinates <= 0 || points <= 0) return out;
    out.reserve(static_cast<size_t>(coordinates) * static_cast<size_t>(points));
    const Edit::Object* object = context.object.get();
    const int32_t start = object ? object->start : 0;
    const int32_t end = object ? object->end : 0;
    const int32_t midpoints = object ? static_cast<int32_t>(object->midpoints.size()) : 0;
    for (int32_t i = 0; i < points; ++i) {
        for (int32_t j = 0; j < coordinates; ++j) {
            const EffectItemNumber* track = getTrackItem(j);
            if (track == nullptr || track->values.empty()) {
                out.push_back(0);
                continue;
            }
            const auto keys = static_cast<int32_t>(track->values.size());
            int32_t stored = 0;
            bool computed = false;
            // Point 0 takes the first key and points past the last midpoint take the last one. In
            // between, a key per point is used directly, else the value is computed. With 2
            // midpoints and 4 keys, points 0 to 3 read keys 0 to 3. With only 2 keys, points 1 and
            // 2 are computed and point 3 reads key 1.
            if (keys >= 2 && i >= 1) {
                if (i > midpoints)
                    stored = keys - 1;
                else if (keys == midpoints + 2)
                    stored = i;
                else
                    computed = true;
            }
            if (!computed) {
                out.push_back(static_cast<float>(track->keyValue(stored)));
                continue;
            }
            // Midpoints count from the object's start: a start of 100 and a midpoint of 20 give
            // frame 120. The object can't be null here, because a computed point needs at least
            // one midpoint and without an object their number is 0.
            const int32_t frame = start + object->midpoints[static_cast<size_t>(i - 1)];
            Render::SectionPosition position;
            if (track->flags & EffectItemNumber::kIgnoreMidpoints) {
                position.offset = frame - start;
                // At least 1, since it is the divisor in the next line and an object may start and
                // end on the same frame.
                position.length = std::max(end - start, 1);
                position.progress = position.offset / position.length;
            } else {
                position = Render::SectionPosition::locate(*object, frame, frame);
            }
            out.push_back(static_cast<float>(track->movement->getValue(*track, position, context)));
        }
    }
    return out;
}

// Tries the name as given, then with the "@local " prefix that itemKey adds, so a script can use
// its plain variable name. Only values written in braces qualify, as those become kScriptString2.
EffectItem* ScriptEffect::findAnchorItem(const std::string& variable) const {
    auto found = variables_.find(variable);
    if (found == variables_.end()) found = variables_.find("@local " + variable);
    if (found == variables_.end() || found->second->type != EffectItem::kScriptString2) return nullptr;
    return found->second.get();
}

std::vector<float> ScriptEffect::getAnchorValues(const std::string& variable) const {
    std::vector<float> out;
    const EffectItem* item = findAnchorItem(variable);
    if (item == nullptr) return out;
    const std::string text = System::wideToUtf8(static_cast<const EffectItemString*>(item)->text);
    size_t at = 0;
    while (at <= text.size()) {
        // For the last piece there is no comma and the text's size is used, so the next start lies
        // past the end and the loop stops. "10,20,x,40" gives 10 and 20: the first piece that is
        // no number ends the list. Empty text gives an empty list.
        const size_t comma = std::min(text.find(',', at), text.size());
        // A piece converts when it starts with a number, as strtod reads it.
        const std::string piece = text.substr(at, comma - at);
        char* end = nullptr;
        const double value = std::strtod(piece.c_str(), &end);
        if (end == piece.c_str()) break;
        out.push_back(static_cast<float>(value));
        at = comma + 1;
    }
    return out;
}

// Writes the list back in the form getAnchorValues reads, without braces and rounded to two
// decimals: 10 and 2.5 become "10.00,2.50". An unknown variable is left alone.
void ScriptEffect::setAnchorValues(const std::string& variable, const std::vector<float>& values) {
    EffectItem* item = findAnchorItem(variable);
    if (item == nullptr) return;
    std::string text;
    // Large enough for the longest float in this format: a sign, 39 digits, the point and two
    // decimals.
    char number[64];
    for (size_t i = 0; i < values.size(); ++i) {
        std::snprintf(number, sizeof number, "%1.2f", static_cast<double>(values[i]));
        if (i != 0) text += ',';
        text += number;
    }
    static_cast<EffectItemString*>(item)->text = System::utf8ToWide(text);
}

bool ScriptEffect::anchorEvent(const Anchor::AnchorEvent& event) {
    if (event.kind != Anchor::AnchorEvent::kDrag) return false;
    moveAnchor(event);
    return true;
}

void ScriptEffect::moveAnchor(const Anchor::AnchorEvent& event) {
    // Computed from the position at the start of the drag and the total movement, so rounding in
    // the stored values does not add up over the events.
    const Platform::math::Float4 moved =
        Anchor::getMovedPosition(event.viewport, event.startPosition, event.matrix, static_cast<float>(event.totalX),
                                 static_cast<float>(event.totalY));
    // Only the part since the last event is added to the values. If x goes from 100 to 110 and
    // then to 115, the steps are 10 and 5. For this the position must be stored after the
    // difference is taken.
    const float delta[3] = {moved.x - event.position.x, moved.y - event.position.y, moved.z - event.position.z};
    event.position = moved;
    const bool flat = (event.flags & kAnchor2d) != 0;
    const bool deep = (event.flags & kAnchor3d) != 0;
    // The label "track" stands for the number tracks, where coordinate j belongs to track j. Any
    // other label is taken as the name of a variable that holds a list.
    if (event.label == "track") {
        // A track the script does not have is left alone.
        const EffectItemNumber::AnchorAddress address{event.object.get(), event.id};
        const int32_t axes = deep ? 3 : flat ? 2 : 0;
        for (int32_t j = 0; j < axes; ++j)
            if (EffectItemNumber* track = getTrackItem(j)) (void)track->moveAnchorValue(address, delta[j]);
        return;
    }
    std::vector<float> values = getAnchorValues(event.label);
    // Brings the list to the length given by the event: missing values start at 0 and surplus ones
    // are dropped.
    values.resize(static_cast<size_t>(event.tag), 0.0f);
    const size_t p = static_cast<size_t>(std::max(event.id, 0));
    if (flat) {
        // A point outside the list leaves the text unwritten. With two values per point, point 1
        // uses values 2 and 3 and needs at least 4; with three per point it uses 3 to 5 and needs
        // 6.
        if (values.size() < 2 * p + 2) return;
        values[2 * p] += delta[0];
        values[2 * p + 1] += delta[1];
    } else if (deep) {
        if (values.size() < 3 * p + 3) return;
        for (size_t j = 0; j < 3; ++j) values[3 * p + j] += delta[j];
    }
    setAnchorValues(event.label, values);
}

}  // namespace Effect
