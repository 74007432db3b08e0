#!/usr/bin/env python3
"""Tests scripts/check-hooks.py: the program's own src/ passes, and a small
tree fails exactly when one of its hooks has no installer in the program."""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "check-hooks.py")

# A header of hooks: a free one, a class's, one installed through a scope
# class, and two setters that are not hooks (another type; one inside a body).
HOOKS_H = """#pragma once
#include "core/HookScope.h"
namespace System {
using Reader = int (*)();
// setReader(Reader) in a comment is no hook.
Reader setReader(Reader reader);
class Service {
public:
    using Stop = void (*)();
    static Stop setStop(Stop stop) { return stop; }
    void setSize(int size);
    void reset() { setSize(0); }
};
using Presenter = void (*)(int);
Presenter setPresenter(Presenter presenter);
class PresenterScope : public HookScope<Presenter> {
public:
    explicit PresenterScope(Presenter presenter) : HookScope(setPresenter, presenter) {}
};
}  // namespace System
"""
# The same names in another namespace: installing one does not install the other.
OTHER_H = """#pragma once
namespace Render {
class Host;
Host* setReader(Host* host);
}  // namespace Render
"""
HOOKS = ["System::setReader", "Service::setStop", "System::setPresenter", "Render::setReader"]
EVERY_INSTALLER = ("System::setReader(nullptr);\nSystem::Service::setStop(nullptr);\n"
                   "System::PresenterScope scope(nullptr);\nRender::setReader(nullptr);\n")

# (file, text, the hooks that must be reported without an installer)
CASES = [
    ("app/Main.cpp", EVERY_INSTALLER, []),
    # An installer in the layer that installs it, not only in the program's top.
    ("ui/Panel.cpp", EVERY_INSTALLER, []),
    ("app/Main.cpp", "System::setReader(nullptr);\nSystem::PresenterScope scope(nullptr);\n",
     ["Service::setStop", "Render::setReader"]),
    ("app/Main.cpp", "System::Service::setStop(nullptr);\nRender::setReader(nullptr);\n",
     ["System::setReader", "System::setPresenter"]),
    # A hook's own source file does not install it; another one's does.
    ("core/Hooks.cpp", EVERY_INSTALLER, HOOKS[:3]),
    # Only in a comment or a text.
    ("app/Main.cpp", "// System::setReader\nconst char* s = \"Service::setStop System::PresenterScope Render::setReader\";\n",
     HOOKS),
    # Under the platform nothing is a hook.
    ("platform/os/Os.h", "#pragma once\nnamespace Os {\nusing F = void (*)();\nF setHandler(F f);\n}\n", HOOKS),
]


# Every way the script is started: by Python, through bash, as a program.
STARTERS = [[sys.executable, SCRIPT], ["bash", SCRIPT], [SCRIPT]]


def write(src, rel, text):
    path = os.path.join(src, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "w").write(text)


def check(starter):
    failures = []
    how = " ".join(os.path.basename(part) for part in starter)
    real = subprocess.run(starter + [os.path.join(ROOT, "src")], capture_output=True, text=True)
    if real.returncode != 0:
        failures.append(f"{how}: the program's src/ fails the check:\n" + real.stderr)
    for rel, text, missing in CASES:
        with tempfile.TemporaryDirectory() as src:
            write(src, "core/Hooks.h", HOOKS_H)
            write(src, "render/Other.h", OTHER_H)
            write(src, rel, text)
            result = subprocess.run(starter + [src], capture_output=True, text=True)
            reported = sorted(h for h in HOOKS if f"the hook {h} has no installer" in result.stderr)
            if (result.returncode != 0) != bool(missing) or reported != sorted(missing):
                failures.append(f"{how}: {rel} with {text!r}: expected {sorted(missing)} reported, got exit "
                                f"{result.returncode} and {reported}\n{result.stderr}")
    return failures


def main():
    failures = []
    for starter in STARTERS:
        failures += check(starter)
    for f in failures:
        print(f, file=sys.stderr)
    total = (len(CASES) + 1) * len(STARTERS)
    print(f"{total - len(failures)} of {total} cases pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
