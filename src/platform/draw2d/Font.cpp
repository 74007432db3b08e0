/*
 * Lists the installed fonts through fontconfig, groups them into families, picks the face nearest
 * to a wanted weight, stretch and style, and opens it with FreeType and HarfBuzz for metrics,
 * outlines and bitmaps. FontCollection::build fills the families, firstMatchingFont hands out a
 * Font, and createFontFace turns that into a FontFace through FontFace::open. Closed faces wait in
 * a short list that open searches before it reads a file. That list, the map of open faces and the
 * FreeType library are shared under layerLock, which nested calls take again, so it has to be
 * re-entrant. Glyph calls load into the face's single glyph slot, so a result must be copied out
 * before the next load.
 */
#include "platform/draw2d/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include <sys/stat.h>

#include "platform/draw2d/Geometry.h"
#include "platform/draw2d/Lock.h"
#include "platform/draw2d/SvgGlyphs.h"

namespace Platform::draw2d {

namespace {

// Folds byte by byte. The cast matters because tolower is undefined for negative values, which the
// bytes of multi-byte UTF-8 characters are where char is signed.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "ja-JP" gives "ja"; without a separator the cut is npos and substr keeps the whole string.
std::string languageOf(std::string_view locale) {
    const size_t cut = locale.find_first_of("-_");
    return lower(locale.substr(0, cut));
}

// Made on the first call and kept for the life of the process. The SVG hooks go in together with
// the library, so they are in place before a face can be opened from it.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) == 0) installSvgGlyphHooks(l);
        return l;
    }();
    return lib;
}

// A glyph slot's bitmap as premultiplied BGRA.
void copySlotBitmap(const FT_GlyphSlotRec_* slot, float scale, GlyphBitmap& out) {
    const FT_Bitmap& b = slot->bitmap;
    out.width = b.width;
    out.height = b.rows;
    out.left = float(slot->bitmap_left);
    // FreeType counts bitmap_top upwards from the baseline while GlyphBitmap has y down: a
    // bitmap_top of 12 becomes -12, twelve pixels above the pen.
    out.top = -float(slot->bitmap_top);
    out.scale = scale;
    out.pixels.assign(size_t(b.width) * b.rows * 4, 0);
    for (unsigned y = 0; y < b.rows; ++y) {
        // The pitch is a signed byte step to the next row down and may include padding, so the
        // width cannot stand in for it. Without the cast the unsigned y would turn a negative
        // pitch into a huge offset.
        const unsigned char* row = b.buffer + ptrdiff_t(y) * b.pitch;
        uint8_t* dst = out.pixels.data() + size_t(y) * b.width * 4;
        for (unsigned x = 0; x < b.width; ++x, dst += 4) {
            uint8_t a = 0;
            switch (b.pixel_mode) {
            // These pixels are already premultiplied BGRA. The continue belongs to the for loop
            // and skips the grey write below, which would overwrite them.
            case FT_PIXEL_MODE_BGRA: std::memcpy(dst, row + x * 4, 4); continue;
            case FT_PIXEL_MODE_GRAY: a = row[x]; break;
            // Eight pixels to a byte, the highest bit leftmost: x = 10 reads byte 1 with the mask
            // 0x20.
            case FT_PIXEL_MODE_MONO: a = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0; break;
            default: break;
            }
            // Monochrome and grey strikes: white coverage, tinted by the caller.
            dst[0] = dst[1] = dst[2] = dst[3] = a;
        }
    }
}

// Fontconfig's weight, width and slant as the program's numbers.
int32_t weightOf(double fcWeight) {
    // Fontconfig has its own weight scale, on which regular is 80 and bold 200; they come out as
    // 400 and 700. The clamp keeps the result in the range that weightRank's offsets rely on.
    const int w = FcWeightToOpenType(int(std::lround(fcWeight)));
    return std::clamp(w, 1, 999);
}

// Takes the nearest of fontconfig's nine widths and returns its position counted from 1: 100 gives
// 5, the normal stretch, and 80 gives 3, being nearer to 75 than to 87. On a tie the narrower one
// stays.
int32_t stretchOf(int fcWidth) {
    static const int widths[] = {50, 63, 75, 87, 100, 113, 125, 150, 200};
    int best = 0;
    for (int i = 1; i < 9; ++i)
        if (std::abs(widths[i] - fcWidth) < std::abs(widths[best] - fcWidth)) best = i;
    return best + 1;
}

FontStyle styleOf(int slant) {
    // The oblique constant is the larger of the two, so it is tested first; the other way round,
    // oblique faces would pass as italic.
    if (slant >= FC_SLANT_OBLIQUE) return FontStyle::Oblique;
    if (slant >= FC_SLANT_ITALIC) return FontStyle::Italic;
    return FontStyle::Normal;
}

