#!/usr/bin/env python3
# Run as `bash scripts/check-hooks.py` like the other scripts here, the shell
# reads the next line as `exec python3 ...`; Python reads it as a string.
''''exec python3 -- "$0" "$@" # '''
"""Checks that every hook above the platform layer has an installer in the program.

A hook is a setter through which a higher layer installs what a lower one asks
of it: it takes one value and returns the one installed before, of the same
type (`Host* setHost(Host* host)`), and is declared at namespace or class scope
in a header under src/ outside platform/. Its installer is code under src/,
outside the hook's own header and source file, that names the setter with its
class or namespace (`Render::setHost`), or that names a class of the hook's
header which installs it (`System::NoticePresenterScope`). A hook that only a
test installs leaves the program without what the lower layer asks for.

Setters of another shape install hooks too: one returning nothing that takes a
callback (a std::function, a function pointer, a struct of std::function
slots) or a pointer to a class, called by code of a higher layer than its
header's (`Translate::TranslateService::setRebuildHandler`, called from ui/).
Each counts its slots: the std::function members of a struct, else one.

Usage: scripts/check-hooks.py [src-folder] [--list]
  --list  also prints every hook with the files that install it.
"""
import importlib.util
import os
import re
import sys

_spec = importlib.util.spec_from_file_location(
    "check_layers", os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-layers.py"))
_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_layers)

# `<name>(<one parameter>)` followed by a declaration's end or a body.
SETTER = re.compile(r"\b(set\w+)\s*\(((?:[^()]|\([^()]*\))*)\)\s*(?:noexcept\s*)?[;{]")
# What opens a scope: a namespace, a class, or any other brace.
SCOPE = re.compile(r"\bnamespace\s+([\w:]+)\s*\{|\b(?:class|struct)\s+(?:\[\[\w+\]\]\s*)?(\w+)\s*(?:final\s*)?"
                   r"(?::[^;{}()]*)?\{|[{}]")
SPECIFIERS = re.compile(r"\b(?:const|static|inline|virtual|constexpr|friend)\b|\s+")


