#!/usr/bin/env bash
# scripts/check-headers on a small tree: a hub that seven headers include (so it gets a precompiled
# header of its own), a header that forgot an include its hub does not bring but the hub's other
# users all include, a header that uses the hub without including it, and headers that compile on
# their own. The check must name exactly the two that do not.
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
compiler=${1:-clang++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/src/hub" "$work/src/users" "$work/build"
cat >"$work/src/hub/Hub.h" <<'H'
#pragma once
#include <string>
#include <vector>
struct Hub {
    std::vector<std::string> names;
};
H
for i in 1 2 3 4 5; do
  printf '#pragma once\n#include <map>\n#include "hub/Hub.h"\nstruct User%s { std::map<int, Hub> hubs; };\n' "$i" \
    >"$work/src/users/User$i.h"
done
# Compiles alone: its hub brings <vector>.
printf '#pragma once\n#include "hub/Hub.h"\nstruct Leans { std::vector<int> v; Hub h; };\n' >"$work/src/users/Leans.h"
# Forgot <map>, which nothing it includes brings, though the hub's other users include it.
printf '#pragma once\n#include "hub/Hub.h"\nstruct Forgets { std::map<int, Hub> m; };\n' >"$work/src/users/Forgets.h"
# Uses the hub without including it.
printf '#pragma once\n#include <string>\nstruct Alone { Hub h; };\n' >"$work/src/users/Alone.h"
cat >"$work/build/compile_commands.json" <<J
[{ "directory": "$work/build", "command": "$compiler -std=c++20 -I$work/src -c $work/src/x.cpp -o x.o", "file": "$work/src/x.cpp" }]
J

out=$("$root/scripts/check-headers" --root "$work" "$work/build" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "exit $status, wanted 1; printed: $out"
for name in src/users/Forgets.h src/users/Alone.h; do
  grep -qF "$name does not compile on its own" <<<"$out" || fail "$name not named in: $out"
done
named=$(grep -c "does not compile on its own:" <<<"$out")
[ "$named" -eq 2 ] || fail "named $named headers, wanted 2: $out"
grep -qE "[1-9][0-9]* precompiled fronts" <<<"$out" || fail "the hub was not precompiled: $out"

# Mended, the tree passes.
printf '#pragma once\n#include <map>\n#include "hub/Hub.h"\nstruct Forgets { std::map<int, Hub> m; };\n' \
  >"$work/src/users/Forgets.h"
printf '#pragma once\n#include "hub/Hub.h"\nstruct Alone { Hub h; };\n' >"$work/src/users/Alone.h"
out=$("$root/scripts/check-headers" --root "$work" "$work/build" 2>&1) || fail "the mended tree failed: $out"

[ "$failures" -eq 0 ] && echo "check-headers: all cases passed"
exit "$failures"