// The names of one kind of a pattern with their languages: per language, the
// first name is the family's and the last is the face's older family name.
void namesOf(FcPattern* p, const char* object, const char* langObject, std::vector<LocalizedName>& first,
             std::vector<LocalizedName>& last) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(p, object, i, &value) == FcResultMatch; ++i) {
        FcChar8* lang = nullptr;
        // A name without a language entry counts as English, so that lookups for "en-us" can still
        // find it.
        std::string locale = FcPatternGetString(p, langObject, i, &lang) == FcResultMatch
                                 ? lower(reinterpret_cast<const char*>(lang))
                                 : std::string("en");
        // The string belongs to the pattern, so it is copied here to outlive the font set that
        // build destroys.
        const std::string name = reinterpret_cast<const char*>(value);
        auto same = [&](const LocalizedName& n) { return n.locale == locale; };
        // With the names "Foo" and "Foo Light", both in "en", `first` keeps "Foo" and `last` ends
        // with "Foo Light".
        if (std::find_if(first.begin(), first.end(), same) == first.end()) first.push_back({locale, name});
        auto it = std::find_if(last.begin(), last.end(), same);
        if (it == last.end())
            last.push_back({locale, name});
        else
            it->name = name;
    }
}

// Lower is better. For an upright request oblique comes before italic; for a slanted one the other
// slant ranks 1 and upright ranks 2.
int styleRank(FontStyle wanted, FontStyle have) {
    if (wanted == have) return 0;
    if (wanted == FontStyle::Normal) return have == FontStyle::Oblique ? 1 : 2;
    if (have != FontStyle::Normal) return 1;  // italic for oblique and the reverse
    return 2;
}

// Lower is better: the order in which weights are tried for a wanted weight.
int64_t weightRank(int32_t wanted, int32_t have) {
    if (have == wanted) return 0;
    // Weights lie in 1..999, so their differences stay below 1000 and the offsets keep the groups
    // apart. For a wanted 400, a 500 ranks 100, a 300 ranks 1100 and a 600 ranks 2200.
    if (wanted >= 400 && wanted <= 500) {
        if (have > wanted && have <= 500) return have - wanted;
        if (have < wanted) return 1000 + (wanted - have);
        return 2000 + (have - wanted);
    }
    // For a wanted 300, a 100 ranks 200 and a 400 ranks 1100, so the lighter face wins although it
    // is further away.
    if (wanted < 400) return have < wanted ? wanted - have : 1000 + (have - wanted);
    return have > wanted ? have - wanted : 1000 + (wanted - have);
}

// The same scheme with an offset of 100, which is enough for stretches of 1..9. For a wanted 5 the
// narrower 4 ranks 1 and the wider 6 ranks 101; above normal the wider side comes first.
int64_t stretchRank(int32_t wanted, int32_t have) {
    if (have == wanted) return 0;
    if (wanted <= kStretchNormal) return have < wanted ? wanted - have : 100 + (have - wanted);
    return have > wanted ? have - wanted : 100 + (wanted - have);
}

}  // namespace

// Two passes, so that an exact match late in the list beats a bare language early in it. The
// second pass takes bare languages only: "en" serves "en-us", but "en-gb" does not. The pointer
// leads into `names` and holds only while that vector is unchanged.
const LocalizedName* findLocalizedName(const std::vector<LocalizedName>& names, std::string_view locale) {
    const std::string wanted = lower(locale);
    for (const LocalizedName& n : names)
        if (lower(n.locale) == wanted) return &n;
    const std::string language = languageOf(wanted);
    for (const LocalizedName& n : names)
        if (n.locale.find_first_of("-_") == std::string::npos && lower(n.locale) == language) return &n;
    return nullptr;
}

Result FontCollection::system(std::shared_ptr<FontCollection>& out) {
    // The layer's lock, not one of its own: a caller may hold that one already.
    std::lock_guard lock(layerLock());
    // A failed build leaves this empty, so the next call tries again; after a success the callers
    // share the one collection.
    static std::shared_ptr<FontCollection> made;
    if (!made) {
        Result r = build(made);
        if (failed(r)) return r;
    }
    out = made;
    return kOk;
}

