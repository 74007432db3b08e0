/*
 * Replaces find, match, gmatch, gsub and rep in a Lua state's string table. The first four share a
 * backtracking matcher that walks subject and pattern as raw pointers, records captures in a
 * MatchState on the C stack, and counts its work so that a long match reaches
 * LuaStateGuard::checkStop from time to time. match() is entered again wherever a choice may have
 * to be undone, while matchItems() loops over items that leave no choice. gsub gathers its result
 * in a Buffer that spills to the Lua stack. install() makes the closures, and the matching ones
 * expect the %g flag as upvalue 1.
 */
#include "script/LuaPatterns.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "script/LuaInstance.h"
#include "script/LuaModule.h"
#include "script/LuaStateGuard.h"

// Written as the engines' own library is: every error below leaves its frame
// by longjmp in the "lua" engine, so no object here has a destructor.
namespace Plugin {

namespace {

constexpr char kEscape = '%';
// A pattern without any of these characters is plain text, and find then skips the matcher.
constexpr const char* kSpecials = "^$*+?.([%-";
constexpr int kMaxCaptures = 32;
// Recursion of the matcher: each level is a frame on the thread's stack.
constexpr int kMaxDepth = 200;
// Special values of a capture's len, where real lengths are zero or more: this one marks a capture
// still open, the next a "()" that records only a position.
constexpr ptrdiff_t kUnfinished = -1;
constexpr ptrdiff_t kPosition = -2;
// Matcher steps between two looks at the run's time and stop requests.
constexpr uint32_t kStepsPerCheck = 1u << 14;
// Pieces of a result kept apart on the stack before they are joined.
constexpr int kPieceLimit = 10;
constexpr size_t kBufferSize = 8192;

// srcInit and srcEnd point into a Lua string, which must stay on the stack or in an upvalue while
// matching runs. Only capture entries below level are set. The pattern has no end pointer, because
// its terminating zero ends it.
struct MatchState {
    const char* srcInit;
    const char* srcEnd;
    lua_State* L;
    LuaModule* lua;
    int level;
    int depth;
    uint32_t steps;
    bool graph;
    struct {
        const char* init;
        ptrdiff_t len;
    } capture[kMaxCaptures];
};

// The text goes through "%s" because some messages contain a '%' that luaL_error would otherwise
// read as a format. luaL_error does not return.
[[noreturn]] void fail(MatchState* ms, const char* text) {
    ms->lua->luaL_error(ms->L, "%s", text);
    __builtin_unreachable();
}

// Counts work done; every so many steps the run may be ended here.
inline void step(MatchState* ms, uint32_t weight = 1) {
    ms->steps += weight;
    if (ms->steps >= kStepsPerCheck) {
        ms->steps = 0;
        LuaStateGuard::checkStop(ms->L);
    }
}

// The classes as in the C locale, the same on every system.
bool isLower(int c) { return c >= 'a' && c <= 'z'; }
bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool isAlpha(int c) { return isLower(c) || isUpper(c); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isControl(int c) { return c < 0x20 || c == 0x7f; }
bool isGraphic(int c) { return c > 0x20 && c < 0x7f; }
bool isPunct(int c) { return isGraphic(c) && !isAlpha(c) && !isDigit(c); }
bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int toLower(int c) { return isUpper(c) ? c + ('a' - 'A') : c; }

// An upper-case class letter is the complement of the lower-case one: %d takes '7' and %D takes
// everything but digits. A character that names no class stands for itself, so "%." matches a dot.
bool matchClass(const MatchState* ms, int c, int cl) {
    bool res;
    switch (toLower(cl)) {
    case 'a': res = isAlpha(c); break;
    case 'c': res = isControl(c); break;
    case 'd': res = isDigit(c); break;
    case 'g':
        // With the flag off, %g is no class and matches just the letter 'g'.
        if (!ms->graph) return cl == c;
        res = isGraphic(c);
        break;
    case 'l': res = isLower(c); break;
    case 'p': res = isPunct(c); break;
    case 's': res = isSpace(c); break;
    case 'u': res = isUpper(c); break;
    case 'w': res = isAlpha(c) || isDigit(c); break;
    case 'x': res = isHexDigit(c); break;
    case 'z': res = c == 0; break;
    default: return cl == c;
    }
    return isLower(cl) ? res : !res;
}

// Bytes from 0x80 up would be negative where char is signed, which would upset the class tests and
// the order of bracket ranges.
int uchar(char c) { return static_cast<unsigned char>(c); }

// Turns the digit of a back reference into an index: '1' gives 0, while '0' gives -1 and fails. A
// capture still open fails too, as in "(%1)".
int checkCapture(MatchState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kUnfinished) fail(ms, "invalid capture index");
    return l;
}

// Searches from the top, so a ')' closes the innermost open capture: in "(a(b)c)" the first closes
// index 1 and the second index 0. Position captures are skipped, as they are never open.
int captureToClose(MatchState* ms) {
    for (int level = ms->level - 1; level >= 0; level--)
        if (ms->capture[level].len == kUnfinished) return level;
    fail(ms, "invalid pattern capture");
}

// Returns the place just after one single-character item, where a repeat sign may stand: for
// "[a-z]+" that is the '+'. The loop takes a character before it looks for ']', so a ']' directly
// after "[" or "[^" belongs to the set.
const char* classEnd(MatchState* ms, const char* p) {
    switch (*p++) {
    case kEscape:
        if (*p == '\0') fail(ms, "malformed pattern (ends with '%')");
        return p + 1;
    case '[':
        if (*p == '^') p++;
        do {  // look for a ']'
            if (*p == '\0') fail(ms, "malformed pattern (missing ']')");
            if (*(p++) == kEscape && *p != '\0') p++;  // skip escapes (e.g. '%]')
        } while (*p != ']');
        return p + 1;
    default: return p;
    }
}

// Here p is on the '[' and ec on the closing ']'. The result is sig on the first hit and its
// opposite when nothing in the set fits, which is how "[^...]" is inverted.
bool matchBracketClass(const MatchState* ms, int c, const char* p, const char* ec) {
    bool sig = true;
    if (*(p + 1) == '^') {
        sig = false;
        p++;
    }
    while (++p < ec) {
        if (*p == kEscape) {
            p++;
            if (matchClass(ms, c, uchar(*p))) return sig;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            // p moves to the upper end of the range: for "a-f", p - 2 is the 'a' and p the 'f'. A
            // '-' right before the closing bracket fails the test above and counts as itself.
            p += 2;
            if (uchar(*(p - 2)) <= c && c <= uchar(*p)) return sig;
        } else if (uchar(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

bool singleMatch(const MatchState* ms, int c, const char* p, const char* ep) {
    switch (*p) {
    case '.': return true;
    case kEscape: return matchClass(ms, c, uchar(*(p + 1)));
    case '[': return matchBracketClass(ms, c, p, ep - 1);
    default: return uchar(*p) == c;
    }
}

const char* match(MatchState* ms, const char* s, const char* p);

// Follows nesting with a counter. For "%b()" on "(a(b))c" it goes 1, 2, 1, 0 and the result is
// offset 6, the 'c'. The closing character is tested first, so with two equal delimiters the next
// one ends the match.
const char* matchBalance(MatchState* ms, const char* s, const char* p) {
    if (*p == 0 || *(p + 1) == 0) fail(ms, "unbalanced pattern");
    if (*s != *p) return nullptr;
    const int b = *p;
    const int e = *(p + 1);
    int cont = 1;
    while (++s < ms->srcEnd) {
        step(ms);
        if (*s == e) {
            if (--cont == 0) return s + 1;
        } else if (*s == b) {
            cont++;
        }
    }
    return nullptr;
}

// Counts the longest run first, then gives back one repetition at a time until the rest of the
// pattern fits. For "a*ab" on "aaab" the run is 3, the rest fails there, and it succeeds with 2.
const char* maxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    ptrdiff_t i = 0;
    while (s + i < ms->srcEnd && singleMatch(ms, uchar(*(s + i)), p, ep)) {
        step(ms);
        i++;
    }
    // Tries with the most repetitions first.
    while (i >= 0) {
        const char* res = match(ms, s + i, ep + 1);
        if (res != nullptr) return res;
        i--;
    }
    return nullptr;
}

// Tries the rest of the pattern before taking each further character, so the shortest repetition
// wins.
const char* minExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        const char* res = match(ms, s, ep + 1);
        if (res != nullptr) return res;
        if (s < ms->srcEnd && singleMatch(ms, uchar(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

// The capture must be in place before the rest is matched, since that rest closes it or refers
// back to it. When the rest fails, the level drops again and the slot is free for another attempt.
const char* startCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what) {
    const int level = ms->level;
    if (level >= kMaxCaptures) fail(ms, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    const char* res = match(ms, s, p);
    if (res == nullptr) ms->level--;
    return res;
}

const char* endCapture(MatchState* ms, const char* s, const char* p) {
    const int l = captureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;
    const char* res = match(ms, s, p);
    // Opens the capture again so that backtracking can close it elsewhere: "(a-)b" on "aab" closes
    // it at lengths 0 and 1 before 2 succeeds.
    if (res == nullptr) ms->capture[l].len = kUnfinished;
    return res;
}

// Needs the captured text to occur again at s. A position capture's negative length becomes a huge
// size_t here, so the length test rejects it before memcmp runs.
const char* matchCapture(MatchState* ms, const char* s, int l) {
    l = checkCapture(ms, l);
    const size_t len = static_cast<size_t>(ms->capture[l].len);
    // Comparing costs one step per 64 bytes, so a 6400-byte capture counts as 100.
    step(ms, static_cast<uint32_t>(len >> 6));
    if (static_cast<size_t>(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0) return s + len;
    return nullptr;
}

// Returns the end of the match or null. Items that can match in just one way advance s and p and
// loop, which keeps a long literal pattern from using up the depth limit; captures and repeats go
// back through match().
const char* matchItems(MatchState* ms, const char* s, const char* p) {
    for (;;) {
        step(ms);
        switch (*p) {
        case '(':
            if (*(p + 1) == ')') return startCapture(ms, s, p + 2, kPosition);
            return startCapture(ms, s, p + 1, kUnfinished);
        case ')': return endCapture(ms, s, p + 1);
        case '\0': return s;
        case '$':
            // '$' is an anchor only as the last pattern character; elsewhere it falls through and
            // is matched as itself.
            if (*(p + 1) == '\0') return s == ms->srcEnd ? s : nullptr;
            break;
        case kEscape:
            if (*(p + 1) == 'b') {
                s = matchBalance(ms, s, p + 2);
                if (s == nullptr) return nullptr;
                // Skips "%b" and its two delimiters.
                p += 4;
                continue;
            }
            if (*(p + 1) == 'f') {
                p += 2;
                if (*p != '[') fail(ms, "missing '[' after '%f' in pattern");
                const char* ep = classEnd(ms, p);
                // The start of the subject counts as preceded by a zero byte. At the end, *s reads
                // the zero that terminates a Lua string, so "%f[%z]" can match there.
                const char previous = s == ms->srcInit ? '\0' : *(s - 1);
                if (matchBracketClass(ms, uchar(previous), p, ep - 1) || !matchBracketClass(ms, uchar(*s), p, ep - 1))
                    return nullptr;
                p = ep;
                continue;
            }
            if (isDigit(uchar(*(p + 1)))) {
                s = matchCapture(ms, s, uchar(*(p + 1)));
                if (s == nullptr) return nullptr;
                p += 2;
                continue;
            }
            break;
        default: break;
        }
        // A single item, perhaps repeated.
        const char* ep = classEnd(ms, p);
        // Tested ahead of the repeat sign because '*', '?' and '-' also accept no match; the end
        // of the subject counts as a mismatch.
        const bool m = s < ms->srcEnd && singleMatch(ms, uchar(*s), p, ep);
        switch (*ep) {
        case '?': {
            const char* res = nullptr;
            // Tries with the character first; if the rest then fails, the loop goes on from the
            // same s without it.
            if (m && (res = match(ms, s + 1, ep + 1)) != nullptr) return res;
            p = ep + 1;
            continue;
        }
        case '*': return maxExpand(ms, s, p, ep);
        // The first repetition is already matched, so the expansion starts one character later and
        // may add none.
        case '+': return m ? maxExpand(ms, s + 1, p, ep) : nullptr;
        case '-': return minExpand(ms, s, p, ep);
        default:
            if (!m) return nullptr;
            s++;
            p = ep;
            continue;
        }
    }
}

// Each nested call uses C stack, so patterns that nest deeper than kMaxDepth raise an error
// instead of exhausting it.
const char* match(MatchState* ms, const char* s, const char* p) {
    if (++ms->depth > kMaxDepth) fail(ms, "pattern too complex");
    const char* res = matchItems(ms, s, p);
    ms->depth--;
    return res;
}

// Index 0 without any captures means the whole match, which is why "%1" works in a gsub
// replacement for a pattern without parentheses. Positions are given from 1: a "()" at offset 2
// pushes 3.
void pushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
    if (i >= ms->level) {
        if (i != 0) fail(ms, "invalid capture index");
        ms->lua->lua_pushlstring(ms->L, s, static_cast<size_t>(e - s));  // the whole match
        return;
    }
    const ptrdiff_t l = ms->capture[i].len;
    if (l == kUnfinished) fail(ms, "unfinished capture");
    if (l == kPosition)
        ms->lua->lua_pushinteger(ms->L, ms->capture[i].init - ms->srcInit + 1);
    else
        ms->lua->lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(l));
}

// A null s asks for explicit captures only; find passes it because it has already pushed the
// bounds. Otherwise a pattern without captures yields the whole match as one value.
int pushCaptures(MatchState* ms, const char* s, const char* e) {
    const int levels = (ms->level == 0 && s != nullptr) ? 1 : ms->level;
    if (ms->lua->lua_checkstack(ms->L, levels) == 0) fail(ms, "stack overflow (too many captures)");
    for (int i = 0; i < levels; i++) pushOneCapture(ms, i, s, e);
    return levels;
}

LuaModule* moduleOf(lua_State*) {
    LuaModule* lua = LuaInstance::currentModule();
    // The functions are called by runs only; a state is never used outside one.
    if (lua == nullptr) std::abort();
    return lua;
}

// Reads the %g flag from upvalue 1 of the running closure, so a function that calls this has to be
// created with the flag in that place.
void begin(MatchState* ms, lua_State* L, LuaModule* lua, const char* s, size_t length) {
    ms->L = L;
    ms->lua = lua;
    ms->srcInit = s;
    ms->srcEnd = s + length;
    ms->level = 0;
    ms->depth = 0;
    ms->steps = 0;
    ms->graph = lua->lua_toboolean(L, LuaModule::upvalueIndex(1)) != 0;
}

// Types up to nil are an absent argument and nil itself; both give the fallback.
Lua::Integer optInteger(LuaModule* lua, lua_State* L, int index, Lua::Integer fallback) {
    return lua->lua_type(L, index) <= Lua::kTypeNil ? fallback : lua->luaL_checkinteger(L, index);
}

// A plain search, counting its work as the matcher does.
const char* findPlain(MatchState* ms, const char* s, size_t ls, const char* p, size_t lp) {
    if (lp == 0) return s;
    if (lp > ls) return nullptr;
    // At least one step for each candidate, plus one per 64 bytes of the text sought: 128 bytes
    // weigh 3.
    const uint32_t weight = static_cast<uint32_t>(lp >> 6) + 1;
    // One past the last place the text can start: with ls 5 and lp 2 the starts are offsets 0 to
    // 3.
    const char* end = s + (ls - lp) + 1;
    for (const char* at = s; at < end; at++) {
        at = static_cast<const char*>(std::memchr(at, *p, static_cast<size_t>(end - at)));
        if (at == nullptr) return nullptr;
        step(ms, weight);
        if (std::memcmp(at + 1, p + 1, lp - 1) == 0) return at;
    }
    return nullptr;
}

int findOrMatch(lua_State* L, bool find) {
    LuaModule* lua = moduleOf(L);
    size_t ls = 0;
    size_t lp = 0;
    const char* s = lua->luaL_checklstring(L, 1, &ls);
    const char* p = lua->luaL_checklstring(L, 2, &lp);
    // Becomes an offset from 0 held within the subject. For length 5, -2 gives 4 and then offset
    // 3, 0 and -9 give offset 0, and 10 gives 5, the end.
    ptrdiff_t init = optInteger(lua, L, 3, 1);
    if (init < 0) init += static_cast<ptrdiff_t>(ls) + 1;
    init = init >= 0 ? init - 1 : -1;
    if (init < 0)
        init = 0;
    else if (static_cast<size_t>(init) > ls)
        init = static_cast<ptrdiff_t>(ls);
    MatchState ms;
    begin(&ms, L, lua, s, ls);
    if (find && (lua->lua_toboolean(L, 4) != 0 || std::strpbrk(p, kSpecials) == nullptr)) {
        const char* found = findPlain(&ms, s + init, ls - static_cast<size_t>(init), p, lp);
        if (found != nullptr) {
            lua->lua_pushinteger(L, found - s + 1);
            lua->lua_pushinteger(L, found - s + static_cast<ptrdiff_t>(lp));
            return 2;
        }
    } else {
        const bool anchor = *p == '^';
        if (anchor) p++;
        const char* s1 = s + init;
        // The end of the subject is tried too, so "$" or an empty pattern can match there. The
        // step count is not reset between starts, so many short attempts also lead to a check.
        do {
            ms.level = 0;
            ms.depth = 0;
            const char* res = match(&ms, s1, p);
            if (res != nullptr) {
                if (!find) return pushCaptures(&ms, s1, res);
                lua->lua_pushinteger(L, s1 - s + 1);
                // An offset past the match equals the 1-based position of its last character: "l+"
                // in "hello" runs from offset 2 to 4 and returns 3 and 4.
                lua->lua_pushinteger(L, res - s);
                return pushCaptures(&ms, nullptr, nullptr) + 2;
            }
        } while (s1++ < ms.srcEnd && !anchor);
    }
    lua->lua_pushnil(L);
    return 1;
}

int find(lua_State* L) { return findOrMatch(L, true); }
int matchFunction(lua_State* L) { return findOrMatch(L, false); }

// Upvalues: the class flag, the subject, the pattern, the next position.
int gmatchNext(lua_State* L) {
    LuaModule* lua = moduleOf(L);
    size_t ls = 0;
    const char* s = lua->lua_tolstring(L, LuaModule::upvalueIndex(2), &ls);
    const char* p = lua->lua_tolstring(L, LuaModule::upvalueIndex(3), nullptr);
    MatchState ms;
    begin(&ms, L, lua, s, ls);
    // Starts where the last match left off. An empty pattern on "abc" matches at offsets 0 to 3;
    // the stored position is then 4, past the end, and the iterator returns nothing.
    for (const char* src = s + lua->lua_tointeger(L, LuaModule::upvalueIndex(4)); src <= ms.srcEnd; src++) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = match(&ms, src, p);
        if (e != nullptr) {
            Lua::Integer next = e - s;
            if (e == src) next++;  // an empty match moves on by one
            lua->lua_pushinteger(L, next);
            lua->lua_replace(L, LuaModule::upvalueIndex(4));
            return pushCaptures(&ms, src, e);
        }
    }
    return 0;
}

int gmatch(lua_State* L) {
    LuaModule* lua = moduleOf(L);
    // Besides checking the types, these calls turn numbers into strings in place, so the
    // iterator's upvalues are strings whose pointers stay valid between its calls.
    lua->luaL_checklstring(L, 1, nullptr);
    lua->luaL_checklstring(L, 2, nullptr);
    lua->lua_settop(L, 2);
    lua->lua_pushvalue(L, LuaModule::upvalueIndex(1));
    // Puts the flag below subject and pattern, giving the upvalue order gmatchNext and begin()
    // rely on.
    lua->lua_insert(L, 1);
    lua->lua_pushinteger(L, 0);
    lua->lua_pushcclosure(L, gmatchNext, 4);
    return 1;
}

// The result of a substitution, built as the engines' own buffer builds it:
// a part in hand, and the parts made so far on the stack.
struct Buffer {
    lua_State* L;
    LuaModule* lua;
    int pieces;
    size_t used;
    char part[kBufferSize];
};

void flush(Buffer* b) {
    if (b->used == 0) return;
    b->lua->lua_pushlstring(b->L, b->part, b->used);
    b->used = 0;
    b->pieces++;
}

// Joins the top pieces while the lower one is the smaller, or too many wait.
void joinPieces(Buffer* b) {
    if (b->pieces <= 1) return;
    int take = 1;
    size_t topLength = b->lua->lua_objlen(b->L, -1);
    do {
        const size_t length = b->lua->lua_objlen(b->L, -(take + 1));
        // With lengths 100, 20 and 30 from the bottom, 30 exceeds 20 and they join to 50, which is
        // less than 100, so two pieces remain. This avoids copying a long piece again for each
        // short one, and the limit bounds the stack slots used.
        if (b->pieces - take + 1 >= kPieceLimit || topLength > length) {
            topLength += length;
            take++;
        } else {
            break;
        }
    } while (take < b->pieces);
    b->lua->lua_concat(b->L, take);
    b->pieces = b->pieces - take + 1;
}

// Fills the part in hand and flushes only when more text arrives for a full one, so text longer
// than the part is split across several pieces.
void addText(Buffer* b, const char* text, size_t length) {
    while (length > 0) {
        if (b->used == kBufferSize) {
            flush(b);
            joinPieces(b);
        }
        const size_t n = length < kBufferSize - b->used ? length : kBufferSize - b->used;
        std::memcpy(b->part + b->used, text, n);
        b->used += n;
        text += n;
        length -= n;
    }
}

// Adds the string on top of the stack.
void addValue(Buffer* b) {
    size_t length = 0;
    const char* text = b->lua->lua_tolstring(b->L, -1, &length);
    // A string that fits is copied and popped; a larger one stays on the stack as a piece of its
    // own, without passing through the part.
    if (length <= kBufferSize - b->used) {
        std::memcpy(b->part + b->used, text, length);
        b->used += length;
        b->lua->pop(b->L, 1);
        return;
    }
    if (b->used > 0) {
        flush(b);
        b->lua->lua_insert(b->L, -2);  // the part in hand goes below the value
    }
    b->pieces++;
    joinPieces(b);
}

// Expands the replacement string: "%0" is the whole match, "%1" to "%9" are captures, and any
// other escaped character stands for itself, so "%%" gives one '%'.
void addReplacementText(MatchState* ms, Buffer* b, const char* s, const char* e) {
    size_t l = 0;
    const char* news = ms->lua->lua_tolstring(ms->L, 3, &l);
    for (size_t i = 0; i < l; i++) {
        if (news[i] != kEscape) {
            // The run up to the next escape at once.
            const void* escape = std::memchr(news + i, kEscape, l - i);
            const size_t run = escape != nullptr ? static_cast<size_t>(static_cast<const char*>(escape) - news) - i
                                                 : l - i;
            addText(b, news + i, run);
            // Stops on the last character of the run, as the loop adds one more.
            i += run - 1;
            continue;
        }
        i++;  // the escape
        if (!isDigit(uchar(news[i]))) {
            addText(b, news + i, 1);
        } else if (news[i] == '0') {
            addText(b, s, static_cast<size_t>(e - s));
        } else {
            pushOneCapture(ms, news[i] - '1', s, e);
            addValue(b);
        }
    }
}

// A table is looked up by the first capture, or by the whole match when there is none; a function
// receives all captures and gives one result. Either way one value ends on top for addValue.
void addReplacement(MatchState* ms, Buffer* b, const char* s, const char* e) {
    lua_State* L = ms->L;
    LuaModule* lua = ms->lua;
    switch (lua->lua_type(L, 3)) {
    case Lua::kTypeNumber:
    case Lua::kTypeString: addReplacementText(ms, b, s, e); return;
    case Lua::kTypeTable:
        pushOneCapture(ms, 0, s, e);
        lua->lua_gettable(L, 3);
        break;
    default: {  // a function
        lua->lua_pushvalue(L, 3);
        const int n = pushCaptures(ms, s, e);
        lua->lua_call(L, n, 1);
        break;
    }
    }
    // False or nil means no replacement, so the matched text takes its place; the match still
    // counts in gsub's second result.
    if (lua->lua_toboolean(L, -1) == 0) {
        lua->pop(L, 1);
        lua->lua_pushlstring(L, s, static_cast<size_t>(e - s));  // keeps the original text
    } else if (lua->lua_isstring(L, -1) == 0) {
        lua->luaL_error(L, "invalid replacement value (a %s)", lua->lua_typename(L, lua->lua_type(L, -1)));
    }
    addValue(b);
}

int gsub(lua_State* L) {
    LuaModule* lua = moduleOf(L);
    size_t srcl = 0;
    const char* src = lua->luaL_checklstring(L, 1, &srcl);
    const char* p = lua->luaL_checklstring(L, 2, nullptr);
    const int tr = lua->lua_type(L, 3);
    // The default limit cannot cut a result short: a subject of length n has n + 1 places where a
    // match can begin.
    const Lua::Integer maxS = optInteger(lua, L, 4, static_cast<Lua::Integer>(srcl) + 1);
    if (tr != Lua::kTypeNumber && tr != Lua::kTypeString && tr != Lua::kTypeTable && tr != 6 /* function */)
        lua->luaL_error(L, "bad argument #3 to 'gsub' (string/function/table expected)");
    const bool anchor = *p == '^';
    if (anchor) p++;
    // Fixes the arguments at indices 1 to 4, so the replacement stays at 3 while the buffer's
    // pieces pile up above.
    lua->lua_settop(L, 4);
    MatchState ms;
    begin(&ms, L, lua, src, srcl);
    Buffer b;
    b.L = L;
    b.lua = lua;
    b.pieces = 0;
    b.used = 0;
    Lua::Integer n = 0;
    while (n < maxS) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = match(&ms, src, p);
        if (e != nullptr) {
            n++;
            addReplacement(&ms, &b, src, e);
        }
        // An empty match copies one character and moves on, or the loop would never advance: an
        // empty pattern with "-" turns "abc" into "-a-b-c-" with a count of 4.
        if (e != nullptr && e > src)
            src = e;
        else if (src < ms.srcEnd)
            addText(&b, src++, 1);
        else
            break;
        if (anchor) break;
    }
    addText(&b, src, static_cast<size_t>(ms.srcEnd - src));
    flush(&b);
    // With no pieces lua_concat pushes an empty string, so an empty result needs no case of its
    // own.
    lua->lua_concat(L, b.pieces);
    lua->lua_pushinteger(L, n);
    return 2;
}

// string.rep: an empty text repeated any number of times is empty at once
// (the "lua" engine would count the repeats one by one); else the engine's
// own (upvalue 1), whose result the memory cap bounds.
int rep(lua_State* L) {
    LuaModule* lua = moduleOf(L);
    size_t length = 0;
    lua->luaL_checklstring(L, 1, &length);
    // Checked before the shortcut so that a missing or wrong count raises an error for an empty
    // text too.
    lua->luaL_checkinteger(L, 2);
    if (length == 0 && lua->lua_type(L, 3) <= Lua::kTypeNil) {
        lua->lua_pushlstring(L, "", 0);
        return 1;
    }
    const int given = lua->lua_gettop(L);
    // The engine's function goes below the arguments, and all of them are passed on, a third one
    // included.
    lua->lua_pushvalue(L, LuaModule::upvalueIndex(1));
    lua->lua_insert(L, 1);
    lua->lua_call(L, given, 1);
    return 1;
}

}  // namespace

// The state's "string" global must already hold the library table. The stack is left as it was
// found.
void LuaPatterns::install(LuaModule& lua, lua_State* state, bool graphClass) {
    const Lua::Reg functions[] = {{"find", find}, {"match", matchFunction}, {"gmatch", gmatch}, {"gsub", gsub}};
    lua.getGlobal(state, "string");
    for (const Lua::Reg& function : functions) {
        lua.lua_pushboolean(state, graphClass ? 1 : 0);
        lua.lua_pushcclosure(state, function.func, 1);
        lua.lua_setfield(state, -2, function.name);
    }
    // The engine's rep is fetched before it is replaced and becomes upvalue 1 of the new function,
    // which is how that one can still call it.
    lua.lua_getfield(state, -1, "rep");
    lua.lua_pushcclosure(state, rep, 1);
    lua.lua_setfield(state, -2, "rep");
    lua.pop(state, 1);
}

}  // namespace Plugin
