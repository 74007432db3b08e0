#!/usr/bin/env python3
"""Tests scripts/check-layers.py: the program's own src/ passes, and a small
tree fails exactly when one of its files includes against the layer order, or
includes a header of a library its own library does not link."""
import importlib.util
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "check-layers.py")

# The headers of the small tree, one per library that the cases reach.
HEADERS = ["platform/os/Os.h", "platform/window/Window.h", "platform/gpu/Gpu.h", "core/Core.h",
           "media/image/Image.h", "media/gpu/Gpu.h", "media/decode/Decode.h", "effect/Effect.h",
           "edit/Edit.h", "render/Render.h", "ui/dialogs/Dialogs.h", "app/App.h"]

# (the including file, what it includes, whether the check must fail)
CASES = [
    ("core/Text.cpp", "platform/os/Os.h", False),          # downward
    ("app/Main.cpp", "ui/dialogs/Dialogs.h", False),
    ("effect/Item.cpp", "effect/Effect.h", False),          # its own library
    ("platform/window/Queue.cpp", "platform/os/Os.h", False),  # declared within the platform layer
    ("media/gpu/Frame.cpp", "media/image/Image.h", False),  # declared within media
    ("media/decode/Reader.cpp", "media/image/Image.h", False),
    ("core/Ini.h", "system/header.h", False),               # not one of ours
    ("core/Event.cpp", "ui/dialogs/Dialogs.h", True),       # upward
    ("platform/os/File.cpp", "core/Core.h", True),
    ("effect/Number.cpp", "render/Render.h", True),
    ("media/gpu/Access.cpp", "effect/Effect.h", True),
    ("edit/Project.cpp", "app/App.h", True),
    ("platform/os/Thread.cpp", "platform/window/Window.h", True),  # sideways, not declared
    ("platform/gpu/Device.cpp", "platform/window/Window.h", True),
    ("media/image/Image.cpp", "media/gpu/Gpu.h", True),
    ("media/image/Raw.cpp", "media/decode/Decode.h", True),
]

# The libraries of the small tree that state their links (folder, CMakeLists.txt),
# for the cases below; folders without one have no link to check.
LIBRARIES = [
    ("platform/os", "velmo_library(velmo_platform_os)\n"),
    ("core", "velmo_library(velmo_core)\ntarget_link_libraries(velmo_core PUBLIC velmo_platform_os)\n"),
    ("media/image", "velmo_library(velmo_media_image)\n# velmo_platform_os\n"
                    "target_link_libraries(velmo_media_image PUBLIC\n  velmo_core)\n"),
    ("media/gpu", "velmo_library(velmo_media_gpu)\ntarget_link_libraries(velmo_media_gpu PUBLIC velmo_core)\n"),
    ("edit", "velmo_library(velmo_edit)\ntarget_link_libraries(velmo_edit PUBLIC velmo_media_image)\n"),
    # A library in a subfolder of another library's folder.
    ("edit/host", "add_library(velmo_edit_host STATIC Host.cpp)\n"),
]

# (the including file, what it includes, whether the check must fail): the
# layers allow each of these, the links decide.
LINK_CASES = [
    ("core/Text.cpp", "platform/os/Os.h", False),            # linked directly
    ("edit/Edit.cpp", "platform/os/Os.h", False),            # through what it links
    ("edit/Edit.cpp", "media/gpu/Gpu.h", True),              # not linked
    ("media/gpu/Frame.cpp", "media/image/Image.h", True),
    ("media/image/Raw.cpp", "platform/os/Os.h", False),      # a link split over lines, beside a comment
    ("edit/host/Host.cpp", "edit/Edit.h", True),             # the enclosing folder's library is another one
    ("edit/host/Host.cpp", "core/Core.h", True),
    ("effect/Item.cpp", "media/gpu/Gpu.h", False),           # its own folder states no library
]


# Every way the script is started: by Python, as the other scripts here are
# (through bash), and as a program. Each must give the same answer on the
# program's src/ and on a tree that fails; the table of cases is checked
# once, by the script's own check run in this process.
STARTERS = [[sys.executable, SCRIPT], ["bash", SCRIPT], [SCRIPT]]


def run(starter, src):
    return subprocess.run(starter + [src], capture_output=True, text=True)


def load_script():
    spec = importlib.util.spec_from_file_location("check_layers", SCRIPT)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main():
    failures = []
    for starter in STARTERS:
        failures += check_starter(starter)
    failures += check_cases(load_script())
    for f in failures:
        print(f, file=sys.stderr)
    total = 2 * len(STARTERS) + len(CASES) + len(LINK_CASES)
    print(f"{total - len(failures)} of {total} cases pass")
    return 1 if failures else 0


def check_starter(starter):
    failures = []
    how = " ".join(os.path.basename(part) for part in starter)
    real = run(starter, os.path.join(ROOT, "src"))
    if real.returncode != 0:
        failures.append(f"{how}: the program's src/ fails the check:\n" + real.stderr)
    source, target, _ = next(case for case in CASES if case[2])
    with tempfile.TemporaryDirectory() as src:
        write_tree(src, source, target)
        result = run(starter, src)
        if result.returncode == 0 or f"{source}:3:" not in result.stderr:
            failures.append(f"{how}: {source} including {target}: expected a failure naming the line, got exit "
                            f"{result.returncode}\n{result.stderr}")
    return failures


def check_cases(script):
    failures = []
    for source, target, must_fail in CASES:
        with tempfile.TemporaryDirectory() as src:
            write_tree(src, source, target)
            problems = script.check(src)
            if bool(problems) != must_fail:
                failures.append(f"{source} including {target}: expected {'failure' if must_fail else 'success'}, "
                                f"got {problems}")
            elif must_fail and not any(p.startswith(f"{source}:3:") for p in problems):
                failures.append(f"{source} including {target}: the report does not name the line\n{problems}")
    for source, target, must_fail in LINK_CASES:
        with tempfile.TemporaryDirectory() as src:
            write_tree(src, source, target)
            for folder, text in LIBRARIES:
                open(os.path.join(src, folder, "CMakeLists.txt"), "w").write(text)
            problems = script.check(src)
            if bool(problems) != must_fail:
                failures.append(f"{source} including {target} with links: expected "
                                f"{'failure' if must_fail else 'success'}, got {problems}")
            elif must_fail and not any(p.startswith(f"{source}:3:") and "without linking it" in p for p in problems):
                failures.append(f"{source} including {target}: the report does not name the line and the link\n"
                                f"{problems}")
    return failures


def write_tree(src, source, target):
    for header in HEADERS + ["edit/host/Host.h"]:
        os.makedirs(os.path.dirname(os.path.join(src, header)), exist_ok=True)
        open(os.path.join(src, header), "w").write("#pragma once\n")
    path = os.path.join(src, source)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "w").write(f'#include <vector>\n\n#include "{target}"\n')


if __name__ == "__main__":
    sys.exit(main())
