#!/usr/bin/env bash
# Installs the Windows setup silently in a throw-away Wine prefix, loads the installed module
# there in the Windows test host, and uninstalls it silently again:
#   test-windows-setup.sh SETUP.exe TEST_PROGRAM.exe
# TEST_PROGRAM is the Windows build of noteweft_installed_plugin_tests.
# Prints one line per check and fails on the first failure.
set -euo pipefail
setup="$1"
test_program="$2"
run_under_wine="$(cd "$(dirname "$0")/../windows" && pwd)/run-under-wine.sh"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"

WINEPREFIX="$(mktemp -d)"
export WINEPREFIX
trap '"$wineserver" -k 2>/dev/null; rm -rf "$WINEPREFIX"' EXIT
"$run_under_wine" wineboot --init >/dev/null 2>&1

pass() { echo "  ok: $*"; }
fail() { echo "  FAILED: $*" >&2; exit 1; }

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Noteweft'
bundle="$WINEPREFIX/drive_c/Program Files/Common Files/VST3/Noteweft.vst3"
program_folder="$WINEPREFIX/drive_c/Program Files/Noteweft"

# reg_value NAME: the value of the uninstall entry, as the 64-bit registry holds it.
reg_value() {
    "$run_under_wine" reg query "$uninstall_key" /v "$1" /reg:64 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

"$run_under_wine" "$setup" /S >/dev/null 2>&1 || fail "the setup /S exited with status $?"
"$wineserver" -w
[ -f "$bundle/Contents/x86_64-win/Noteweft.vst3" ] || fail "no module in Common Files\\VST3\\Noteweft.vst3"
[ -f "$program_folder/Uninstall.exe" ] || fail "no uninstaller in Program Files\\Noteweft"
[ -f "$program_folder/licenses/GPL-3.txt" ] || fail "no licence texts in Program Files\\Noteweft"
[ -z "$(find "$bundle" -iname '*.exe' -o -iname '*.txt')" ] || fail "the bundle holds more than the module"
pass "setup /S put the bundle in Common Files\\VST3 and the uninstaller in Program Files\\Noteweft"

for expected in "DisplayName=Noteweft" "Publisher=Quillmark" "DisplayVersion=$(basename "$setup" | cut -d- -f2)"; do
    [ "$(reg_value "${expected%%=*}")" = "${expected#*=}" ] ||
        fail "uninstall entry ${expected%%=*} is '$(reg_value "${expected%%=*}")', not '${expected#*=}'"
done
size="$(reg_value EstimatedSize)"
[ -n "$size" ] && [ $((size)) -gt 1000 ] || fail "uninstall entry EstimatedSize is '$size'"
[[ "$(reg_value UninstallString)" == *'Program Files\Noteweft\Uninstall.exe'* ]] || fail "uninstall entry UninstallString"
pass "Apps & features entry: Noteweft, Quillmark, $(reg_value DisplayVersion), $((size)) KB"

NOTEWEFT_INSTALLED_VST3='C:\Program Files\Common Files\VST3\Noteweft.vst3' \
    "$run_under_wine" "$test_program" --gtest_filter='InstalledPlugin.Vst3*' >"$WINEPREFIX/plugin-tests.log" 2>&1 ||
    { cat "$WINEPREFIX/plugin-tests.log" >&2; fail "the installed module in the Windows test host"; }
pass "installed module loads in the Windows test host, says who it is and plays a held note"

# An NSIS uninstaller copies itself to the temporary folder, starts the copy and returns at
# once: the wineserver outlives the copy.
"$run_under_wine" 'C:\Program Files\Noteweft\Uninstall.exe' /S >/dev/null 2>&1 || fail "the uninstaller /S failed"
"$wineserver" -w
[ ! -e "$bundle" ] || fail "the bundle is left after uninstalling"
[ ! -e "$program_folder" ] || fail "Program Files\\Noteweft is left after uninstalling: $(ls "$program_folder")"
"$run_under_wine" reg query "$uninstall_key" /reg:64 >/dev/null 2>&1 && fail "the uninstall entry is left"
pass "uninstaller /S removed the bundle, its folder and the uninstall entry"