Result FontCollection::build(std::shared_ptr<FontCollection>& out) {
    std::lock_guard lock(layerLock());
    if (!FcInit()) return kFail;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The listed patterns carry only the properties named here, so one that is read in the loop
    // below must also be in this list. The null ends the arguments.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_WEIGHT, FC_WIDTH,
                                            FC_SLANT, FC_FILE, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (set == nullptr) return kFail;
    auto collection = std::make_shared<FontCollection>();
    std::map<std::string, std::shared_ptr<FontFamily>> byName;  // sorted by the family name
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
        std::vector<LocalizedName> familyNames, win32Names, styleFirst, styleLast;
        namesOf(p, FC_FAMILY, FC_FAMILYLANG, familyNames, win32Names);
        namesOf(p, FC_STYLE, FC_STYLELANG, styleFirst, styleLast);
        if (familyNames.empty()) continue;
        // Faces are grouped by their English name where there is one, so that faces listing their
        // languages in different orders still meet in one family. Otherwise the first name listed
        // is the key.
        const LocalizedName* key = findLocalizedName(familyNames, "en-us");
        const std::string name = key != nullptr ? key->name : familyNames.front().name;
        auto& family = byName[name];
        if (!family) {
            family = std::make_shared<FontFamily>();
            // The family's localized names come from the first face seen under the key; later
            // faces add only themselves.
            family->names_ = familyNames;
        }
        auto font = std::make_shared<Font>();
        // A weak reference, because the family owns its fonts and a shared one back would keep
        // both alive for ever.
        font->family_ = family;
        // The fontconfig getters leave their output untouched when the property is missing or of
        // another type, so the values set beforehand act as defaults.
        double weight = FC_WEIGHT_REGULAR;
        FcPatternGetDouble(p, FC_WEIGHT, 0, &weight);
        int width = FC_WIDTH_NORMAL, slant = FC_SLANT_ROMAN, index = 0;
        FcPatternGetInteger(p, FC_WIDTH, 0, &width);
        FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        font->weight_ = weightOf(weight);
        font->stretch_ = stretchOf(width);
        font->style_ = styleOf(slant);
        font->win32Names_ = win32Names;
        font->faceNames_ = styleLast;
        font->file_ = reinterpret_cast<const char*>(file);
        font->index_ = static_cast<uint32_t>(index);
        family->fonts_.push_back(font);
    }
    // `file` and the other strings read above point into this set; what the fonts need has been
    // copied by now.
    FcFontSetDestroy(set);
    for (auto& [name, family] : byName) {
        // The order counts beyond listing: firstMatchingFont keeps the earlier of two equally
        // ranked faces. The file path makes that choice independent of the order in which
        // fontconfig lists the files.
        std::stable_sort(family->fonts_.begin(), family->fonts_.end(), [](const auto& a, const auto& b) {
            if (a->stretch_ != b->stretch_) return a->stretch_ < b->stretch_;
            if (a->weight_ != b->weight_) return a->weight_ < b->weight_;
            if (a->style_ != b->style_) return a->style_ < b->style_;
            return a->file_ < b->file_;
        });
        collection->families_.push_back(family);
    }
    out = std::move(collection);
    return kOk;
}

// The first family with a matching name wins. A miss sets the index to 0, which is also a valid
// index, so the caller has to look at the return value.
bool FontCollection::findFamilyName(std::string_view name, uint32_t& index) const {
    const std::string wanted = lower(name);
    for (uint32_t i = 0; i < families_.size(); ++i)
        for (const LocalizedName& n : families_[i]->names_)
            if (lower(n.name) == wanted) {
                index = i;
                return true;
            }
    index = 0;
    return false;
}

Result FontFamily::firstMatchingFont(int32_t weight, int32_t stretch, FontStyle style,
                                     std::shared_ptr<Font>& out) const {
    out.reset();
    if (fonts_.empty()) return kNoFont;
    weight = std::clamp(weight, 1, 999);
    const Font* best = nullptr;
    for (const auto& f : fonts_) {
        if (best == nullptr) {
            best = f.get();
            continue;
        }
        // Tuples compare from the left, so weight decides only between faces equal in stretch and
        // style. Asking an upright-only family for italic 700 ties the faces on style, and the
        // weight then picks the bold one.
        auto key = [&](const Font& x) {
            return std::tuple(stretchRank(stretch, x.stretch_), styleRank(style, x.style_),
                              weightRank(weight, x.weight_));
        };
        // Strictly less, so on equal ranks the face earlier in the family's order stays.
        if (key(*f) < key(*best)) best = f.get();
    }
    uint32_t simulations = 0;
    // Asked for 700, a best face of 500 is emboldened while one of 600 is used as it is. An italic
    // face found for an oblique request, or the reverse, gets no simulated slant.
    if (weight >= 600 && best->weight_ <= 500) simulations |= kSimulationBold;
    if (style != FontStyle::Normal && best->style_ == FontStyle::Normal) simulations |= kSimulationOblique;
    // `best` is a bare pointer; this finds the shared pointer that owns it, so that without
    // simulations the caller gets the family's own Font.
    for (const auto& f : fonts_)
        if (f.get() == best && simulations == 0) {
            out = f;
            return kOk;
        }
    // A copy, so the family's own face stays unsimulated. It keeps the file, index and family but
    // reports what it imitates: weight 700 even when 600 or 900 was asked for.
    auto made = std::make_shared<Font>(*best);
    made->simulations_ = simulations;
    if (simulations & kSimulationBold) made->weight_ = kWeightBold;
    if (simulations & kSimulationOblique) made->style_ = FontStyle::Oblique;
    out = std::move(made);
    return kOk;
}

