"""What the syntax checks share: compile commands turned into syntax-only ones, empty stand-ins for
the moc outputs that sources include, and a parallel run that reports every unit that fails or warns."""
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor, as_completed
from pathlib import Path

root = Path(__file__).resolve().parent.parent
folders = ("app", "tests", "tools", "host")


def without_output(arguments):
    """The command without the compiler launcher, its output and its dependency files."""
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
    return out


def syntax_only(arguments):
    """The command checking syntax only."""
    return without_output(arguments) + ["-fsyntax-only"]


def moc_stubs(build, sources):
    """An include folder with an empty file for each moc output that the sources include (the syntax
    does not depend on it), so that a check needs nothing of the build."""
    stubs = build / "syntax-moc-stubs"
    stubs.mkdir(exist_ok=True)
    for source in sources:
        for moc in re.findall(r'^#include "([^"/]+\.moc)"', Path(source).read_text(), re.M):
            (stubs / moc).touch()
    return stubs


def jobs():
    return int(os.environ.get("SYNTAX_JOBS", len(os.sched_getaffinity(0))))


def run(units, describe, stop_at_first=False):
    """Runs (name, arguments, stdin text or None, working directory) units in parallel; prints each
    one that fails or warns, with `describe` (e.g. "does not compile on its own"). With
    `stop_at_first`, starts no unit after the first failure. True when all pass."""

    def check(unit):
        name, arguments, text, directory = unit
        done = subprocess.run(arguments, input=text, cwd=directory, capture_output=True, text=True)
        return name, done.returncode, done.stderr

    failed = 0
    with ThreadPoolExecutor(jobs()) as pool:
        pending = [pool.submit(check, unit) for unit in units]
        for future in as_completed(pending):
            if future.cancelled():
                continue
            name, code, errors = future.result()
            if code != 0 or errors.strip():
                failed += 1
                print(f"--- {name} {describe}:\n{errors}", file=sys.stderr)
                if stop_at_first:
                    for other in pending:
                        other.cancel()
    if failed:
        print(f"{failed} of {len(units)} units {describe}", file=sys.stderr)
    return failed == 0
