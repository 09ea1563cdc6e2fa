#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Sorvane need, if any are missing.
set -euo pipefail

packages=(
    # building
    cmake g++ make pkg-config juce-modules-source libxcursor-dev libgtest-dev libbenchmark-dev
    # running: the text font, the native folder panel and the folder opener
    fonts-dejavu-core fontconfig-config zenity xdg-utils
    # the X11 libraries the framework loads at run time
    libx11-6 libxext6 libxcursor1 libxinerama1 libxrandr2 libxss1
    # desktop tests: a virtual display, a window manager, input and screenshots, a second XML parser
    xvfb xauth openbox wmctrl xdotool x11-utils imagemagick libxml2-utils
    # packaging: dependency lookup and desktop-entry checks
    dpkg-dev desktop-file-utils
    # the formatting check
    clang-format
)
# Callers may name further packages, such as those of the Windows build.
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