namespace {

// The face's design metrics from its tables: the typographic values when the
// face asks for them, else the Windows ascent and descent with the line gap
// that makes up the horizontal header's line height.
FontMetrics readMetrics(FT_Face face) {
    FontMetrics m;
    m.designUnitsPerEm = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    // The tables store the descent as a negative number below the baseline; it is turned positive
    // here, as FontMetrics holds it.
    const int hheaAscent = hhea != nullptr ? hhea->Ascender : face->ascender;
    const int hheaDescent = hhea != nullptr ? -hhea->Descender : -face->descender;
    const int hheaGap = hhea != nullptr ? hhea->Line_Gap : 0;
    // FreeType marks a missing OS/2 table with version 0xFFFF, so a non-null pointer alone is not
    // enough.
    if (os2 != nullptr && os2->version != 0xFFFF) {
        if (os2->fsSelection & 0x80) {
            m.ascent = uint16_t(std::max<int>(0, os2->sTypoAscender));
            m.descent = uint16_t(std::max<int>(0, -os2->sTypoDescender));
            m.lineGap = os2->sTypoLineGap;
        } else {
            m.ascent = os2->usWinAscent;
            m.descent = os2->usWinDescent;
            // With a horizontal header of 1900 + 500 + 100 and Windows values of 1900 + 400, the
            // gap is 2500 - 2300 = 200. Where the Windows box is already the taller one, the gap
            // is 0.
            m.lineGap = int16_t(std::max(0, hheaAscent + hheaDescent + hheaGap - (m.ascent + m.descent)));
        }
        // These two heights exist only from version 2 of the table on; for older ones 0 leaves
        // them to the estimates below.
        m.capHeight = os2->version >= 2 ? uint16_t(std::max<int>(0, os2->sCapHeight)) : 0;
        m.xHeight = os2->version >= 2 ? uint16_t(std::max<int>(0, os2->sxHeight)) : 0;
        m.strikethroughPosition = os2->yStrikeoutPosition;
        m.strikethroughThickness = uint16_t(std::max<int>(0, os2->yStrikeoutSize));
    } else {
        m.ascent = uint16_t(std::max(0, hheaAscent));
        m.descent = uint16_t(std::max(0, hheaDescent));
        m.lineGap = int16_t(hheaGap);
    }
    // Estimates where the tables leave them out.
    if (m.capHeight == 0) m.capHeight = uint16_t(m.designUnitsPerEm * 7 / 10);
    // For 2048 units per em the estimates are 1433 for capitals and 1024 for the x-height.
    if (m.xHeight == 0) m.xHeight = uint16_t(m.designUnitsPerEm / 2);
    // Must follow the x-height estimate, since the line is put at half of it. With 2048 units per
    // em and an estimated x-height the thickness is 102 and the position 512. A position read from
    // the table is replaced along with a zero thickness.
    if (m.strikethroughThickness == 0) {
        m.strikethroughThickness = uint16_t(std::max(1, m.designUnitsPerEm / 20));
        m.strikethroughPosition = int16_t(m.xHeight / 2);
    }
    if (post != nullptr) {
        m.underlinePosition = int16_t(post->underlinePosition);
        m.underlineThickness = uint16_t(std::max<FT_Short>(0, post->underlineThickness));
    }
    return m;
}

// What tells a font file apart from one written in its place since.
struct FileStamp {
    // Device and inode reveal a file replaced by another under the same path; size and time reveal
    // one rewritten in place.
    dev_t device = 0;
    ino_t inode = 0;
    // -1 marks a file that could not be examined. Two such stamps compare equal, so FontFace::open
    // also asks for a size of at least 0 before it trusts a match.
    off_t size = -1;
    int64_t modified = 0;  // ns
    bool operator==(const FileStamp&) const = default;
};
FileStamp stampOf(const std::string& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return {};
    return {status.st_dev, status.st_ino, status.st_size,
            int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// The faces closed last, kept open for the next face of the same file and
// index while the file is the one they were read from: a frame of many texts
// in one font reads and parses the font file once instead of once a text. A
// face is used by one FontFace at a time, and every use sets the size it
// needs first. Under layerLock; never freed, like the library.
struct KeptFace {
    // While an entry is in the list, it owns one reference to each of the two handles; whoever
    // removes it must take them over or release them.
    std::string file;
    uint32_t index;
    FileStamp stamp;
    FT_Face face;
    hb_face_t* hbFace;
};
constexpr size_t kKeptFaces = 8;
std::vector<KeptFace>& keptFaces() {
    // Allocated and never deleted, so that a FontFace destroyed during process exit still finds
    // the list.
    static auto* kept = new std::vector<KeptFace>();
    return *kept;
}
// The file, index and file stamp of each face open, by its FreeType face.
struct OpenFace {
    std::string file;
    uint32_t index;
    FileStamp stamp;
};
// Holds the faces in use only: open adds an entry and the destructor removes it when the face
// moves to the kept list.
std::map<FT_Face, OpenFace>& openFiles() {
    static auto* files = new std::map<FT_Face, OpenFace>();
    return *files;
}

}  // namespace

std::unique_ptr<FontFace> FontFace::open(const std::string& file, uint32_t index, uint32_t simulations) {
    std::lock_guard lock(layerLock());
    FT_Face face = nullptr;
    hb_face_t* hbFace = nullptr;
    std::vector<KeptFace>& kept = keptFaces();
    // Taken before the file is read. If the file changes in between, the face carries the older
    // stamp, and the next open reads the file again instead of reusing it.
    const FileStamp stamp = stampOf(file);
    // Newest first. One file and index can be in the list more than once, after several FontFaces
    // of it were open at the same time.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (it->index != index || it->file != file) continue;
        if (it->stamp == stamp && stamp.size >= 0) {
            face = it->face;
            hbFace = it->hbFace;
        } else {
            // The HarfBuzz face holds its own reference to the FreeType face, so both have to be
            // released before the file is closed.
            hb_face_destroy(it->hbFace);
            FT_Done_Face(it->face);
        }
        // A reverse iterator's base lies one past its element, hence the next. The entry leaves
        // the list whether it is reused or stale, which keeps a face from serving two owners. The
        // erase invalidates the iterators, so the loop must end here.
        kept.erase(std::next(it).base());
        break;
    }
    if (face == nullptr) {
        if (FT_New_Face(library(), file.c_str(), FT_Long(index), &face) != 0) return nullptr;
        // Takes a reference of its own on the FreeType face, separate from the one that
        // FT_New_Face gave.
        hbFace = hb_ft_face_create_referenced(face);
    }
    std::unique_ptr<FontFace> made(new FontFace());
    made->face_ = face;
    made->hbFace_ = hbFace;
    // Remembered so that the destructor can file the face in the kept list under the same name,
    // index and stamp.
    openFiles()[face] = {file, index, stamp};
    made->simulations_ = simulations;
    made->metrics_ = readMetrics(face);
    return made;
}

Result Font::createFontFace(std::unique_ptr<FontFace>& out) const {
    out = FontFace::open(file_, index_, simulations_);
    return out ? kOk : kFail;
}

// Opens a face just for this call. On return it goes to the kept list, so creating the same face
// soon afterwards usually needs no second read.
Result Font::metrics(FontMetrics& out) const {
    std::unique_ptr<FontFace> face;
    Result r = createFontFace(face);
    if (failed(r)) return r;
    out = face->metrics();
    return kOk;
}

// Normally moves the handles to the kept list instead of closing them. The fallback faces are
// members, so they are destroyed after this body, and each goes through the same steps.
FontFace::~FontFace() {
    std::lock_guard lock(layerLock());
    const auto open = face_ != nullptr ? openFiles().find(static_cast<FT_Face>(face_)) : openFiles().end();
    if (open != openFiles().end() && hbFace_ != nullptr) {
        const auto face = static_cast<FT_Face>(face_);
        std::vector<KeptFace>& kept = keptFaces();
        // The file name is moved out of the map's entry, so the entry must not be used afterwards
        // and is erased next.
        kept.push_back({std::move(open->second.file), open->second.index, open->second.stamp, face,
                        static_cast<hb_face_t*>(hbFace_)});
        openFiles().erase(open);
        // Up to eight faces stay open. The ninth goes on, and the oldest entry's handles replace
        // this object's own, so that the two lines at the end close that one.
        if (kept.size() <= kKeptFaces) return;
        // The one kept longest is closed.
        hbFace_ = kept.front().hbFace;
        face_ = kept.front().face;
        kept.erase(kept.begin());
    }
    if (hbFace_ != nullptr) hb_face_destroy(static_cast<hb_face_t*>(hbFace_));
    if (face_ != nullptr) FT_Done_Face(static_cast<FT_Face>(face_));
}

uint16_t FontFace::glyphCount() const {
    // Glyph numbers are 16 bits wide in this interface, so larger counts are capped.
    return uint16_t(std::min<FT_Long>(0xFFFF, static_cast<FT_Face>(face_)->num_glyphs));
}

void FontFace::glyphIndices(const uint32_t* codePoints, uint32_t count, uint16_t* glyphs) const {
    std::lock_guard lock(layerLock());
    FT_Face face = static_cast<FT_Face>(face_);
    for (uint32_t i = 0; i < count; ++i) {
        const FT_UInt g = FT_Get_Char_Index(face, codePoints[i]);
        // A glyph number that does not fit becomes 0, the missing glyph, rather than being cut to
        // some other glyph.
        glyphs[i] = g > 0xFFFF ? 0 : uint16_t(g);
    }
}

const FontFace* FontFace::fallbackFor(uint32_t codePoint) const {
    std::lock_guard lock(layerLock());
    FT_Face face = static_cast<FT_Face>(face_);
    if (FT_Get_Char_Index(face, codePoint) != 0) return this;
    const auto byCode = [](const std::pair<uint32_t, const FontFace*>& entry, uint32_t code) {
        return entry.first < code;
    };
    // `known` is also the place where the new entry goes at the end, so nothing between here and
    // that insert may change fallbackByCode_.
    auto known = std::lower_bound(fallbackByCode_.begin(), fallbackByCode_.end(), codePoint, byCode);
    // This also answers for characters that no face had: they are stored with this face itself.
    if (known != fallbackByCode_.end() && known->first == codePoint) return known->second;
    const FontFace* found = this;
    // A face found before for a neighbour of the character likely has it too.
    for (const auto& other : fallbacks_)
        if (FT_Get_Char_Index(static_cast<FT_Face>(other->face_), codePoint) != 0) {
            found = other.get();
            break;
        }
    // A face counts as bold or slanted by its file's own flags or by simulation, so that a
    // fallback follows either.
    const bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 || (simulations_ & kSimulationBold) != 0;
    const bool slanted = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 || (simulations_ & kSimulationOblique) != 0;
    if (found == this && FcInit()) {
        // As the text layout does: the faces ranked for this family and style
        // with the character asked for, the first that has it.
        FcPattern* pattern = FcPatternCreate();
        if (face->family_name != nullptr)
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face->family_name));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, slanted ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, codePoint);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        // The pattern holds its own reference to the set, so this one can go at once.
        FcCharSetDestroy(wanted);
        // Fontconfig expects both substitutions before a sort: the first applies the configured
        // rules and aliases, the second fills in the properties still unset.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
        for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i) {
            FcPattern* candidate = sorted->fonts[i];
            FcCharSet* charset = nullptr;
            FcChar8* file = nullptr;
            FcBool outline = FcFalse;
            // A candidate is passed over when it lacks the character or a file, or says outright
            // that it has no outlines; one that says nothing about outlines is still tried.
            if (FcPatternGetCharSet(candidate, FC_CHARSET, 0, &charset) != FcResultMatch ||
                !FcCharSetHasChar(charset, codePoint) ||
                FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch ||
                (FcPatternGetBool(candidate, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline))
                continue;
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(candidate, FC_INDEX, 0, &index);
            FcPatternGetInteger(candidate, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(candidate, FC_SLANT, 0, &slant);
            uint32_t simulations = 0;
            // A regular candidate for bold text is emboldened, while a demibold one is taken as
            // heavy enough.
            if (bold && weight < FC_WEIGHT_DEMIBOLD) simulations |= kSimulationBold;
            if (slanted && slant == FC_SLANT_ROMAN) simulations |= kSimulationOblique;
            std::unique_ptr<FontFace> made =
                open(reinterpret_cast<const char*>(file), static_cast<uint32_t>(std::max(index, 0)), simulations);
            // The opened face is asked as well, since fontconfig's character set need not agree
            // with what FreeType finds in the file. A face turned down here is released at the end
            // of the pass.
            if (!made || FT_Get_Char_Index(static_cast<FT_Face>(made->face_), codePoint) == 0) continue;
            // The address is taken before the move. It stays valid as fallbacks_ grows, because
            // the vector moves only the owning pointers and not the faces.
            found = made.get();
            fallbacks_.push_back(std::move(made));
            break;
        }
        if (sorted != nullptr) FcFontSetDestroy(sorted);
    }
    // A failed search is stored too, so the costly sort runs at most once for a character in this
    // face.
    fallbackByCode_.insert(known, {codePoint, found});
    return found;
}

