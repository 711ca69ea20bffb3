#!/usr/bin/env bash
# Configures the sanitizer tree that scripts/test.sh builds and tests and
# scripts/fuzz.sh fuzzes in: configure-test-tree.sh <build folder> ON|OFF,
# ON for clang with the fuzz targets, OFF for the compiler CC/CXX name (or
# the default one) without them.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
fuzz="$2"
compilers=()
if [ "$fuzz" = ON ]; then compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++); fi
cmake -S "$top" -B "$build" -G Ninja "${compilers[@]}" -DCMAKE_BUILD_TYPE=Debug -DPATHORA_SANITIZE=ON \
      -DPATHORA_FUZZ="$fuzz" -DPATHORA_BENCH=OFF -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_C_FLAGS=-Werror \
      -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 >/dev/null
