"""Compiles every source of a configured tree for its diagnostics alone: no objects, no links.

usage: compile_only.py COMPILE_COMMANDS JOBS

A second compiler's tree is there for what that compiler warns of (with warnings as errors), and
its warnings come from reading the code, not from writing objects or linking programs: each of the
tree's commands runs with -fsyntax-only in place of its output, the build's unity batches and
precompiled-header text included as the build would read them. What fails is printed with its
source and the compiler's words; the exit status is 1 when anything failed.
"""

import json
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def syntax_only(words):
    """The command without its outputs (object, dependency file) and with -fsyntax-only."""
    out, i = [], 0
    while i < len(words):
        w = words[i]
        if w in ("-o", "-MF", "-MT", "-MQ"):
            i += 2
            continue
        if w in ("-c", "-MD", "-MMD"):
            i += 1
            continue
        out.append(w)
        i += 1
    return out[:1] + ["-fsyntax-only"] + out[1:]


def main():
    commands_path, jobs = sys.argv[1], int(sys.argv[2])
    entries = json.load(open(commands_path))
    work = []
    for entry in entries:
        words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        work.append((entry["file"], entry["directory"], syntax_only(words)))
    print(f"compile-only: {len(work)} sources with {work[0][2][0] if work else 'no compiler'}", flush=True)

    def compile_one(item):
        source, directory, command = item
        done = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return source, done.returncode, done.stdout

    failed = 0
    with ThreadPoolExecutor(jobs) as pool:
        for source, status, out in pool.map(compile_one, work):
            if status != 0:
                failed += 1
                print(f"compile-only: {source} failed:\n{out}", flush=True)
    print(f"compile-only: {len(work) - failed} of {len(work)} sources compile without a warning")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
