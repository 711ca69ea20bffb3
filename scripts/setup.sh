#!/usr/bin/env bash
# Installs the Debian packages the build needs when any is missing.
set -euo pipefail
# clang and its sanitizer and fuzzer runtimes build the sanitizer tree and
# the fuzz targets (scripts/test.sh, scripts/fuzz.sh).
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
          libssl-dev python3-ezdxf python3-matplotlib libcairo2-dev fonts-dejavu-core pkg-config libgeos-dev
          libpolyclipping-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
