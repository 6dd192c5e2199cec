"""Every header compiles on its own: the work behind scripts/check-headers.

usage: check_headers.py COMPILE_COMMANDS ROOT JOBS

Compiling each of some 900 headers alone parses the same standard and third-party headers again
and again; that, not the project's own code, is nearly all of the cost. So each header is checked
behind a precompiled front: the heaviest of the headers many others include (its hub, found by
following its own includes through the project's headers) and the standard and third-party headers
that it and the others of its group all read. A front holds only what each of its headers would
read on its own, so an include a header forgot still fails; the front just comes first instead of
at the include lines. Headers are parsed by the compiler's front end loaded as a library once per worker (a compiler
process per header spent as long loading itself as parsing). A header that fails so is compiled
again alone by the compiler, and only a failure there is reported, naming the header.
"""

import ctypes
import glob
import json
import multiprocessing
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from collections import Counter
from concurrent.futures import ThreadPoolExecutor

FOLDERS = ("src", "platform", "apps", "tools", "tests")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
BATCH = 12  # headers per compiler process: the driver compiles each input apart
ANGLED = re.compile(r"^\s*#\s*include\s*<([^>]+)>", re.M)
# Rough parse cost of the standard and third-party headers, against 1 for any other: a front is
# worth what its members no longer parse each.
COST = {
    "gtest/gtest.h": 30, "gmock/gmock.h": 30, "nlohmann/json.hpp": 10, "httplib.h": 10, "regex": 6,
    "fmt/format.h": 4, "filesystem": 4, "chrono": 3, "thread": 3, "mutex": 3, "random": 3, "memory": 3,
    "iostream": 3, "fstream": 3, "sstream": 3, "atomic": 2, "string": 2, "string_view": 2, "functional": 2,
}
MIN_USERS = 6  # a hub earns its precompiled front when this many headers use it
FRONT_COST = 40  # what precompiling a front costs, in the parse costs above


def tree_flags(commands_path):
    """The compiler and the include folders, definitions and language flags of the tree's commands,
    without the precompiled header of the build."""
    compiler, seen, flags = None, set(), []
    for entry in json.load(open(commands_path)):
        words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
        if not entry["file"].endswith((".cpp", ".cxx", ".cc")):
            continue
        compiler = compiler or words[0]
        i = 1
        while i < len(words):
            w = words[i]
            if w in ("-I", "-isystem", "-D", "-include", "-Xclang", "-o", "-c", "-MF", "-MT"):
                pair = (w, words[i + 1]) if i + 1 < len(words) else (w, "")
                if w in ("-I", "-isystem", "-D") and pair not in seen:
                    seen.add(pair)
                    flags += list(pair)
                i += 2
                continue
            if (w.startswith(("-I", "-D", "-std=", "-isystem")) or w == "-pthread") and w not in seen:
                seen.add(w)
                flags.append(w)
            i += 1
    return compiler, flags


def include_folders(flags):
    folders = []
    for i, w in enumerate(flags):
        if w in ("-I", "-isystem") and i + 1 < len(flags):
            folders.append(flags[i + 1])
        elif w.startswith("-I") and len(w) > 2:
            folders.append(w[2:])
        elif w.startswith("-isystem") and len(w) > 8:
            folders.append(w[8:])
    return [os.path.realpath(f) for f in folders]


def read_headers(headers):
    texts = {}
    for header in headers:
        try:
            texts[header] = open(header, encoding="utf-8", errors="replace").read()
        except OSError:
            texts[header] = ""
    return texts


def project_graph(texts, folders):
    """Each header's includes that are headers of the checked set, as the compiler would find them
    (a quoted name beside the header first, then the include folders)."""
    graph = {}
    for header, text in texts.items():
        found = set()
        for kind, name in INCLUDE.findall(text):
            places = ([os.path.dirname(header)] if kind == '"' else []) + folders
            for place in places:
                candidate = os.path.realpath(os.path.join(place, name))
                if os.path.isfile(candidate):
                    if candidate in texts:
                        found.add(candidate)
                    break
        graph[header] = found
    return graph


def closures(graph):
    memo = {}

    def reach(header, trail):
        if header in memo:
            return memo[header]
        out = set()
        for child in graph[header]:
            if child in trail:
                continue
            out.add(child)
            out |= reach(child, trail | {child})
        memo[header] = out
        return out

    return {h: reach(h, {h}) for h in graph}


def choose_hubs(headers, reach, weight):
    """For each header, the heaviest header it reaches that enough others take as their hub too."""
    users = {}
    for h in headers:
        for r in reach[h]:
            users[r] = users.get(r, 0) + 1
    candidates = {h for h, n in users.items() if n >= MIN_USERS}
    while True:
        best = {}
        for h in headers:
            options = [r for r in reach[h] if r in candidates]
            best[h] = max(options, key=lambda r: (weight[r], r)) if options else None
        count = Counter(hub for hub in best.values() if hub)
        # A hub taken by only a few is not worth its own precompiled header: those few take the
        # next heaviest instead.
        few = {hub for hub, n in count.items() if n < MIN_USERS}
        if not few:
            return best
        candidates -= few


