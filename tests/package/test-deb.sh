#!/usr/bin/env bash
# Installs the Debian package into a throw-away root (never the machine's own), uses what it
# installed there and purges it again:
#   test-deb.sh DEB TEST_PROGRAM RENDER_REFERENCE_PROGRAM EXAMPLE.mid
# TEST_PROGRAM is noteweft_installed_plugin_tests; the render of EXAMPLE.mid by the installed
# noteweft-render must match the build's own noteweft-render byte for byte.
# Prints one line per check and fails on the first failure.
set -euo pipefail
deb="$1"
test_program="$2"
reference_render="$3"
example="$(realpath "$4")"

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

# The installed tool finds the installed plug-in by itself: no --plugin, no $NOTEWEFT_VST3.
(cd "$work" && env -u NOTEWEFT_VST3 "$root/usr/bin/noteweft-render" "$example" -o installed.mid) \
    >"$work/render.log" 2>&1 || { cat "$work/render.log" >&2; fail "the installed noteweft-render"; }
grep -q "$root/usr/lib/vst3/Noteweft.vst3" "$work/render.log" ||
    { cat "$work/render.log" >&2; fail "the installed noteweft-render did not load the installed plug-in"; }
"$reference_render" "$example" -o "$work/reference.mid" >/dev/null
cmp -s "$work/installed.mid" "$work/reference.mid" ||
    fail "the installed noteweft-render wrote other MIDI than the build's"
pass "installed noteweft-render renders $(basename "$example") with the installed plug-in, as the build does"

dpkg --root="$root" --purge noteweft >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "dpkg --purge"; }
leftovers="$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg' \
    -not -path './var/lib/dpkg/*')"
[ -z "$leftovers" ] || fail "left after the purge: $leftovers"
! ls "$root/var/lib/dpkg/info/noteweft."* >/dev/null 2>&1 || fail "dpkg's records of the package are left"
pass "purged: nothing of the package is left in the root"
