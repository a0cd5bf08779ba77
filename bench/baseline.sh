#!/bin/sh
# Builds the library as it was at an older commit (default 71c3f36, before the record
# hardening) for the side-by-side benchmarks: a git worktree of that commit under
# build/baseline/src and a Release build of its shared library under build/baseline/build.
# Prints the library's path; pass it to hardening_bench with --baseline=PATH or
# KOVRA_BASELINE_LIB. Nothing of it is tracked.
set -eu
commit=${1:-71c3f36}
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
tree=$root/build/baseline/src
out=$root/build/baseline/build
if [ ! -d "$tree" ]; then
  mkdir -p "$root/build/baseline"
  git -C "$root" worktree add --detach "$tree" "$commit" >/dev/null
fi
git -C "$tree" checkout --quiet --detach "$commit"
cmake -S "$tree" -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
  -DKOVRA_BUILD_TESTS=OFF -DKOVRA_BUILD_DEMO=OFF -DKOVRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-6}" >/dev/null
find "$out" -name 'libKOVRA_function64.so' -print -quit
