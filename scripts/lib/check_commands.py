#!/usr/bin/env python3
"""Checks that the game server's commands are named only in their table, src/server/ServerCommands.h.

A command's wire name written as a literal elsewhere drifts from its row: the game, the local server
and the content generator then each keep their own idea of it. This walks the sources (src/,
platform/, apps/ and tools/ by default) and names, as FILE:LINE and what to do:

    a string constant named like a command (kCommand, kLoadCommand ...) given a literal;
    a call sendServiceCall("...") given a literal;
    a string constant whose value is the name of a row.

A command that is a row is named commandName(ServerCommand::X); one that is not needs its row first.

Exit status: 0, or 1 when anything is named.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from count_names import DECLARATION, LITERAL, SOURCE_SUFFIXES, blank_comments, literal_value  # noqa: E402

TABLE = os.path.join("src", "server", "ServerCommands.h")
ROW = re.compile(r'\{\s*ServerCommand::(\w+),\s*"([^"]+)"')
COMMAND_CONSTANT = re.compile(r"^k\w*Command$")
SEND_LITERAL = re.compile(r"\bsendServiceCall\(\s*(?P<literals>" + LITERAL + r")")


def read_rows(root):
    with open(os.path.join(root, TABLE), encoding="utf-8") as handle:
        return {name: command for command, name in ROW.findall(handle.read())}


def advice(value, rows):
    if value in rows:
        return f'"{value}" is a row: name it commandName(ServerCommand::{rows[value]})'
    return f'"{value}" is not a row of {TABLE}: add its row, then name it commandName(ServerCommand::...)'


def check(root, folders, rows):
    found = []
    for folder in folders:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for filename in sorted(filenames):
                path = os.path.join(dirpath, filename)
                relative = os.path.relpath(path, root)
                if not filename.endswith(SOURCE_SUFFIXES) or relative == TABLE:
                    continue
                with open(path, encoding="utf-8", errors="replace") as handle:
                    text = blank_comments(handle.read())
                for match in DECLARATION.finditer(text):
                    value = literal_value(match.group("literals"))
                    name = match.group("name")
                    if COMMAND_CONSTANT.match(name) or value in rows:
                        line = text.count("\n", 0, match.start("name")) + 1
                        found.append(f"{relative}:{line} {name}: {advice(value, rows)}")
                for match in SEND_LITERAL.finditer(text):
                    line = text.count("\n", 0, match.start()) + 1
                    value = literal_value(match.group("literals"))
                    found.append(f"{relative}:{line} sendServiceCall: {advice(value, rows)}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folders", nargs="*", default=["src", "platform", "apps", "tools"],
                        help="folders to walk, relative to --root (default: src platform apps tools)")
    parser.add_argument("--root", default=os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..")),
                        help="the repository (default: the one holding this script)")
    args = parser.parse_args()
    rows = read_rows(args.root)
    found = check(args.root, args.folders, rows)
    for line in found:
        print(line)
    print(f"commands named outside {TABLE}: {len(found)} ({len(rows)} rows)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
