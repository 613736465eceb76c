#!/usr/bin/env bash
# Configures and builds kelo into ./build (or $KELO_BUILD_DIR). Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
BUILD_DIR="${KELO_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja "$@" > /dev/null
cmake --build "$BUILD_DIR" -- -j"$(nproc)"
