/*
 * Holds an ini document as a map of sections, each a map of keys to raw text. loadFile reads the
 * whole file and parse cuts it into lines and fills the map; numbers, wide text and colours are
 * converted when a VALUE is asked for them. Each parsed VALUE points at its document and at the
 * section and key names inside the maps, which describe uses for error messages. Those pointers,
 * and the SectionRefs from getSection, hold until the sections are cleared or the document goes.
 * Saving runs the map through IniWriter, on request or from the destructor.
 */
#include "core/IniFile.h"

#include <algorithm>
#include <stdexcept>

#include "core/Exception.h"
#include "core/File.h"
#include "core/FileName.h"
#include "core/IniWriter.h"
#include "core/Log.h"
#include "core/NumberText.h"
#include "core/StringHelper.h"
#include "core/TextConvert.h"
#include "core/TextFormat.h"
#include "platform/os/Cp932.h"
#include "platform/os/FileHandle.h"

namespace System {
namespace {

constexpr const char* kLoadScope = "System::IniFile::loadFile";
constexpr int32_t kWarningsPerKind = 10;

// Stands in for a missing section, so a SectionRef from getSection has a map to look in and needs
// no null check.
const IniFile::KeyMap& emptySection() {
    static const IniFile::KeyMap keys;
    return keys;
}

// Being noreturn, it lets the converters end in a catch block without a return value.
[[noreturn]] void fail(const IniFile::VALUE& value, const char* scope, const char* message) {
    throw formatException(scope, message, L"%ls", value.describe().c_str());
}

// Reads the whole file; false when it cannot be opened or read.
bool readWhole(const std::wstring& path, std::string& content) {
    Platform::os::FileHandle file;
    if (Platform::failed(file.open(wideToUtf8(path), Platform::os::FileMode::read))) return false;
    content.clear();
    // Read straight into room for the whole file as its size stands; a file
    // that grows meanwhile is read on to its end.
    int64_t size = 0;
    // The spare byte makes the first read come up short, which is how the loop knows the end. For
    // 100000 bytes the room is at least 100001, the read gives 100000, and one turn is enough; an
    // exact fit would need another.
    if (Platform::succeeded(file.size(size)) && size > 0) content.reserve(static_cast<size_t>(size) + 1);
    constexpr size_t kChunk = 65536;
    for (;;) {
        const size_t at = content.size();
        const size_t room = std::max(kChunk, content.capacity() - at);
        content.resize(at + room);
        size_t done = 0;
        const bool read = Platform::succeeded(file.read(content.data() + at, room, done));
        // Drops the part of the room the read did not fill, so the content never carries the zero
        // bytes that resize put there.
        content.resize(at + (read ? done : 0));
        if (!read) return false;
        if (done < room) return true;
    }
}

}  // namespace

// ---- VALUE

std::vector<IniFile::VALUE> IniFile::VALUE::split(const char* delimiters) const {
    // Empty pieces are kept, so positions stay fixed: "a,,b" cut at "," gives "a", "" and "b", and
    // an empty text gives one empty piece. Each piece points back to this value as its parent, so
    // this value must stay in place for as long as parent is used.
    std::vector<VALUE> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find_first_of(delimiters, start);
        VALUE piece;
        piece.text = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        piece.document = document;
        piece.parent = this;
        piece.line = line;
        piece.section = section;
        piece.key = key;
        pieces.push_back(std::move(piece));
        if (at == std::string::npos) return pieces;
        start = at + 1;
    }
}

int32_t IniFile::VALUE::toInt() const {
    constexpr const char* kScope = "System::IniFile::VALUE::toInt";
    // A missing key found through findValue and a key with nothing after its "=" both arrive here
    // as empty text, hence "or undefined" in the message.
    if (text.empty()) fail(*this, kScope, "ini file parameter invalid format(int) or undefined.");
    try {
        return System::stoi(text);
    } catch (const std::exception&) {
        fail(*this, kScope, "ini file parameter invalid format(int) or undefined.");
    }
}

// The default stands in for empty text only. Text that is there but does not convert still throws,
// so a typing error in a file is not hidden by the default.
int32_t IniFile::VALUE::toInt(int32_t defaultValue) const {
    if (text.empty()) return defaultValue;
    try {
        return System::stoi(text);
    } catch (const std::exception&) {
        fail(*this, "System::IniFile::VALUE::toInt", "ini file parameter invalid format(int).");
    }
}

float IniFile::VALUE::toFloat() const {
    constexpr const char* kScope = "System::IniFile::VALUE::toFloat";
    if (text.empty()) fail(*this, kScope, "ini file parameter invalid format(float) or undefined.");
    try {
        return System::stof(text);
    } catch (const std::exception&) {
        fail(*this, kScope, "ini file parameter invalid format(float) or undefined.");
    }
}

std::wstring IniFile::VALUE::toString() const {
    if (text.empty())
        fail(*this, "System::IniFile::VALUE::toString", "ini file parameter invalid format(UTF8) or undefined.");
    return utf8ToWide(text);
}