def cost(names):
    return sum(COST.get(name, 1) for name in names)


def plan_fronts(headers, hub_of, system):
    """Groups of headers behind one precompiled front: (hub, system headers) -> headers. Headers
    with the same hub start in groups of exactly the same system headers; while some group would
    lose less by joining a sibling than its own front costs, the cheapest such join is made, the
    front of the two then holding only what both read. So a front holds only what each of its
    headers reads on its own."""
    by_hub = {}
    for h in headers:
        by_hub.setdefault(hub_of[h], []).append(h)
    groups = {}
    for hub, members in by_hub.items():
        same = {}
        for h in members:
            same.setdefault(frozenset(system[h]), []).append(h)
        clusters = [[names, alike] for names, alike in sorted(same.items(), key=lambda kv: sorted(kv[0]))]

        def lost(c, o):
            kept = cost(c[0] & o[0])
            return len(c[1]) * (cost(c[0]) - kept) + len(o[1]) * (cost(o[0]) - kept)

        while len(clusters) > 1:
            loss, i, j = min((lost(c, o), i, j) for i, c in enumerate(clusters) for j, o in enumerate(clusters) if i < j)
            if loss >= FRONT_COST:
                break
            clusters[j][0] &= clusters[i][0]
            clusters[j][1] += clusters[i][1]
            del clusters[i]
        for names, alike in clusters:
            worth = hub or len(alike) * cost(names) >= FRONT_COST
            groups.setdefault((hub, names) if worth else None, []).extend(alike)
    return groups


