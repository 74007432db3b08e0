// The window tests' one process for what they ask the X server: started once
// by a test (tests/support/window-test.sh) and asked over a pipe, so that a
// poll costs a line on a pipe instead of the starts of xdotool, xprop,
// xwininfo and ImageMagick. Input (keys, clicks, moves) stays with xdotool.
//
// It reads one request a line from its standard input and answers each with
// its lines followed by a line "." (an answer that cannot be given is a line
// "error ..." before the "."). Requests:
//   windows PID [PATTERN]  the viewable windows whose _NET_WM_PID is PID ("-":
//                          any process) and, given a pattern, whose name
//                          matches it (an extended regular expression, case
//                          ignored), in the order `xdotool search --onlyvisible`
//                          lists them, one a line: "ID X Y W H TYPES NAME", the
//                          place that of xwininfo's absolute upper-left corner,
//                          TYPES the window's _NET_WM_WINDOW_TYPE atoms joined
//                          by "," ("-" for none)
//   geometry ID            "X Y W H XX XY" of the window: X Y W H as in the
//                          listing, XX XY the place `xdotool getwindowgeometry`
//                          gives (the frame's offset away for a framed window)
//   atoms ID|root PROP     the names of the atoms in the property, on one line
//   has ID|root PROP       "1" when the window has the property, else "0"
//   grab SLOT window ID    the window's pixels (as much of it as is on the screen)
//   grab SLOT root [X Y W H]  the screen's pixels, or a rectangle of them
//   load SLOT FILE         a PNG file
//   save SLOT FILE         written as PNG
//   crop DEST SLOT X Y W H a rectangle of a picture (clipped to it)
//   size SLOT              "W H"
//   colours SLOT           how many colours the picture holds
//   pixel SLOT X Y         the pixel's colour as "#RRGGBB"
//   differing A B FUZZ     how many pixels differ by more than FUZZ percent
//                          (the colour distance `compare -metric AE -fuzz`
//                          counts with); pictures of different sizes differ in
//                          every pixel of the larger
//   rmse A B               the root mean squared difference of the channels,
//                          in millionths of full scale (`compare -metric RMSE`)
//                          (pictures with transparency are not compared)
//   move DEST SLOT         the picture renamed
// A slot is a picture kept by name; a name with a "/" in it is a PNG file,
// read afresh by each request that names it.
// It ends when its input closes, when the X server goes, or when the test's
// shell that started it ends.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <regex.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

Display* g_display = nullptr;
Window g_root = 0;
int g_errors = 0;

int countError(Display*, XErrorEvent*) {
    ++g_errors;
    return 0;
}

struct Picture {
    int width = 0;
    int height = 0;
    bool alpha = false;           // read from a file with an alpha channel
    std::vector<uint8_t> rgba;    // width * height * 4
};

std::map<std::string, Picture> g_slots;

// PNG files as last read or written, kept while the file stays the same
// (its inode, size and time of change): a poll that compares a new picture
// with the same file again decodes it once.
struct CachedFile {
    ino_t inode = 0;
    off_t size = 0;
    struct timespec changed {};
    Picture picture;
};
std::map<std::string, CachedFile> g_files;

bool fileStat(const std::string& path, struct stat* info) { return ::stat(path.c_str(), info) == 0; }

bool sameFile(const CachedFile& cached, const struct stat& info) {
    return cached.inode == info.st_ino && cached.size == info.st_size &&
           cached.changed.tv_sec == info.st_ctim.tv_sec && cached.changed.tv_nsec == info.st_ctim.tv_nsec;
}

void remember(const std::string& path, Picture picture) {
    struct stat info;
    if (!fileStat(path, &info)) return;
    if (g_files.size() > 64) g_files.clear();
    CachedFile& cached = g_files[path];
    cached.inode = info.st_ino;
    cached.size = info.st_size;
    cached.changed = info.st_ctim;
    cached.picture = std::move(picture);
}
std::map<Atom, std::string> g_atomNames;

Atom atom(const std::string& name) { return XInternAtom(g_display, name.c_str(), False); }

const std::string& atomName(Atom a) {
    auto found = g_atomNames.find(a);
    if (found != g_atomNames.end()) return found->second;
    char* name = XGetAtomName(g_display, a);
    std::string text = name ? name : "?";
    if (name) XFree(name);
    return g_atomNames.emplace(a, text).first->second;
}

