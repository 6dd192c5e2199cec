#!/usr/bin/env python3
"""scripts/lib/count_names.py on small trees: a value repeated outside the allow-list fails, and so
does an allowed value declared in more places than its line allows (a new copy), in fewer, or in a
file its reason does not name; the places its line names pass."""

import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "..", "scripts", "lib", "count_names.py")

# Two places of "timecap", allowed by this line.
BASE = {
    "src/hog/Scene.h": 'constexpr const char* kTimeCap = "timecap";\n',
    "src/hog/Mode.h": 'static const char* kSkippedClip = "timecap";\n',
}
ALLOW = '"timecap" 2 a clip\'s name; places: Scene.h kTimeCap, Mode.h kSkippedClip\n'

# name, files added to the base tree, allow-list, exit status wanted, text wanted in the output
CASES = [
    ("the places the line names", {}, ALLOW, 0, "0 (and 1 allowed)"),
    ("a value repeated without a line", {}, "", 1, '"timecap" in 2 places'),
    ("a new copy of an allowed value", {"src/quests/Tip.h": 'const std::string kClip = "timecap";\n'}, ALLOW, 1,
     "declared in 3 places, the allow-list allows 2: a new copy"),
    ("a new copy in a file the reason names", {"src/hog/Mode.cpp": 'constexpr char kClip[] = "timecap";\n'},
     ALLOW.replace("Mode.h", "Mode.cpp Mode.h"), 1, "a new copy"),
    ("a copy gone", {"src/hog/Mode.h": "\n"}, ALLOW, 1, "declared in 1 places, the allow-list allows 2: lower"),
    ("a place moved to a file the reason leaves out",
     {"src/hog/Mode.h": "\n", "src/hog/Clip.h": 'constexpr char kClip[] = "timecap";\n'}, ALLOW, 1,
     "src/hog/Clip.h:1 kClip: its file Clip.h is not named in the reason"),
    ("a line without its number", {}, '"timecap" a clip\'s name; places: Scene.h, Mode.h\n', 2,
     "expected a quoted value, a number of places"),
]


def run(files, allow):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**BASE, **files}.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as handle:
                handle.write(text)
        with open(os.path.join(root, "allowed.txt"), "w", encoding="utf-8") as handle:
            handle.write(allow)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root, "--allow", os.path.join(root, "allowed.txt"),
                               "--max", "0", "src"], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


failures = 0
for name, files, allow, status, text in CASES:
    got, out = run(files, allow)
    if got != status or text not in out:
        print(f"FAIL: {name}: exit {got} (wanted {status}), wanted '{text}' in:\n{out}")
        failures += 1
print("count_names: all cases pass" if not failures else f"count_names: {failures} case(s) fail")
sys.exit(1 if failures else 0)
