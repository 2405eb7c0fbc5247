#!/usr/bin/env python3
"""Checks that the optimised configurations (Release, RelWithDebInfo) compile where they can differ
from the build that scripts/test makes. That build compiles at -Og, so GCC's front end already
instantiates templates as it does at -O2 (a constexpr call is folded where it stands, earlier than
at -O0): a batch whose file uses a type before a later file of the batch specialises one of its
templates fails there. What remains is NDEBUG (and QT_NO_DEBUG): every unit whose project files,
or the project headers they include, test it or use assert() is compiled with -fsyntax-only as an
optimised build sees it: -O2, NDEBUG and QT_NO_DEBUG, no sanitizers, no debug information.
(Q_ASSERT compiles its condition in both.)

Each precompiled header those units use is built once more with those flags, beside the build's own.
Moc outputs that sources include are stood in by empty files, so nothing of the build is needed:
the check can run before it.
    optimised_units.py BUILD_DIR
"""
import json
import re
import shlex
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from syntax_units import jobs, moc_stubs, root, run, without_output

build = Path(sys.argv[1]).resolve()
check = build / "optimised-check"


def optimised(arguments):
    """The build's command as an optimised configuration has it."""
    out = []
    for a in without_output(arguments):
        if a.startswith(("-fsanitize", "-fno-sanitize", "-g", "-O")) or a == "-DQT_NO_DEBUG" or a == "-DNDEBUG":
            continue
        out.append(a)
    return out[:1] + ["-O2", "-DNDEBUG", "-DQT_NO_DEBUG"] + out[1:]


def pch_copy(header):
    """Where the check keeps its own build of a precompiled header: the same text in a folder of its own."""
    relative = Path(header).parent.relative_to(build)
    return check / relative / Path(header).name


entries = json.load(open(build / "compile_commands.json"))
pch_builds, units = [], []
for entry in entries:
    arguments = optimised(entry.get("arguments") or shlex.split(entry["command"]))
    # Each -include of a precompiled header points at the check's own build of it.
    for i, a in enumerate(arguments[:-1]):
        if a == "-include" and arguments[i + 1].endswith("cmake_pch.hxx"):
            arguments[i + 1] = str(pch_copy(arguments[i + 1]))
    source = Path(entry["file"]).resolve()
    if source.name == "cmake_pch.hxx.cxx":
        header = pch_copy(source.with_suffix(""))
        pch_builds.append((source.with_suffix(""), header, arguments + ["-o", f"{header}.gch"], entry["directory"]))
    elif build in source.parents and "Unity" not in source.parts:
        continue  # moc and resource outputs
    elif build in source.parents or source.is_relative_to(root):
        units.append((str(source.relative_to(build) if build in source.parents else source.relative_to(root)),
                      arguments + ["-fsyntax-only"], None, entry["directory"]))


def build_pch(item):
    original, header, arguments, directory = item
    header.parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(original, header)
    return header, subprocess.run(arguments, cwd=directory, capture_output=True, text=True)


# The files that each unit compiles: a batch's are the sources it includes.
files = {}
for name, _, _, _ in units:
    if name.endswith(".cxx"):
        files[name] = [Path(f) for f in re.findall(r'^#include "([^"]+)"', (build / name).read_text(), re.M)]
    else:
        files[name] = [root / name]

# Project code that compiles differently under NDEBUG.
differs = re.compile(r"\bNDEBUG\b|\bQT_NO_DEBUG\b|\bQT_DEBUG\b|__OPTIMIZE__|(?<!\w)assert\s*\(")
quoted = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
seen = {}


def sensitive(path, include_dirs):
    """True when the file or a project header it includes, at any depth, differs under NDEBUG."""
    path = path.resolve()
    if path in seen:
        return seen[path]
    seen[path] = False  # a cycle adds nothing
    text = path.read_text(errors="replace")
    found = bool(differs.search(text))
    for name in quoted.findall(text):
        if found:
            break
        for folder in [path.parent, *include_dirs]:
            candidate = folder / name
            if candidate.is_file() and candidate.resolve().is_relative_to(root):
                found = sensitive(candidate, include_dirs)
                break
    seen[path] = found
    return found


def include_dirs(arguments):
    return [Path(a[2:]) for a in arguments if a.startswith("-I") and len(a) > 2]


units = [unit for unit in units if any(sensitive(f, include_dirs(unit[1])) for f in files[unit[0]])]
if not units:
    print("no unit differs under NDEBUG: the build at -Og stands for the optimised configurations")
    sys.exit(0)
used = {a for unit in units for a in unit[1] if a.endswith("cmake_pch.hxx")}
pch_builds = [item for item in pch_builds if str(item[1]) in used]
with ThreadPoolExecutor(jobs()) as pool:
    for header, done in pool.map(build_pch, pch_builds):
        if done.returncode != 0 or done.stderr.strip():
            print(f"--- precompiled header {header} fails optimised:\n{done.stderr}", file=sys.stderr)
            sys.exit(1)

check.mkdir(parents=True, exist_ok=True)
stubs = moc_stubs(check, [f for unit in files.values() for f in unit])
units = [(name, arguments + ["-idirafter", str(stubs)], text, directory) for name, arguments, text, directory in units]
# The unit holding the most recently changed source first, so that a fault just made shows at once;
# then the batches before the single sources, so that the last unit to finish is a short one.
units.sort(key=lambda unit: (-max(f.stat().st_mtime for f in files[unit[0]]), not unit[0].endswith(".cxx")))
if run(units, "does not compile optimised", stop_at_first=True):
    print(f"all {len(units)} units compile optimised (-O2, NDEBUG)")
else:
    sys.exit(1)
