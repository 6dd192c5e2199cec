#!/usr/bin/env python3
"""Checks that README.md and docs/*.md still say what the tree is.

- every relative link ([text](path)) leads to a file or folder of the tree;
- every repository path the docs name (`src/...`, tests/..., scripts/..., with a line or a glob
  allowed) exists; paths under build/ and the content's own paths are made by the build and left out;
- every option the docs give a script (`scripts/play --fresh`) is in that script's --help, and every
  option of a table marked `<!-- options: PROGRAM -->` is in that program's --help (with --bin);
- every step the script player registers (`tessaly-dev --list-steps`) has its line in the step list
  of docs/scripts.md, and every line there is a step (with --bin);
- the Markdown still renders as written (a code formatter once rewrote a page): a heading has a space
  after its #, and every row of a table is one line with the header's cells, under its |---| line.

Usage: docs_check.py [--root DIR] [--bin DIR]; exit status 1 names every finding.
"""
import argparse
import glob
import os
import re
import subprocess
import sys

TOP_FOLDERS = ("apps", "src", "platform", "tests", "scripts", "bench", "fuzz", "tools", "resources", "cmake",
               "docs", "pictures", ".ci")
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
PATH = re.compile(r"(?<![\w./-])((?:%s)/[\w.*/+-]*[\w*])" % "|".join(re.escape(f) for f in TOP_FOLDERS))
CODE_SPAN = re.compile(r"`([^`\n]+)`")
STEPS_HEADING = "## Every step"


def doc_files(root):
    files = [os.path.join(root, "README.md")]
    files += sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    return [f for f in files if os.path.isfile(f)]


def text_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().split("\n")


def check_links(root, path, lines, findings):
    folder = os.path.dirname(path)
    for number, line in enumerate(lines, 1):
        for target in LINK.findall(line):
            if re.match(r"^[a-z]+:", target) or target.startswith("#"):
                continue
            target = target.split("#", 1)[0]
            if not os.path.exists(os.path.normpath(os.path.join(folder, target))):
                findings.append(f"{os.path.relpath(path, root)}:{number}: a link to {target}, which does not exist")


def check_paths(root, path, lines, findings):
    for number, line in enumerate(lines, 1):
        for named in PATH.findall(line):
            named = named.rstrip(".")
            # A placeholder (src/store/FooPopup.h, tests/.../X.cpp) names no one file.
            if re.search(r"[<>{}]|\.\.\.|\bX\b|/[A-Z]+(\.|$)|Foo", named):
                continue
            if "*" in named:
                if not glob.glob(os.path.join(root, named)):
                    findings.append(f"{os.path.relpath(path, root)}:{number}: {named} matches nothing")
            # tests/support/GameSession names a class: its header and source.
            elif not os.path.exists(os.path.join(root, named)) and not glob.glob(os.path.join(root, named) + ".*"):
                findings.append(f"{os.path.relpath(path, root)}:{number}: {named} does not exist")


def help_text(command):
    try:
        done = subprocess.run(command + ["--help"], capture_output=True, text=True, timeout=60,
                              stdin=subprocess.DEVNULL)
    except (OSError, subprocess.TimeoutExpired) as error:
        return None, str(error)
    return done.stdout + done.stderr, None


def options_named(lines):
    """(script, option, line number) for each option written after a script in one span or code line."""
    named = []
    in_block = False
    for number, line in enumerate(lines, 1):
        if line.startswith("```"):
            in_block = not in_block
            continue
        pieces = [line] if in_block else CODE_SPAN.findall(line)
        for piece in pieces:
            piece = piece.split("#", 1)[0] if in_block else piece
            for match in re.finditer(r"\bscripts/([\w-]+)((?:\s+[^\s|;&]+)*)", piece):
                for option in re.findall(r"(?<!\S)(--[a-z][\w-]*)", match.group(2)):
                    named.append((match.group(1), option, number))
    return named


def table_options(lines):
    """(program, option, line number) for the first column of tables marked <!-- options: PROGRAM -->."""
    named = []
    program = None
    for number, line in enumerate(lines, 1):
        marker = re.match(r"<!--\s*options:\s*([\w-]+)\s*-->", line.strip())
        if marker:
            program = marker.group(1)
            continue
        if program and line.startswith("|"):
            first = line.split("|")[1]
            for option in re.findall(r"`(--[a-z][\w-]*)", first):
                named.append((program, option, number))
        elif program and line.strip() and not line.startswith("|"):
            program = None
    return named


