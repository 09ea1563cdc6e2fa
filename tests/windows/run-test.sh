#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one of the Windows build's test programs under Wine for CTest: the build's cross-compiling
# emulator, for the test programs' listing and for each of their tests.
# Usage: run-test.sh <Wine prefix> <program.exe> [arguments...]
#
# A test program always says something. Now and then Wine fails to start a program at all and
# ends at once without a word (once in a few hundred starts, with two programs starting side by
# side): such a start is tried again, up to three times, and says so. A run in which the program
# said anything, or ended well, stands as it is.
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

for attempt in 1 2 3; do
    status=0
    "$here/wine.sh" "$@" > "$out" 2> "$err" || status=$?
    if [ "$status" = 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" = 3 ]; then
        cat "$out"
        cat "$err" >&2
        exit "$status"
    fi
    echo "run-test.sh: Wine ended with status $status before $2 said anything (start $attempt); starting it again" >&2
done
