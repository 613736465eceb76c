#!/bin/sh
# Stands in for a Krita that cannot read the file.
echo "cannot read $1" >&2
exit 1
