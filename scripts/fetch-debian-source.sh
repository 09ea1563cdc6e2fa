#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fetches Debian source packages and unpacks them into a folder, for the libraries that the builds
# make from Debian's own sources: aubio for sorvane-batch (cmake/aubio), and libpng and
# libjpeg-turbo for the Windows program (scripts/build-windows-deps.sh). A second run with the
# same script and packages into the same folder does nothing.
#
# Usage: fetch-debian-source.sh <folder> <package>[:orig]...
#   package       the whole source package, unpacked with Debian's changes (needs dpkg-source)
#   package:orig  its upstream tarball alone, for a package whose Debian changes are only to its
#                 packaging; checked against the checksum that the archive's signed index gives
#
# The sources come from the deb-src counterpart of the system's own Debian suite, through an APT
# configuration private to this script: the system's sources and package lists stay as they are.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <folder> <package>[:orig]..." >&2
    exit 2
fi

folder=$(realpath -m "$1")
shift
stamp="$folder/.fetched-by"
fingerprint=$( (cat "$0" && printf '%s\n' "$@") | sha256sum | cut -d' ' -f1)

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$fingerprint" ]; then
    exit 0
fi

fail() { echo "fetch-debian-source: $*" >&2; exit 1; }

work="$folder.work"
rm -rf "$folder" "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

# The archive and suite the system installs from, as APT itself reports them.
. /etc/os-release
repository=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' |
    awk -v suite="$VERSION_CODENAME" '$2 == suite { print $1; exit }')
[ -n "$repository" ] || fail "no Debian archive for suite '$VERSION_CODENAME' among the system's sources"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -f "$keyring" ] || fail "no $keyring: install debian-archive-keyring"
echo "deb-src [signed-by=$keyring] $repository $VERSION_CODENAME main" > "$work/apt/sources.list"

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

echo "== Fetching the Debian sources of: ${*%%:orig}"
"${apt[@]}" update > "$work/apt-update.log" 2>&1 || { cat "$work/apt-update.log" >&2; fail "reading the archive's index of sources failed"; }

for package in "$@"; do
    name=${package%:orig}
    log="$work/apt-$name.log"
    if [ "$name" = "$package" ]; then
        (cd "$work/src" && "${apt[@]}" source "$name" > "$log" 2>&1) || { cat "$log" >&2; fail "fetching the source of $name failed"; }
        continue
    fi

    # The upstream tarball alone, fetched with the checksum that the signed index gives for it.
    line=$("${apt[@]}" source --print-uris "$name" 2> "$log" | grep -E "\.orig\.tar\.[a-z0-9]+' " | head -n 1) ||
        { cat "$log" >&2; fail "the archive names no upstream tarball for $name"; }
    read -r uri file _ checksum <<< "$line"
    uri=${uri//\'/}
    /usr/lib/apt/apt-helper download-file "$uri" "$work/$file" "$checksum" > "$log" 2>&1 ||
        { cat "$log" >&2; fail "fetching $file failed"; }
    tar -xf "$work/$file" -C "$work/src" || fail "unpacking $file failed"
done

mv "$work/src" "$folder"
rm -rf "$work"
echo "$fingerprint" > "$stamp"
