# make_windows_packages: the Windows installer and zip of the Windows build (sourced by
# scripts/package).
# shellcheck shell=bash

# The licence texts of what the Windows module is made of, for licenses/ in the setup's
# folder and in the zip. libjpeg-turbo's are its own, installed into the MinGW cache with the
# library; libpng, zlib and the MinGW-w64 runtime (its start-up code and winpthreads, linked
# in) come from Debian's packages, whose copyright files hold the terms of exactly the
# sources built.
windows_licence_sources() {
    local here="$NOTEWEFT_ROOT/packaging/windows/licenses"
    local jpeg_docs="${NOTEWEFT_MINGW_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/noteweft-mingw}/share/doc/libjpeg-turbo"
    printf '%s\n' \
        "GPL-3.txt=/usr/share/common-licenses/GPL-3" \
        "JUCE.txt=$here/JUCE.txt" \
        "VST3-SDK.txt=$here/VST3-SDK.txt" \
        "libpng.txt=/usr/share/doc/libpng16-16/copyright" \
        "libjpeg-turbo.txt=$jpeg_docs/LICENSE.md $jpeg_docs/README.ijg" \
        "zlib.txt=/usr/share/doc/libz-mingw-w64-dev/copyright" \
        "mingw-w64-runtime.txt=/usr/share/doc/mingw-w64-x86-64-dev/copyright"
}

# copy_as_windows_text "SOURCE..." TARGET: the sources, one after another, with Windows line ends.
copy_as_windows_text() {
    local sources
    read -r -a sources <<<"$1"
    cat "${sources[@]}" | sed -e 's/\r$//' -e 's/$/\r/' >"$2"
}

# make_windows_packages VERSION WINDOWS_BUILD_DIR ICON_DIR WORK_DIR OUTPUT_DIR
make_windows_packages() {
    local version="$1" build="$2" icons="$3" work="$4" output="$5"
    local packaging="$NOTEWEFT_ROOT/packaging/windows"
    local stage="$work/windows"
    local name="Noteweft-$version-windows-x64"

    rm -rf "$stage"
    mkdir -p "$stage/licenses"
    cp -R "$build/Noteweft_artefacts/Release/VST3/Noteweft.vst3" "$stage/"
    x86_64-w64-mingw32-strip --strip-unneeded "$stage/Noteweft.vst3/Contents/x86_64-win/Noteweft.vst3"
    sed "s/@VERSION@/$version/g" "$packaging/INSTALL.txt" >"$work/INSTALL.txt"
    copy_as_windows_text "$work/INSTALL.txt" "$stage/INSTALL.txt"
    local entry
    while IFS= read -r entry; do
        copy_as_windows_text "${entry#*=}" "$stage/licenses/${entry%%=*}"
    done < <(windows_licence_sources)

    find "$stage" -type d -exec chmod 0755 {} +
    find "$stage" -type f -exec chmod 0644 {} +
    find "$stage" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

    # The zip: sorted entries, no Unix extras (owners, extra times), times in UTC.
    rm -f "$output/$name.zip"
    (cd "$stage" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort |
        TZ=UTC zip -X -9 -q "$output/$name.zip" -@)

    local size_kb
    size_kb="$(du -sk --apparent-size "$stage" | cut -f1)"
    makensis -V2 -INPUTCHARSET UTF8 \
        -DVERSION="$version" -DSTAGE="$stage" -DICON="$icons/noteweft.ico" \
        -DESTIMATED_SIZE_KB="$size_kb" -DOUTFILE="$output/$name-setup.exe" \
        "$packaging/noteweft.nsi" >"$work/makensis.log" 2>&1 ||
        { cat "$work/makensis.log" >&2; return 1; }
}
