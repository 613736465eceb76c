#!/bin/sh
# Stands in for Krita: notes its arguments, one a line, and writes the export file.
printf '%s\n' "$@" > "$KELO_TEST_KRITA_LOG"
printf 'converted' > "$4"
