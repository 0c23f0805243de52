#!/usr/bin/env bash
# Makes sure the build and test tools of the Linux targets are there (see
# deps.sh: installed with apt-get where there is one, else named when missing).
# Does nothing when everything is present, so it is cheap to run every time.
#   install-deps.sh [GROUP...]     (default: build)
#
#   build   the library, the tests and the header checks: CMake, a C and C++
#           compiler (g++ also brings ThreadSanitizer's runtime for
#           `make test-thread`), GoogleTest with its CMake package (no mocks),
#           OpenSSL for the SEED cross-check, clang for the header checks
#   fuzz    clang with libclang-rt-14-dev: libFuzzer and the sanitizer runtimes
#   bench   Google Benchmark and OpenSSL's libcrypto
#   format  clang-format for `make format-check`
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(build)
entries=()
for group in "${groups[@]}"; do
  case $group in
    build) entries+=(cmake=cmake make=make g++=c++ pkg-config=pkg-config libgtest-dev= libssl-dev=
                     clang=) ;;
    fuzz) entries+=(clang=clang libclang-rt-14-dev=) ;;
    bench) entries+=(libbenchmark-dev= libssl-dev=) ;;
    format) entries+=(clang-format=clang-format) ;;
    *) echo "install-deps.sh: unknown group $group" >&2; exit 2 ;;
  esac
done
deps_ensure "${entries[@]}"