// The raw bytes of a property; empty when the window has none (or is gone).
std::optional<std::vector<unsigned char>> property(Window w, Atom prop, Atom* type, int* format,
                                                   unsigned long* items) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g_display, w, prop, 0, 1 << 20, False, AnyPropertyType, &actualType,
                           &actualFormat, &count, &after, &data) != Success ||
        actualType == None) {
        if (data) XFree(data);
        return std::nullopt;
    }
    size_t unit = actualFormat == 32 ? sizeof(long) : actualFormat / 8;
    std::vector<unsigned char> bytes(data, data + count * unit);
    XFree(data);
    if (type) *type = actualType;
    if (format) *format = actualFormat;
    if (items) *items = count;
    return bytes;
}

std::vector<Atom> atomList(Window w, Atom prop) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    auto bytes = property(w, prop, &type, &format, &count);
    std::vector<Atom> atoms;
    if (!bytes || format != 32) return atoms;
    const long* values = reinterpret_cast<const long*>(bytes->data());
    for (unsigned long i = 0; i < count; ++i) atoms.push_back(static_cast<Atom>(values[i]));
    return atoms;
}

// The window's name as xdotool matches it: _NET_WM_NAME, else WM_NAME.
std::string windowName(Window w) {
    static Atom netName = atom("_NET_WM_NAME");
    for (Atom prop : {netName, static_cast<Atom>(XA_WM_NAME)}) {
        auto bytes = property(w, prop, nullptr, nullptr, nullptr);
        if (bytes && !bytes->empty()) {
            std::string name(bytes->begin(), bytes->end());
            for (char& c : name)
                if (c == '\n' || c == '\r' || c == '\0') c = ' ';
            return name;
        }
    }
    return "";
}

long windowPid(Window w) {
    static Atom netPid = atom("_NET_WM_PID");
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    auto bytes = property(w, netPid, &type, &format, &count);
    if (!bytes || format != 32 || count < 1) return 0;
    return *reinterpret_cast<const long*>(bytes->data());
}

// xwininfo's absolute upper-left corner and the inside size.
bool geometry(Window w, int* x, int* y, int* width, int* height) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(g_display, w, &attributes)) return false;
    Window child;
    if (!XTranslateCoordinates(g_display, w, attributes.root, -attributes.border_width,
                               -attributes.border_width, x, y, &child))
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

// The place `xdotool getwindowgeometry` gives: the window's corner in its
// parent where the parent is the root, else that corner translated from the
// window's own coordinates (which puts a framed window's place the frame's
// offset away from its corner).
bool xdotoolPosition(Window w, int* x, int* y) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(g_display, w, &attributes)) return false;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(g_display, w, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == attributes.root) {
        *x = attributes.x;
        *y = attributes.y;
        return true;
    }
    Window child;
    return XTranslateCoordinates(g_display, w, attributes.root, attributes.x, attributes.y, x, y, &child);
}

struct Search {
    long pid = -1;                  // -1: any
    std::unique_ptr<regex_t> name;  // null: any
};

bool matches(Window w, const Search& search) {
    if (search.pid >= 0 && windowPid(w) != search.pid) return false;
    if (search.name && regexec(search.name.get(), windowName(w).c_str(), 0, nullptr, 0) != 0) return false;
    return true;
}

// As xdotool's search: the matching children of a window in the server's
// order, then the same for each child in turn. A window that is not
// viewable has no viewable descendants, so it is not descended into.
void findWindows(Window parent, const Search& search, std::vector<Window>& found) {
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(g_display, parent, &root, &up, &children, &count)) return;
    std::vector<Window> viewable;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(g_display, children[i], &attributes)) continue;
        if (attributes.map_state != IsViewable) continue;
        viewable.push_back(children[i]);
        if (matches(children[i], search)) found.push_back(children[i]);
    }
    if (children) XFree(children);
    for (Window child : viewable) findWindows(child, search, found);
}

bool parseWindow(const std::string& word, Window* w) {
    if (word == "root") {
        *w = g_root;
        return true;
    }
    char* end = nullptr;
    unsigned long value = std::strtoul(word.c_str(), &end, 0);
    if (word.empty() || *end) return false;
    *w = static_cast<Window>(value);
    return true;
}

// --- pictures ---

