#!/usr/bin/env bash
# Installs what is missing, builds, checks the format and runs every test under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")"
./build.sh "$@"
# One format everywhere: any tracked source that the root .clang-format would change fails.
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
    # The application's folders stay layered: no include loop among them, start-up apart.
    python3 tools/app-layout.py --check
fi
BUILD_DIR="${KELO_BUILD_DIR:-build}"
cd "$BUILD_DIR"
exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --output-on-failure -j"$(nproc)" --timeout 300