def blank(text):
    """The text with comments and the insides of string literals blanked, lines kept."""
    text = re.sub(r"//[^\n]*|/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    return re.sub(r'"(?:\\.|[^"\\\n])*"', lambda m: '""' + " " * (len(m.group(0)) - 2), text)


def scopes_at(events, position):
    """The names of the scopes open at the position; None for a brace that is neither."""
    stack = []
    for m in events:
        if m.start() >= position:
            break
        if m.group(1):
            stack.append(m.group(1).split("::")[-1])
        elif m.group(2):
            stack.append(m.group(2))
        elif m.group(0) == "{":
            stack.append(None)
        elif stack:
            stack.pop()
    return stack


def type_of(text):
    return SPECIFIERS.sub("", text)


def hooks_of(text, events):
    """The hooks a header declares: (line, scope name, setter name, position of the name)."""
    found = []
    for m in SETTER.finditer(text):
        name, parameter = m.group(1), m.group(2).strip()
        parameter = re.sub(r"(?<=[\w>*&\s])\s*\b\w+$", "", parameter) if re.search(r"[\w>*&]\s+\w+$", parameter) \
            else parameter
        start = max(text.rfind(c, 0, m.start()) for c in ";{}")
        result = re.sub(r"^\s*(?:public|private|protected)\s*:", "", text[start + 1:m.start()])
        if not parameter or type_of(result) != type_of(parameter) or type_of(result) in ("", "void"):
            continue
        stack = scopes_at(events, m.start())
        if None in stack or not stack:
            continue  # a call inside a body, or nothing to name it by
        found.append((text.count("\n", 0, m.start()) + 1, stack[-1], name, m.start()))
    return found


def layer_of(rel):
    """The index of the layer of a file under src/ in the layer order."""
    top = rel.split("/")[0]
    for i, layer in enumerate(_layers.LAYERS):
        if top == layer or (isinstance(layer, tuple) and top in layer):
            return i
    return -1


class Declarations:
    """The `using` aliases and struct bodies of the headers, looked up by name.

    An alias counts as a callback when its declaration, up to its `;`, names a function pointer or a std::function;
    a struct's body runs to its first `};`. Each name keeps the first struct of that name in the headers' order."""

    def __init__(self, headers):
        self.callbacks = {m.group(1) for m in re.finditer(r"\busing\s+(\w+)\s*=([^;]*)", headers)
                          if re.search(r"\(\s*\*\s*\)|std::function<", m.group(2))}
        self.structs = {}
        for m in re.finditer(r"(?=\bstruct\s+(\w+)\s*\{(.*?)\};)", headers, re.S):
            self.structs.setdefault(m.group(1), m.group(2))


def callback_slots(parameter, text, declarations):
    """How many slots a parameter of that type installs: 0 when it is no callback nor pointer to a class.
    The header's own text is looked at first, then every header's."""
    kind = type_of(parameter)
    if kind.startswith("std::function<") or re.fullmatch(r"[A-Z][\w:]*\*", kind):
        return 1
    name = kind.split("::")[-1]
    if re.search(rf"\busing\s+{re.escape(name)}\s*=[^;]*(?:\(\s*\*\s*\)|std::function<)", text) or \
            name in declarations.callbacks:
        return 1
    body = re.search(rf"\bstruct\s+{re.escape(name)}\s*\{{(.*?)\}};", text, re.S)
    body = body.group(1) if body else declarations.structs.get(name)
    return len(re.findall(r"std::function<", body)) if body is not None else 0


def other_hooks_of(text, events, declarations):
    """Setters of the other shape: (line, scope name, setter name, position, slots)."""
    found = []
    for m in SETTER.finditer(text):
        name = m.group(1)
        parameter = re.sub(r"\s*\b\w+$", "", m.group(2).strip()) if re.search(r"[\w>*&)]\s+\w+$", m.group(2).strip()) \
            else m.group(2).strip()
        start = max(text.rfind(c, 0, m.start()) for c in ";{}")
        result = re.sub(r"^\s*(?:public|private|protected)\s*:", "", text[start + 1:m.start()])
        if type_of(result) != "void" or "," in parameter:
            continue
        slots = callback_slots(parameter, text, declarations)
        stack = scopes_at(events, m.start())
        if slots and stack and None not in stack:
            found.append((text.count("\n", 0, m.start()) + 1, stack[-1], name, m.start(), slots))
    return found


def check(src, listing=False):
    texts, includes = {}, {}
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if name.endswith((".h", ".cpp", ".hpp", ".cc")):
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, src).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    raw = f.read()
                texts[rel] = blank(raw)
                includes[rel] = set(re.findall(r'^\s*#\s*include\s*"([^"]+)"', raw, re.M))
    problems, hooks = [], []
    for rel, text in sorted(texts.items()):
        if not rel.endswith((".h", ".hpp")) or rel.startswith("platform/"):
            continue
        events = list(SCOPE.finditer(text))
        for line, scope, name, at in hooks_of(text, events):
            own = {rel, os.path.splitext(rel)[0] + ".cpp"}
            # Classes of the header that install the hook stand for it.
            names = [f"{scope}::{name}"]
            for use in re.finditer(rf"\b{name}\b", text):
                stack = [s for s in scopes_at(events, use.start()) if s]
                if use.start() != at and stack and stack[-1] != scope and stack[-1] not in names:
                    names.append(stack[-1])
            pattern = re.compile("|".join(rf"\b{re.escape(n)}\b" for n in names))
            installers = sorted(f for f, t in texts.items()
                                if f not in own and any(n in t for n in names) and pattern.search(t))
            hooks.append((rel, line, names[0], installers, 1))
            if not installers:
                problems.append(f"{rel}:{line}: the hook {names[0]} has no installer in the program")
    declarations = Declarations("\n".join(t for f, t in sorted(texts.items()) if f.endswith((".h", ".hpp"))))
    for rel, text in sorted(texts.items()):
        if not rel.endswith((".h", ".hpp")) or rel.startswith("platform/"):
            continue
        events = list(SCOPE.finditer(text))
        own = {rel, os.path.splitext(rel)[0] + ".cpp"}
        for line, scope, name, at, slots in other_hooks_of(text, events, declarations):
            # A static setter or free function is named with its scope, a member called on its object.
            static = re.search(r"\bstatic\s+void\s*$", text[max(text.rfind(c, 0, at) for c in ";{}:") + 1:at])
            pattern = re.compile(rf"\b{re.escape(scope)}::{name}\s*\(" if static else rf"(?:\.|->|::)\s*{name}\s*\(|"
                                 rf"^\s*{name}\s*\(", re.M)
            # A member's caller names its class or includes its header, telling it from a namesake's.
            named = re.compile(rf"\b{re.escape(scope)}\b")
            installers = sorted(f for f, t in texts.items() if f not in own and layer_of(f) > layer_of(rel) and
                                name in t and pattern.search(t) and (static or named.search(t) or rel in includes[f]))
            if installers:
                hooks.append((rel, line, f"{scope}::{name}", installers, slots))
    if listing:
        for rel, line, name, installers, slots in hooks:
            print(f"{name} ({rel}:{line}, {slots} slot{'s' if slots > 1 else ''}): {', '.join(installers) or '-'}")
    return hooks, problems


def main():
    args = [a for a in sys.argv[1:] if a != "--list"]
    src = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    hooks, problems = check(os.path.normpath(src), "--list" in sys.argv[1:])
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"check-hooks: {len(problems)} of {len(hooks)} hooks without an installer", file=sys.stderr)
        return 1
    slots = sum(h[4] for h in hooks)
    print(f"check-hooks: {len(hooks)} hooks with {slots} slots, each installed by the program")
    return 0


if __name__ == "__main__":
    sys.exit(main())
