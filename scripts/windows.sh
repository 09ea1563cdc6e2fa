#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Windows program (Sorvane.exe, 64-bit) with MinGW-w64 in build-windows/, runs its
# tests under Wine, and makes its installer and zip in build-windows/packages/.
# Installs the Debian packages this needs when some are missing; can be run from any directory
# and as often as you like, and a second run reuses the build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
build="$here/build-windows"

"$here/scripts/setup-debian.sh" test \
    g++-mingw-w64-x86-64 libz-mingw-w64-dev googletest dpkg-dev \
    wine64 fonts-wine nsis file

# The Linux build's sorvane-batch, whose bytes the Windows build's are compared with, and its
# writer of the tones they are compared on.
echo "== Windows: the Linux build's sorvane-batch"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$here/build" --target SorvaneBatch SorvaneWriteTones -j "$jobs"

echo "== Windows: building"
cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DSORVANE_LINUX_BUILD_DIR="$here/build" > /dev/null
cmake --build "$build" -j "$jobs"

echo "== Windows: tests under Wine"
"$here/scripts/wine-session.sh" start "$build/wine-prefix"
trap '"$here/scripts/wine-session.sh" stop "$build/wine-prefix"' EXIT
ctest --test-dir "$build" --output-on-failure -j "$jobs"

echo "== Windows: packages"
(cd "$build" && cpack -G "NSIS;ZIP" -B "$build/packages" > "$build/packages.log") || { cat "$build/packages.log"; exit 1; }
ls -l "$build"/packages/Sorvane-*-win64.exe "$build"/packages/Sorvane-*-win64.zip
