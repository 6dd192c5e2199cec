#!/usr/bin/env bash
# End-to-end runs play the game as a finger does: no step that calls a control's action directly
# (the "force-" steps, kept for unit-level checks) may appear in the end-to-end scripts, in the
# whole-game tests that carry scripts of their own, or in the examples of the README and docs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
cd "$root"
status=0
# A step is the first word of a script line, or of a line inside a C++ string.
pattern='(^|\\n|")[[:space:]]*force-[a-z-]+'
while IFS= read -r hit; do
  echo "a direct step in an end-to-end script: $hit" >&2
  status=1
done < <(grep -rnE "$pattern" tests/e2e tests/apps/tessaly --include='*.script' --include='*.sh' \
  --include='*.cpp' --include='*.txt' 2>/dev/null || true)
# The docs' examples: the lines of their fenced blocks.
while IFS= read -r hit; do
  echo "a direct step in the docs' examples: $hit" >&2
  status=1
done < <(awk '/^```/ { inside = !inside; next } inside && /^[[:space:]]*force-/ { print FILENAME ":" FNR ": " $0 }' README.md docs/*.md)
[ "$status" -eq 0 ] && echo "touch_only: every end-to-end step acts through the hit test"
exit "$status"
