#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Padrel need, when missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libjpeg62-turbo-dev libshp-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libproj-dev tzdata
    libmuparser-dev # the benchmarks' peer only; the program never links it
    libqt6opengl6-dev libgl1-mesa-dri # the 3D view: OpenGL widgets, software rendering
    fonts-liberation2 fonts-wqy-microhei xvfb xauth openbox
    libx11-dev libxtst-dev poppler-utils # the journeys: real input into the program, printed pages
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Installing ${missing[*]} needs root (or sudo)." >&2; exit 1; }
    sudo=sudo
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