std::wstring IniFile::VALUE::toString(const std::wstring& defaultValue) const {
    return text.empty() ? defaultValue : utf8ToWide(text);
}

Media::ColorRgba IniFile::VALUE::toRGBA() const {
    Media::ColorRgba color;
    try {
        Media::parseColorRgba(text, color);
    } catch (const std::exception&) {
        fail(*this, "System::IniFile::VALUE::toRGBA", "ini file parameter invalid format(RGB) or undefined.");
    }
    return color;
}

std::wstring IniFile::VALUE::describe(int32_t lineOverride) const {
    try {
        std::wstring out;
        if (document != nullptr && !document->path().empty()) out = L"file=" + document->path();
        if (const int32_t shown = lineOverride != 0 ? lineOverride : line; shown != 0) {
            if (!out.empty()) out += L' ';
            out += formatString(L"(line %d)", shown);
        }
        if (section != nullptr) out += L" section=" + utf8ToWide(*section);
        if (key != nullptr) out += L" key=" + utf8ToWide(*key);
        return out;
    } catch (...) {
        return {};
    }
}

// ---- SectionRef

const IniFile::VALUE& IniFile::SectionRef::findValue(const std::string& key) const {
    // The shared empty value has no section or key, so an error from converting it cannot name
    // what was looked up. Use getValue where the message must name the key.
    const auto found = keys_->find(key);
    return found == keys_->end() ? emptyValue() : found->second;
}

const IniFile::VALUE& IniFile::SectionRef::getValue(const std::string& key) const {
    const auto found = keys_->find(key);
    if (found == keys_->end())
        throw formatException("System::IniFile::SectionRef::getValue", "ini file parameter undefined.", L"%ls",
                              describeKey(key).c_str());
    return found->second;
}

// Names the key from the lookup itself, since a missing key has no VALUE whose describe could do
// it.
std::wstring IniFile::SectionRef::describeKey(const std::string& key) const {
    return L" section=" + utf8ToWide(name_) + L" key=" + utf8ToWide(key);
}

// ---- document

const IniFile::VALUE& IniFile::emptyValue() {
    static const VALUE value;
    return value;
}

IniFile::~IniFile() {
    // The path is set by loadFile without defaults, even when the read then fails, so such a
    // document is still saved if the flag is on. One filled only in memory or from defaults has no
    // path and is not.
    if (!save_ || path_.empty()) return;
    try {
        Save(*this, path_);
    } catch (const std::exception&) {
        // Already logged by the exception's builder; a destructor cannot pass it on.
    }
}

bool IniFile::loadFile(const std::wstring& path, bool defaults, bool ansi) {
    const std::wstring expanded = FileName::getExpandedPath(path.c_str());
    // Happens before the read, so a failed load leaves an empty document with the new path, not
    // the old content. Clearing also ends every VALUE reference and SectionRef taken earlier. Load
    // the main file first and its defaults after it, since the first value of a key wins.
    if (!defaults) {
        sections_.clear();
        path_ = expanded;
    }
    std::string content;
    if (!readWhole(expanded, content)) return false;
    parse(content, path, defaults, ansi);
    // The count is of the whole document, so after a merge of defaults it includes the sections
    // that were there before.
    Log::info(kLoadScope, "load ini file : %s (section=%d)", wideToUtf8(expanded).c_str(),
              static_cast<int>(sections_.size()));
    return true;
}

