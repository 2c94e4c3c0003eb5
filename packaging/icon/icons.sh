# make_icons DIR: the icon's PNG sizes and the Windows .ico, rendered from noteweft.svg
# (sourced by scripts/package). rsvg-convert and icotool write no time stamps, so the files
# are the same in every run.
# shellcheck shell=bash
make_icons() {
    local dir="$1" svg="$NOTEWEFT_ROOT/packaging/icon/noteweft.svg" size
    mkdir -p "$dir"
    for size in 16 32 48 128 256; do
        rsvg-convert --width "$size" --height "$size" "$svg" --output "$dir/noteweft-$size.png"
    done
    # The 256-pixel image stays PNG-compressed inside the .ico, as Windows expects.
    icotool --create --output "$dir/noteweft.ico" "$dir/noteweft-16.png" "$dir/noteweft-32.png" \
        "$dir/noteweft-48.png" --raw "$dir/noteweft-256.png"
}
