# make_deb: the Debian package of the Linux build (sourced by scripts/package).
# shellcheck shell=bash
#
# Made with dpkg's own tools and no debhelper: dpkg-shlibdeps computes Depends from the ELF
# files, dpkg-gencontrol writes the control file (with Installed-Size), dpkg-deb builds the
# archive with root:root owners, sorted members and times clamped to SOURCE_DATE_EPOCH.
#
# lintian (run by scripts/test-package) reports no error and no warning on the result. It
# reports these at the "info" level, which are kept:
#   - hardening-no-bindnow, hardening-no-fortify-functions: the binaries are built with the
#     project's own compiler flags, the same that its tests and benchmarks measure;
#   - spelling-error-in-binary: misspelt strings inside JUCE's code, compiled in.

# make_deb VERSION BUILD_DIR ICON_DIR WORK_DIR OUTPUT_FILE
make_deb() {
    local version="$1" build="$2" icons="$3" work="$4" output="$5"
    local packaging="$NOTEWEFT_ROOT/packaging/linux"
    local artefacts="$build/Noteweft_artefacts/Release"
    local source="$work/source"
    local root="$source/debian/noteweft"

    rm -rf "$source"
    mkdir -p "$root"
    install -d "$root/usr/bin" "$root/usr/lib/vst3" "$root/usr/lib/lv2" "$root/usr/share/man/man1" \
        "$root/usr/share/applications" "$root/usr/share/doc/noteweft"

    # The binaries, stripped as dh_strip does: the symbol table and the compiler's notes go,
    # the build id stays.
    install -m 0755 "$artefacts/Standalone/Noteweft" "$root/usr/bin/noteweft"
    install -m 0755 "$build/tools/render/noteweft-render" "$root/usr/bin/noteweft-render"
    cp -R "$artefacts/VST3/Noteweft.vst3" "$root/usr/lib/vst3/"
    cp -R "$artefacts/LV2/Noteweft.lv2" "$root/usr/lib/lv2/"
    local elf
    while IFS= read -r elf; do
        strip --remove-section=.comment --remove-section=.note --strip-unneeded "$elf"
    done < <(find "$root/usr" -type f \( -name '*.so' -o -path '*/usr/bin/*' \) | LC_ALL=C sort)

    sed "s/@VERSION@/$version/g" "$packaging/noteweft.1" | gzip -9n >"$root/usr/share/man/man1/noteweft.1.gz"
    sed "s/@VERSION@/$version/g" "$packaging/noteweft-render.1" |
        gzip -9n >"$root/usr/share/man/man1/noteweft-render.1.gz"
    install -m 0644 "$packaging/noteweft.desktop" "$root/usr/share/applications/noteweft.desktop"
    local size
    for size in 48 128 256; do
        install -D -m 0644 "$icons/noteweft-$size.png" "$root/usr/share/icons/hicolor/${size}x$size/apps/noteweft.png"
    done
    install -D -m 0644 "$NOTEWEFT_ROOT/packaging/icon/noteweft.svg" \
        "$root/usr/share/icons/hicolor/scalable/apps/noteweft.svg"

    install -m 0644 "$NOTEWEFT_ROOT/README.md" "$root/usr/share/doc/noteweft/README.md"
    install -m 0644 "$packaging/copyright" "$root/usr/share/doc/noteweft/copyright"
    mkdir -p "$source/debian"
    cp "$packaging/control" "$source/debian/control"
    local maintainer date
    maintainer="$(sed -n 's/^Maintainer: //p' "$packaging/control")"
    date="$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")"
    sed -e "s/@VERSION@/$version/g" -e "s/@MAINTAINER@/$maintainer/" -e "s/@DATE@/$date/" \
        "$packaging/changelog.in" >"$source/debian/changelog"
    gzip -9n <"$source/debian/changelog" >"$root/usr/share/doc/noteweft/changelog.gz"

    # Plain files are 0644 (the plug-ins' shared objects too: hosts load them, nobody runs
    # them), folders 0755, and only the programs executable.
    find "$root" -type d -exec chmod 0755 {} +
    find "$root" -type f -exec chmod 0644 {} +
    chmod 0755 "$root/usr/bin/"*

    (
        cd "$source"
        local binaries=()
        mapfile -t binaries < <(find ./debian/noteweft -type f \( -name '*.so' -o -path '*/usr/bin/*' \) | LC_ALL=C sort)
        # dpkg-shlibdeps finds the package's root by its DEBIAN folder.
        mkdir -p debian/noteweft/DEBIAN
        dpkg-shlibdeps -Tdebian/substvars "${binaries[@]}"
        dpkg-gencontrol -pnoteweft -Pdebian/noteweft -Tdebian/substvars -fdebian/files
        cd debian/noteweft
        find usr -type f | LC_ALL=C sort | xargs md5sum >DEBIAN/md5sums
        chmod 0644 DEBIAN/control DEBIAN/md5sums
        chmod 0755 DEBIAN
    )

    find "$root" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
    dpkg-deb --root-owner-group -Zxz --build "$root" "$output" >/dev/null
}
