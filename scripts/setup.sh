#!/usr/bin/env bash
# Installs what building and testing needs, where a machine lacks it (Debian packages).
# Idempotent and quiet: does nothing when everything is present.
set -euo pipefail
packages=(cmake g++ make binutils libc6-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-14-dev)
packages+=(libnanoflann-dev)  # the peer of the nearest-search benchmark
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