Result FontFace::designGlyphMetrics(const uint16_t* glyphs, uint32_t count, GlyphMetrics* out) const {
    std::lock_guard lock(layerLock());
    FT_Face face = static_cast<FT_Face>(face_);
    for (uint32_t i = 0; i < count; ++i) {
        // An error stops the loop at this glyph; the entries before it are already written to
        // `out`.
        if (glyphs[i] >= face->num_glyphs) return kInvalidArg;
        // NO_SCALE leaves the values in font design units, as GlyphMetrics states them, so no size
        // has to be set first.
        if (FT_Load_Glyph(face, glyphs[i], FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_VERTICAL_LAYOUT) != 0)
            return kFail;
        const FT_Glyph_Metrics& gm = face->glyph->metrics;
        GlyphMetrics m;
        m.advanceWidth = uint32_t(std::max<FT_Pos>(0, gm.horiAdvance));
        m.leftSideBearing = int32_t(gm.horiBearingX);
        // What the advance leaves over: 1000 wide with a left bearing of 50 and a drawn width of
        // 900 leaves 50. It is negative where the drawing runs past the advance.
        m.rightSideBearing = int32_t(gm.horiAdvance - gm.horiBearingX - gm.width);
        const int32_t yMax = int32_t(gm.horiBearingY);
        if (FT_HAS_VERTICAL(face)) {
            m.advanceHeight = uint32_t(std::max<FT_Pos>(0, gm.vertAdvance));
            m.topSideBearing = int32_t(gm.vertBearingY);
            m.verticalOriginY = yMax + m.topSideBearing;
        } else {
            // No vertical metrics: the line's ascent and descent make the box.
            m.advanceHeight = uint32_t(metrics_.ascent + metrics_.descent);
            // With an ascent of 1800, a descent of 400 and a glyph 1400 high standing on the
            // baseline, the advance is 2200, the top bearing 1800 - 1400 = 400 and the bottom
            // bearing 2200 - 400 - 1400 = 400.
            m.verticalOriginY = metrics_.ascent;
            m.topSideBearing = m.verticalOriginY - yMax;
        }
        m.bottomSideBearing = int32_t(m.advanceHeight) - m.topSideBearing - int32_t(gm.height);
        out[i] = m;
    }
    return kOk;
}

