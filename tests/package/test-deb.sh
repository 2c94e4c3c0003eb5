#!/usr/bin/env bash
# Installs the Debian package into a throw-away root (never the machine's own), uses what it
# installed there and purges it again:
#   test-deb.sh DEB BUILD_DIR EXAMPLE.mid
# BUILD_DIR is the Linux build the package was made from: its noteweft_installed_plugin_tests
# loads the installed plug-ins, and its own noteweft-render and VST3 bundle render EXAMPLE.mid
# as the installed ones must, byte for byte.
# Prints one line per check and fails on the first failure.
set -euo pipefail
deb="$1"
build="$2"
example="$(realpath "$3")"
test_program="$build/tests/package/noteweft_installed_plugin_tests"
build_render="$build/tools/render/noteweft-render"
build_vst3="$build/Noteweft_artefacts/Release/VST3/Noteweft.vst3"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"

pass() { echo "  ok: $*"; }
fail() { echo "  FAILED: $*" >&2; exit 1; }

# An empty dpkg database of the root's own: dpkg reads and writes only DIR/var/lib/dpkg.
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg --root="$root" --force-depends --install "$deb" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "dpkg --install"; }
dpkg-query --root="$root" --show --showformat='${Status}' noteweft | grep -q 'install ok installed' ||
    fail "the package is not installed in the root"
pass "installed in a throw-away root"

for path in usr/bin/noteweft usr/bin/noteweft-render usr/lib/vst3/Noteweft.vst3/Contents/x86_64-linux/Noteweft.so \
    usr/lib/lv2/Noteweft.lv2/manifest.ttl usr/share/applications/noteweft.desktop \
    usr/share/icons/hicolor/scalable/apps/noteweft.svg usr/share/man/man1/noteweft-render.1.gz \
    usr/share/doc/noteweft/copyright usr/share/doc/noteweft/changelog.gz; do
    [ -e "$root/$path" ] || fail "/$path is missing"
done
pass "plug-ins, programs, desktop entry, icon, manual and copyright in place"

NOTEWEFT_INSTALLED_VST3="$root/usr/lib/vst3/Noteweft.vst3" NOTEWEFT_INSTALLED_LV2="$root/usr/lib/lv2/Noteweft.lv2" \
    "$test_program" >"$work/plugin-tests.log" 2>&1 ||
    { cat "$work/plugin-tests.log" >&2; fail "the installed VST3 and LV2 plug-ins in the test host"; }
pass "installed VST3 and LV2 load in the test host, say who they are and play a held note"

# The installed tool renders out of the box (with the processor built into it), and through the
# installed VST3 bundle; each gives what the build's tool gives.
installed_render() {
    local output="$1"
    shift
    (cd "$work" && "$root/usr/bin/noteweft-render" "$example" -o "$output" "$@") >"$work/render.log" 2>&1 ||
        { cat "$work/render.log" >&2; fail "the installed noteweft-render $*"; }
}
installed_render installed.mid
"$build_render" "$example" -o "$work/reference.mid" >/dev/null 2>&1
cmp -s "$work/installed.mid" "$work/reference.mid" || fail "the installed noteweft-render wrote other MIDI than the build's"
installed_render installed-vst3.mid --plugin "$root/usr/lib/vst3/Noteweft.vst3"
grep -q "$root/usr/lib/vst3/Noteweft.vst3" "$work/render.log" ||
    { cat "$work/render.log" >&2; fail "the installed noteweft-render did not load the installed VST3"; }
"$build_render" "$example" -o "$work/reference-vst3.mid" --plugin "$build_vst3" >/dev/null 2>&1
cmp -s "$work/installed-vst3.mid" "$work/reference-vst3.mid" ||
    fail "the installed noteweft-render wrote other MIDI through the installed VST3 than the build's"
pass "installed noteweft-render renders $(basename "$example"), by itself and through the installed VST3, as the build does"

dpkg --root="$root" --purge noteweft >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "dpkg --purge"; }
leftovers="$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg' \
    -not -path './var/lib/dpkg/*')"
[ -z "$leftovers" ] || fail "left after the purge: $leftovers"
! ls "$root/var/lib/dpkg/info/noteweft."* >/dev/null 2>&1 || fail "dpkg's records of the package are left"
pass "purged: nothing of the package is left in the root"
