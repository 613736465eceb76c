#!/usr/bin/env bash
# Installs what is missing, builds and starts kelo; an optional argument names a project to open.
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "kelo needs a display: set DISPLAY or WAYLAND_DISPLAY."
    exit 1
fi
./build.sh
BIN="${KELO_BUILD_DIR:-build}/bin/kelo"
if [ ! -x "$BIN" ]; then
    echo "The kelo application is not built yet: this checkout holds the core library only."
    exit 1
fi
exec "$BIN" "$@"
