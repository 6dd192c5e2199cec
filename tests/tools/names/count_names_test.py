#!/usr/bin/env python3
"""scripts/lib/count_names.py on small trees: a value repeated outside the allow-list fails, and so
does an allowed value declared in more places than its line allows (a new copy), in fewer, or in a
file its reason does not name; the places its line names pass."""

import os

from planted_trees import report, run_in_tree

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
    return run_in_tree(SCRIPT, {**BASE, **files, "allowed.txt": allow}, ["--allow", "{root}/allowed.txt", "--max", "0", "src"])


outcomes = []
for name, files, allow, status, text in CASES:
    got, out = run(files, allow)
    outcomes.append((name, got, status, out, text))
report("count_names", outcomes)
