#!/usr/bin/env bash
# scripts/lib/compile_only.py on five batches compiled with one command: two programs' batches that
# each define a helper named `helper` (they compile apart, not together), one that warns, and two
# clean ones. The pass must name exactly the one that warns, by its own file, and read the clean
# batches together (fewer compiles than batches); told to compile one folder only, it leaves the
# warning of another folder alone.
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
python=${1:-python3}
compiler=${2:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/src" "$work/tools"
printf 'static int helper() { return 1; }\nint first() { return helper(); }\n' >"$work/src/first.cpp"
printf 'static int helper() { return 2; }\nint second() { return helper(); }\n' >"$work/src/second.cpp"
printf 'int warns(int x) { int unused = x; return x; }\n' >"$work/tools/warns.cpp"
printf 'int clean%s() { return %s; }\n' 1 1 >"$work/src/clean1.cpp"
printf 'int clean%s() { return %s; }\n' 2 2 >"$work/src/clean2.cpp"
{
  echo "["
  sep=""
  for name in src/first src/second tools/warns src/clean1 src/clean2; do
    printf '%s{ "directory": "%s", "command": "%s -std=c++20 -Wall -Werror -c %s/%s.cpp -o %s.o", "file": "%s/%s.cpp" }\n' \
      "$sep" "$work" "$compiler" "$work" "$name" "$name" "$work" "$name"
    sep=","
  done
  echo "]"
} >"$work/compile_commands.json"

out=$("$python" "$root/scripts/lib/compile_only.py" "$work/compile_commands.json" 2 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "exit $status, wanted 1; printed: $out"
failed=$(grep -o '^compile-only: [^ ]* failed' <<<"$out" | sort)
[ "$failed" = "compile-only: $work/tools/warns.cpp failed" ] || fail "failures named: '$failed', wanted warns.cpp alone; printed: $out"
grep -q "unused" <<<"$out" || fail "the compiler's words are missing; printed: $out"
grep -q '^compile-only: 4 of 5 sources compile without a warning$' <<<"$out" || fail "wanted 4 of 5; printed: $out"
compiles=$(sed -n 's/^compile-only: \([0-9]*\) compiles$/\1/p' <<<"$out")
[ -n "$compiles" ] && [ "$compiles" -lt 5 ] || fail "the batches were not read together ($compiles compiles); printed: $out"

out=$("$python" "$root/scripts/lib/compile_only.py" "$work/compile_commands.json" 2 "$work/src" 2>&1) ||
  fail "with the folder src only: exit $?; printed: $out"
grep -q '^compile-only: 4 of 4 sources compile without a warning$' <<<"$out" || fail "wanted 4 of 4 in src; printed: $out"

[ "$failures" -eq 0 ] && echo "compile_only_test: all passed"
exit $((failures > 0))