def check_options(root, bin_dir, path, lines, findings):
    helps = {}
    relative = os.path.relpath(path, root)
    wanted = [(os.path.join(root, "scripts", s), o, n) for s, o, n in options_named(lines)]
    if bin_dir:
        wanted += [(os.path.join(bin_dir, p), o, n) for p, o, n in table_options(lines)]
    for command, option, number in wanted:
        if command not in helps:
            if not os.path.exists(command):
                findings.append(f"{relative}:{number}: {os.path.basename(command)} does not exist")
                helps[command] = ""
                continue
            text, error = help_text(["bash", command] if "/scripts/" in command else [command])
            helps[command] = text or ""
            if error:
                findings.append(f"{relative}:{number}: {command} --help failed: {error}")
        if helps[command] and not re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", helps[command]):
            findings.append(f"{relative}:{number}: {os.path.basename(command)} has no option {option} in its --help")


def documented_steps(lines):
    steps = {}
    inside = False
    for number, line in enumerate(lines, 1):
        if line.startswith("## "):
            inside = line.strip() == STEPS_HEADING
            continue
        match = re.match(r"^- `([^`\s]+)[^`]*`", line) if inside else None
        if match:
            steps[match.group(1)] = number
    return steps


def check_steps(root, bin_dir, findings):
    scripts_doc = os.path.join(root, "docs", "scripts.md")
    program = os.path.join(bin_dir, "tessaly-dev")
    done = subprocess.run([program, "--list-steps"], capture_output=True, text=True, timeout=60,
                          stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        findings.append(f"tessaly-dev --list-steps failed ({done.returncode}): {done.stderr.strip()}")
        return
    usage = {line.split()[0]: line.strip() for line in done.stdout.splitlines() if line.strip()}
    documented = documented_steps(text_lines(scripts_doc)) if os.path.exists(scripts_doc) else {}
    for name in sorted(set(usage) - set(documented)):
        findings.append(f"docs/scripts.md: the step {name} has no line under '{STEPS_HEADING}' "
                        f"(add: - `{usage[name]}`: what it does)")
    for name, number in sorted(documented.items()):
        if name not in usage:
            findings.append(f"docs/scripts.md:{number}: {name} is no step the script player knows")

SEPARATOR_ROW = re.compile(r"^\|(\s*:?-+:?\s*\|)+$")


def cells(row):
    """The cells of a table row: split at the bars outside code spans and not escaped."""
    count, in_code, previous = 0, False, ""
    for char in row.strip():
        if char == "`":
            in_code = not in_code
        elif char == "|" and not in_code and previous != "\\":
            count += 1
        previous = char
    return count - 1


def check_markdown(root, path, lines, findings):
    name = os.path.relpath(path, root)
    in_fence = False
    table = None  # the header's cell count while in a table
    for number, line in enumerate(lines, 1):
        if line.lstrip().startswith("```"):
            in_fence = not in_fence
            table = None
            continue
        if in_fence:
            continue
        if re.match(r"^#{1,6}[^#\s]", line):
            findings.append(f"{name}:{number}: a heading without a space after its #: {line[:40]}")
        stripped = line.strip()
        if not stripped.startswith("|"):
            table = None
            continue
        if line != line.lstrip() or not stripped.endswith("|"):
            findings.append(f"{name}:{number}: a table row that is not a row (indented, or not ended by |)")
            continue
        if table is None:
            following = lines[number].strip() if number < len(lines) else ""
            if not SEPARATOR_ROW.match(following):
                findings.append(f"{name}:{number}: a table row that is not a row (no |---| line under its header)")
            table = cells(stripped)
        elif not SEPARATOR_ROW.match(stripped) and cells(stripped) != table:
            findings.append(
                f"{name}:{number}: a table row that is not a row ({cells(stripped)} cells under a header of {table})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--bin", help="a build's bin/ folder: also checks the programs' options and the steps")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    findings = []
    for path in doc_files(root):
        lines = text_lines(path)
        check_links(root, path, lines, findings)
        check_paths(root, path, lines, findings)
        check_markdown(root, path, lines, findings)
        check_options(root, args.bin, path, lines, findings)
    if args.bin:
        check_steps(root, args.bin, findings)
    for finding in findings:
        print(finding, file=sys.stderr)
    if findings:
        print(f"docs_check: {len(findings)} findings", file=sys.stderr)
        return 1
    print(f"docs_check: {len(doc_files(root))} files agree with the tree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
