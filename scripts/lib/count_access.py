#!/usr/bin/env python3
"""Counts, per folder of the game, the calls that reach a game's objects through a static accessor.

An object that reads its collaborators through a static accessor hides what it touches: the
accessor answers from whichever session is innermost in the process, and a reader of the class
cannot see from its constructor what it reaches. This counts, in each folder of src/ (by default
the six above the shell and the server), the calls still made that way:

    server floor   the server floor's accessors (the player and mission models, the model
                   registry, the action executor, the network controller, the services)
    session        every static accessor that forwards to a floor session (the server floor's
                   included), listed in SESSION_ACCESSORS below
    XSession       a floor session's own current() outside src/app (the composition root)
    HOGManager     a play mode (src/hog/play) reaching its coordinator through its accessor
    ForTests       a ...ForTests()/...ForTesting() function declared in a header of src/
    global         a reach of the server session that no handle names: innermost() however it is
                   spelled, a static of the session (ServerSession::X() called without a handle) or
                   of its services (ModelServices::current() and the like), an empty handle asked
                   for (serverOf({}), of({})) or handed on (std::weak_ptr<ServerSession>() as an
                   argument), and a handle parameter that defaults to empty (each caller that leaves
                   it out hands on an empty handle unseen)

and prints a table, one row a folder and a total. Comments, and an accessor's own definition, are
left out of the count (a global reach is counted in a definition too: an accessor that answers from
the innermost session is the reach itself). With --list, or when the ceiling is passed, each global
reach is printed with its file and line.

Exit status: 0, or 1 with --max-server N when more than N server-floor calls remain in the folders
counted, or with --max-global N when more than N global reaches do. The composition root (src/app)
joins the game's sessions and is not one of the folders counted.
"""

import argparse
import os
import re
import sys

FOLDERS = ("hog", "garden", "social", "quests", "store", "shell")

SERVER_FLOOR = (
    "UserModel::shared",
    "ModelManager::getModelManagerInstance",
    "ActionManager::sharedInstance",
    "NetController::instance",
    "ServerServices::current",
    "GameServices::current",
    "HOGModel::shared",
    "SceneModel::shared",
)

# The static accessors that answer from a floor session, besides the server floor's: each reads
# the innermost session of its floor (directly, or through another accessor here).
SESSION_ACCESSORS = SERVER_FLOOR + (
    "ModelServices::current",
    "DataManager::getSharedInstance",
    "UITextManager::getSharedInstance",
    "UITextManager::existing",
    # The shell's.
    "ViewManager::sharedInstance",
    "IMainViewController::shared",
    "GameViewController::sharedInstance",
    "IQuestArrows::installed",
    # The quests'.
    "QuestManager::sharedInstance",
    "QuestUIManager::sharedInstance",
    "QuestUIManager::existingInstance",
    "TutorialManager::sharedInstance",
    "TutorialManager::existingInstance",
    "TutorialViewController::getInstance",
    "TutorialViewController::getInstanceIfMade",
    "TutorialConversationController::getInstance",
    "TutorialConversationController::getInstanceIfMade",
    "CharacterConversationController::getInstance",
    "CharacterConversationController::getInstanceIfMade",
    "IQuestPopupHost::installed",
    "IQuestStartup::sharedInstance",
    # The store's.
    "NewsPaperManager::sharedInstance",
    "NewsPaperManager::sharedInstanceIfMade",
    "ProductIDCollection::sharedInstance",
    "PaymentTransactionObserver::sharedInstance",
    "DailyBonusRatingPrompt::shared",
    "IStoreStartup::sharedInstance",
    "INewsPaperHost::installed",
    "IOfferHost::installed",
    "IDailyBonusPostHost::installed",
    "ILevelUpHost::installed",
    # The social floor's.
    "SocialManager::sharedInstance",
    "SocialManager::existingInstance",
    "KIV::sharedInstance",
    "FriendModel::sharedInstance",
    "UserPool::sharedInstance",
    "GiftManager::sharedInstance",
    "ChallengeManager::sharedInstance",
    "InviteTileManager::sharedInstance",
    "InviteTileManager::existingInstance",
    "ISocialManagerHost::installed",
    "ISocialGameHost::installed",
    "ISocialStartup::sharedInstance",
    # The garden's.
    "IsoManager::sharedInstance",
    "IGardenStartup::sharedInstance",
    "MaterialManager::sharedInstance",
    "IMaterialStartup::sharedInstance",
    "ISOBottomHudController::getSharedInstance",
    "ISOTopHudController::sharedInstance",
    "IGardenBarsHost::installed",
    "IBuildingDrawerHost::installed",
    "ILevelUpgradeHost::installed",
    "RoadManager::sharedInstance",
    # The scenes'.
    "HOGManager::sharedInstance",
    "HOGManager::existingInstance",
    "UIHOGScene::sharedInstance",
    "HogBottomHudController::getInstance",
    "HogTopHudController::getInstance",
    "IHOGStartup::sharedInstance",
    "ModeManager::sharedInstance",
    "ISceneSelectServices::installed",
    "ISocialWallPost::installed",
)

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")