namespace {

std::vector<unsigned> verticalLookups(hb_face_t* face) {
    // HarfBuzz takes no count here: the list ends at HB_TAG_NONE.
    hb_tag_t features[] = {HB_TAG('v', 'e', 'r', 't'), HB_TAG_NONE};
    hb_set_t* set = hb_set_create();
    // Every script and language system.
    hb_ot_layout_collect_lookups(face, HB_OT_TAG_GSUB, nullptr, nullptr, features, set);
    std::vector<unsigned> lookups;
    // The invalid value makes hb_set_next start at the first element. The indices come out
    // ascending, and verticalGlyphVariants tries them in that order.
    for (hb_codepoint_t i = HB_SET_VALUE_INVALID; hb_set_next(set, &i);) lookups.push_back(i);
    hb_set_destroy(set);
    return lookups;
}

}  // namespace

bool FontFace::hasVerticalGlyphVariants() const {
    std::lock_guard lock(layerLock());
    return !verticalLookups(static_cast<hb_face_t*>(hbFace_)).empty();
}

void FontFace::verticalGlyphVariants(const uint16_t* glyphs, uint32_t count, uint16_t* out) const {
    std::lock_guard lock(layerLock());
    hb_face_t* face = static_cast<hb_face_t*>(hbFace_);
    const std::vector<unsigned> lookups = verticalLookups(face);
    for (uint32_t i = 0; i < count; ++i) {
        hb_codepoint_t g = glyphs[i];
        for (unsigned lookup : lookups) {
            // The closure of the one glyph under a single substitution adds its substitute.
            hb_set_t* closure = hb_set_create();
            hb_set_add(closure, g);
            hb_ot_layout_lookup_substitute_closure(face, lookup, closure);
            hb_codepoint_t other = HB_SET_VALUE_INVALID;
            bool found = false;
            // The closure still contains the glyph itself, which is passed over: {120, 5031} for
            // glyph 120 yields 5031. With several others the lowest number is taken.
            while (hb_set_next(closure, &other))
                if (other != g) {
                    found = true;
                    break;
                }
            hb_set_destroy(closure);
            if (found) {
                // The first lookup that changes the glyph settles it; later ones are not applied
                // to the result.
                g = other;
                break;
            }
        }
        out[i] = g > 0xFFFF ? glyphs[i] : uint16_t(g);
    }
}

