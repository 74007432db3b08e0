#!/usr/bin/env python3
"""Lists the built-in texts the program can show and the translation tables
they pass through, and checks a language file holds each of them.

A built-in text is a string literal of src/ holding Japanese characters. Its
tables are those its file passes texts through (Table::X, getMenuText and the
menu text helpers give Menu, translateListItem gives Effect) together with the
tables of its folder: the effect classes' and filters' names and items, and
the figure and transition names of their option lists, go through Effect; any other text may reach the Menu, Dialog and Message tables
through the shared helpers of other files (a menu entry's label is also its
dialog's title, a command's caption a dialog's), so it is needed in all three.
A text may reach more than one table; the language file holds it in each.

Usage:
  list-texts.py [--root DIR]                 prints "table<TAB>text<TAB>file:line"
  list-texts.py [--root DIR] --check FILE    names every text FILE lacks in a
                                             section it needs; exits 1 if any
"""
import argparse
import configparser
import os
import re
import sys

SECTIONS = ("Effect", "Message", "Menu", "Dialog", "Name")
JAPANESE = re.compile("[\u3040-\u30ff\u3400-\u9fff\uff01-\uff60]")
LITERAL = re.compile(r'(?:u8|L|u|U)?"((?:[^"\\\n]|\\.)*)"')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
DIRECT = re.compile(r'Table::(Effect|Message|Menu|Dialog|Name)\b')

# Texts that are never shown: log lines, exception texts written to the log,
# keys of project files and scripts matched as written. Each entry is a file
# (relative to src/) and a pattern of the literal; "*" matches any literal of
# the file.
EXCEPTIONS = [
    # The font tag the text editor's menu puts into the user's text: a font name, user content.
    ("ui/settings/EffectTextSettingControl.cpp", r"^<@"),
    # Effect and item names the media check matches as the project file holds them.
    ("edit/MediaNotices.cpp", r"^(動画ファイル|音声ファイル|画像ファイル|連番ファイル|図形|音声波形表示)$"),
]

EFFECT_FOLDERS = ("effects/", "filters/", "effect/")
# Lists whose names fill effects' option lists (the figure and transition
# kinds), shown through the Effect table like the effects' own choices.
EFFECT_LISTS = ("media/figure/FigureList.cpp", "media/resource/TransitionList.cpp")
UI_TABLES = {"Menu", "Dialog", "Message"}


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            out.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'"}.get(n, "\\" + n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def file_tables(relative, code):
    tables = set(DIRECT.findall(code))
    if "getMenuText" in code or "menuText(" in code or "MenuText" in code:
        tables.add("Menu")
    if "translateListItem" in code:
        tables.add("Effect")
    if relative.startswith(EFFECT_FOLDERS) or relative in EFFECT_LISTS:
        tables.add("Effect")
    else:
        tables |= UI_TABLES
    return tables


def excepted(relative, text):
    for name, pattern in EXCEPTIONS:
        if name == relative and (pattern == "*" or re.search(pattern, text)):
            return True
    return False


def texts(root):
    """Yields (tables, text, place) for every built-in text under root/src."""
    source = os.path.join(root, "src")
    for folder, _, names in sorted(os.walk(source)):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, source).replace(os.sep, "/")
            with open(path, encoding="utf-8") as f:
                raw = f.read()
            if not JAPANESE.search(raw):
                continue
            # Comments blanked line for line so that places stay right.
            code = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), raw)
            tables = file_tables(relative, code)
            for number, line in enumerate(code.split("\n"), 1):
                for match in LITERAL.finditer(line):
                    text = unescape(match.group(1))
                    if not JAPANESE.search(text) or excepted(relative, text):
                        continue
                    yield sorted(tables), text, "%s:%d" % (relative, number)


def language_file(path):
    parser = configparser.RawConfigParser(delimiters=("=",), comment_prefixes=(";",), strict=False,
                                          interpolation=None)
    parser.optionxform = str
    with open(path, encoding="utf-8-sig") as f:
        parser.read_file(f)
    return {s: {k.replace("\\n", "\n") for k in parser[s]} if parser.has_section(s) else set()
            for s in SECTIONS}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--check")
    args = parser.parse_args()
    listed = list(texts(args.root))
    if not args.check:
        for tables, text, place in listed:
            for table in tables:
                print("%s\t%s\t%s" % (table, text.replace("\n", "\\n"), place))
        return 0
    held = language_file(args.check)
    missing = []
    for tables, text, place in listed:
        for table in tables:
            if text not in held[table]:
                missing.append("%s: [%s] %s" % (place, table, text.replace("\n", "\\n")))
    for line in missing:
        print("untranslated " + line)
    print("%d texts checked, %d untranslated" % (len(listed), len(missing)))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
