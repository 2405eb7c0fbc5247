#!/usr/bin/env python3
"""Compiles every project source and header on its own with -fsyntax-only, in parallel.

Reads the compile commands of a configured non-unity build. It builds the targets' precompiled
headers first and stands in an empty file for each moc output a source includes (the syntax does
not depend on it), so nothing else of the build is needed. A source keeps its own command; a
header takes the command of a source of the same target (found by its folder) and is compiled
as the only include of an otherwise empty unit. Prints each failure and exits 1 if any.
"""
import json
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from syntax_units import folders, jobs, moc_stubs, root, run, syntax_only

build = Path(sys.argv[1]).resolve()

# The precompiled headers, with the build's own commands.
targets = subprocess.run(["ninja", "-C", str(build), "-t", "targets", "all"], check=True, capture_output=True,
                         text=True).stdout
pch_targets = [line.split(":")[0] for line in targets.splitlines() if line.split(":")[0].endswith("cmake_pch.hxx.gch")]


def build_pch(target):
    commands = subprocess.run(["ninja", "-C", str(build), "-t", "commands", target], check=True,
                              capture_output=True, text=True).stdout.splitlines()
    return target, subprocess.run(commands[-1], shell=True, cwd=build, capture_output=True, text=True)


with ThreadPoolExecutor(jobs()) as pool:
    for target, done in pool.map(build_pch, pch_targets):
        if done.returncode != 0:
            print(f"--- precompiled header {target} failed:\n{done.stderr}", file=sys.stderr)
            sys.exit(1)

units = []  # (name, arguments, stdin text or None, working directory)
commands_by_folder = {}
for entry in json.load(open(build / "compile_commands.json")):
    source = Path(entry["file"]).resolve()
    if build in source.parents or not source.is_relative_to(root):
        continue
    relative = source.relative_to(root)
    if relative.parts[0] not in folders:
        continue
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    arguments = syntax_only(arguments)
    units.append((str(relative), arguments, None, entry["directory"]))
    commands_by_folder.setdefault(relative.parent, (arguments, entry["directory"], source))


def command_for(header):
    """The command of a source in the header's folder or, failing that, the nearest folder above."""
    folder = header.parent
    while folder != Path("."):
        for candidate, value in commands_by_folder.items():
            if candidate == folder or folder in candidate.parents:
                return value
        folder = folder.parent
    return None


headers = sorted(p.relative_to(root) for f in folders for p in (root / f).rglob("*.h"))
for header in headers:
    if header.name == "pch.h":
        continue
    found = command_for(header)
    if found is None:
        print(f"no compile command for {header}", file=sys.stderr)
        sys.exit(1)
    arguments, directory, source = found
    arguments = [a for a in arguments if a != str(source)] + ["-x", "c++", "-"]
    units.append((str(header), arguments, f'#include "{root / header}"\n', directory))


stubs = moc_stubs(build, [root / name for name, _, text, _ in units if text is None])
units = [(name, arguments + ["-idirafter", str(stubs)], text, directory) for name, arguments, text, directory in units]
if run(units, "does not compile on its own"):
    print(f"all {len(units)} sources and headers compile on their own")
else:
    sys.exit(1)
