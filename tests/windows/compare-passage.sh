#!/usr/bin/env bash
# Plays the scripted passages through the Linux and the Windows module and compares the MIDI
# they put out, byte for byte.
#   compare-passage.sh LINUX-PLAYER RUN-UNDER-WINE WINDOWS-PLAYER
set -euo pipefail
linux_player="$1"
run_under_wine="$2"
windows_player="$3"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$linux_player" "$work/linux.txt"
# Wine sees the Unix file system as drive Z:.
"$run_under_wine" "$windows_player" "Z:$work/windows.txt"

if ! grep -qv '^#' "$work/linux.txt"; then
    echo "the Linux module put out no MIDI at all"
    exit 1
fi
if ! cmp -s "$work/linux.txt" "$work/windows.txt"; then
    echo "the Windows module's MIDI differs from the Linux module's:"
    diff -u "$work/linux.txt" "$work/windows.txt" | head -n 40
    exit 1
fi
echo "identical MIDI: $(grep -cv '^#' "$work/linux.txt") events"