void IniFile::parse(const std::string& original, const std::wstring& givenPath, bool defaults, bool ansi) {
    std::string_view content = original;
    // The mark has to go before lines are cut, or a first line "[a]" would not begin with "[".
    // With ansi off from here on, the lines are read in place.
    if (ansi && content.substr(0, 3) == "\xEF\xBB\xBF" && isValidUtf8(content)) {
        content.remove_prefix(3);
        ansi = false;
    }
    // Room for every section at once: a big project has tens of thousands.
    if (sections_.empty()) {
        // The first line has no line feed before it, so its header is counted apart. The count is
        // only a hint for reserve: a line that starts with "[" but lacks the "]" is counted too.
        size_t headers = content.substr(0, 1) == "[" ? 1 : 0;
        for (size_t at = content.find("\n["); at != std::string_view::npos; at = content.find("\n[", at + 2))
            ++headers;
        sections_.reserve(std::min(headers, content.size() / 8));  // lines of a bare "[" make no section
    }
    // Both point into entries of the map. An unordered_map does not move its entries when it
    // grows, so these and the name pointers stored in each VALUE stay good while more sections are
    // added.
    KeyMap* current = nullptr;
    const std::string* currentName = nullptr;
    // A file that is no ini text at all would log every line: each kind of
    // warning is logged for the first lines only, the rest as one count.
    int32_t illegalLines = 0;
    int32_t duplicateKeys = 0;
    int32_t lineNumber = 1;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string_view raw = content.substr(start, end - start);
        start = end + 1;
        while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) raw.remove_suffix(1);
        if (raw.empty() || raw.front() == ';') {
            ++lineNumber;
            continue;
        }
        // Converted only from the earlier code page; UTF-8 is read in place.
        const std::string converted = ansi ? wideToUtf8(Platform::os::decodeCp932(raw)) : std::string();
        const std::string_view line = ansi ? std::string_view(converted) : raw;
        // The header test comes first: "[a=b]" opens a section "a=b", while "[a=b" is a key "[a".
        // Keys before the first header or under "[]" belong to no named section and count as
        // illegal lines.
        size_t equals;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // A header met again takes up its existing section, so the keys of both places end in
            // one map.
            const auto it = sections_.try_emplace(std::string(line.substr(1, line.size() - 2))).first;
            current = &it->second;
            currentName = &it->first;
        } else if ((equals = line.find('=')) != std::string_view::npos && currentName != nullptr &&
                   !currentName->empty()) {
            // Cut at the first "=" with nothing trimmed: "a = b=c" gives the key "a " and the
            // value " b=c". An entry already there is left alone, which serves both duplicates and
            // the merging of defaults.
            const auto [it, inserted] = current->try_emplace(std::string(line.substr(0, equals)));
            if (inserted) {
                VALUE& value = it->second;
                value.text = line.substr(equals + 1);
                value.document = this;
                value.line = lineNumber;
                value.section = currentName;
                value.key = &it->first;
            } else if (!defaults && ++duplicateKeys <= kWarningsPerKind) {
                Log::warn(kLoadScope, "ini file parameter duplicate key? %s",
                          wideToUtf8(it->second.describe(lineNumber)).c_str());
            }
        } else if (++illegalLines <= kWarningsPerKind) {
            Log::warn(kLoadScope, "ini file line illegal format. file=%s(line %d)", wideToUtf8(givenPath).c_str(),
                      lineNumber);
        }
        ++lineNumber;
    }
    // With 25 bad lines, ten are logged one by one and this line reports the other 15.
    if (illegalLines > kWarningsPerKind)
        Log::warn(kLoadScope, "ini file line illegal format. file=%s (%d more lines)", wideToUtf8(givenPath).c_str(),
                  illegalLines - kWarningsPerKind);
    if (duplicateKeys > kWarningsPerKind)
        Log::warn(kLoadScope, "ini file parameter duplicate key? file=%s (%d more keys)", wideToUtf8(givenPath).c_str(),
                  duplicateKeys - kWarningsPerKind);
}

// Sections and keys come out in the order of the hash maps, not of the file that was read, and
// comments and blank lines are gone because parse does not store them. A section without keys
// still gets its header.
void IniFile::write(IniWriter& out) const {
    for (const auto& [name, keys] : sections()) {
        out.section(name);
        for (const auto& [key, value] : keys) {
            out.text(key);
            out.put('=');
            out.bytesValue(value.text);
            out.endLine();
        }
    }
}

std::string IniFile::text() const {
    IniWriter out;
    write(out);
    return out.take();
}

IniFile::Save::Save(const IniFile& document, const std::wstring& path) {
    const std::wstring expanded = FileName::getExpandedPath(path.c_str());
    Log::info("System::IniFile::Save::Save", "saveFile : %s", wideToUtf8(expanded).c_str());
    File file;
    file.open(expanded, File::kWrite);
    IniWriter out(file);
    document.write(out);
    // The writer's destructor hands nothing on, so without this call the text still in its block
    // would be lost; it must come before the close.
    out.flush();
    file.close();
}

void IniFile::writeKeyValue(File& file, const std::string& key, const std::wstring& value) {
    // Room for the line in one piece, however long the value.
    IniWriter out(file, key.size() + value.size() * 4 + 3);
    out.keyText(key, value);
    out.flush();
}

// A missing section still gives a usable reference that carries the name asked for, so errors can
// show it. That reference stays on the shared empty map even if the section is created later; ask
// again to see it.
IniFile::SectionRef IniFile::getSection(const std::string& name) const {
    const auto found = sections_.find(name);
    return SectionRef(name, found == sections_.end() ? &emptySection() : &found->second);
}

IniFile::SectionRef IniFile::getSection(const std::string& name, int32_t index) const {
    // Name "obj" and index 3 look up the section "obj.3".
    char numbered[64];
    formatText(numbered, sizeof numbered, "%s.%d", name.c_str(), index);
    return getSection(numbered);
}

bool IniFile::hasSection(const std::string& name) const { return sections_.count(name) != 0; }

IniFile::VALUE& IniFile::getValue(const std::string& section, const std::string& key) {
    const auto sectionIt = sections_.try_emplace(section).first;
    const auto [it, inserted] = sectionIt->second.try_emplace(key);
    // Only a new entry is filled in; an existing one keeps its text and line. With the names set,
    // a value made in memory can be described like one that was read.
    if (inserted) {
        it->second.document = this;
        it->second.section = &sectionIt->first;
        it->second.key = &it->first;
    }
    return it->second;
}

// Entries the caller adds through this map lack the document and name pointers that getValue sets,
// so describe says less about them.
IniFile::KeyMap& IniFile::findOrCreateSection(const std::string& name) { return sections_[name]; }

}  // namespace System
