#!/usr/bin/env python3
"""Compiles every project source and header on its own with -fsyntax-only, in parallel.

Reads the compile commands of a configured non-unity build. It builds the targets' precompiled
headers first and stands in an empty file for each moc output a source includes (the syntax does
not depend on it), so nothing else of the build is needed. A source keeps its own command; a
header takes the command of a source of the same target (found by its folder) and is compiled
as the only include of an otherwise empty unit. Prints each failure and exits 1 if any.
"""
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

build = Path(sys.argv[1]).resolve()
root = Path(__file__).resolve().parent.parent
folders = ("app", "tests", "tools", "host")


def syntax_only(arguments):
    """The command without its output and dependency files, checking syntax only."""
    out, skip = [], False
    if Path(arguments[0]).name == "ccache":  # nothing to cache without an output
        arguments = arguments[1:]
    for a in arguments:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD"):
            continue
        out.append(a)
    return out + ["-fsyntax-only"]


jobs = int(os.environ.get("STANDALONE_JOBS", os.cpu_count() or 2))

# The precompiled headers, with the build's own commands.
targets = subprocess.run(["ninja", "-C", str(build), "-t", "targets", "all"], check=True, capture_output=True,
                         text=True).stdout
pch_targets = [line.split(":")[0] for line in targets.splitlines() if line.split(":")[0].endswith("cmake_pch.hxx.gch")]


def build_pch(target):
    commands = subprocess.run(["ninja", "-C", str(build), "-t", "commands", target], check=True,
                              capture_output=True, text=True).stdout.splitlines()
    return target, subprocess.run(commands[-1], shell=True, cwd=build, capture_output=True, text=True)


with ThreadPoolExecutor(jobs) as pool:
    for target, done in pool.map(build_pch, pch_targets):
        if done.returncode != 0:
            print(f"--- precompiled header {target} failed:\n{done.stderr}", file=sys.stderr)
            sys.exit(1)

# Empty stand-ins for the moc outputs that sources include.
stubs = build / "standalone-moc-stubs"
stubs.mkdir(exist_ok=True)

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
    arguments = syntax_only(arguments) + ["-idirafter", str(stubs)]
    for moc in re.findall(r'^#include "([^"/]+\.moc)"', source.read_text(), re.M):
        (stubs / moc).touch()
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


def check(unit):
    name, arguments, text, directory = unit
    done = subprocess.run(arguments, input=text, cwd=directory, capture_output=True, text=True)
    return name, done.returncode, done.stderr


failed = 0
with ThreadPoolExecutor(jobs) as pool:
    for name, code, errors in pool.map(check, units):
        if code != 0 or errors.strip():
            failed += 1
            print(f"--- {name} does not compile on its own:\n{errors}", file=sys.stderr)
if failed:
    print(f"{failed} of {len(units)} units do not compile on their own", file=sys.stderr)
else:
    print(f"all {len(units)} sources and headers compile on their own")
sys.exit(1 if failed else 0)
