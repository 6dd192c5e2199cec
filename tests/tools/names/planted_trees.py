"""The harness the names checks' case tests share: each case writes its files into a small tree of
its own, runs the check on it, and wants an exit status and a text in the check's output."""

import os
import subprocess
import sys
import tempfile


def run_in_tree(script, files, arguments=()):
    """Writes `files` (path -> text) under a new folder and runs `script --root FOLDER ARGUMENTS`;
    an argument "{root}" is that folder. Returns the exit status and the output."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as handle:
                handle.write(text)
        done = subprocess.run([sys.executable, script, "--root", root] + [a.replace("{root}", root) for a in arguments],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def report(label, outcomes):
    """`outcomes`: (name, status, wanted status, output, wanted text). Prints each failed case and
    exits with the verdict."""
    failures = 0
    for name, got, status, out, text in outcomes:
        if got != status or text not in out:
            print(f"FAIL: {name}: exit {got} (wanted {status}), wanted '{text}' in:\n{out}")
            failures += 1
    print(f"{label}: all cases pass" if not failures else f"{label}: {failures} case(s) fail")
    sys.exit(1 if failures else 0)
