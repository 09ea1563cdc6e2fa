#!/usr/bin/env bash
# Cross-builds the image libraries that the framework links on Windows (libpng and libjpeg-turbo;
# Debian ships zlib for MinGW but not these), and aubio's pitch detection for sorvane-batch, from
# Debian's own source packages, and installs them as static libraries into a prefix. A second run
# with the same script, toolchain and aubio build does nothing.
#
# Usage: build-windows-deps.sh <prefix>
#
# The sources come from the deb-src counterpart of the system's own Debian suite, through an APT
# configuration private to this script: the system's sources and package lists stay as they are.
set -euo pipefail

prefix=$(realpath -m "$1")
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
toolchain="$here/../cmake/mingw-w64-x86_64.cmake"
stamp="$prefix/.built-by"
aubioBuild="$here/../cmake/aubio/CMakeLists.txt"
fingerprint=$(cat "$0" "$toolchain" "$aubioBuild" | sha256sum | cut -d' ' -f1)

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$fingerprint" ]; then
    exit 0
fi

work="$prefix.work"
rm -rf "$prefix" "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

# The archive and suite the system installs from, as APT itself reports them.
. /etc/os-release
repository=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' |
    awk -v suite="$VERSION_CODENAME" '$2 == suite { print $1; exit }')
if [ -z "$repository" ]; then
    echo "build-windows-deps: no Debian archive for suite '$VERSION_CODENAME' among the system's sources" >&2
    exit 1
fi
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $repository $VERSION_CODENAME main" > "$work/apt/sources.list"

apt=(apt-get -q
    -o Dir::Etc::SourceList="$work/apt/sources.list"
    -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$work/apt/lists"
    -o Dir::Cache="$work/apt/cache"
    -o Debug::NoLocking=true)
if [ "$(id -u)" -eq 0 ]; then
    # The private folders belong to root, so APT's download user could not write into them.
    apt+=(-o APT::Sandbox::User=root)
fi

echo "== Windows libraries: fetching the Debian sources of libpng and libjpeg-turbo"
"${apt[@]}" update > "$work/apt-update.log" 2>&1 || { cat "$work/apt-update.log" >&2; exit 1; }
(cd "$work/src" && "${apt[@]}" source libpng1.6 libjpeg-turbo > "$work/apt-source.log" 2>&1) ||
    { cat "$work/apt-source.log" >&2; exit 1; }

# aubio: Debian's source package, of which only the upstream tarball is needed (Debian's own
# changes are to its packaging). It is fetched alone, with the checksum that the archive's signed
# index gives for it.
echo "== Windows libraries: fetching the Debian source of aubio"
aubioUri=$("${apt[@]}" source --print-uris aubio 2> "$work/apt-aubio.log" | grep -E "\.orig\.tar\.[a-z0-9]+' " | head -n 1) ||
    { cat "$work/apt-aubio.log" >&2; exit 1; }
read -r uri file _ checksum <<< "$aubioUri"
uri=${uri//\'/}
/usr/lib/apt/apt-helper download-file "$uri" "$work/src/$file" "$checksum" > "$work/apt-aubio.log" 2>&1 ||
    { cat "$work/apt-aubio.log" >&2; exit 1; }
tar -xf "$work/src/$file" -C "$work/src"

configureAndInstall() { # configureAndInstall <name> <source folder> <cmake options...>
    local name=$1 source=$2
    shift 2
    echo "== Windows libraries: building $name ($(basename "$source"))"
    cmake -S "$source" -B "$work/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > "$work/$name.log" 2>&1 &&
        cmake --build "$work/build-$name" -j "$(nproc)" >> "$work/$name.log" 2>&1 &&
        cmake --install "$work/build-$name" >> "$work/$name.log" 2>&1 ||
        { tail -n 40 "$work/$name.log" >&2; exit 1; }
}

jpegSource=$(find "$work/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
pngSource=$(find "$work/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)

configureAndInstall libjpeg-turbo "$jpegSource" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_CRT_DLL=ON
configureAndInstall libpng "$pngSource" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
aubioSource=$(find "$work/src" -maxdepth 1 -type d -name 'aubio-*' | head -n 1)
configureAndInstall aubio "$(dirname "$aubioBuild")" -DAUBIO_SOURCE="$aubioSource"

# The framework's JPEG loader asks for the library's internal declarations (JPEG_INTERNALS), which
# libjpeg-turbo keeps out of its installed headers.
cp "$jpegSource/jpegint.h" "$prefix/include/"

# libjpeg-turbo's Windows jconfig.h leaves "boolean" to <rpcndr.h> once that has been read. The
# framework reads the Windows headers first and the JPEG headers inside a namespace of their own,
# where "boolean" then stays undeclared; declaring it there too is harmless, as both are the same
# unsigned char.
sed -i 's|^#ifndef __RPCNDR_H__ .*|#if 1 /* also when <rpcndr.h> has been read: the same type */|' "$prefix/include/jconfig.h"
grep -q '^#if 1 /\* also when <rpcndr.h>' "$prefix/include/jconfig.h" ||
    { echo "build-windows-deps: jconfig.h does not look as expected" >&2; exit 1; }

rm -rf "$work"
echo "$fingerprint" > "$stamp"
echo "== Windows libraries: installed in $prefix"
