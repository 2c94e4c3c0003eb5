#!/bin/sh
# Renders every file of examples/ with every row of settings.txt into this folder, as
# EXAMPLE--ROW.mid; an option value @FILE names a file of this folder. The render test compares a new build's renders with these byte for byte;
# run this with the noteweft-render of a known-good build only when a change of the music is
# meant.
#
#   tests/render/baseline/make-baseline.sh PATH/TO/noteweft-render
set -eu
render=$1
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../../examples
grep -v '^#' "$here/settings.txt" | while read -r name options; do
    [ -n "$name" ] || continue
    for example in "$examples"/*.mid; do
        base=$(basename "$example" .mid)
        # shellcheck disable=SC2086 # the options are words
        "$render" "$example" -o "$here/$base--$name.mid" $(echo "$options" | sed "s#@#$here/#g") >/dev/null
    done
done