namespace {

struct OutlineWalk {
    GeometrySink* sink;
    double scale;
    // Set while a figure has begun and not ended, which tells moveTo and glyphOutline whether
    // there is one to end.
    bool open = false;
    Point2F last;
    // Fonts have y up and the sink has y down. At 16 pixels and 2048 units per em the scale is
    // 1/128, so (1024, 1536) becomes (8, -12).
    Point2F at(const FT_Vector* v) const { return {float(v->x * scale), float(-v->y * scale)}; }
};

// FreeType reports where a contour starts but not where it ends, so each start closes the figure
// before it; glyphOutline closes the last one. Returning 0, here and in the other callbacks, lets
// the walk go on.
int moveTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWalk*>(user);
    if (w->open) w->sink->endFigure(FigureEnd::Closed);
    w->last = w->at(to);
    w->sink->beginFigure(w->last, FigureBegin::Filled);
    w->open = true;
    return 0;
}

int lineTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWalk*>(user);
    w->last = w->at(to);
    w->sink->addLine(w->last);
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWalk*>(user);
    w->last = w->at(to);
    w->sink->addQuadraticBezier(w->at(control), w->last);
    return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWalk*>(user);
    w->last = w->at(to);
    w->sink->addBezier(w->at(c1), w->at(c2), w->last);
    return 0;
}

}  // namespace

Result FontFace::glyphOutline(uint16_t glyph, float emSize, GeometrySink& sink) const {
    std::lock_guard lock(layerLock());
    FT_Face face = static_cast<FT_Face>(face_);
    if (glyph >= face->num_glyphs) return kInvalidArg;
    // The outline arrives in design units, and the walk does the scaling. NO_BITMAP keeps an
    // embedded bitmap from being loaded in the outline's place.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return kFail;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return kOk;  // no outline: an empty glyph
    FT_Outline& outline = face->glyph->outline;
    // Works on the outline in the glyph slot, which the next load replaces, so the effect does not
    // build up. At 2048 units per em the strength is 85 units.
    if (simulations_ & kSimulationBold) FT_Outline_Embolden(&outline, face->units_per_EM / 24);
    if (simulations_ & kSimulationOblique) {
        // A slant of about 12 degrees to the right.
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
        FT_Outline_Transform(&outline, &shear);
    }
    OutlineWalk walk{&sink, double(emSize) / face->units_per_EM, false, {}};
    const FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
    if (FT_Outline_Decompose(&outline, &funcs, &walk) != 0) return kFail;
    if (walk.open) sink.endFigure(FigureEnd::Closed);
    return kOk;
}

