/*
 * Binds a Lua engine's C interface at run time: it opens a shared library and copies the addresses
 * of its functions into the member pointers the program calls. Loading is all or nothing for the
 * required names: when one is missing, the pointers are cleared and the library is closed before
 * the error is thrown. Freeing takes the same two steps, and the destructor goes through it.
 * Whether the library is open decides if loading or freeing does anything, so both may be called
 * repeatedly.
 */
#include "script/LuaModule.h"

#include "core/Exception.h"
#include "core/Log.h"
#include "core/TextConvert.h"

namespace Plugin {

namespace {

constexpr const char* kLoadScope = "Plugin::LuaModule::loadModule";

// The slot's declared type picks the cast, so the signature in the header must agree with the
// library's function; nothing here would notice a difference. A missing symbol leaves the slot
// null and returns false.
template <class F>
bool fetch(Platform::os::DynamicLibrary& library, F& slot, const char* name) {
    slot = reinterpret_cast<F>(library.symbol(name));
    return slot != nullptr;
}

}  // namespace

// A state the engine made must be closed before this runs, since the lua_close pointer is cleared
// here.
LuaModule::~LuaModule() { freeModule(); }

void LuaModule::loadModule(const std::wstring& moduleFile) {
    // An open library wins over the argument: a call with another file name returns here without
    // looking at it.
    if (library_.loaded()) return;
    System::Log::info(kLoadScope, L"load script module [%ls]", moduleFile.c_str());
    if (Platform::failed(library_.open(System::wideToUtf8(moduleFile))))
        throw System::lastErrorException("LoadLibrary", kLoadScope);

    auto& l = library_;
    // The chain stops at the first name not found, so the last error read below belongs to that
    // lookup and not to a later one.
    const bool complete =
        fetch(l, luaL_checknumber, "luaL_checknumber") && fetch(l, luaL_checkinteger, "luaL_checkinteger") &&
        fetch(l, luaL_checklstring, "luaL_checklstring") && fetch(l, lua_pcall, "lua_pcall") &&
        fetch(l, lua_tolstring, "lua_tolstring") && fetch(l, luaL_loadstring, "luaL_loadstring") &&
        fetch(l, lua_settop, "lua_settop") && fetch(l, luaL_register, "luaL_register") &&
        fetch(l, luaL_openlibs, "luaL_openlibs") && fetch(l, luaL_newstate, "luaL_newstate") &&
        fetch(l, lua_close, "lua_close") && fetch(l, lua_pushnumber, "lua_pushnumber") &&
        fetch(l, lua_setfield, "lua_setfield") && fetch(l, lua_pushnil, "lua_pushnil") &&
        fetch(l, lua_getfield, "lua_getfield") && fetch(l, lua_tonumber, "lua_tonumber") &&
        fetch(l, lua_tointeger, "lua_tointeger") && fetch(l, lua_pushinteger, "lua_pushinteger") &&
        fetch(l, lua_gettop, "lua_gettop") && fetch(l, lua_createtable, "lua_createtable") &&
        fetch(l, lua_pushboolean, "lua_pushboolean") && fetch(l, lua_isnumber, "lua_isnumber") &&
        fetch(l, lua_isstring, "lua_isstring") && fetch(l, lua_sethook, "lua_sethook") &&
        fetch(l, luaL_error, "luaL_error") && fetch(l, lua_settable, "lua_settable") &&
        fetch(l, lua_type, "lua_type") && fetch(l, lua_gettable, "lua_gettable") &&
        fetch(l, lua_pushstring, "lua_pushstring") && fetch(l, lua_pushlightuserdata, "lua_pushlightuserdata") &&
        fetch(l, lua_touserdata, "lua_touserdata") && fetch(l, lua_toboolean, "lua_toboolean") &&
        fetch(l, lua_isuserdata, "lua_isuserdata") && fetch(l, lua_newuserdata, "lua_newuserdata") &&
        fetch(l, lua_next, "lua_next") && fetch(l, lua_objlen, "lua_objlen") && fetch(l, lua_rawget, "lua_rawget") &&
        fetch(l, lua_newstate, "lua_newstate") && fetch(l, luaL_where, "luaL_where") &&
        fetch(l, lua_concat, "lua_concat") && fetch(l, lua_error, "lua_error") &&
        fetch(l, lua_pushlstring, "lua_pushlstring") && fetch(l, lua_pushcclosure, "lua_pushcclosure") &&
        fetch(l, lua_pushvalue, "lua_pushvalue") && fetch(l, lua_replace, "lua_replace") &&
        fetch(l, lua_insert, "lua_insert") && fetch(l, lua_call, "lua_call") &&
        fetch(l, lua_checkstack, "lua_checkstack") && fetch(l, lua_typename, "lua_typename") &&
        fetch(l, lua_tothread, "lua_tothread") && fetch(l, luaL_loadbuffer, "luaL_loadbuffer") &&
        fetch(l, lua_getstack, "lua_getstack") && fetch(l, lua_getinfo, "lua_getinfo");
    // The exception is built before the cleanup, because closing the library may change the last
    // error.
    if (!complete) {
        // Nothing stays half loaded: a later run tries the whole load again
        // and so never calls an empty slot.
        auto failure = System::lastErrorException("GetProcAddress", kLoadScope);
        clearEntryPoints();
        library_.close();
        // luaJIT_setmode is fetched only past this throw and its result is dropped, so an engine
        // without it still loads and leaves that pointer null.
        throw failure;
    }
    (void)fetch(l, luaJIT_setmode, "luaJIT_setmode");
}

void LuaModule::freeModule() {
    if (!library_.loaded()) return;
    System::Log::info("Plugin::LuaModule::freeModule", "free script module");
    clearEntryPoints();
    library_.close();
}

// Has to name every pointer loadModule fetches, the optional one included: one left out would keep
// an address into a closed library. A new entry point therefore needs a line here as well as in
// the chain.
void LuaModule::clearEntryPoints() {
    luaL_checknumber = nullptr;
    luaL_checkinteger = nullptr;
    luaL_checklstring = nullptr;
    lua_pcall = nullptr;
    lua_tolstring = nullptr;
    luaL_loadstring = nullptr;
    luaL_loadbuffer = nullptr;
    lua_settop = nullptr;
    luaL_register = nullptr;
    luaL_openlibs = nullptr;
    luaL_newstate = nullptr;
    lua_close = nullptr;
    lua_pushnumber = nullptr;
    lua_setfield = nullptr;
    lua_pushnil = nullptr;
    lua_getfield = nullptr;
    lua_tonumber = nullptr;
    lua_tointeger = nullptr;
    lua_pushinteger = nullptr;
    lua_gettop = nullptr;
    lua_createtable = nullptr;
    lua_pushboolean = nullptr;
    lua_isnumber = nullptr;
    lua_isstring = nullptr;
    lua_sethook = nullptr;
    luaL_error = nullptr;
    lua_settable = nullptr;
    lua_type = nullptr;
    lua_gettable = nullptr;
    lua_pushstring = nullptr;
    lua_pushlightuserdata = nullptr;
    lua_touserdata = nullptr;
    lua_toboolean = nullptr;
    lua_isuserdata = nullptr;
    lua_newuserdata = nullptr;
    lua_next = nullptr;
    lua_objlen = nullptr;
    lua_rawget = nullptr;
    lua_newstate = nullptr;
    luaL_where = nullptr;
    lua_getstack = nullptr;
    lua_getinfo = nullptr;
    lua_concat = nullptr;
    lua_error = nullptr;
    lua_pushlstring = nullptr;
    lua_pushcclosure = nullptr;
    lua_pushvalue = nullptr;
    lua_replace = nullptr;
    lua_insert = nullptr;
    lua_call = nullptr;
    lua_checkstack = nullptr;
    lua_typename = nullptr;
    lua_tothread = nullptr;
    luaJIT_setmode = nullptr;
}

// Finds the range from one address inside the library. lua_close serves as that address because it
// is a required entry point and so is set after every successful load.
Platform::os::CodeRange LuaModule::code() const {
    if (!loaded() || lua_close == nullptr) return {};
    return Platform::os::codeRangeOf(reinterpret_cast<const void*>(lua_close));
}

}  // namespace Plugin
