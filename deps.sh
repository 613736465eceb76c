#!/usr/bin/env bash
# Installs every Debian package kelo builds, runs or tests with. Quick when all is present.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config git clang-format python3
    qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev libqt5svg5-dev
    qtdeclarative5-dev qtmultimedia5-dev libqt5multimedia5-plugins
    qtwebengine5-dev libqt5xmlpatterns5-dev
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
    libmypaint-dev mypaint-brushes libjson-c-dev
    libquazip5-dev libqscintilla2-qt5-dev
    libgoogle-perftools-dev lib2geom-dev libboost-dev libfontconfig-dev libgomp1
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth libgl1-mesa-dri libegl-mesa0 mesa-utils fonts-dejavu-core ffmpeg
    qt5-image-formats-plugins zlib1g-dev libpng-dev unzip chromium-headless-shell librsvg2-bin
    pulseaudio pulseaudio-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