bool FontFace::colorGlyphLayers(uint16_t glyph, std::vector<ColorGlyphLayer>& layers) const {
    std::lock_guard lock(layerLock());
    layers.clear();
    FT_Face face = static_cast<FT_Face>(face_);
    FT_Color* palette = nullptr;
    FT_Palette_Data data;
    // Uses the face's first palette. Without one `palette` stays null, which the loop tests before
    // it reads `data`, as that is filled only when the call succeeds.
    if (FT_Palette_Data_Get(face, &data) == 0 && data.num_palettes > 0) FT_Palette_Select(face, 0, &palette);
    FT_LayerIterator iterator;
    // A null pointer tells FreeType to begin with the first layer; the iterator then keeps the
    // place between calls. Layers come from the bottom up, so they are to be drawn in the order
    // stored.
    iterator.p = nullptr;
    FT_UInt layerGlyph = 0, colorIndex = 0;
    while (FT_Get_Color_Glyph_Layer(face, glyph, &layerGlyph, &colorIndex, &iterator)) {
        ColorGlyphLayer layer;
        layer.glyph = uint16_t(layerGlyph);
        // 0xFFFF is the colour table's own sign for the text colour. An entry beyond the palette
        // is handled the same way rather than read out of bounds.
        if (colorIndex == 0xFFFF || palette == nullptr || colorIndex >= data.num_palette_entries) {
            layer.useTextColor = true;
        } else {
            const FT_Color& c = palette[colorIndex];
            layer.color = {c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f};
        }
        layers.push_back(layer);
    }
    return !layers.empty();
}

bool FontFace::hasBitmapGlyphs() const { return FT_HAS_FIXED_SIZES(static_cast<FT_Face>(face_)); }

Result FontFace::glyphBitmap(uint16_t glyph, float pixelSize, GlyphBitmap& out) const {
    std::lock_guard lock(layerLock());
    out = GlyphBitmap();
    FT_Face face = static_cast<FT_Face>(face_);
    if (!FT_HAS_FIXED_SIZES(face) || glyph >= face->num_glyphs) return kNoFont;
    int best = 0;
    // y_ppem is in 64ths of a pixel. With strikes of 20, 32 and 64 and a wanted 40, the 32 is
    // taken, 8 away against 20 and 24; on a tie the earlier strike stays.
    for (int i = 1; i < face->num_fixed_sizes; ++i)
        if (std::fabs(face->available_sizes[i].y_ppem / 64.0 - pixelSize) <
            std::fabs(face->available_sizes[best].y_ppem / 64.0 - pixelSize))
            best = i;
    if (FT_Select_Size(face, best) != 0) return kFail;
    // The strike must be selected before this load. A glyph missing from it may load as an outline
    // instead, which counts as having no bitmap.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0 || face->glyph->format != FT_GLYPH_FORMAT_BITMAP) return kNoFont;
    const double ppem = face->available_sizes[best].y_ppem / 64.0;
    // The pixels stay at the strike's own size, and the scale tells the caller how far to stretch
    // them: 40 wanted from a strike of 32 gives 1.25.
    copySlotBitmap(face->glyph, ppem > 0 ? float(pixelSize / ppem) : 1, out);
    return kOk;
}

bool FontFace::hasSvgGlyphs() const { return FT_HAS_SVG(static_cast<FT_Face>(face_)); }

Result FontFace::svgGlyphBitmap(uint16_t glyph, float pixelSize, GlyphBitmap& out) const {
    std::lock_guard lock(layerLock());
    out = GlyphBitmap();
    FT_Face face = static_cast<FT_Face>(face_);
    if (!FT_HAS_SVG(face) || glyph >= face->num_glyphs) return kNoFont;
    // The size is in 64ths of a point, and at 72 dpi a point is a pixel: 24 pixels become 1536.
    // The width of 0 means the same as the height.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(std::clamp(pixelSize, 1.0f, 1000.0f) * 64)), 72, 72) != 0)
        return kFail;
    // A glyph without a document of its own loads as its outline.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0 || face->glyph->format != FT_GLYPH_FORMAT_SVG) return kNoFont;
    // Rendering runs through the hooks set up in library() and turns the slot from an SVG document
    // into a bitmap, which the copy below needs.
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0 || face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
        return kFail;
    copySlotBitmap(face->glyph, 1, out);
    return kOk;
}

}  // namespace Platform::draw2d
