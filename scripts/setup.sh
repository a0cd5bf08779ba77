#!/usr/bin/env bash
# Installs what building and testing needs, where a machine lacks it (Debian packages).
# Idempotent and quiet: does nothing when everything is present.
#   Linux build and tests: cmake, g++, GoogleTest, Google Benchmark
#   fuzz targets:          clang and the sanitizer runtimes of that clang's version
#   Windows DLL:           the MinGW-w64 cross compiler (posix threads) and wine64; GoogleTest
#                          is built from the sources of the googletest package
#   benchmarks:            nanoflann, the peer of the nearest-search benchmark
#   reference (docs):      doxygen; python3 for its checks; chromium and a CJK font for
#                          the screenshots of its pages
#   release:               llvm (llvm-dlltool, llvm-nm: the MSVC import library and its
#                          check), lld (links the C test program through that library),
#                          python3-pytest (the ctypes example's suite)
set -euo pipefail
packages=(cmake g++ make binutils libc6-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
          clang g++-mingw-w64-x86-64-posix wine64 libnanoflann-dev
          doxygen python3 chromium fonts-wqy-microhei
          llvm lld python3-pytest)

install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    local sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

install_missing "${packages[@]}"
# The libFuzzer and sanitizer runtimes must match the installed clang.
clang_major="$(clang -dumpversion | cut -d. -f1)"
install_missing "libclang-rt-${clang_major}-dev"
