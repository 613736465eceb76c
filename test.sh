#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")"
./build.sh "$@"
BUILD_DIR="${KELO_BUILD_DIR:-build}"
cd "$BUILD_DIR"
exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --output-on-failure -j"$(nproc)" --timeout 300
