#!/usr/bin/env python3
"""Finds kinds declared as bare digits outside the shared table of the kinds on the wire.

A kind the game and the server exchange as a number (a building's kind, what a purchase buys, a
scene's play mode ...) is kept once, as an enum of src/server/WireKinds.h: a copy of its digits in
another file drifts from the first, and a grep for the kind misses it. This walks the game (src/),
the local server (apps/devserver) and the content tools (tools/content) and names every

    constexpr int kKindWonder = 2;       constexpr const char* kChapterKind = "10";
    enum BuildingKind { kWonder = 2 };   constexpr std::string_view kItemBoughtAction = "3";

that is, a constant whose name holds Kind, Type or Mode (or ends in Action) given digits, and an
enumerator given digits in an enum so named, outside WireKinds.h. Digits under such a name that
are not on the wire (a popup's mode, a layer's id) are listed in an allow-list (--allow FILE), one
a line: the file, the name and the reason. A line that names no such declaration any more fails
too, so the list says no more than the code does.

Exit status: 0, or 1 when a declaration is neither in WireKinds.h nor on the allow-list, or a line
of the allow-list is stale (2 for an allow-list line that does not read). --count prints only the
number of declarations outside the allow-list and exits 0.
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
FOLDERS = ("src", "apps/devserver", "tools/content")
SHARED = "src/server/WireKinds.h"

KIND_NAME = re.compile(r"^k\w*(?:Kind|Type|Mode)\w*$|^k\w*Action$")
DIGITS = r'(?:-?\d+|"-?\d+")'

# A constant (constexpr or const, any type) given digits or digits in quotes.
DECLARATION = re.compile(
    r"\b(?:constexpr|constinit|const)\b[^;={}()]*?\b(?P<name>k\w*)\s*(?:\[[^\]]*\])?\s*(?:=\s*|\{\s*)"
    r"(?P<value>" + DIGITS + r")\s*[;},]")
ENUM = re.compile(r"\benum\s+(?:class\s+|struct\s+)?(?P<name>\w+)\s*(?::\s*[\w:\s]+)?\{(?P<body>[^}]*)\}")
ENUMERATOR = re.compile(r"(?P<name>\w+)\s*=\s*(?P<value>-?\d+)\s*(?:,|$)")
COMMENT_OR_STRING = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', re.S)


def blank_comments(text):
    """Replaces comments by spaces, keeping newlines so line numbers hold, and leaves literals."""
    def repl(match):
        token = match.group(0)
        if token.startswith("//") or token.startswith("/*"):
            return re.sub(r"[^\n]", " ", token)
        return token
    return COMMENT_OR_STRING.sub(repl, text)


def declarations(root, folders):
    """(path, line, name, value) of each kind given digits, WireKinds.h left out."""
    found = []
    for folder in folders:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for filename in sorted(filenames):
                if not filename.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, filename)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                if relative == SHARED:
                    continue
                with open(path, encoding="utf-8", errors="replace") as handle:
                    text = blank_comments(handle.read())
                for match in DECLARATION.finditer(text):
                    if KIND_NAME.match(match.group("name")):
                        line = text.count("\n", 0, match.start("name")) + 1
                        found.append((relative, line, match.group("name"), match.group("value")))
                for enum in ENUM.finditer(text):
                    if not re.search(r"Kind|Type|Mode", enum.group("name")):
                        continue
                    for entry in ENUMERATOR.finditer(enum.group("body")):
                        line = text.count("\n", 0, enum.start("body") + entry.start("name")) + 1
                        found.append((relative, line, f"{enum.group('name')}::{entry.group('name')}",
                                      entry.group("value")))
    return found


def read_allow_list(path):
    """Lines of 'FILE NAME reason'; '#' starts a comment line. Returns (file, name) -> reason."""
    allowed = {}
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(None, 2)
            if len(parts) < 3:
                print(f"wire_kinds: {path}:{number}: expected a file, a name and a reason", file=sys.stderr)
                sys.exit(2)
            key = (parts[0], parts[1])
            if key in allowed:
                print(f"wire_kinds: {path}:{number}: {parts[0]} {parts[1]} is listed twice", file=sys.stderr)
                sys.exit(2)
            allowed[key] = parts[2]
    return allowed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folders", nargs="*", default=list(FOLDERS),
                        help="folders to walk, relative to --root (default: " + " ".join(FOLDERS) + ")")
    parser.add_argument("--root", default=os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..")),
                        help="the repository (default: the one holding this script)")
    parser.add_argument("--allow", metavar="FILE", help="digits that are not kinds on the wire, each with its reason")
    parser.add_argument("--count", action="store_true",
                        help="print only the number of kinds declared as digits outside the allow-list")
    args = parser.parse_args()

    found = declarations(args.root, args.folders)
    allowed = read_allow_list(args.allow) if args.allow else {}
    loose = [entry for entry in found if (entry[0], entry[2]) not in allowed]
    if args.count:
        print(len(loose))
        return 0
    present = {(entry[0], entry[2]) for entry in found}
    stale = [key for key in allowed if key not in present]

    for path, line, name, value in loose:
        print(f"{path}:{line}: {name} = {value}: a kind declared as digits; make it a kind of {SHARED}"
              " or list it with its reason")
    for path, name in stale:
        print(f"allow-list: {path} {name}: no such declaration of digits any more; drop the line")
    print(f"kinds declared as digits outside {SHARED}: {len(loose)} (and {len(found) - len(loose)} allowed)")
    return 1 if loose or stale else 0


if __name__ == "__main__":
    sys.exit(main())
