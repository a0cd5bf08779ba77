#!/usr/bin/env bash
# Follows README's install-and-consume commands word for word in a fresh clone of the
# committed state: the block after the "ci: install-and-consume" marker, run as it stands
# from the top of the clone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
git clone -q "$root" "$work/clone"
cd "$work/clone"
commands="$(awk '/<!-- ci: install-and-consume -->/ { marked = 1; next }
                 marked && /^```sh$/ { inside = 1; next }
                 inside && /^```$/ { exit }
                 inside { print }' README.md)"
if [ -z "$commands" ]; then
  echo "README.md has no install-and-consume commands" >&2
  exit 1
fi
printf '+ %s\n' "$commands"
bash -euo pipefail -c "$commands"
