#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Sorvane needs, if any are missing, and says what it installs.
# Usage: setup-debian.sh [run|test] [further packages...]
#   run   what building and running the program need (the default)
#   test  that, and the tools for the tests, the benchmarks and the Debian package
# Further packages, such as those of the Windows build, may follow.
set -euo pipefail

purpose=${1:-run}
furtherPackages=("${@:2}")

packages=(
    # building: the framework, libFLAC and libogg for its FLAC reader (linked statically), and
    # what fetching and unpacking Debian's source of aubio (for sorvane-batch's pitch detection)
    # needs: the archive's keys and bzip2 for its tarball
    cmake g++ make pkg-config juce-modules-source libflac-dev libogg-dev libxcursor-dev debian-archive-keyring bzip2
    # Sorvane Map's audio output: ALSA, and JACK's headers (its library is loaded where it is there)
    libasound2-dev libjack-jackd2-dev
    # running: the text font, the native folder panel and the folder opener
    fonts-dejavu-core fontconfig-config zenity xdg-utils
    # the X11 libraries the framework loads at run time
    libx11-6 libxext6 libxcursor1 libxinerama1 libxrandr2 libxss1
)

case "$purpose" in
    run) ;;
    test)
        packages+=(
            # the test and benchmark frameworks
            libgtest-dev libbenchmark-dev
            # desktop tests: a virtual display, a window manager, input and screenshots, a second XML parser
            # (its program, and its library for the fuzz targets)
            xvfb xauth openbox icewm wmctrl xdotool x11-utils imagemagick libxml2-utils libxml2-dev
            # Sorvane Map heard: a JACK server on its dummy driver, and its recorder
            jackd2
            # packaging: dependency lookup, and the checks of the package, its desktop entry and its metadata
            dpkg-dev desktop-file-utils lintian appstream
            # the formatting check
            clang-format
            # a second zip reader for the libraries, and zip for the library benchmark's floor
            python3 zip unzip
        )
        ;;
    *)
        echo "usage: $0 [run|test]" >&2
        exit 2
        ;;
esac
packages+=("${furtherPackages[@]}")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "All the Debian packages needed are installed."
    exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null; then
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them as root (apt-get install ${missing[*]}), or install sudo, then run this again." >&2
        exit 1
    fi
    sudo=(sudo)
fi

echo "Installing the missing Debian packages: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
