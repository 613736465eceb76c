#!/bin/sh
# Stands in for Krita on a file that is already OpenRaster: the export is a copy.
cp "$1" "$4"
