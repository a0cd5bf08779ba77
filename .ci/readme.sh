#!/usr/bin/env bash
# Runs every shell block of README.md word for word, in order, in a fresh clone of the
# committed state, each from the top of the clone. Every ```sh block must follow a
# "<!-- ci: NAME -->" line, so that no block goes unchecked. Afterwards the clone must hold
# no file that git does not ignore (the blocks clean up after themselves).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
git clone -q "$root" "$work/clone"
cd "$work/clone"

# One record per block: its name, a unit-separator byte, its text.
blocks="$work/blocks"
awk -v blocks="$blocks" '
  /^<!-- ci: [^>]* -->$/ { name = $0; sub(/^<!-- ci: /, "", name); sub(/ -->$/, "", name); marked = NR; next }
  /^```sh$/ {
    if (marked != NR - 1) { printf "README.md:%d: a shell block without a ci: marker\n", NR > "/dev/stderr"; bad = 1 }
    inside = 1; text = ""; next
  }
  inside && /^```$/ { inside = 0; printf "%s\037%s\036", name, text > blocks; next }
  inside { text = text $0 "\n" }
  END { exit bad }' README.md
[ -s "$blocks" ] || { echo "README.md has no shell blocks" >&2; exit 1; }

count=0
while IFS=$'\037' read -r -d $'\036' name commands; do
  count=$((count + 1))
  echo "==== README block $count: $name"
  printf '+ %s\n' "$commands"
  bash -euo pipefail -c "$commands"
done <"$blocks"

left="$(git status --porcelain)"
if [ -n "$left" ]; then
  printf 'the README blocks left files in the clone:\n%s\n' "$left" >&2
  exit 1
fi
echo "all $count README shell blocks ran; the clone is clean"
