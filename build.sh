#!/usr/bin/env bash
# Configures and builds kelo into ./build (or $KELO_BUILD_DIR). Extra arguments go to CMake.
# CXX names the compiler, e.g. CXX=clang++ KELO_BUILD_DIR=build-clang ./build.sh; a build
# folder keeps the compiler it was first configured with, so give each its own folder.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
BUILD_DIR="${KELO_BUILD_DIR:-build}"
if [ -n "${CXX:-}" ]; then
    set -- -DCMAKE_CXX_COMPILER="$(command -v "$CXX")" "$@"
fi
cmake -S . -B "$BUILD_DIR" -G Ninja "$@" > /dev/null
cmake --build "$BUILD_DIR" -- -j"$(nproc)"
