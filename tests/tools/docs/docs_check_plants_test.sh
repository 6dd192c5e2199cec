#!/usr/bin/env bash
# Plants a broken link, a path that does not exist, a script option the script does not have, a
# step without its line (and a line without its step), a heading without its space and a table row
# that is no row in a copy of the docs, and checks that docs_check names each; the copy stands
# beside the real tree's folders.
set -uo pipefail
bin=$1
root=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/docs"
  for entry in "$root"/* "$root"/.ci; do
    name=$(basename "$entry")
    case "$name" in README.md | docs | build) ;; *) ln -s "$entry" "$work/tree/$name" ;; esac
  done
  cp "$root/README.md" "$work/tree/"
  cp -r "$root/docs/." "$work/tree/docs/"
}

# Every plant goes into one copy and docs_check runs once: it reports every finding, and each
# run of it starts the scripts and the game for their --help and steps, a few seconds each on a
# busy machine.
fresh_copy
echo 'See [the map](docs/no-such-map.md).' >>"$work/tree/README.md"
echo 'The quests live in `src/quests/NoSuchQuestFile.cpp`.' >>"$work/tree/docs/architecture.md"
echo 'Run `scripts/play --no-such-switch` for more.' >>"$work/tree/docs/playing.md"
grep -v '^- `tap-listed' "$root/docs/scripts.md" >"$work/tree/docs/scripts.md"
echo '- `no-such-step ARG`: planted' >>"$work/tree/docs/scripts.md"
printf '\n#Planted heading\n\n| a | b |\n|---|---|\n| one cell |\n' >>"$work/tree/docs/testing.md"
status=0
python3 "$root/scripts/lib/docs_check.py" --root "$work/tree" --bin "$bin" >"$work/out" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  echo "FAIL: docs_check passed a copy with seven plants:" >&2
  cat "$work/out" >&2
  failures=$((failures + 1))
fi

# expect_finding WHAT TEXT: the run named TEXT.
expect_finding() {
  local what=$1 text=$2
  if ! grep -qF -- "$text" "$work/out"; then
    echo "FAIL: $what: wanted a finding naming '$text', got:" >&2
    cat "$work/out" >&2
    failures=$((failures + 1))
  else
    echo "ok: $what: $(grep -F -- "$text" "$work/out" | head -n 1)"
  fi
}

expect_finding "a broken link" "a link to docs/no-such-map.md, which does not exist"
expect_finding "a missing path" "src/quests/NoSuchQuestFile.cpp does not exist"
expect_finding "an option the script lacks" "play has no option --no-such-switch"
expect_finding "a step without its line" "the step tap-listed has no line"
expect_finding "a line without its step" "no-such-step is no step the script player knows"
expect_finding "a heading without its space" "a heading without a space after its #: #Planted heading"
expect_finding "a row that is no row" "a table row that is not a row (1 cells under a header of 2)"

[ "$failures" -eq 0 ] && echo "docs_check_plants: every plant was named"
exit "$failures"
