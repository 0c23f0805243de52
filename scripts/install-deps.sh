#!/usr/bin/env bash
# Installs the build and test tools that are missing on a Debian machine.
# Does nothing when everything is present, so it is cheap to run every time.
set -euo pipefail

# libgtest-dev holds GoogleTest with its CMake package (the tests use no
# mocks); libbenchmark-dev and libssl-dev serve `make bench` and the SEED
# cross-check; clang with libclang-rt-14-dev gives libFuzzer and the sanitizer
# runtimes of `make fuzz`; g++ brings ThreadSanitizer's runtime for
# `make test-thread`.
packages=(cmake g++ make pkg-config libgtest-dev libbenchmark-dev libssl-dev
          clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
