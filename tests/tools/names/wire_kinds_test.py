#!/usr/bin/env python3
"""scripts/lib/wire_kinds.py on small trees: a kind given digits outside src/server/WireKinds.h fails
(a constant, a quoted code, an enumerator of a kind's enum; in the game, the local server and the
content tools), unless the allow-list names it; a line of the allow-list that names nothing fails."""

import os

from planted_trees import report, run_in_tree

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "..", "scripts", "lib", "wire_kinds.py")

# The shared header may hold digits; a constant that names its kind holds none.
BASE = {
    "src/server/WireKinds.h": "enum class DecorationKind { Wonder = 2 };\nconstexpr int kKindCode = 2;\n",
    "src/garden/Drawer.h": "static constexpr int kKindWonder = wireNumber(DecorationKind::Wonder);\n"
                           "static constexpr int kTutorialBuyStep = 21;\n"
                           "// static constexpr int kKindOld = 2;\n",
}
ALLOW = "src/quests/Popup.h kStepMode a popup's display mode\n"

# name, files added to the base tree, allow-list, exit status wanted, text wanted in the output
CASES = [
    ("the shared header and a named kind", {}, "", 0, "outside src/server/WireKinds.h: 0"),
    ("a kind given digits in the game", {"src/garden/Tile.h": "    static constexpr int kKindWonder = 2;\n"}, "", 1,
     "src/garden/Tile.h:1: kKindWonder = 2"),
    ("a code given as text in the local server",
     {"apps/devserver/Shop.cpp": 'constexpr const char* kChapterKind = "10";\n'}, "", 1,
     'apps/devserver/Shop.cpp:1: kChapterKind = "10"'),
    ("a quest action given as text",
     {"apps/devserver/Gate.cpp": 'constexpr std::string_view kItemBoughtAction = "3";\n'}, "", 1, "kItemBoughtAction"),
    ("an enumerator of a kind's enum in the content tools",
     {"tools/content/Buildings.h": "enum BuildingKind : int {\n    kArtifact = 1,\n    kWonder = 2,\n};\n"}, "", 1,
     "tools/content/Buildings.h:3: BuildingKind::kWonder = 2"),
    ("digits the allow-list names", {"src/quests/Popup.h": "static constexpr int kStepMode = 1;\n"}, ALLOW, 0,
     "0 (and 1 allowed)"),
    ("an allowed name in another file", {"src/store/Popup.h": "static constexpr int kStepMode = 1;\n"}, ALLOW, 1,
     "src/store/Popup.h:1: kStepMode = 1"),
    ("a line that names nothing any more", {}, ALLOW, 1, "allow-list: src/quests/Popup.h kStepMode: no such declaration"),
    ("a line without its reason", {}, "src/quests/Popup.h kStepMode\n", 2, "expected a file, a name and a reason"),
]


def run(files, allow):
    return run_in_tree(SCRIPT, {**BASE, **files, "allowed.txt": allow}, ["--allow", "{root}/allowed.txt"])


outcomes = []
for name, files, allow, status, text in CASES:
    got, out = run(files, allow)
    outcomes.append((name, got, status, out, text))
report("wire_kinds", outcomes)
