#!/usr/bin/env python3
"""Lists string values that are declared as named constants in more than one place.

A name kept in two places drifts: a poster and an observer that each keep their own copy of a
notification's name stop meeting when one copy changes, and a grep for one constant misses the
other copy's users. This walks the game's sources (src/, platform/ and apps/ by default), finds
every constant whose value is a string literal:

    constexpr char kX[] = "...";          static const char* kX = "...";
    const std::string kX = "...";         inline constexpr std::string_view kX = "...";

and prints each value declared in two or more places, with its places, largest groups first, and
the number of such values at the end.

An allow-list (--allow FILE) names the values that may repeat, one a line: the value in double
quotes, the number of places it may be declared in, and the reason (a text shown to the player, a
layout key ...), which names the file of each place. The values it names are printed apart, in a
table of reasons, and left out of the total while they hold: a value declared in more places than
its line allows (a new copy), in fewer (a copy gone: lower the number or drop the line), or in a
file its reason does not name counts as a value that repeats, each printed with what is wrong, so
the list says no more and no less than the code does.

Exit status: 0, or 1 with --max N when more than N values repeat outside what the allow-list allows.
"""

import argparse
import collections
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".mm", ".inl")

# One C string literal, with its escapes.
LITERAL = r'"(?:[^"\\\n]|\\.)*"'

# A constant of a string type given a literal: the qualifiers, the type (char array, pointer to
# char, std::string, std::string_view), the name, then "=" or a brace and one or more adjacent
# literals that end the initializer.
DECLARATION = re.compile(
    r"(?<![\w:])"
    r"(?P<quals>(?:(?:inline|static|extern|constexpr|constinit|const)\s+)+)"
    r"(?:const\s+)?"
    r"(?P<type>char\s*(?:const\s*)?\*\s*(?:const\s+)?|char\s+|(?:std::)?string_view\s+|(?:std::)?string\s+)"
    r"(?P<name>[A-Za-z_]\w*)\s*(?:\[\s*\d*\s*\])?\s*"
    r"(?:=\s*|\{\s*)"
    r"(?P<literals>" + LITERAL + r"(?:\s*" + LITERAL + r")*)"
    r"\s*[;},]"
)

COMMENT_OR_STRING = re.compile(r'//[^\n]*|/\*.*?\*/|' + LITERAL + r"|'(?:[^'\\\n]|\\.)*'", re.S)


def blank_comments(text):
    """Replaces comments by spaces (keeping newlines, so line numbers hold) and leaves literals."""

    def repl(match):
        token = match.group(0)
        if token.startswith("//") or token.startswith("/*"):
            return re.sub(r"[^\n]", " ", token)
        return token

    return COMMENT_OR_STRING.sub(repl, text)


def literal_value(literals):
    """The value of adjacent literals as the compiler joins them (escapes left as written)."""
    return "".join(part[1:-1] for part in re.findall(LITERAL, literals))


def is_constant(quals, type_text):
    words = quals.split()
    if "constexpr" in words or "constinit" in words:
        return True
    # "const char* p" is a changeable pointer to constant text; it is still declared once and read
    # as a name, so it counts when written at all as const.
    return "const" in words or "const" in type_text


def scan(root, folders):
    places = collections.defaultdict(list)
    for folder in folders:
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for filename in sorted(filenames):
                if not filename.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, filename)
                try:
                    with open(path, encoding="utf-8", errors="replace") as handle:
                        text = blank_comments(handle.read())
                except OSError as error:
                    print(f"count_names: cannot read {path}: {error}", file=sys.stderr)
                    continue
                relative = os.path.relpath(path, root)
                for match in DECLARATION.finditer(text):
                    if not is_constant(match.group("quals"), match.group("type")):
                        continue
                    line = text.count("\n", 0, match.start("name")) + 1
                    value = literal_value(match.group("literals"))
                    places[value].append((relative, line, match.group("name")))
    return places


def read_allow_list(path):
    """Lines of '"value" PLACES reason'; '#' starts a comment line. Returns value -> (places, reason)."""
    allowed = {}
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            match = re.match(r"(" + LITERAL + r")\s+(\d+)\s+(.+)$", line)
            if not match or int(match.group(2)) < 2:
                print(f"count_names: {path}:{number}: expected a quoted value, a number of places (2 or more)"
                      " and a reason", file=sys.stderr)
                sys.exit(2)
            value = literal_value(match.group(1))
            if value in allowed:
                print(f'count_names: {path}:{number}: "{value}" is listed twice', file=sys.stderr)
                sys.exit(2)
            allowed[value] = (int(match.group(2)), match.group(3).strip())
    return allowed


def allow_list_breaks(where, places, reason):
    """What keeps a value's places from matching its allow-list line: an empty list when they match."""
    breaks = []
    if len(where) > places:
        breaks.append(f"declared in {len(where)} places, the allow-list allows {places}: a new copy")
    elif len(where) < places:
        breaks.append(f"declared in {len(where)} places, the allow-list allows {places}: lower its number")
    for path, line, name in where:
        filename = os.path.basename(path)
        if not re.search(r"(?<![\w.])" + re.escape(filename) + r"(?![\w.])", reason):
            breaks.append(f"{path}:{line} {name}: its file {filename} is not named in the reason")
    return breaks


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folders", nargs="*", default=["src", "platform", "apps"],
                        help="folders to walk, relative to --root (default: src platform apps)")
    parser.add_argument("--root", default=os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..")),
                        help="the repository (default: the one holding this script)")
    parser.add_argument("--allow", metavar="FILE",
                        help="values that may repeat, each with its number of places and its reason")
    parser.add_argument("--total", action="store_true", help="print only the total")
    parser.add_argument("--max", type=int, metavar="N", help="fail when more than N values repeat")
    args = parser.parse_args()

    places = scan(args.root, args.folders)
    listed = read_allow_list(args.allow) if args.allow else {}
    # A value the list names counts once its places and the line part, even at one place or none:
    # the line then allows what the code no longer holds.
    breaks = {value: allow_list_breaks(places.get(value, []), *listed[value]) for value in listed}
    counted = {value: where for value, where in places.items()
               if (len(where) >= 2 and value not in listed) or breaks.get(value)}
    counted.update({value: [] for value in listed if breaks[value] and value not in places})
    allowed = {value: places[value] for value in listed if not breaks[value]}

    if not args.total:
        for value, where in sorted(counted.items(), key=lambda item: (-len(item[1]), item[0])):
            print(f'"{value}" in {len(where)} places')
            for path, line, name in where:
                print(f"    {path}:{line}  {name}")
            for text in breaks.get(value, []):
                print(f"    allow-list: {text}")
        if allowed:
            print()
            print("Allowed to repeat:")
            for value, where in sorted(allowed.items(), key=lambda item: (-len(item[1]), item[0])):
                print(f'  "{value}" ({len(where)}): {listed[value][1]}')
        print()
        print(f"values declared in two or more places: {len(counted)}"
              + (f" (and {len(allowed)} allowed)" if allowed else ""))
    else:
        print(len(counted))

    if args.max is not None and len(counted) > args.max:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