std::optional<Picture> readPng(const std::string& path, std::string* why) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *why = "cannot open " + path;
        return std::nullopt;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        std::fclose(file);
        *why = "out of memory";
        return std::nullopt;
    }
    Picture picture;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        *why = "not a readable PNG: " + path;
        return std::nullopt;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > 16384 || height > 16384) png_error(png, "size");
    int colourType = png_get_color_type(png, info);
    picture.alpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.rgba.resize(size_t(width) * height * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = picture.rgba.data() + size_t(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return picture;
}

bool writePng(const Picture& picture, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, picture.width, picture.height, 8,
                 picture.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (!picture.alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, const_cast<png_bytep>(picture.rgba.data() + size_t(y) * picture.width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

int shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// The pixels of a drawable's rectangle; the rectangle must lie inside it.
std::optional<Picture> getImage(Drawable d, int x, int y, int width, int height) {
    int before = g_errors;
    XImage* image = XGetImage(g_display, d, x, y, width, height, AllPlanes, ZPixmap);
    XSync(g_display, False);
    if (!image || g_errors != before) {
        if (image) XDestroyImage(image);
        return std::nullopt;
    }
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(size_t(width) * height * 4);
    int rs = shift(image->red_mask), gs = shift(image->green_mask), bs = shift(image->blue_mask);
    bool fast = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
                image->green_mask == 0xff00 && image->blue_mask == 0xff;
    for (int row = 0; row < height; ++row) {
        uint8_t* out = picture.rgba.data() + size_t(row) * width * 4;
        if (fast) {
            const uint8_t* in = reinterpret_cast<const uint8_t*>(image->data) + size_t(row) * image->bytes_per_line;
            for (int col = 0; col < width; ++col, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 0xff;
            }
            continue;
        }
        for (int col = 0; col < width; ++col, out += 4) {
            unsigned long p = XGetPixel(image, col, row);
            out[0] = static_cast<uint8_t>((p & image->red_mask) >> rs);
            out[1] = static_cast<uint8_t>((p & image->green_mask) >> gs);
            out[2] = static_cast<uint8_t>((p & image->blue_mask) >> bs);
            out[3] = 0xff;
        }
    }
    XDestroyImage(image);
    return picture;
}

// A window's pixels, as much of it as lies on the screen.
std::optional<Picture> grabWindow(Window w, std::string* why) {
    int x, y, width, height;
    if (!geometry(w, &x, &y, &width, &height)) {
        *why = "no such window";
        return std::nullopt;
    }
    int screenWidth = DisplayWidth(g_display, DefaultScreen(g_display));
    int screenHeight = DisplayHeight(g_display, DefaultScreen(g_display));
    int left = std::max(0, -x), top = std::max(0, -y);
    int right = std::min(width, screenWidth - x), bottom = std::min(height, screenHeight - y);
    if (right <= left || bottom <= top) {
        *why = "the window is off the screen";
        return std::nullopt;
    }
    auto picture = getImage(w, left, top, right - left, bottom - top);
    if (!picture) *why = "the window's pixels cannot be read (not shown?)";
    return picture;
}

struct Reply {
    std::ostringstream out;
    std::string error;
};

const Picture* slot(const std::string& name, Reply& reply, Picture* scratch) {
    if (name.find('/') != std::string::npos) {
        struct stat info;
        auto cached = g_files.find(name);
        if (cached != g_files.end() && fileStat(name, &info) && sameFile(cached->second, info))
            return &cached->second.picture;
        auto picture = readPng(name, &reply.error);
        if (!picture) return nullptr;
        remember(name, *picture);
        *scratch = std::move(*picture);
        return scratch;
    }
    auto found = g_slots.find(name);
    if (found == g_slots.end()) {
        reply.error = "no picture " + name;
        return nullptr;
    }
    return &found->second;
}

// The colour distance of ImageMagick's fuzz for opaque pictures: the sum of
// the channels' squared differences against three times the squared fuzz.
bool similar(const uint8_t* p, const uint8_t* q, double fuzz) {
    fuzz = std::max(fuzz, std::sqrt(0.5) / 65535.0 * 255.0);
    double limit = 3.0 * fuzz * fuzz, distance = 0.0;
    for (int c = 0; c < 3; ++c) {
        double d = double(p[c]) - double(q[c]);
        distance += d * d;
        if (distance > limit) return false;
    }
    return true;
}

std::vector<std::string> words(const std::string& line, size_t count, std::string* rest) {
    std::istringstream in(line);
    std::vector<std::string> parts;
    std::string word;
    while (parts.size() < count && in >> word) parts.push_back(word);
    if (rest) {
        std::getline(in, *rest);
        size_t start = rest->find_first_not_of(' ');
        *rest = start == std::string::npos ? "" : rest->substr(start);
    }
    return parts;
}

bool number(const std::string& word, int* value) {
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end) return false;
    *value = static_cast<int>(v);
    return true;
}

void answer(const std::string& line, Reply& reply) {
    std::string rest;
    auto w = words(line, 2, &rest);
    if (w.empty()) return;
    const std::string& request = w[0];
    if (request == "windows") {
        if (w.size() < 2) {
            reply.error = "usage: windows PID [PATTERN]";
            return;
        }
        Search search;
        if (w[1] != "-") search.pid = std::atol(w[1].c_str());
        if (!rest.empty()) {
            search.name = std::make_unique<regex_t>();
            if (regcomp(search.name.get(), rest.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) {
                search.name.reset();
                reply.error = "bad pattern " + rest;
                return;
            }
        }
        std::vector<Window> found;
        findWindows(g_root, search, found);
        if (search.name) regfree(search.name.get());
        static Atom typeAtom = atom("_NET_WM_WINDOW_TYPE");
        for (Window window : found) {
            int x, y, width, height;
            if (!geometry(window, &x, &y, &width, &height)) continue;  // gone meanwhile
            std::string types;
            for (Atom a : atomList(window, typeAtom)) types += (types.empty() ? "" : ",") + atomName(a);
            reply.out << window << ' ' << x << ' ' << y << ' ' << width << ' ' << height << ' '
                      << (types.empty() ? "-" : types) << ' ' << windowName(window) << '\n';
        }
        return;
    }
    if (request == "geometry") {
        Window window;
        int x, y, width, height, xdoX, xdoY;
        if (w.size() < 2 || !parseWindow(w[1], &window) || !geometry(window, &x, &y, &width, &height) ||
            !xdotoolPosition(window, &xdoX, &xdoY)) {
            reply.error = "no such window";
            return;
        }
        reply.out << x << ' ' << y << ' ' << width << ' ' << height << ' ' << xdoX << ' ' << xdoY << '\n';
        return;
    }
    if (request == "atoms" || request == "has") {
        Window window;
        if (w.size() < 2 || !parseWindow(w[1], &window) || rest.empty()) {
            reply.error = "usage: " + request + " ID|root PROPERTY";
            return;
        }
        if (request == "has") {
            reply.out << (property(window, atom(rest), nullptr, nullptr, nullptr) ? "1" : "0") << '\n';
            return;
        }
        std::string names;
        for (Atom a : atomList(window, atom(rest))) names += (names.empty() ? "" : " ") + atomName(a);
        reply.out << names << '\n';
        return;
    }
    std::vector<std::string> all = words(line, 8, nullptr);
    Picture first, second;
    if (request == "grab" && all.size() >= 3) {
        std::optional<Picture> picture;
        if (all[2] == "window" && all.size() == 4) {
            Window window;
            if (!parseWindow(all[3], &window)) {
                reply.error = "no such window";
                return;
            }
            picture = grabWindow(window, &reply.error);
        } else if (all[2] == "root") {
            int x = 0, y = 0;
            int width = DisplayWidth(g_display, DefaultScreen(g_display));
            int height = DisplayHeight(g_display, DefaultScreen(g_display));
            int screenWidth = width, screenHeight = height;
            if (all.size() == 7 && !(number(all[3], &x) && number(all[4], &y) && number(all[5], &width) &&
                                     number(all[6], &height))) {
                reply.error = "usage: grab SLOT root [X Y W H]";
                return;
            }
            if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > screenWidth ||
                y + height > screenHeight) {
                reply.error = "the rectangle is not on the screen";
                return;
            }
            picture = getImage(g_root, x, y, width, height);
            if (!picture) reply.error = "the screen's pixels cannot be read";
        } else {
            reply.error = "usage: grab SLOT window ID | grab SLOT root [X Y W H]";
            return;
        }
        if (!picture) return;
        reply.out << picture->width << ' ' << picture->height << '\n';
        g_slots[all[1]] = std::move(*picture);
        return;
    }
    if (request == "load" && all.size() == 3) {
        auto picture = readPng(all[2], &reply.error);
        if (!picture) return;
        reply.out << picture->width << ' ' << picture->height << '\n';
        g_slots[all[1]] = std::move(*picture);
        return;
    }
    if (request == "save" && all.size() == 3) {
        const Picture* picture = slot(all[1], reply, &first);
        if (!picture) return;
        if (!writePng(*picture, all[2])) {
            reply.error = "cannot write " + all[2];
            return;
        }
        remember(all[2], *picture);
        return;
    }
    if (request == "crop" && all.size() == 7) {
        const Picture* from = slot(all[2], reply, &first);
        int x, y, width, height;
        if (!from) return;
        if (!(number(all[3], &x) && number(all[4], &y) && number(all[5], &width) && number(all[6], &height))) {
            reply.error = "usage: crop DEST SLOT X Y W H";
            return;
        }
        int left = std::max(0, x), top = std::max(0, y);
        int right = std::min(from->width, x + width), bottom = std::min(from->height, y + height);
        if (right <= left || bottom <= top) {
            reply.error = "the rectangle misses the picture";
            return;
        }
        Picture cut;
        cut.width = right - left;
        cut.height = bottom - top;
        cut.alpha = from->alpha;
        cut.rgba.resize(size_t(cut.width) * cut.height * 4);
        for (int row = 0; row < cut.height; ++row)
            std::memcpy(cut.rgba.data() + size_t(row) * cut.width * 4,
                        from->rgba.data() + (size_t(top + row) * from->width + left) * 4, size_t(cut.width) * 4);
        reply.out << cut.width << ' ' << cut.height << '\n';
        g_slots[all[1]] = std::move(cut);
        return;
    }
    if ((request == "size" || request == "colours") && all.size() == 2) {
        const Picture* picture = slot(all[1], reply, &first);
        if (!picture) return;
        if (request == "size") {
            reply.out << picture->width << ' ' << picture->height << '\n';
            return;
        }
        std::unordered_set<uint32_t> colours;
        const uint8_t* p = picture->rgba.data();
        for (size_t i = 0, n = size_t(picture->width) * picture->height; i < n; ++i, p += 4)
            colours.insert(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 |
                           (picture->alpha ? p[3] : 0xff));
        reply.out << colours.size() << '\n';
        return;
    }
    if (request == "pixel" && all.size() == 4) {
        const Picture* picture = slot(all[1], reply, &first);
        int x, y;
        if (!picture) return;
        if (!number(all[2], &x) || !number(all[3], &y) || x < 0 || y < 0 || x >= picture->width ||
            y >= picture->height) {
            reply.error = "no such pixel";
            return;
        }
        const uint8_t* p = picture->rgba.data() + (size_t(y) * picture->width + x) * 4;
        char text[16];
        std::snprintf(text, sizeof text, "#%02X%02X%02X", p[0], p[1], p[2]);
        reply.out << text << '\n';
        return;
    }
    if ((request == "differing" && all.size() == 4) || (request == "rmse" && all.size() == 3)) {
        const Picture* a = slot(all[1], reply, &first);
        if (!a) return;
        const Picture* b = slot(all[2], reply, &second);
        if (!b) return;
        size_t n = size_t(a->width) * a->height;
        if (a->width != b->width || a->height != b->height) {
            // Nothing matches: every pixel of the larger differs.
            if (request == "differing")
                reply.out << std::max(n, size_t(b->width) * b->height) << '\n';
            else
                reply.out << 1000000 << '\n';
            return;
        }
        if (a->alpha || b->alpha) {
            reply.error = "pictures with transparency are not compared";
            return;
        }
        const uint8_t* p = a->rgba.data();
        const uint8_t* q = b->rgba.data();
        if (request == "differing") {
            double fuzz = std::atof(all[3].c_str()) / 100.0 * 255.0;
            size_t count = 0;
            for (size_t i = 0; i < n; ++i, p += 4, q += 4)
                if (!similar(p, q, fuzz)) ++count;
            reply.out << count << '\n';
            return;
        }
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i, p += 4, q += 4) {
            for (int c = 0; c < 3; ++c) {
                double d = (double(p[c]) - double(q[c])) / 255.0;
                sum += d * d;
            }
        }
        double mean = sum / double(n) / 3.0;
        reply.out << static_cast<long long>(std::llround(std::sqrt(mean) * 1e6)) << '\n';
        return;
    }
    if (request == "move" && all.size() == 3) {
        auto found = g_slots.find(all[2]);
        if (found == g_slots.end()) {
            reply.error = "no picture " + all[2];
            return;
        }
        Picture picture = std::move(found->second);
        g_slots.erase(found);
        g_slots[all[1]] = std::move(picture);
        return;
    }
    reply.error = "unknown request: " + line;
}

int serverGone(Display*) {
    std::_Exit(0);
}

}  // namespace

int main() {
    // Ends with the test's shell, whatever else still holds the pipe open.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    g_display = XOpenDisplay(nullptr);
    if (!g_display) {
        std::fprintf(stderr, "screen-query: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(countError);
    XSetIOErrorHandler(serverGone);
    g_root = DefaultRootWindow(g_display);
    std::string line;
    while (std::getline(std::cin, line)) {
        Reply reply;
        answer(line, reply);
        std::string text = reply.out.str();
        if (!reply.error.empty()) text += "error " + reply.error + "\n";
        text += ".\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    XCloseDisplay(g_display);
    return 0;
}