# A handle of the server session, or of the view manager that leads to it.
HANDLE = r"std::weak_ptr<\s*(?:ServerSession|ViewManager)\s*>"
GLOBAL_REACH = re.compile(
    r"(?<![\w:])(?:\w+::)*innermost\s*\(\s*\)"
    r"|(?<![\w:])ServerSession::(?!innermost\b)\w+\s*\(\s*\)"
    r"|(?<![\w:])(?:ModelServices|GameServices|ServerServices)::current\s*\(\s*\)"
    r"|(?<![\w])(?:serverOf|of)\s*\(\s*(?:\{\s*\}|" + HANDLE + r"\s*(?:\(\s*\)|\{\s*\}))\s*\)"
    r"|(?<=[(,])\s*" + HANDLE + r"\s*(?:\(\s*\)|\{\s*\})(?=\s*[),])"
    r"|" + HANDLE + r"\s+\w+\s*=\s*(?:\{\s*\}|nullptr|" + HANDLE + r"\s*(?:\(\s*\)|\{\s*\}))"
)
FLOOR_SESSION = re.compile(r"(?<![\w:])(?:Shell|Store|Quest|Social|Garden|Scene)Session::current\(\)")
FOR_TESTS = re.compile(r"\b\w+(?:ForTests|ForTesting)\s*\(")
LITERAL_OR_COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"', re.S)


def calls_of(names):
    return re.compile(r"(?<![\w:])(?:" + "|".join(re.escape(n) for n in names) + r")\(\)")


def code_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    return LITERAL_OR_COMMENT.sub(lambda m: '""' if m.group(0).startswith('"') else " ", text)


# An accessor's own definition starts its line ("std::shared_ptr<X> X::shared()"); a call never does.
DEFINITION = re.compile(r"^[A-Za-z_][\w:<>,*& ]*\s[*&]?\w+::\w+\(\)(?: const)?\s*$", re.M)


def without_definitions(code):
    return DEFINITION.sub("", code)


def source_files(folder):
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(root, name)


def is_play_mode(path):
    # The play modes and what they open live in src/hog/play.
    return (os.sep + "hog" + os.sep + "play" + os.sep) in path


def global_reaches(path, whole):
    """Each global reach of a file's code (comments and literals blanked), as (path, line, text)."""
    found = []
    for match in GLOBAL_REACH.finditer(whole):
        text = match.group(0)
        start = match.start() + len(text) - len(text.lstrip())
        found.append((path, whole.count("\n", 0, start) + 1, " ".join(text.split())))
    return found


def count_folder(folder, reaches):
    server, session = calls_of(SERVER_FLOOR), calls_of(SESSION_ACCESSORS)
    coordinator = calls_of(("HOGManager::sharedInstance",))
    counts = {"server floor": 0, "session": 0, "XSession": 0, "HOGManager": 0, "ForTests": 0, "global": 0}
    for path in source_files(folder):
        whole = code_of(path)
        code = without_definitions(whole)
        found = global_reaches(path, whole)
        counts["global"] += len(found)
        reaches.extend(found)
        counts["server floor"] += len(server.findall(code))
        counts["session"] += len(session.findall(code))
        # A floor session's current() is counted where it is defined too: it is to go.
        counts["XSession"] += len(FLOOR_SESSION.findall(whole))
        if is_play_mode(path):
            counts["HOGManager"] += len(coordinator.findall(code))
        if path.endswith((".h", ".hpp")):
            counts["ForTests"] += len(FOR_TESTS.findall(code))
    return counts


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--folders", nargs="*", default=list(FOLDERS), help="folders of src/ to count")
    parser.add_argument("--max-server", type=int, default=None, help="fail above this many server-floor calls")
    parser.add_argument("--max-global", type=int, default=None, help="fail above this many global reaches")
    parser.add_argument("--list", action="store_true", help="print each global reach with its file and line")
    args = parser.parse_args(argv)

    reaches = []
    rows = [(name, count_folder(os.path.join(args.root, "src", name), reaches)) for name in args.folders]
    columns = ["server floor", "session", "XSession", "HOGManager", "ForTests", "global"]
    total = {c: sum(r[c] for _, r in rows) for c in columns}
    print("| folder | " + " | ".join(columns) + " |")
    print("| --- |" + " ---: |" * len(columns))
    for name, row in rows + [("total", total)]:
        print(f"| {name} | " + " | ".join(str(row[c]) for c in columns) + " |")
    over_global = args.max_global is not None and total["global"] > args.max_global
    if args.list or over_global:
        out = sys.stderr if over_global else sys.stdout
        for path, line, text in reaches:
            print(f"{os.path.relpath(path, args.root)}:{line}: {text}", file=out)
    status = 0
    if args.max_server is not None and total["server floor"] > args.max_server:
        print(f"{total['server floor']} server-floor accessor calls, more than {args.max_server}", file=sys.stderr)
        status = 1
    if over_global:
        print(f"{total['global']} reaches of the server session without a handle, more than {args.max_global}: "
              "hand the object the session (or the view manager) that made it", file=sys.stderr)
        status = 1
    elif args.max_global is not None and total["global"] < args.max_global:
        print(f"{total['global']} reaches of the server session without a handle, {args.max_global} allowed: "
              "lower the ceiling")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
