#!/usr/bin/env python3
"""scripts/lib/count_access.py --max-global on small trees: each way of reaching the server session
without a handle fails in a folder of the game and is named with its file and line, and so does one
reach over the ceiling; a handle handed on, a comment and the composition root pass."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "names"))
from planted_trees import report, run_in_tree  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "..", "scripts", "lib", "count_access.py")

SCENE_MODEL = "src/hog/scene/SceneModel.cpp"


def scene_model(line):
    """The scene model's loader with `line` on its fifth line."""
    return (
        '#include "server/ServerSession.h"\n\nvoid SceneModel::loadScene(SceneItemsVO& record)\n{\n    '
        + line
        + "\n}\n"
    )


# Each folder counted, with the handle its objects are given.
BASE = {
    SCENE_MODEL: scene_model("auto user = ServerSession::of(m_server).user();"),
    "src/garden/Tile.cpp": "void Tile::draw() { ViewManager::serverOf(m_views).user(); }\n",
    "src/social/Row.h": "explicit Row(std::weak_ptr<ViewManager> views, std::weak_ptr<ServerSession> server);\n",
    "src/quests/Quest.cpp": "",
    "src/store/Offer.cpp": "",
    "src/shell/Panel.cpp": "",
}

# name, files added to the base tree, ceiling, exit status wanted, text wanted in the output
CASES = [
    ("handles handed on", {}, 0, 0, "| total | 0 | 0 | 0 | 0 | 0 | 0 |"),
    ("the innermost session", {SCENE_MODEL: scene_model("auto user = ServerSession::innermost().user();")}, 0, 1,
     "src/hog/scene/SceneModel.cpp:5: ServerSession::innermost()"),
    ("a static of the session",
     {"src/garden/Tile.cpp": "void Tile::draw()\n{\n    ServerSession::modelManager();\n}\n"}, 0, 1,
     "src/garden/Tile.cpp:3: ServerSession::modelManager()"),
    ("the process's model services", {"src/quests/Quest.cpp": "auto s = ModelServices::current().resourceStream;\n"},
     0, 1, "src/quests/Quest.cpp:1: ModelServices::current()"),
    ("an empty view manager asked", {"src/social/Cell.cpp": "auto user = ViewManager::serverOf({}).user();\n"}, 0, 1,
     "src/social/Cell.cpp:1: serverOf({})"),
    ("an empty session asked", {"src/store/Offer.cpp": "auto user = ServerSession::of( { } ).user();\n"}, 0, 1,
     "src/store/Offer.cpp:1: of( { } )"),
    ("an empty handle handed on",
     {"src/shell/Panel.cpp": "auto row = std::make_shared<Row>(m_views,\n    std::weak_ptr<ServerSession>());\n"}, 0, 1,
     "src/shell/Panel.cpp:2: std::weak_ptr<ServerSession>()"),
    ("a handle defaulting to empty",
     {"src/social/Row.h": "Row(std::weak_ptr<ViewManager> views, std::weak_ptr<ServerSession> server = {});\n"}, 0, 1,
     "src/social/Row.h:1: std::weak_ptr<ServerSession> server = {}"),
    ("one over the ceiling",
     {SCENE_MODEL: scene_model("ServerSession::innermost();"), "src/store/Offer.cpp": "GameServices::current();"},
     1, 1, "2 reaches of the server session without a handle, more than 1"),
    ("at the ceiling", {SCENE_MODEL: scene_model("ServerSession::innermost().user();")}, 1, 0, "| total |"),
    ("a comment", {SCENE_MODEL: scene_model("// not ServerSession::innermost(): the model's own session")}, 0, 0,
     "| total |"),
    ("the composition root", {"src/app/Root.cpp": "auto user = ServerSession::innermost().user();\n"}, 0, 0,
     "| total |"),
]

outcomes = []
for name, files, ceiling, status, text in CASES:
    got, out = run_in_tree(SCRIPT, {**BASE, **files}, ["--max-global", str(ceiling)])
    outcomes.append((name, got, status, out, text))
report("count_access", outcomes)