def run(command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


class CXString(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("flags", ctypes.c_uint)]


class FrontEnd:
    """The compiler's own front end as a library, loaded once per worker: a header checked through
    it costs its parse alone, where a compiler process first spends as long again loading its
    libraries. Only the library of the very compiler version is taken (it reads the compiler's
    precompiled fronts); what fails through it is compiled again by the compiler itself."""

    ERROR = 3  # CXDiagnostic_Error; fatal errors rank above it

    def __init__(self, lib, resource):
        self.lib, self.resource, self.index = lib, resource, None

    @staticmethod
    def load(compiler):
        real = os.path.realpath(shutil.which(compiler) or compiler)
        if "clang" not in os.path.basename(real):
            return None
        try:
            version = subprocess.run([real, "--version"], capture_output=True, text=True).stdout.splitlines()[0]
            resource = subprocess.run([real, "-print-resource-dir"], capture_output=True, text=True).stdout.strip()
        except (OSError, IndexError):
            return None
        libs = os.path.join(os.path.dirname(os.path.dirname(real)), "lib")
        for path in sorted(glob.glob(os.path.join(libs, "libclang.so*")) + glob.glob(os.path.join(libs, "libclang-[0-9]*.so*"))):
            try:
                lib = ctypes.CDLL(path)
            except OSError:
                continue
            c = ctypes
            lib.clang_getClangVersion.restype = CXString
            lib.clang_getCString.argtypes, lib.clang_getCString.restype = [CXString], c.c_char_p
            lib.clang_disposeString.argtypes = [CXString]
            lib.clang_createIndex.argtypes, lib.clang_createIndex.restype = [c.c_int, c.c_int], c.c_void_p
            lib.clang_parseTranslationUnit2.argtypes = [
                c.c_void_p, c.c_char_p, c.POINTER(c.c_char_p), c.c_int, c.c_void_p, c.c_uint, c.c_uint, c.POINTER(c.c_void_p)
            ]
            lib.clang_getNumDiagnostics.argtypes, lib.clang_getNumDiagnostics.restype = [c.c_void_p], c.c_uint
            lib.clang_getDiagnostic.argtypes, lib.clang_getDiagnostic.restype = [c.c_void_p, c.c_uint], c.c_void_p
            lib.clang_getDiagnosticSeverity.argtypes, lib.clang_getDiagnosticSeverity.restype = [c.c_void_p], c.c_int
            lib.clang_disposeDiagnostic.argtypes = [c.c_void_p]
            lib.clang_disposeTranslationUnit.argtypes = [c.c_void_p]
            named = lib.clang_getClangVersion()
            own = (lib.clang_getCString(named) or b"").decode(errors="replace")
            lib.clang_disposeString(named)
            if own.strip() == version.strip():
                return FrontEnd(lib, resource)
        return None

    def compiles(self, args, header):
        lib = self.lib
        if self.index is None:  # one per worker process, made in it
            self.index = lib.clang_createIndex(0, 0)
        words = [*args, "-resource-dir", self.resource]
        argv = (ctypes.c_char_p * len(words))(*(w.encode() for w in words))
        unit = ctypes.c_void_p()
        if lib.clang_parseTranslationUnit2(self.index, header.encode(), argv, len(words), None, 0, 0, ctypes.byref(unit)) or not unit:
            return False
        try:
            for i in range(lib.clang_getNumDiagnostics(unit)):
                diagnostic = lib.clang_getDiagnostic(unit, i)
                severity = lib.clang_getDiagnosticSeverity(diagnostic)
                lib.clang_disposeDiagnostic(diagnostic)
                if severity >= FrontEnd.ERROR:
                    return False
        finally:
            lib.clang_disposeTranslationUnit(unit)
        return True


CHECK = {}  # what the worker processes check with, set before they start


def check_batch(batch):
    """The headers of one batch that do not compile on their own, with the compiler's words."""
    front, members = batch
    syntax, front_end = CHECK["syntax"], CHECK["front_end"]
    behind = ["-include-pch", CHECK["pch"][front][1]] if front else []
    if front_end:
        suspects = [h for h in members if not front_end.compiles(syntax[1:] + behind, h)]
    else:
        status, _ = run(syntax + behind + members)
        suspects = members if status else []
    # Only what fails alone, compiled by the compiler itself, counts.
    failed = []
    for header in suspects:
        status, out = run(syntax + [header])
        if status != 0:
            failed.append((header, out))
    return len(suspects), failed


def main():
    commands_path, root, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    compiler, flags = tree_flags(commands_path)
    if not compiler:
        print("check-headers: the tree has no compile command", file=sys.stderr)
        return 2
    headers = []
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            headers += [os.path.realpath(os.path.join(base, n)) for n in names if n.endswith(".h")]
    headers.sort()
    print(f"check-headers: {len(headers)} headers with {compiler}", flush=True)
    if not headers:
        return 0

    texts = read_headers(headers)
    reach = closures(project_graph(texts, include_folders(flags)))
    angled = {h: set(ANGLED.findall(texts[h])) for h in headers}
    # A hub's weight: how much its precompiled header spares, roughly what it reads.
    weight = {h: sum(1 + 4 * len(angled[r]) for r in reach[h] | {h}) for h in headers}
    hub_of = choose_hubs(headers, reach, weight)
    # What a header reads of the standard and third-party headers, its own includes followed.
    system = {h: set().union(angled[h], *(angled[r] for r in reach[h])) for h in headers}
    groups = plan_fronts(headers, hub_of, system)

    # Templates the front instantiates are instantiated once in it rather than again behind it in
    # every header: without that, using a front costs nearly what parsing it does.
    instantiate = ["-fpch-instantiate-templates"] if "clang" in os.path.basename(compiler) else []
    syntax = [compiler, *flags, "-fsyntax-only", "-Wno-pragma-once-outside-header", "-x", "c++"]
    failures = {}
    with tempfile.TemporaryDirectory(prefix="check-headers-") as scratch, ThreadPoolExecutor(jobs) as pool:
        keys = sorted((k for k in groups if k), key=lambda k: (k[0] or "", sorted(k[1])))
        pch = {}
        for i, key in enumerate(keys):
            hub, heavy = key
            front = os.path.join(scratch, f"front{i}.h")
            with open(front, "w") as out:
                out.writelines(f"#include <{name}>\n" for name in sorted(heavy))
                if hub:
                    out.write(f'#include "{hub}"\n')
            pch[key] = (front, front + ".pch")

        def build_front(key):
            front, made = pch[key]
            status, _ = run([compiler, *flags, *instantiate, "-Wno-pragma-once-outside-header", "-x", "c++-header", front, "-o", made])
            return key, status

        # Not one front on another: a front precompiled on another loses macros of the first
        # (libstdc++'s __N) to the headers read after it.
        usable = {key for key, status in pool.map(build_front, keys) if status == 0}
        batches = []
        for key in [None] + keys:
            members = groups.get(key, [])
            front = key if key in usable else None  # a front that did not build: compiled alone
            for i in range(0, len(members), BATCH):
                batches.append((front, members[i : i + BATCH]))

        again = 0
        CHECK.update(syntax=syntax, pch=pch, front_end=FrontEnd.load(compiler))
        with multiprocessing.get_context("fork").Pool(jobs) as workers:
            for suspects, failed in workers.imap_unordered(check_batch, batches):
                again += suspects
                for header, out in failed:
                    failures[header] = out
        fronts = len(usable)

    for header in sorted(failures):
        name = os.path.relpath(header, root)
        print(f"check-headers: {name} does not compile on its own:\n{failures[header]}")
    print(f"check-headers: {fronts} precompiled fronts, {again} headers compiled again alone, {len(headers) - len(failures)} of {len(headers)} headers compile on their own")
    if failures:
        print("check-headers: some headers do not compile on their own", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
