#!/usr/bin/env bash
# Plants a broken link, a path that does not exist, a script option the script does not have and a
# step without its line (and a line without its step) in a copy of the docs, one at a time, and
# checks that docs_check names each; the copy stands beside the real tree's folders.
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

# expect_finding WHAT TEXT: docs_check on the copy fails and names TEXT.
expect_finding() {
  local what=$1 text=$2 status=0
  python3 "$root/scripts/lib/docs_check.py" --root "$work/tree" --bin "$bin" >"$work/out" 2>&1 || status=$?
  if [ "$status" -eq 0 ] || ! grep -qF -- "$text" "$work/out"; then
    echo "FAIL: $what: wanted a failure naming '$text', got status $status:" >&2
    cat "$work/out" >&2
    failures=$((failures + 1))
  else
    echo "ok: $what: $(grep -F -- "$text" "$work/out" | head -n 1)"
  fi
}

fresh_copy
echo 'See [the map](docs/no-such-map.md).' >>"$work/tree/README.md"
expect_finding "a broken link" "a link to docs/no-such-map.md, which does not exist"

fresh_copy
echo 'The quests live in `src/quests/NoSuchQuestFile.cpp`.' >>"$work/tree/docs/architecture.md"
expect_finding "a missing path" "src/quests/NoSuchQuestFile.cpp does not exist"

fresh_copy
echo 'Run `scripts/play --no-such-switch` for more.' >>"$work/tree/docs/playing.md"
expect_finding "an option the script lacks" "play has no option --no-such-switch"

fresh_copy
grep -v '^- `tap-listed' "$root/docs/scripts.md" >"$work/tree/docs/scripts.md"
expect_finding "a step without its line" "the step tap-listed has no line"

fresh_copy
echo '- `no-such-step ARG`: planted' >>"$work/tree/docs/scripts.md"
expect_finding "a line without its step" "no-such-step is no step the script player knows"

[ "$failures" -eq 0 ] && echo "docs_check_plants: every plant was named"
exit "$failures"
